#ifndef QVTEXTLINES_H
#define QVTEXTLINES_H

#include "base/qvutilities.h"

#include <cstddef>
#include <istream>
#include <string>

// The line reading of the small text tables that models come with (the
// animation and skin files): white space before a line, blank lines
// included, is skipped, then the line is read up to its line end, which is
// not kept. Answers false at the end of the text. A line may be as long as
// the text: a long line is read whole, so that the records after it are
// never dropped unseen, and takes no more room than the text itself.
inline bool qvReadTextLine(std::istream& in, std::string& line)
{
    line.clear();
    qvUtilities::eatwhite(in);
    std::streambuf* pBuffer = in.rdbuf();
    if (pBuffer == nullptr)
        return false;
    for (;;)
    {
        const std::streambuf::int_type c = pBuffer->sbumpc();
        if (c == std::streambuf::traits_type::eof())
        {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n')
            return true;
        line.push_back(std::streambuf::traits_type::to_char_type(c));
    }
}

// True when the text begins with the prefix.
inline bool qvStartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

#endif
