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
// Writes the text of the scene of that many objects into the file.
void writeScene(const std::string& fileName, int objects = kObjects);

// The shapes and the groups of the scene of that many objects.
int shapeCount(int objects);
int groupCount(int objects);
// The end of the shapes of group i, which start at shape i * 2: two each,
// the last group holding the rest as well.
int groupShapesEnd(int i, int objects);
}

#endif
