#ifndef QVGLENUMNAMES_H
#define QVGLENUMNAMES_H

#include <GL/gl.h>

#include <cstddef>

// The OpenGL constants the render properties store in the scene files, by
// the names the files carry. Readers and writers share this one table.
namespace qvGLEnumNames
{
struct Entry
{
    const char* name;
    GLenum value;
};

const Entry kTable[] = {
    {"GL_ZERO", 0x0000},
    {"GL_ONE", 0x0001},
    {"GL_SRC_COLOR", 0x0300},
    {"GL_DST_COLOR", 0x0306},
    {"GL_SRC_ALPHA", 0x0302},
    {"GL_ONE_MINUS_SRC_ALPHA", 0x0303},
    {"GL_DST_ALPHA", 0x0304},
    {"GL_ONE_MINUS_DST_ALPHA", 0x0305},
    {"GL_SRC_ALPHA_SATURATE", 0x0308},
    {"GL_ONE_MINUS_DST_COLOR", 0x0307},
    {"GL_MODULATE", 0x2100},
    {"GL_DECAL", 0x2101},
    {"GL_BLEND", 0x0BE2},
    {"GL_REPLACE", 0x1E01},
    {"GL_NEAREST", 0x2600},
    {"GL_LINEAR", 0x2601},
    {"GL_LINEAR_MIPMAP_LINEAR", 0x2703},
    {"GL_NEAREST_MIPMAP_NEAREST", 0x2700},
    {"GL_NEAREST_MIPMAP_LINEAR", 0x2702},
    {"GL_LINEAR_MIPMAP_NEAREST", 0x2701},
    {"GL_CLAMP", 0x2900},
    {"GL_REPEAT", 0x2901},
    {"GL_EXP", 0x0800},
    {"GL_EXP2", 0x0801},
};

const size_t kCount = sizeof(kTable) / sizeof(kTable[0]);
}

#endif
