/*
 * Test leaf node that counts its enabled renders and animations and every cache validation,
 * records the modelview stack depth and matrix of its last enabled render, and can append labelled
 * lines to a caller's journal. When given a flag pointer, it raises that flag as it is destroyed.
 */
#ifndef QVTESTNODE_H
#define QVTESTNODE_H

#include "scene/qvnode.h"

#include <GL/gl.h>

#include <string>
#include <vector>

// A leaf of the tests' own: it logs each draw and animation into a shared
// journal, and notes the OpenGL modelview state it was drawn under.
class qvTestNode : public qvNode
{
public:
    explicit qvTestNode(const std::string& label = std::string(), std::vector<std::string>* journal = nullptr,
        bool* destroyed = nullptr)
        : m_strLabel(label), m_pJournal(journal), m_pDestroyed(destroyed)
    {
    }

    void load() override {}
    void doRender(qvRenderAction*) override
    {
        if (!isEnabled())
            return;
        // A disabled node returns before this line, so the counts and the captured matrix still
        // hold the values from its last enabled render.
        ++draws;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelViewDepth);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        if (m_pJournal)
            m_pJournal->push_back("draw " + m_strLabel);
    }
    void animate(float dt) override
    {
        if (!isEnabled())
            return;
        qvNode::animate(dt);
        ++animations;
        if (m_pJournal)
            m_pJournal->push_back("animate " + m_strLabel);
    }

    int draws = 0;
    int animations = 0;
    int validations = 0;
    GLint modelViewDepth = 0;
    GLfloat modelView[16] = {};

    void validateCachedData() override
    {
        ++validations;
        qvNode::validateCachedData();
    }

protected:
    // Protected, so code outside the class hierarchy can't delete a qvTestNode directly. The flag
    // pointer is how a test learns that the node was destroyed.
    ~qvTestNode() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

private:
    std::string m_strLabel;
    std::vector<std::string>* m_pJournal;
    bool* m_pDestroyed;
};

#endif
