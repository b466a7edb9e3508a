#ifndef QVSCENETEXTURES_H
#define QVSCENETEXTURES_H

#include <string>

class qvTextureImage;

// The texture images a scene file names, as both scene loaders make them.
namespace qvSceneTextures
{
// The image the texture storage lists under name, or else a new one made
// from file (found beside the scene file first, then through the file
// locator) with the filters, wrap and environment given. A new image is
// made whether or not its file loads, so that a save writes the name again;
// one whose file is found nowhere draws untextured, and the host is warned
// (kind 9, once: the image stays listed while the scene holds it), naming
// the image, the scene file and why. Nobody holds the image yet.
qvTextureImage* imageOf(const std::string& sceneFile, const std::string& file, const std::string& name,
                        unsigned magFilter, unsigned minFilter, unsigned wrap, unsigned environment);
}

#endif
