#include "scene/qvmodel.h"

#include "render/qvrenderaction.h"
#include "render/qvscenegraphstates.h"

#include "qvgl.h"

#include <GL/gl.h>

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
    m_Skins.pushBack(skin);
}

std::string qvModel::getSkinName(unsigned i) const
{
    if (m_Skins.isEmpty())
        return std::string();
    return m_Skins[i].getName();
}

bool qvModel::prepareRender(qvRenderAction* action)
{
    action->getSceneGraphStates().restoreRenderPropertySet(action);
    if (!action->getEnableRenderProperties())
        return false;
    qvGL::glActiveTextureARB(GL_TEXTURE0);
    GLboolean textured = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &textured);
    if (!textured)
        glEnable(GL_TEXTURE_2D);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    return textured == GL_TRUE;
}
