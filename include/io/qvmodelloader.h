#ifndef QVMODELLOADER_H
#define QVMODELLOADER_H

#include <string>

class qvModel;
template <class T> class qvDCList;

// Interface of the readers of model files (mesh plus skins), registered with
// the scene storage by file ending. Model loaders are never re-entered, so
// they carry no in-use flag.
class qvModelLoader
{
public:
    virtual ~qvModelLoader();

    // Fills the given model from the mesh file and the skin files.
    virtual bool loadModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins) = 0;
    // A new model read from the files, owned by the caller; null on failure.
    virtual qvModel* loadModel(const std::string& fileName, const qvDCList<std::string>& skins) = 0;
    virtual bool isReadable(const std::string& fileName) = 0;
};

#endif
