#ifndef QVMESHSKIN_H
#define QVMESHSKIN_H

#include "container/qvdclist.h"
#include "container/qvtuple.h"

#include <istream>
#include <string>
#include <vector>

class qvTextureImage;

// One named set of textures for a model, each bound to the name of a mesh
// surface. A skin holds one reference for each surface it bound (surfaces
// that name one image share one texture, which the texture storage lists
// under the image's file name, and hold it once each); copies share the
// textures without adding references, so whoever keeps the last copy (the
// model that owns it) gives them back with releaseTextures. Skins come from
// the model loaders: one image each for MD2 models, .skin text files that
// map surfaces to images for MD3 models.
class qvMeshSkin
{
public:
    // (texture, surface name).
    typedef qvTuple<qvTextureImage*, std::string> SurfaceTexture;

    qvMeshSkin();
    explicit qvMeshSkin(const std::string& name);
    qvMeshSkin(const qvMeshSkin& other);
    qvMeshSkin& operator=(const qvMeshSkin& other);
    // Leaves the textures alone: see releaseTextures.
    ~qvMeshSkin();

    const std::string& getName() const { return m_strName; }
    void setName(const std::string& name) { m_strName = name; }

    // Reads a .skin file: one "surface,image" line per surface (lines of
    // "//" comments and "tag_" entries are passed over, and a line's
    // carriage return and trailing blanks do not count). Each image is
    // looked for beside the skin file under its bare name. Throws
    // std::runtime_error when the file cannot be opened, a line names no
    // image or an image cannot be loaded; the textures this call added are
    // then given back, those added before stay. The whole file is read and
    // every image it names found before any image is decoded, so a file
    // that fails for a line or an image that is not there decodes nothing.
    void load(const std::string& skinFile);
    // The same for several skin files that make one skin (the parts of a
    // three-part model): all of them are read and all their images found
    // before any is decoded, and the skin takes all or nothing of them.
    void load(const std::vector<std::string>& skinFiles);
    // The same from an open text stream read as the file named skinFile.
    void load(std::istream& in, const std::string& skinFile);

    // Binds the image listed in the texture storage under the file name to
    // the surface, or else loads it (mipmapped, listed under the file name)
    // so that every later surface of that name shares it; throws
    // std::runtime_error when it cannot be loaded.
    void addTexture(const std::string& textureFile, const std::string& surfaceName);

    // The OpenGL texture of the first texture, 0 without textures.
    unsigned getFirstTextureID() const;
    // The OpenGL texture bound first to the surface, 0 when none is.
    unsigned getTextureID(const std::string& surfaceName) const;
    const qvDCList<SurfaceTexture>& getTextures() const { return m_Textures; }
    unsigned getNumberOfTextures() const { return m_Textures.getNumberOfElements(); }
    // Appends the located file of every texture, in order.
    void getTextureFileNames(qvDCList<std::string>& names) const;

    // Gives back the reference on every texture and empties the skin.
    void releaseTextures();

private:
    // A surface line of a skin file: the image, beside the skin file, and
    // the surface it binds.
    struct SkinLine
    {
        std::string image;
        std::string surface;
    };
    struct SkinFileLines
    {
        std::string skinFile;
        std::vector<SkinLine> lines;
    };
    // The surface lines of a skin file read as skinFile; throws on a line
    // that names no image.
    static std::vector<SkinLine> readLines(std::istream& in, const std::string& skinFile);
    // Adds the lines' textures once every image is known to be there.
    void addLines(const std::vector<SkinFileLines>& files);

    std::string m_strName;
    qvDCList<SurfaceTexture> m_Textures;
};

#endif
