/*
 * Maps each object type to its class name, and back, through one table. The name of a type comes
 * from a linear search of the rows. The type of a name comes from a hash map built from the same
 * rows on first use. An unknown value in either direction asserts and yields a fixed invalid
 * result.
 */
#include "base/qvobjecttypes.h"

#include "base/qvassert.h"

#include <string_view>
#include <unordered_map>

namespace
{
// One pairing of a type with the name written for it.
struct TypeRow
{
    qvObjectType type;
    const char* name;
};

// The only place the type names are spelled out.
const TypeRow g_typeRows[] = {
    {QV_OBJECT, "qvObject"},
    {QV_SCENE_ROOT, "qvSceneRoot"},
    {QV_VERTEX_CONTAINER, "qvVertexContainer"},
    {QV_TRANSFORM, "qvTransform"},
    {QV_RENDER_STATE, "qvRenderState"},
    {QV_GEOMETRY, "qvGeometry"},
    {QV_RENDER_PROPERTY_SET, "qvRenderPropertySet"},
    {QV_RENDER_PROPERTY, "qvRenderProperty"},
    {QV_NODE, "qvNode"},
    {QV_TRIANGLES, "qvTriangles"},
    {QV_TRIANGLE_STRIP_SET, "qvTriangleStripSet"},
    {QV_TRIANGLE_FAN, "qvTriangleFan"},
    {QV_QUADS, "qvQuads"},
    {QV_QUAD_STRIP_SET, "qvQuadStripSet"},
    {QV_BLENDING_RENDER_PROPERTY, "qvBlendingRenderProperty"},
    {QV_TEXTURE_RENDER_PROPERTY, "qvTextureRenderProperty"},
    {QV_MATERIAL_RENDER_PROPERTY, "qvMaterialRenderProperty"},
    {QV_CGFX_RENDER_PROPERTY, "qvCgFxRenderProperty"},
    {QV_FOG_RENDER_PROPERTY, "qvFogRenderProperty"},
    {QV_CAMERA, "qvCamera"},
    {QV_HIERARCHY, "qvHierarchy"},
    {QV_COLLISION_OBJECT, "qvCollisionObject"},
    {QV_LIGHT, "qvLight"},
    {QV_GROUP, "qvGroup"},
    {QV_SWITCH, "qvSwitch"},
    {QV_LOD, "qvLod"},
    {QV_DRAW_ITEM, "qvDrawItem"},
    {QV_SHAPE, "qvShape"},
    {QV_PRIMITIVE, "qvPrimitive"},
    {QV_CUSTOM_SHAPE, "qvCustomShape"},
    {QV_QUADRIC_SHAPE, "qvQuadricShape"},
    {QV_POINT_SPRITES_PARTICLES, "qvPointSpritesParticles"},
    {QV_MODEL, "qvModel"},
    {QV_SPHERE, "qvSphere"},
    {QV_3D_FONT_SHAPE, "qv3DFontShape"},
    {QV_PLANE, "qvPlane"},
    {QV_CUBE, "qvCube"},
    {QV_TERRAIN, "qvTerrain"},
    {QV_TUBE, "qvTube"},
    {QV_MD2_MODEL, "qvMD2Model"},
    {QV_MD3_MODEL, "qvMD3Model"},
    {QV_DIRECTIONAL_LIGHT, "qvDirectionalLight"},
    {QV_SPOT_LIGHT, "qvSpotLight"},
    {QV_POINT_LIGHT, "qvPointLight"},
    {QV_ENTITY_NODE, "qvEntityNode"},
    {QV_PLAYER_NODE, "qvPlayerNode"},
    {QV_ENEMY_NODE, "qvEnemyNode"},
    {QV_WEAPON_NODE, "qvWeaponNode"},
    {QV_AMMO_NODE, "qvAmmoNode"},
};
}

std::string getStringByObjectType(qvObjectType type)
{
    // Linear in the length of the table; the first row holding the type gives the name.
    for (const TypeRow& row : g_typeRows)
        if (row.type == type)
            return row.name;
    QV_ASSERT(!"Unknown Objectcode");
    return "qvInvalidObject";
}

qvObjectType getObjectTypeByString(const std::string& name)
{
    // Built once; the first row of a name wins, as a search from the top would.
    static const std::unordered_map<std::string_view, qvObjectType> index = [] {
        std::unordered_map<std::string_view, qvObjectType> rows;
        for (const TypeRow& row : g_typeRows)
            rows.emplace(row.name, row.type);
        return rows;
    }();
    // The lookup views the caller's string without copying it.
    const auto it = index.find(std::string_view(name));
    if (it != index.end())
        return it->second;
    QV_ASSERT(!"Unknown Objectcode");
    return QV_INVALID_OBJECT;
}
