#ifndef QVMD2LOADER_H
#define QVMD2LOADER_H

#include "io/qvmodelloader.h"

#include <string>

class qvMD2Model;

// The model loader of MD2 files (ending "md2"): fills an MD2 model with the
// mesh of the file, its skins (one image each; the image named after the
// mesh with the ending ".pcx" when no skin is given) and its animation file
// (named after the mesh with the ending ".cfg"). It reports to the host
// itself and lets none of its own errors escape: a mesh it cannot read is an
// error and a failed load; a skin it cannot find or load is an error
// ("Load IDP2 skin") that costs only that skin; a malformed animation file is
// a warning. It does not call the model's load(): whoever asked for the
// model does so once it is filled. Registered with the scene storage, which
// owns it.
class qvMD2Loader : public qvModelLoader
{
public:
    qvMD2Loader();
    ~qvMD2Loader() override;

    bool loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins) override;
    // A new model, that nobody holds yet; null when it cannot be filled.
    qvModel* loadModel(const std::string& fileName, const qvDCList<std::string>& skins) override;
    // True when the file, opened as named, begins with an MD2 header.
    bool isReadable(const std::string& fileName) override;

    // Adds one skin of the one image to the model, or reports why not.
    void loadSkin(const std::string& textureFile, qvMD2Model* pMD2Model);

private:
    qvMD2Loader(const qvMD2Loader&) = delete;
    qvMD2Loader& operator=(const qvMD2Loader&) = delete;
};

#endif
