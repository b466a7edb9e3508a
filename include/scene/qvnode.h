#ifndef QVNODE_H
#define QVNODE_H

#include "base/qvobject.h"

#include <set>

class qvHierarchy;
class qvRenderAction;

// Base of every element of a scene's world. A node may hang under several
// hierarchies at once; it remembers each of them (without references) in its
// parent set, while each hierarchy holds one reference per entry it keeps.
class qvNode : public qvObject
{
public:
    qvNode();

    static qvObjectType getClassType() { return QV_NODE; }

    // Builds the node's derived data once its settings are filled in.
    virtual void load() = 0;
    // Draws the node into the current OpenGL context.
    virtual void doRender(qvRenderAction* action) = 0;
    // Advances the node by dt seconds; the base records dt.
    virtual void animate(float dt);
    virtual void invalidateCachedData();
    virtual void validateCachedData();

    bool isEnabled() const { return m_bEnabled; }
    void setEnable(bool enable) { m_bEnabled = enable; }

    // The time step passed to the last qvNode::animate.
    float getLastTimeStep() const { return m_fLastTimeStep; }

    bool isCachedDataValid() const { return m_bCachedDataValid; }

    // Every hierarchy that holds this node, once each.
    const std::set<qvNode*>& getParents() const { return m_Parents; }
    // Only qvHierarchy keeps the parent set.
    void addParent(qvHierarchy* parent);
    void removeParent(qvHierarchy* parent);

protected:
    ~qvNode() override;

private:
    friend class qvHierarchy;

    bool m_bEnabled;
    float m_fLastTimeStep;
    std::set<qvNode*> m_Parents;
    bool m_bCachedDataValid;
    // The chains of ancestors from this node up to a root (1 for a root),
    // kept by the hierarchies as they link and unlink.
    unsigned m_nChains;
};

#endif
