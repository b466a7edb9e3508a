#ifndef QVTEXTUREIMAGE_H
#define QVTEXTUREIMAGE_H

#include "qvrcdata.h"

#include <string>

// The kind of OpenGL texture an image holds.
enum TextureType
{
    QV_TEXTURE_NONE = 0,      // none made
    QV_TEXTURE_MIPMAPPED = 1, // with mipmaps (a mipmap minification filter)
    QV_TEXTURE_2D = 2         // one 2-D level
};

// 1 for 0, otherwise the smallest power of two that is at least x (the
// largest power of two an unsigned holds for x above it).
unsigned nextPowerOfTwo(unsigned x);
// True for the OpenGL filter, wrap and environment values a texture image
// takes (GL_BLEND, GL_REPLACE, GL_MODULATE, GL_DECAL, GL_NEAREST, GL_LINEAR,
// the four mipmap filters, GL_CLAMP, GL_REPEAT); one list serves all four
// settings.
bool isValidTextureParameter(unsigned v);

// One OpenGL texture made from an image file. createImage finds the file
// through the file locator, loads it with the image library (TGA, BMP, PNG,
// JPEG and PCX files whose header declares no more than the context's
// largest texture side and 128 MB decoded; anything else is refused with
// "Could not load file: " before it is decoded), uploads it to
// the current OpenGL context and lists the image in the texture storage
// under its look-up name, so that later users of the name share it.
// Reference counted: texture properties, skins and particle systems hold it;
// the last release deletes the OpenGL texture (with the context current) and
// takes the image out of the storage when the storage lists this very image.
// Failures are reported to the host, each in one line that names the file
// and the cause ("Could not load file: ", "Could not bind texture: "); a
// file that cannot be found fails silently, and whoever named it decides
// what to tell. A failed image keeps the file name and settings it was
// given, holds texture 0 and tells why (getFailure).
class qvTextureImage : public qvRCData
{
public:
    qvTextureImage();

    // With the minification filter that type implies (mipmaps for 1, one
    // level for 2, none made for any other type), magnification GL_LINEAR,
    // wrap GL_REPEAT and environment GL_MODULATE.
    bool createImage(const std::string& file, const std::string& lookUpName, TextureType type);
    // With the given settings; a value isValidTextureParameter refuses
    // takes its default (GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_MODULATE). The
    // size is rounded up to powers of two, at most the context's largest
    // texture. A minification value that is no filter uploads nothing.
    bool createImage(const std::string& path, const std::string& lookUpName, unsigned magFilter,
        unsigned minFilter, unsigned wrap, unsigned texEnv);

    // The OpenGL texture name, 0 when none.
    unsigned getTexture() const { return m_nTexture; }
    TextureType getTextureType() const { return m_eType; }
    // The located path (the name as given when it was not found).
    const std::string& getTextureFileName() const { return m_strFileName; }
    const std::string& getTextureLookUpName() const { return m_strLookUpName; }
    unsigned getWidth() const { return m_nWidth; }
    unsigned getHeight() const { return m_nHeight; }
    void getFilterMode(unsigned& mag, unsigned& min) const
    {
        mag = m_nMagFilter;
        min = m_nMinFilter;
    }
    unsigned getWrapMode() const { return m_nWrapMode; }
    unsigned getTexEnvironmentMode() const { return m_nTexEnvMode; }
    // Why the last createImage made no texture; empty when it made one.
    // For a file the locator does not find (the failure not reported to
    // the host), qvNotFoundReason of the name.
    const std::string& getFailure() const { return m_strFailure; }
    // Whether the last createImage found its file.
    bool isFileFound() const { return m_bFileFound; }

protected:
    ~qvTextureImage() override;

private:
    qvTextureImage(const qvTextureImage&) = delete;
    qvTextureImage& operator=(const qvTextureImage&) = delete;

    // Deletes the OpenGL texture and takes the image out of the storage
    // when the storage lists it: what a new createImage starts from.
    void release();
    // The file's located path into the file name; the name as given stays
    // there when the file is not found.
    bool locate(const std::string& file);
    // The image library's image is loaded from the file name, through the
    // checks every image file passes; reports a failure.
    bool load();
    // Notes why the image failed; a text given is told to the host.
    void fail(const std::string& cause, const std::string& text = std::string());

    unsigned m_nTexture;
    unsigned m_nImageId;
    unsigned m_nWidth;
    unsigned m_nHeight;
    std::string m_strFileName;
    std::string m_strLookUpName;
    TextureType m_eType;
    unsigned m_nMagFilter;
    unsigned m_nMinFilter;
    unsigned m_nWrapMode;
    unsigned m_nTexEnvMode;
    std::string m_strFailure;
    bool m_bFileFound;
};

#endif
