#ifndef QVMODELLOADER_H
#define QVMODELLOADER_H

#include <exception>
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

protected:
    // The new model pModel (that nobody holds yet) filled by the form of
    // loadModel that fills a given model, and handed over without a
    // reference, as every new scene object is; null when it cannot be
    // filled, and the model then goes with the reference held meanwhile.
    qvModel* fillNewModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins);

    // Runs a step of a load whose failure costs only a warning: the text of
    // the std::exception it raises is added to warning.
    template <class Step> static void gatherWarning(std::string& warning, Step step)
    {
        try
        {
            step();
        }
        catch (const std::exception& error)
        {
            addWarning(warning, error.what());
        }
    }
    // Adds text to a warning of one line: after "; " when it has some
    // already (hosts that show one line would lose the rest of several).
    static void addWarning(std::string& warning, const std::string& text);
    // The model's animator reads the animation file; its failures are thrown.
    static void loadAnimation(qvModel* pModel, const std::string& file);
    // Shows the host the warning gathered ("Loader warning", kind 9), when
    // there is one.
    static void showWarning(const std::string& warning);
};

#endif
