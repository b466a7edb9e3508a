#ifndef QVRENDERPROPERTYSET_H
#define QVRENDERPROPERTYSET_H

#include "base/qvobject.h"
#include "container/qvfixedvector.h"
#include "scene/qvrenderproperty.h"

#include <set>

class qvRenderAction;
class qvShape;

// Up to four render properties, at most one of each object type, applied and
// restored as a whole by the shapes that share the set. The set holds one
// reference on each property; shapes hold the set by reference and register
// themselves as its owners (the owners hold no reference from the set).
class qvRenderPropertySet : public qvObject
{
public:
    static const unsigned kCapacity = 4;

    qvRenderPropertySet();

    static qvObjectType getClassType() { return QV_RENDER_PROPERTY_SET; }

    // Appends p, replacing (and releasing) a held property of the same
    // object type; the replacing property goes to the end. Null is ignored.
    void addRenderProperty(qvRenderProperty* p);
    // The first held property of that object type, or null.
    qvRenderProperty* getRenderProperty(qvObjectType type) const;
    // The property at position i, or null when i is not below the count.
    qvRenderProperty* getRenderProperty(unsigned i) const;
    void removeRenderProperty(qvObjectType type);
    void removeRenderProperty(unsigned i);
    unsigned getNumberOfRenderPropertys() const { return m_Properties.getNumberOfElements(); }

    void addOwner(qvShape* shape);
    void removeOwner(qvShape* shape);
    const std::set<qvShape*>& getOwners() const { return m_Owners; }

    // Every property's apply, or restore, in position order.
    void applyProperties(qvRenderAction* action);
    void restoreProperties(qvRenderAction* action);

protected:
    ~qvRenderPropertySet() override;

private:
    qvRenderPropertySet(const qvRenderPropertySet&) = delete;
    qvRenderPropertySet& operator=(const qvRenderPropertySet&) = delete;

    // Position of the first property of that type, or -1.
    int findType(qvObjectType type) const;
    void removeAt(unsigned i);

    qvFixedVector<qvRenderProperty*> m_Properties;
    std::set<qvShape*> m_Owners;
};

#endif
