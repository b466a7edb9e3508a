#ifndef QVBENCHSCENE_H
#define QVBENCHSCENE_H

#include <string>

// The ASCII scene of 10,000 objects that the load and save benchmarks
// share: 1 material, 1 property set, 1 container, 1 geometry, 2498
// transforms, 5000 custom shapes and 2498 groups, each group with its
// transform and two shapes, the groups listed in the world.
namespace qvBenchScene
{
const int kShapes = 5000;
const int kGroups = 2498;
const int kObjects = 10000;

// The scene's text.
std::string sceneText();
// The same scene with about that many objects (half of them shapes, the
// rest groups and their transforms); sceneText() is sceneText(kObjects).
std::string sceneText(int objects);
// Writes the text into the file.
void writeScene(const std::string& fileName);
}

#endif
