#ifndef QVHOSTMESSAGE_H
#define QVHOSTMESSAGE_H

#include <string>

// Hands a message to the host through the installed interface
// (qvSGInterface::showMessage); nothing happens while none is installed
// (before start-up and after shut-down). Every part of the library reports
// through this one call.
void qvShowHostMessage(const std::string& title, const std::string& text, int kind);

#endif
