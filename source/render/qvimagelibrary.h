#ifndef QVIMAGELIBRARY_H
#define QVIMAGELIBRARY_H

// The image library (DevIL with ILU, and ILUT's OpenGL part) as the library's
// own code includes it.
#include <GL/gl.h>

#ifndef ILUT_USE_OPENGL
#define ILUT_USE_OPENGL
#endif
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

// One image of the image library, generated and bound for a scope and
// deleted when it ends; the library's current image is the one bound last.
class qvILImage
{
public:
    qvILImage() : m_nId(0)
    {
        ilGenImages(1, &m_nId);
        ilBindImage(m_nId);
    }
    ~qvILImage() { ilDeleteImages(1, &m_nId); }
    qvILImage(const qvILImage&) = delete;
    qvILImage& operator=(const qvILImage&) = delete;

    ILuint getId() const { return m_nId; }

private:
    ILuint m_nId;
};

#endif
