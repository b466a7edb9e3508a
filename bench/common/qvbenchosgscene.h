#ifndef QVBENCHOSGSCENE_H
#define QVBENCHOSGSCENE_H

// The scene of the load benchmarks built in OpenSceneGraph, for the
// benchmarks that time OSG's readers and writers beside ours. Compiled only
// when OSG's development files are installed (QV_BENCH_OSG).

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

namespace qvBenchOsgScene
{
// The scene of qvBenchScene::sceneText(objects) as an OSG user builds the
// same picture, with OSG's own objects for ours:
// - the material (ambient, diffuse) -> osg::Material;
// - the render property set holding it, and the face culling every shape's
//   render state switches on -> one osg::StateSet shared by all shapes,
//   with the material and GL_CULL_FACE on (OSG keeps render modes in state
//   sets);
// - the vertex container (4 vertices, 4 normals, one index list of 6; no
//   colours, no texture coordinates, as in our scene) -> two osg::Vec3Array
//   and an osg::DrawElementsUInt of GL_TRIANGLES;
// - the triangles geometry -> one osg::Geometry, shared by all shapes, not
//   drawn through a display list (our shapes ask for none);
// - each custom shape -> an osg::Geode with the shape's name and the shared
//   state set, holding the geometry (position, pivot, collision settings and
//   assembly IDs have no OSG counterpart: OSG writes and reads less than we
//   do);
// - each group with its transform -> one osg::MatrixTransform with the
//   group's name and the transform's matrix, holding the group's shapes
//   (OSG's transform is the group);
// - the camera -> an osg::Camera beside the world osg::Group under a root
//   osg::Group (the scene root).
osg::ref_ptr<osg::Node> buildScene(int objects);

// Writes the scene of that many objects into the file, in the format its
// ending names, and reads it back: true when it holds the whole scene. False,
// with the reason on standard output, when the ending's plugin cannot be
// had, the file cannot be written or it does not read back whole.
bool writeScene(int objects, const std::string& file);
}

#endif
