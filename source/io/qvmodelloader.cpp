/*
 * Shared steps of the model loaders: a new model is filled through the loader's own loadModel, an
 * animation file goes to the model's animator, and warnings are gathered into one text that
 * showWarning shows once.
 */
#include "io/qvmodelloader.h"

#include "animator/qvanimator.h"
#include "base/qvassert.h"
#include "scene/qvhostmessage.h"
#include "scene/qvmodel.h"
#include "scene/qvsginterface.h"

#include "qvrcptr.h"

qvModelLoader::~qvModelLoader()
{
}

qvModel* qvModelLoader::fillNewModel(qvModel* pModel, const std::string& fileName, const qvDCList<std::string>& skins)
{
    qvRCPtr<qvModel> model(pModel);
    if (!loadModel(model.get(), fileName, skins))
        return nullptr;
    // On success the model leaves the holder and its count drops without deletion, so the caller
    // receives it unheld.
    qvModel* pFilled = model.release();
    pFilled->unrefNoDelete();
    return pFilled;
}

void qvModelLoader::loadAnimation(qvModel* pModel, const std::string& file)
{
    qvAnimator* pModelAnimator = pModel ? pModel->getAnimator() : nullptr;
    QV_ASSERT(pModelAnimator != NULL);
    if (pModelAnimator)
        pModelAnimator->loadAnimation(file);
}

void qvModelLoader::addWarning(std::string& warning, const std::string& text)
{
    // Texts join with "; ": "a" then "b" gives "a; b".
    if (!warning.empty())
        warning += "; ";
    warning += text;
}

void qvModelLoader::showWarning(const std::string& warning)
{
    if (!warning.empty())
        qvShowHostMessage("Loader warning", warning, qvSGInterface::QV_MSG_WARNING);
}
