#ifndef QVSCENEFILENAMES_H
#define QVSCENEFILENAMES_H

#include <string>

// How the scene savers write the names of the files a scene refers to
// (textures, models, skins, entity networks): relative to the scene file,
// with '/', as the scene loaders find them again.
namespace qvSceneFileNames
{
// The name of file as the scene file sceneFile gives it. A relative name
// that names no file is one a scene file gave and its loader found nowhere:
// it is already relative to the scene and is kept (with '/').
std::string relativeToScene(const std::string& sceneFile, const std::string& file);
}

#endif
