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

// The normal each corner of each triangle was drawn with, in the order
// qvFeedbackTriangles gives the corners: draw runs six times in feedback
// mode, each time lit by nothing but one white directional light along an
// axis (normalised normals, no ambient or specular light), so that a
// corner's red value is the positive part of its normal along that axis.
// What draw sends may lie within [-extent, extent] on every axis: it is
// scaled into the feedback cube, which leaves the normals as they were sent.
std::vector<qvVec3f> qvFeedbackNormals(const std::function<void()>& draw, std::size_t maxTriangles,
    float extent = 1.0f);

// How many of the first count corners stand somewhere else in b than in a;
// a corner that either list lacks counts as moved.
std::size_t qvMovedCorners(const std::vector<qvFedVertex>& a, const std::vector<qvFedVertex>& b, std::size_t count);

#endif
