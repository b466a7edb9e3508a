#ifndef QVMESHPOSE_H
#define QVMESHPOSE_H

#include "math/qvmath.h"
#include "math/qvvec3f.h"

#include <cstddef>
#include <vector>

// The pose an animated mesh draws in one call: every vertex interpolated
// once between its frames, and every triangle's normal from the interpolated
// corners, both worked out before the GL calls that send them. A triangle
// shares its corners with its neighbours, so a vertex is interpolated once
// instead of once per corner, and the normals are computed in a loop of
// their own instead of one at a time between the calls; the arithmetic of
// each value is the one the drawing always had. The memory is kept per
// thread and reused from one draw to the next; a pose is filled and used
// within one draw, which calls no other.
struct qvMeshPose
{
    std::vector<qvVec3f> vertices;
    std::vector<qvVec3f> normals;

    static qvMeshPose& scratch()
    {
        static thread_local qvMeshPose s_Pose;
        return s_Pose;
    }

    // vertices[i] = a[i] + (b[i] - a[i]) * r for the count vertices of a frame.
    void interpolate(const qvVec3f* a, const qvVec3f* b, size_t count, float r)
    {
        vertices.resize(count);
        for (size_t i = 0; i < count; ++i)
            qvMath::interpolate(a[i], b[i], vertices[i], r);
    }

    // Moves each vertex towards the pose between c and d at r2, by rb.
    void blendTowards(const qvVec3f* c, const qvVec3f* d, float r2, float rb)
    {
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            qvVec3f target;
            qvMath::interpolate(c[i], d[i], target, r2);
            qvMath::interpolate(qvVec3f(vertices[i]), target, vertices[i], rb);
        }
    }

    // The normal of each triangle as it is drawn: its corners in the order
    // 2, 1, 0. vertexOf(triangle, i) gives the index of its corner i.
    template <class Triangle, class VertexOf>
    void computeNormals(const Triangle* triangles, size_t count, VertexOf vertexOf)
    {
        normals.resize(count);
        for (size_t t = 0; t < count; ++t)
            qvMath::calculateNormal(&vertices[size_t(vertexOf(triangles[t], 2))].x,
                &vertices[size_t(vertexOf(triangles[t], 1))].x, &vertices[size_t(vertexOf(triangles[t], 0))].x,
                &normals[t].x);
    }
};

#endif
