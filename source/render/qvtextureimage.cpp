/*
 * Loads an image file through the image library into an OpenGL texture and registers it in the
 * texture storage under a look-up name. Both forms of createImage release any earlier texture and
 * name, locate the file, load it into a library image bound for the call, and upload it. On
 * failure they record a cause, show a host message where text is given, and leave no texture. The
 * first form takes the size and filters from a texture type. The second takes filter, wrap and
 * environment values, replaces invalid ones with defaults, rounds the size up to powers of two
 * capped by the context's largest texture, and sets the parameters itself.
 */
#include "render/qvtextureimage.h"

#include "base/qvfilereason.h"
#include "render/qvimagefile.h"
#include "render/qvimagelibrary.h"
#include "render/qvtexturestorage.h"
#include "scene/qvhostmessage.h"
#include "scene/qvsginterface.h"

#include "qvfilelocator.h"

#include <algorithm>
#include <climits>

namespace
{
// Rows of any width, tightly packed, from the first byte: the layout the
// image library hands its pixels over in.
void setUnpackStore()
{
    // With alignment 1, an RGB row 5 pixels wide is 15 bytes, not padded to 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
}

const char kTitle[] = "qvTextureImage";
const int kErrorKind = 14;
// Used when the context reports no usable largest texture size.
const GLint kFallbackTextureSize = 256;

bool isMipmapFilter(unsigned filter)
{
    // OpenGL gives its four mipmap filters consecutive values, so this range takes exactly those
    // four.
    return filter >= GL_NEAREST_MIPMAP_NEAREST && filter <= GL_LINEAR_MIPMAP_LINEAR;
}

unsigned validOr(unsigned value, unsigned fallback)
{
    // Any value in the accepted list passes, including one meant for another slot, e.g. GL_REPEAT
    // as a filter.
    return isValidTextureParameter(value) ? value : fallback;
}
}

unsigned nextPowerOfTwo(unsigned x)
{
    // The largest power of two an unsigned holds, e.g. 2^31 with 32 bits. Larger inputs return it
    // instead of overflowing the doubling.
    const unsigned kLargest = 1u << (sizeof(unsigned) * CHAR_BIT - 1);
    if (x > kLargest)
        return kLargest;
    // Worked values: 0 gives 1, 5 gives 8 and 8 gives 8.
    unsigned power = 1;
    while (power < x)
        power <<= 1;
    return power;
}

bool isValidTextureParameter(unsigned v)
{
    // One list covers filters, wrap modes and environment modes; the slot a value is used for is
    // not checked.
    switch (v)
    {
    case GL_BLEND:
    case GL_REPLACE:
    case GL_MODULATE:
    case GL_DECAL:
    case GL_NEAREST:
    case GL_LINEAR:
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_LINEAR:
    case GL_CLAMP:
    case GL_REPEAT:
        return true;
    default:
        return false;
    }
}

// The size reads 2 by 2 until an image is loaded.
qvTextureImage::qvTextureImage()
    : m_nTexture(0), m_nImageId(0), m_nWidth(2), m_nHeight(2), m_eType(QV_TEXTURE_NONE), m_nMagFilter(GL_LINEAR),
      m_nMinFilter(GL_LINEAR), m_nWrapMode(GL_REPEAT), m_nTexEnvMode(GL_MODULATE), m_bFileFound(false)
{
}

qvTextureImage::~qvTextureImage()
{
    release();
}

void qvTextureImage::release()
{
    // A texture name of 0 means there is none.
    if (m_nTexture)
    {
        GLuint texture = m_nTexture;
        glDeleteTextures(1, &texture);
        m_nTexture = 0;
    }
    m_eType = QV_TEXTURE_NONE;
    // Another image may hold the name (one made under a name already taken).
    qvTextureStorage* pStorage = qvTextureStorage::existing();
    // existing() does not create the storage, so a release after the storage is gone touches
    // nothing.
    if (pStorage && pStorage->find(m_strLookUpName) == this)
        pStorage->remove(m_strLookUpName);
}

bool qvTextureImage::locate(const std::string& file)
{
    m_strFileName = file;
    // Cleared first, so a success leaves no old cause behind.
    m_strFailure.clear();
    m_bFileFound = qvBKSingletons::getFileLocator().locateFile(file, m_strFileName);
    if (!m_bFileFound)
        fail(qvNotFoundReason(file));
    return m_bFileFound;
}

bool qvTextureImage::load()
{
    // ILUT must know the context before it uploads anything.
    qvTextureStorage::instance().bindRenderer();
    std::string cause;
    // On failure the loader fills cause, and its failure text becomes the host message.
    if (qvImageFile::load(m_strFileName, qvImageFile::textureLimits(), cause) == qvImageFile::QV_IMAGE_LOADED)
        return true;
    fail(cause, qvImageFile::failureText(m_strFileName, cause));
    return false;
}

void qvTextureImage::fail(const std::string& cause, const std::string& text)
{
    m_strFailure = cause;
    // Empty text records the cause without showing a message.
    if (!text.empty())
        qvShowHostMessage(kTitle, text, kErrorKind);
}

