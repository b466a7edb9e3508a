#ifndef QVFILEREASON_H
#define QVFILEREASON_H

#include <string>

// The system's own words for why a file could not be opened or read, as the
// messages to the host give them after the file's name.

// The words for an error number (errno): "No such file or directory",
// "Permission denied", "Is a directory".
std::string qvSystemReason(int error);

// Why the file name, as given, is no file that can be read: the words for
// what the system answers when asked about it, "Is a directory" for a
// directory, "Not a regular file" for another kind of entry; empty for a
// regular file.
std::string qvFileReason(const std::string& name);

// Why a file the file locator found nowhere was not found, as the messages
// give it after the file's name: "not found: " and the reason for the name
// as given ("not found" alone when the name is a regular file after all).
std::string qvNotFoundReason(const std::string& name);

#endif
