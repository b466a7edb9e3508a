#ifndef QVXMLEXCEPTION_H
#define QVXMLEXCEPTION_H

#include <stdexcept>
#include <string>

// The error qvXMLFStream throws when a document cannot be read (missing or
// unreadable file, malformed XML) or written (file cannot be created or
// written). The text names the file and the cause; where the system refused
// to open or read the file, its error number comes along.
class qvXMLException : public std::runtime_error
{
public:
    explicit qvXMLException(const std::string& what, int systemError = 0)
        : std::runtime_error(what), m_nSystemError(systemError)
    {
    }

    // The system's error number (errno) of a file that could not be opened
    // or read; 0 for other faults.
    int getSystemError() const { return m_nSystemError; }

private:
    int m_nSystemError;
};

#endif