bool qvTextureImage::createImage(const std::string& file, const std::string& lookUpName, TextureType type)
{
    release();
    // Kept also when the file is not found, so that a save writes what was read.
    m_strLookUpName = lookUpName;
    m_eType = type;
    m_nMagFilter = GL_LINEAR;
    m_nMinFilter = GL_LINEAR;
    m_nWrapMode = GL_REPEAT;
    m_nTexEnvMode = GL_MODULATE;
    if (!locate(file))
        return false;

    // The library image is deleted when this scope ends, after the upload; m_nImageId holds its id
    // only during the call.
    qvILImage image;
    m_nImageId = image.getId();
    bool bResult = false;
    if (load())
    {
        // Read from the library image bound above.
        m_nWidth = static_cast<unsigned>(ilGetInteger(IL_IMAGE_WIDTH));
        m_nHeight = static_cast<unsigned>(ilGetInteger(IL_IMAGE_HEIGHT));
        GLuint texture = 0;
        // The host's pixel store may be anything.
        setUnpackStore();
        // A type other than mipmapped or 2D leaves texture at 0, so it fails below with the type
        // number in the cause.
        if (type == QV_TEXTURE_MIPMAPPED)
        {
            texture = ilutGLBindMipmaps();
            m_nMinFilter = GL_LINEAR_MIPMAP_LINEAR;
        }
        else if (type == QV_TEXTURE_2D)
        {
            texture = ilutGLBindTexImage();
            m_nMinFilter = GL_LINEAR;
        }
        m_nTexture = texture;
        if (texture)
        {
            qvTextureStorage::instance().add(m_strLookUpName, this);
            bResult = true;
        }
        else
        {
            const std::string cause = type == QV_TEXTURE_MIPMAPPED || type == QV_TEXTURE_2D
                                          ? "the image library made no texture of it"
                                          : "texture type " + std::to_string(int(type)) + " makes none";
            fail(cause, "Could not bind texture: " + m_strFileName + " (" + cause + ")");
        }
    }
    m_nImageId = 0;
    return bResult;
}

bool qvTextureImage::createImage(const std::string& path, const std::string& lookUpName, unsigned magFilter,
    unsigned minFilter, unsigned wrap, unsigned texEnv)
{
    release();
    // Kept also when the file is not found, so that a save writes what was read.
    m_strLookUpName = lookUpName;
    // Each value outside the accepted list falls back to its default.
    m_nMagFilter = validOr(magFilter, GL_LINEAR);
    m_nMinFilter = validOr(minFilter, GL_LINEAR);
    m_nWrapMode = validOr(wrap, GL_REPEAT);
    m_nTexEnvMode = validOr(texEnv, GL_MODULATE);
    if (!locate(path))
        return false;

    qvILImage image;
    m_nImageId = image.getId();
    if (!load())
    {
        m_nImageId = 0;
        return false;
    }

    // A minification value that is no filter can upload nothing: fail
    // before OpenGL is handed a filter it refuses.
    const bool bMipmaps = isMipmapFilter(m_nMinFilter);
    // For example, GL_REPEAT passed as the minification filter gets past validOr but is stopped
    // here.
    if (!bMipmaps && m_nMinFilter != GL_NEAREST && m_nMinFilter != GL_LINEAR)
    {
        fail("its minification filter is no filter");
        m_nImageId = 0;
        return false;
    }

    // The fallback stays if the query writes nothing; a non-positive answer falls back too.
    GLint maxWidth = kFallbackTextureSize;
    GLint maxHeight = kFallbackTextureSize;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxWidth);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxHeight);
    if (maxWidth <= 0 || maxHeight <= 0)
        maxWidth = maxHeight = kFallbackTextureSize;
    // For example, a 300 by 200 image with a 256 limit rounds up to 512 by 256 and is capped to
    // 256 by 256.
    m_nWidth = std::min(nextPowerOfTwo(static_cast<unsigned>(ilGetInteger(IL_IMAGE_WIDTH))),
                        static_cast<unsigned>(maxWidth));
    m_nHeight = std::min(nextPowerOfTwo(static_cast<unsigned>(ilGetInteger(IL_IMAGE_HEIGHT))),
                         static_cast<unsigned>(maxHeight));

    GLuint texture = 0;
    // Bound before the parameters are set, because they apply to the bound texture. The
    // environment mode belongs to the texture unit, not to this texture.
    glGenTextures(1, &texture);
    m_nTexture = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(m_nTexEnvMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_nMagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_nMinFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_nWrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_nWrapMode));
    setUnpackStore();

    // Uploads into the texture bound above.
    const bool bUploaded = bMipmaps ? ilutGLBuildMipmaps() == IL_TRUE : ilutGLTexImage(0) == IL_TRUE;
    if (bUploaded)
        m_eType = bMipmaps ? QV_TEXTURE_MIPMAPPED : QV_TEXTURE_2D;
    m_nImageId = 0;

    if (!bUploaded)
    {
        fail("the image library could not upload it");
        // A failed upload leaves no texture behind.
        glDeleteTextures(1, &texture);
        m_nTexture = 0;
        return false;
    }
    // add refuses a name that is already taken. The result is not checked here; release removes
    // the name only if it maps to this image.
    qvTextureStorage::instance().add(m_strLookUpName, this);
    return true;
}
