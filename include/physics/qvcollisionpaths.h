#ifndef QVCOLLISIONPATHS_H
#define QVCOLLISIONPATHS_H

#include "container/qvsclist.h"
#include "math/qvmatrix4f.h"

class qvCollisionProperty;
class qvNode;

// The placements of one node in the world: one matrix per chain of ancestors
// from the node up to a root, the product of the transforms along that chain
// with the nearest ancestor leftmost. A node held by several hierarchies has
// several paths. The collision tests walk them with startPaths / endOfPaths /
// nextTransform. The object owns its matrices.
class qvCollisionPaths
{
public:
    qvCollisionPaths();
    ~qvCollisionPaths();

    qvCollisionPaths(const qvCollisionPaths&) = delete;
    qvCollisionPaths& operator=(const qvCollisionPaths&) = delete;

    // Deletes every path and drops the cursor.
    void clear();

    // Puts the cursor on the first path (none when there is no path).
    void startPaths();
    // True when the cursor is on no path.
    bool endOfPaths() const;
    // Moves the cursor to the next path (none after the last).
    void nextTransform();
    // The matrix under the cursor; the identity when there is no cursor.
    const qvMatrix4f& getCurrentMatrix() const;
    // Transforms p as a point by the matrix under the cursor; leaves it as it
    // is when there is no cursor.
    void transformPoint(qvVec3f& p) const;

    // One path, the identity (an object placed by nothing but itself).
    void reCreateCollisionPaths();
    // One path per chain of ancestors of node; none when it has no parents.
    // Built without recursion, whatever the depth of the scene.
    void reCreateCollisionPaths(qvNode* node);

    unsigned getNumberOfPaths() const { return m_Paths.getNumberOfElements(); }

    // The most paths one node keeps. Linking refuses what would give a node
    // more chains of ancestors than this, so a rebuild never reaches it.
    static constexpr unsigned kMaxPaths = 4096;

private:
    void deletePaths();
    // The paths of a collision property tell its manager when they change
    // or their cursor moves outside a run; null for paths of no property.
    friend class qvCollisionBroadPhase;
    friend class qvCollisionProperty;
    qvCollisionProperty* m_pOwner = nullptr;

    qvSCList<qvMatrix4f*> m_Paths;
    qvSCListNode<qvMatrix4f*>* m_pCursor;
};

#endif
