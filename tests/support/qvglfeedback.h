#ifndef QVGLFEEDBACK_H
#define QVGLFEEDBACK_H

#include "math/qvvec3f.h"

#include <cstddef>
#include <functional>
#include <vector>

// One corner of a triangle that OpenGL received, in object coordinates,
// with its texture coordinate.
struct qvFedVertex
{
    qvVec3f position;
    float s, t;
};

// Runs draw in GL feedback mode and returns the corners OpenGL received,
// three per triangle, in object coordinates: draw starts under identity
// matrices and a 2 x 2 viewport at the origin, which make window x = x + 1,
// y = y + 1 and depth (z + 1) / 2, without culling and lighting. Objects
// must lie inside [-1, 1] on every axis; at most maxTriangles are taken.
std::vector<qvFedVertex> qvFeedbackTriangles(const std::function<void()>& draw, std::size_t maxTriangles);

// The same for points: every point OpenGL received, in order; at most
// maxPoints are taken.
std::vector<qvFedVertex> qvFeedbackPoints(const std::function<void()>& draw, std::size_t maxPoints);

// How many of the first count corners stand somewhere else in b than in a;
// a corner that either list lacks counts as moved.
std::size_t qvMovedCorners(const std::vector<qvFedVertex>& a, const std::vector<qvFedVertex>& b, std::size_t count);

#endif
