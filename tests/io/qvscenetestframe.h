#ifndef QVSCENETESTFRAME_H
#define QVSCENETESTFRAME_H

#include "render/qvrenderaction.h"
#include "support/qvtestsupport.h"

#include <GL/gl.h>

// Draws one frame of a loaded scene over a black, cleared buffer, with the
// depth test on, through a render action of its own.
inline void qvDrawSceneFrame(qvSceneRoot* pRoot, bool lighting)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qvRenderAction action;
    action.getViewPort().setViewPort(0, 0, qvTestGL::width(), qvTestGL::height());
    action.setScene(pRoot);
    action.setEnableLighting(lighting);
    action.setEnableDepthTest(true);
    // As a host does, the frame starts with the identity beneath the view.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    action.applyPhysics(0.0f);
    action.applyRender();
    glFinish();
}

#endif
