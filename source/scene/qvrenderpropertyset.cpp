#include "scene/qvrenderpropertyset.h"

#include "scene/qvrenderproperty.h"

qvRenderPropertySet::qvRenderPropertySet()
{
    setObjectType(QV_RENDER_PROPERTY_SET);
    m_Properties.init(kCapacity);
}

qvRenderPropertySet::~qvRenderPropertySet()
{
    while (!m_Properties.isEmpty())
        removeAt(0);
    m_Owners.clear();
}

int qvRenderPropertySet::findType(qvObjectType type) const
{
    const unsigned nCount = m_Properties.getNumberOfElements();
    for (unsigned i = 0; i < nCount; ++i)
    {
        if (m_Properties[i]->getObjectType() == type)
            return static_cast<int>(i);
    }
    return -1;
}

void qvRenderPropertySet::removeAt(unsigned i)
{
    qvRenderProperty* p = m_Properties[i];
    m_Properties.removeAt(i);
    p->unref();
}

void qvRenderPropertySet::addRenderProperty(qvRenderProperty* p)
{
    if (!p)
        return;
    // The reference comes first: p may be the very property it replaces.
    p->ref();
    const int nOld = findType(p->getObjectType());
    if (nOld >= 0)
        removeAt(static_cast<unsigned>(nOld));
    if (!m_Properties.pushBack(p))
    {
        // Only a fifth kind of property can get here: the set keeps its four.
        QV_ASSERT(!"A render-property set holds at most four properties");
        p->unref();
    }
}

qvRenderProperty* qvRenderPropertySet::getRenderProperty(qvObjectType type) const
{
    const int i = findType(type);
    return i < 0 ? nullptr : m_Properties[static_cast<unsigned>(i)];
}

qvRenderProperty* qvRenderPropertySet::getRenderProperty(unsigned i) const
{
    return i < m_Properties.getNumberOfElements() ? m_Properties[i] : nullptr;
}

void qvRenderPropertySet::removeRenderProperty(qvObjectType type)
{
    const int i = findType(type);
    if (i >= 0)
        removeAt(static_cast<unsigned>(i));
}

void qvRenderPropertySet::removeRenderProperty(unsigned i)
{
    if (i < m_Properties.getNumberOfElements())
        removeAt(i);
}

void qvRenderPropertySet::addOwner(qvShape* shape)
{
    // Shapes made one after another mostly lie at rising addresses, so the
    // end is the likely place and the hint spares a walk down the tree.
    m_Owners.insert(m_Owners.end(), shape);
}

void qvRenderPropertySet::removeOwner(qvShape* shape)
{
    m_Owners.erase(shape);
}

void qvRenderPropertySet::applyProperties(qvRenderAction* action)
{
    const unsigned nCount = m_Properties.getNumberOfElements();
    for (unsigned i = 0; i < nCount; ++i)
        m_Properties[i]->apply(action);
}

void qvRenderPropertySet::restoreProperties(qvRenderAction* action)
{
    const unsigned nCount = m_Properties.getNumberOfElements();
    for (unsigned i = 0; i < nCount; ++i)
        m_Properties[i]->restore(action);
}
