/*
 * Turns a font request into a fontconfig pattern, lets the configuration and defaults fill it out,
 * and reads from the best match its file, face index and whether its slant is other than roman.
 */
#include "qvglfontmatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

bool qvGLMatchFont(const std::string& faceName, double pixelSize, int weight, bool italic, qvGLFontMatch& match)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const std::string family = faceName.empty() ? std::string("sans-serif") : faceName;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    if (weight > 0)
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::min(weight, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    // The request pattern is no longer needed once matched; the result is destroyed at the end.
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8* file = nullptr;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok)
    {
        match.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &match.index) != FcResultMatch)
            match.index = 0;
        int slant = FC_SLANT_ROMAN;
        // A match without a slant keeps roman, reporting the face as upright.
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        match.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}
