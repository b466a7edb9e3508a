#ifndef QVHOSTILESCENES_H
#define QVHOSTILESCENES_H

#include <string>

// Scene files made to strain a loader: few bytes, much structure, as ASCII
// texts and as the bytes of binary scene files. Each holds one triangle
// shape (identifier 3) somewhere below its world.
namespace qvHostileScenes
{
// Two groups per level, each a child of both groups of the level above; the
// shape under both groups of the last level; the world holds the first
// level. A shape at depth d has 2^d chains of ancestors.
std::string ladder(unsigned levels);
// Groups one under the other, the shape under the last; listed from the top
// down or from the bottom up.
std::string chain(unsigned groups, bool topDown);
// One group that names the shape as its child that many times.
std::string repeatedChild(unsigned times);
// One texture property that lists that many units, as the saver writes
// them, each naming its own image in textures/: the first few are units a
// context has, the rest are not.
std::string textureUnits(unsigned units);
// That many texture properties of one unit each, naming images that are
// not there, in upper case ("Textures/Missing7.TGA"), so that each is
// looked for without regard to case beside the scene.
std::string missingImages(unsigned count);
// A skin file of that many surface lines, each naming the image.
std::string skinLines(unsigned lines, const std::string& image);
// The shape and, beside it in the world, one tube (OID 4) through that many
// control points, a hundredth of a unit apart along a gentle wave.
std::string tubePoints(unsigned points);
// The shape and, beside it in the world, one straight tube (OID 4) of two
// control points that many units apart, one segment round and ten rings a
// unit: ten times that many rings, each strip between two of them with a
// bounding box of its own.
std::string tubeRings(unsigned units);
// One group holding the shape and that many three-dimensional texts, all
// of one font; of one depth, or each of its own depth.
std::string textShapes(unsigned count, bool depthEach = false);
// The shape and, beside it in the world, one three-dimensional text (OID 4)
// of that many characters.
std::string longText(unsigned characters);

// The same scenes as binary scene files; the world root is a group of its
// own that holds what the ASCII world holds.
std::string ladderBinary(unsigned levels);
std::string chainBinary(unsigned groups, bool topDown);
std::string repeatedChildBinary(unsigned times);
// The shape and, beside it in the world, one tube (identifier 4) through
// that many control points, as tubePoints lays them.
std::string tubePointsBinary(unsigned points);
}

#endif
