#ifndef QVXMLEXCEPTION_H
#define QVXMLEXCEPTION_H

#include <stdexcept>
#include <string>

// The error qvXMLFStream throws when a document cannot be read (missing or
// unreadable file, malformed XML) or written (file cannot be created or
// written). The text names the file and the cause.
class qvXMLException : public std::runtime_error
{
public:
    explicit qvXMLException(const std::string& what) : std::runtime_error(what) {}
};

#endif
