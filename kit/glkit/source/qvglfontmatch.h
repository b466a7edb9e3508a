#ifndef QVGLFONTMATCH_H
#define QVGLFONTMATCH_H

#include <string>

// Finds through fontconfig the installed scalable face that best matches a
// request in the ways of the Windows font request: the face name (the
// default sans-serif face for an empty name), a size in pixels, a weight
// (0 any, 400 normal, 700 bold, as OpenType counts) and the style. The
// bitmap and the outline fonts of the kit share it.
struct qvGLFontMatch
{
    std::string file;
    int index = 0;
    // Whether the face found is itself italic or oblique.
    bool italic = false;
};

bool qvGLMatchFont(const std::string& faceName, double pixelSize, int weight, bool italic, qvGLFontMatch& match);

#endif
