#ifndef QVTRANSFORM_H
#define QVTRANSFORM_H

#include "base/qvobject.h"
#include "math/qvmatrix4f.h"

#include <set>

class qvHierarchy;

// The placement matrix of one or more hierarchies. It is shared, not a node:
// each hierarchy that uses it holds a reference and is registered as an owner
// (without a reference), so that a new matrix can mark the owners stale.
class qvTransform : public qvObject
{
public:
    qvTransform();

    static qvObjectType getClassType() { return QV_TRANSFORM; }

    const qvMatrix4f& getMatrix() const { return m_Matrix; }
    // Changes made through this reference do not tell the owners.
    qvMatrix4f& getMatrix() { return m_Matrix; }
    // Copies the matrix and marks every owner's cached data stale.
    void setMatrix(const qvMatrix4f& matrix);
    void invalidateCachedData();

    // Only the hierarchies keep the owner set.
    void addOwner(qvHierarchy* owner);
    void removeOwner(qvHierarchy* owner);
    const std::set<qvHierarchy*>& getOwners() const { return m_Owners; }

    // glPushMatrix and multiply the matrix in; the modelview matrix must be
    // the current one. handleTransformPost pops it again.
    void handleTransformPre() const;
    void handleTransformPost() const;

protected:
    ~qvTransform() override;

private:
    qvMatrix4f m_Matrix;
    std::set<qvHierarchy*> m_Owners;
};

#endif
