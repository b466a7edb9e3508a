/*
 * Base for mesh models. It owns the skins and mesh file names, prepares OpenGL state for drawing a
 * textured model, and computes the scale that brings a model's bounding radius to one. RenderScope
 * wraps a draw: its constructor calls prepareRender and records the bound 2D texture. Its
 * destructor rebinds that texture and turns 2D texturing back off if it was off before.
 */
#include "scene/qvmodel.h"

#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "math/qvmatrix4f.h"
#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"

#include "qvgl.h"

#include <GL/gl.h>

#include <cmath>

qvModel::qvModel(CollisionType type, ObjectState state) : qvDrawItem(type, state)
{
    setObjectType(QV_MODEL);
}

qvModel::~qvModel()
{
    for (qvDCListNode<qvMeshSkin>* pNode = m_Skins.getHead(); pNode; pNode = pNode->getNext())
        pNode->m_Value.releaseTextures();
    m_Skins.clear();
    m_MeshFileNames.clear();
}

void qvModel::addMeshFileName(unsigned part, const std::string& file)
{
    m_MeshFileNames.pushBack(MeshFile(part, file));
}

void qvModel::addSkin(const qvMeshSkin& skin)
{
    try
    {
        // If the push throws, the copy's texture references are released and the exception is
        // passed on.
        m_Skins.pushBack(skin);
    }
    catch (...)
    {
        // Nobody else holds the references the skin brought.
        qvMeshSkin(skin).releaseTextures();
        throw;
    }
}

std::string qvModel::getSkinName(unsigned i) const
{
    if (m_Skins.isEmpty())
        return std::string();
    return m_Skins[i].getName();
}

bool qvModel::prepareRender(qvRenderAction* action)
{
    // The scene's render properties are restored first. If properties are turned off, the function
    // returns false, and RenderScope then disables 2D texturing when it ends.
    action->getSceneGraphStates().restoreRenderPropertySet(action);
    if (!action->getEnableRenderProperties())
        return false;
    qvGL::glActiveTextureARB(GL_TEXTURE0);
    GLboolean textured = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &textured);
    if (!textured)
        glEnable(GL_TEXTURE_2D);
    // White ambient and diffuse leave the texture colours unchanged by the material.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    // Reports whether texturing was already on before this call, so that RenderScope can leave it
    // as it found it.
    return textured == GL_TRUE;
}

qvModel::RenderScope::RenderScope(qvModel& model, qvRenderAction* action)
    : m_bTextured(model.prepareRender(action)), m_nBound(0)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    m_nBound = bound;
}

qvModel::RenderScope::~RenderScope()
{
    glBindTexture(GL_TEXTURE_2D, GLuint(m_nBound));
    if (!m_bTextured)
        glDisable(GL_TEXTURE_2D);
}

bool qvModel::getUnitScale(qvMatrix4f& scale) const
{
    const qvBoundingBox* pBox = m_pBoundingBoxSet ? m_pBoundingBoxSet->getAccumulatedBox() : nullptr;
    const float radius = pBox && !pBox->isEmpty() ? pBox->getRadius() : 0.0f;
    // Rejects a missing or empty box, a zero, negative or NaN radius, and a radius so small that
    // its reciprocal overflows. Example: radius 4 gives a uniform scale of 0.25.
    if (!(std::isfinite(radius) && radius > 0 && std::isfinite(1.0f / radius)))
        return false;
    scale = qvIdentityMatrix4f;
    scale.uniformScale(1.0f / radius);
    return true;
}
