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

// The same scenes as binary scene files; the world root is a group of its
// own that holds what the ASCII world holds.
std::string ladderBinary(unsigned levels);
std::string chainBinary(unsigned groups, bool topDown);
std::string repeatedChildBinary(unsigned times);
}

#endif
