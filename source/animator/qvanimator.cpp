#include "animator/qvanimator.h"

#include "animator/qvanimationmanipulation.h"

const qvAnyContainer& qvAnimator::emptyAnimation()
{
    // Handed out by reference to callers that must not write into it; one
    // that did anyway is undone here, so the next caller sees it empty.
    static qvAnyContainer s_empty;
    s_empty.clear();
    return s_empty;
}

qvAnimator::qvAnimator()
    : m_pRenderer(nullptr), m_pSwitcher(nullptr)
{
    resetActionTable();
    m_CurrentIDs.pushBack(INVALID_ANIMATION_ID);
    m_CurrentAnimations.pushBack(qvAnyContainer());
}

qvAnimator::~qvAnimator()
{
    m_ActionTable.clear();
    m_Animations.clear();
    m_CurrentIDs.clear();
    m_CurrentAnimations.clear();
    m_pManipulation.reset();
}

void qvAnimator::resetActionTable()
{
    m_ActionTable.clear();
    m_ActionTable.resize(QV_CONTROL_ACTION_COUNT);
}

qvAnimator::IdVector* qvAnimator::actionRow(qvControlAction action)
{
    const unsigned row = static_cast<unsigned>(action);
    // The row access reports a value outside the table and hands out a
    // scratch row; nothing is done with that one.
    IdVector& actionRow = m_ActionTable[row];
    if (row >= m_ActionTable.getNumberOfVectors())
        return nullptr;
    return &actionRow;
}

const qvAnimator::IdVector& qvAnimator::getControlActionState(qvControlAction action) const
{
    return m_ActionTable[static_cast<unsigned>(action)];
}

qvDCListNode<qvAnimator::Animation>* qvAnimator::findAnimation(unsigned id) const
{
    qvDCList<Animation>& animations = const_cast<qvDCList<Animation>&>(m_Animations);
    for (qvDCListNode<Animation>* pNode = animations.getHead(); pNode != nullptr; pNode = pNode->getNext())
        if (pNode->m_Value.m_First == id)
            return pNode;
    return nullptr;
}

qvAnyContainer& qvAnimator::addAnimation(unsigned id)
{
    m_Animations.pushBack(Animation(id, qvAnyContainer()));
    return m_Animations.getTail()->m_Value.m_Second;
}

qvAnyContainer& qvAnimator::getAnimation(unsigned id) const
{
    if (qvDCListNode<Animation>* pNode = findAnimation(id))
        return pNode->m_Value.m_Second;
    return const_cast<qvAnyContainer&>(emptyAnimation());
}

unsigned qvAnimator::getAnimationID(const qvAnyContainer& animation) const
{
    for (const qvDCListNode<Animation>* pNode = m_Animations.getHead(); pNode != nullptr; pNode = pNode->getNext())
        if (pNode->m_Value.m_Second == animation)
            return pNode->m_Value.m_First;
    return INVALID_ANIMATION_ID;
}

const qvAnyContainer& qvAnimator::getFirstCurrentAnimation() const
{
    if (m_CurrentAnimations.isEmpty())
        return emptyAnimation();
    return m_CurrentAnimations[0];
}

void qvAnimator::removeAnimation(unsigned id)
{
    if (qvDCListNode<Animation>* pNode = findAnimation(id))
        m_Animations.removeNode(pNode);
    int row = -1, position = -1;
    m_ActionTable.find(id, row, position);
    if (row >= 0 && position >= 0)
        m_ActionTable[static_cast<unsigned>(row)][static_cast<unsigned>(position)] = 0;
}

void qvAnimator::removeAllAnimations()
{
    m_Animations.clear();
    resetActionTable();
}

void qvAnimator::connectControlActionToAnimatorState(qvControlAction action, unsigned id)
{
    if (IdVector* pRow = actionRow(action))
    {
        pRow->clear();
        pRow->pushBack(id);
    }
}

void qvAnimator::switchControllerAction(qvControlAction action)
{
    if (IdVector* pRow = actionRow(action))
    {
        // A copy: the switch may be handed a row of this very table.
        const IdVector ids(*pRow);
        switchState(ids);
    }
}

void qvAnimator::switchState(unsigned id)
{
    if (m_pSwitcher == nullptr)
        return;
    if (!m_CurrentIDs.isEmpty() && m_CurrentIDs[0] == id)
        return;
    qvDCListNode<Animation>* pNode = findAnimation(id);
    if (pNode == nullptr)
        return;
    // After a switch to an action without animations both vectors are
    // empty: the first body part needs its slot back.
    if (m_CurrentIDs.isEmpty())
        m_CurrentIDs.pushBack(INVALID_ANIMATION_ID);
    if (m_CurrentAnimations.isEmpty())
        m_CurrentAnimations.pushBack(qvAnyContainer());
    m_CurrentIDs[0] = id;
    m_CurrentAnimations[0] = pNode->m_Value.m_Second;
    (this->*m_pSwitcher)(m_CurrentAnimations[0], true);
}

void qvAnimator::switchState(const IdVector& ids)
{
    if (m_pSwitcher == nullptr || ids == m_CurrentIDs)
        return;
    const unsigned count = ids.getNumberOfElements();
    const unsigned kept = m_CurrentIDs.getNumberOfElements() < count ? m_CurrentIDs.getNumberOfElements() : count;
    // Positions the switch adds hold no animation until one is found for
    // them: never an id that a later switch could take for its own.
    IdVector currentIDs;
    AnimationVector currentAnimations;
    for (unsigned i = 0; i < count; ++i)
    {
        currentIDs.pushBack(i < kept ? m_CurrentIDs[i] : INVALID_ANIMATION_ID);
        currentAnimations.pushBack(i < kept && i < m_CurrentAnimations.getNumberOfElements() ? m_CurrentAnimations[i]
                                                                                             : qvAnyContainer());
    }
    m_CurrentIDs = currentIDs;
    m_CurrentAnimations = currentAnimations;

    for (unsigned i = 0; i < count; ++i)
    {
        qvDCListNode<Animation>* pNode = findAnimation(ids[i]);
        if (pNode == nullptr)
            continue;
        m_CurrentIDs[i] = ids[i];
        m_CurrentAnimations[i] = pNode->m_Value.m_Second;
        (this->*m_pSwitcher)(m_CurrentAnimations[i], false);
    }
}

void qvAnimator::doAnimate(qvRenderAction* action)
{
    if (m_pRenderer != nullptr)
        (this->*m_pRenderer)(action, m_pManipulation.get());
}

void qvAnimator::setManipulationObject(qvAnimationManipulation* manipulation)
{
    m_pManipulation.reset(manipulation);
}
