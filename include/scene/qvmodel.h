#ifndef QVMODEL_H
#define QVMODEL_H

#include "components/qvmeshskin.h"
#include "container/qvdclist.h"
#include "container/qvtuple.h"
#include "scene/qvdrawitem.h"

#include <string>

class qvMatrix4f;
class qvRenderAction;

// Base of the animated models: a draw item that knows the mesh files it was
// read from (each with the body part it fills) and keeps its skins. The
// model's loader fills both; the model owns its skins by value and, with
// them, one reference on each of their textures, which it gives back when
// it dies.
class qvModel : public qvDrawItem
{
public:
    // (body part, located mesh file).
    typedef qvTuple<unsigned, std::string> MeshFile;

    explicit qvModel(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_MODEL; }

    const qvDCList<MeshFile>& getMeshFileNames() const { return m_MeshFileNames; }
    void addMeshFileName(unsigned part, const std::string& file);

    const qvDCList<qvMeshSkin>& getSkins() const { return m_Skins; }
    unsigned getNumberOfSkins() const { return m_Skins.getNumberOfElements(); }
    // Appends a copy of the skin; the model takes over the references the
    // skin holds on its textures (and gives them back when it cannot keep
    // the copy).
    void addSkin(const qvMeshSkin& skin);
    // The name of skin i; an index at or past the end names the last skin,
    // and a model without skins answers an empty name.
    std::string getSkinName(unsigned i) const;

    // Back to the start of the first animation.
    virtual void resetAnimation() = 0;
    // Draws with skin i from now on (the last skin for an index past the
    // end; no texture without skins).
    virtual void setSkin(unsigned i) = 0;

protected:
    ~qvModel() override;

    // Set-up of a model's drawing: no shape's render properties stay
    // applied; with render properties enabled, texture unit 0 textures in 2-D
    // under a white material. Answers whether 2-D texturing was on before
    // (false when render properties are disabled).
    bool prepareRender(qvRenderAction* action);

    // A model's drawing from set-up to clean-up: prepareRender when made, and
    // the 2-D texture bound then remembered; when it goes, that texture is
    // bound again (what is drawn after the model with texturing on must not
    // take the skin's texels) and 2-D texturing is switched off when it was
    // off before.
    class RenderScope
    {
    public:
        RenderScope(qvModel& model, qvRenderAction* action);
        ~RenderScope();
        RenderScope(const RenderScope&) = delete;
        RenderScope& operator=(const RenderScope&) = delete;

    private:
        bool m_bTextured;
        int m_nBound;
    };

    // The scale that gives the accumulated box of the collision property's
    // box set the radius 1, as load() applies it to the mesh. False, and no
    // scale, for a box that would send every vertex to the origin or to
    // infinity: an empty one, one that is a point, or one whose radius or
    // its inverse is not finite.
    bool getUnitScale(qvMatrix4f& scale) const;

    qvDCList<MeshFile> m_MeshFileNames;
    qvDCList<qvMeshSkin> m_Skins;
};

#endif
