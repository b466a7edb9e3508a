#ifndef QVFUZZSCENELOADER_H
#define QVFUZZSCENELOADER_H

#include "io/qvsceneloader.h"
#include "render/qvrenderaction.h"
#include "scene/qvgroup.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"

#include "qvfuzzfiles.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// One input of a scene loader's fuzz target, handed to the loader as the
// scene file: isReadable, load and attach. A scene that loads is drawn once,
// so that what the loader let through (shared subtrees, deep nesting) is
// walked as a host would. The exceptions of an entity network that the
// scene names pass through load; the loader must read on after them.
inline void qvFuzzSceneLoader(qvSceneLoader& loader, const std::string& file, const uint8_t* data, size_t size)
{
    if (!qvFuzzFiles::write(file, data, size))
        return;

    loader.isReadable(file);
    qvSceneManager& manager = qvSgSingletons::getSceneManager();
    try
    {
        if (qvSceneRoot* pRoot = loader.load(file))
        {
            qvRenderAction action;
            action.setScene(pRoot);
            action.applyPhysics(0.02f);
            action.applyRender();
            manager.destroyScene(pRoot);
        }
    }
    catch (const std::exception&)
    {
        // A faulty entity network passes its exception on; a scene the
        // loader left behind goes.
        while (manager.getSceneCount() > 0)
            manager.destroyScene(manager.getScene(manager.getSceneCount() - 1));
    }
    if (qvNode* pNode = loader.attach(file))
    {
        pNode->ref();
        pNode->unref();
    }
}

#endif
