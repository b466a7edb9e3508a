#ifndef QVMD3LOADER_H
#define QVMD3LOADER_H

#include "io/qvmodelloader.h"

#include <string>
#include <vector>

class qvMD3Model;

// The model loader of MD3 files (ending "md3"): fills an MD3 model from one
// MD3 file, or, when the file's directory holds "lower.md3", "upper.md3" and
// "head.md3", from those three parts joined at their tags; reads the skins
// from .skin files (for three parts, the lower_, upper_ and head_ files of
// one name) and the animations from the directory's "animation.cfg". It
// reports to the host itself, each time in one line that names the file: a
// mesh it cannot read is an error and a failed load (the model keeps no
// meshes); skins, skin images and animation files that fail are gathered
// into one warning and cost nothing else. It does not call the
// model's load(): whoever asked for the model does so once it is filled.
// Registered with the scene storage, which owns it.
class qvMD3Loader : public qvModelLoader
{
public:
    qvMD3Loader();
    ~qvMD3Loader() override;

    bool loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins) override;
    // A new model, that nobody holds yet; null when it cannot be filled.
    qvModel* loadModel(const std::string& fileName, const qvDCList<std::string>& skins) override;
    // True when every part file begins with an MD3 header; the file is
    // found as loadModel finds it, through the file locator.
    bool isReadable(const std::string& fileName) override;

    // The part files of a file name: the directory's "lower.md3",
    // "upper.md3" and "head.md3" when all three are there, else the file
    // itself. Adds the directory to the file locator's search locations;
    // false for an empty name.
    static bool getPartFiles(const std::string& fileName, std::vector<std::string>& parts);
    // Reads the skins of the model read from file: the given skin files, or
    // those found beside the mesh. A skin whose files are read keeps every
    // surface whose image loads. Throws std::runtime_error, once the skins
    // are in the model, with one line that names what failed: the images
    // that did not load (with their skin files), a skin file that could not
    // be read, and that the model ends without a skin.
    void loadSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel);

private:
    qvMD3Loader(const qvMD3Loader&) = delete;
    qvMD3Loader& operator=(const qvMD3Loader&) = delete;

    // The skins of one mesh: each given file, or the mesh's own .skin file.
    // A skin file that cannot be read ends the reading and leaves a
    // template of the mesh's surfaces beside the mesh (a folder that cannot
    // be written to leaves none). What the warning must name is appended to
    // failures.
    void loadMeshSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel,
                       std::vector<std::string>& failures);
    // The skins of three parts: for each name, its lower_, upper_ and head_
    // files; a name whose files cannot be read is passed over.
    void loadPartSkins(const qvDCList<std::string>& skins, const std::string& file, qvMD3Model* pModel,
                       std::vector<std::string>& failures);
};

#endif
