#ifndef QVTEXTURESTORAGE_H
#define QVTEXTURESTORAGE_H

#include <map>
#include <string>

class qvTextureImage;

// The process-wide table of texture images by look-up name, through which
// texture properties, skins and the scene loaders share one image instead of
// loading a file again. It holds no references: an image is listed from its
// successful createImage until it is destroyed. Held by the Loki singleton
// holder and created at start-up, which also initialises the image library;
// create it with the host's OpenGL context current, since ILUT's OpenGL
// renderer binds to the context (without one that step waits for the first
// image made while a context is current).
class qvTextureStorage
{
public:
    qvTextureStorage();
    // Empties the table; the images are not touched.
    ~qvTextureStorage();

    // The process-wide storage, created on first request.
    static qvTextureStorage& instance();
    // The storage while it exists, else null (before its creation and once
    // the library is being unloaded); images that outlive it ask this.
    static qvTextureStorage* existing();

    // Lists image under name; a name already listed keeps its image and
    // the call answers false. Null is not listed.
    bool add(const std::string& name, qvTextureImage* image);
    // Forgets the entry of name, if any.
    void remove(const std::string& name);
    // The image listed under name, or null.
    qvTextureImage* find(const std::string& name) const;
    unsigned getNumberOfImages() const { return static_cast<unsigned>(m_Images.size()); }

    // Initialises ILUT's OpenGL renderer once, when an OpenGL context is
    // current; true once it is initialised.
    bool bindRenderer();

private:
    qvTextureStorage(const qvTextureStorage&) = delete;
    qvTextureStorage& operator=(const qvTextureStorage&) = delete;

    std::map<std::string, qvTextureImage*> m_Images;
    bool m_bRenderer;
};

namespace qvSgSingletons
{
// The texture storage (qvTextureStorage::instance).
inline qvTextureStorage& getTextureStorage()
{
    return qvTextureStorage::instance();
}
}

#endif
