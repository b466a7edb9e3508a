#ifndef QV3DSLOADER_H
#define QV3DSLOADER_H

#include "io/qvsceneloader.h"

#include <string>

class qvNode;
class qvSceneRoot;

// Imports 3D Studio scenes (ending "3ds"): every triangle mesh of the file
// becomes a custom shape with its normals, texture coordinates and material
// (a render-property set shared by the meshes that name it, textures found
// beside the file and shared by their names), every light a spot light
// (standing at the light, aimed at its target) or a directional light, off
// when the file switches it off. attach returns them in one new group that
// nobody holds yet; load puts that group into a new scene root (registered
// with the scene manager) with two head lights in front. Cameras, key frames and
// every other chunk are skipped. Faults of the file are reported to the
// host under the title "3dsLoader", each in one line that names the file
// and the cause, and give null; nothing an import made outlives a failed
// one. A file cut short that still gives a scene, and a texture image that
// is not there, cost a warning. The loader keeps no state between imports.
class qv3DSLoader : public qvSceneLoader
{
public:
    qv3DSLoader();
    ~qv3DSLoader() override;

    qvSceneRoot* load(const std::string& fileName) override;
    qvNode* attach(const std::string& fileName) override;
    // True when the file's first two bytes are the main chunk's identifier.
    bool isReadable(const std::string& fileName) override;
    qvSceneLoader* reInstance() override;

private:
    qv3DSLoader(const qv3DSLoader&) = delete;
    qv3DSLoader& operator=(const qv3DSLoader&) = delete;

    // The state of one import: the file, the chunk stack and what was built.
    class Import;
};

#endif
