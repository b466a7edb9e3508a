#ifndef QVMESHSKIN_H
#define QVMESHSKIN_H

#include "container/qvdclist.h"
#include "container/qvtuple.h"

#include <functional>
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
    // then given back, those added before stay. Every text is one line that
    // names the skin file (and the image, with why it did not load).
    void load(const std::string& skinFile);
    // The same, except that an image that cannot be loaded costs only its
    // surface: the reading goes on, and the text of the failure is appended
    // to failures, so that a skin keeps every surface whose image is there.
    void load(const std::string& skinFile, std::vector<std::string>& failures);
    // The same from an open text stream read as the file named skinFile.
    void load(std::istream& in, const std::string& skinFile);
    // Whether the skin files open and read without a syntax error: what a
    // loader asks before it loads skins that it drops when one of their
    // files fails, so that such a skin decodes none of its images (model
    // after model).
    static bool canBeRead(const std::vector<std::string>& skinFiles);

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
    // Reads the lines of a skin file; an image that cannot be loaded throws
    // unless pFailures takes its failure.
    void read(std::istream& in, const std::string& skinFile, std::vector<std::string>* pFailures);
    // Calls surface(image, surface name) for every surface line of a skin
    // file read as skinFile, the image beside the skin file; throws on a
    // line that names no image.
    static void forEachSurface(std::istream& in, const std::string& skinFile,
                               const std::function<void(const std::string&, const std::string&)>& surface);

    std::string m_strName;
    qvDCList<SurfaceTexture> m_Textures;
};

#endif
