#ifndef QVOBJECTTYPES_H
#define QVOBJECTTYPES_H

#include <cstdint>
#include <string>

// Every kind of scene-graph object. The type name of a code is its class name;
// the factories, the render-property sets and both scene formats key on these.
enum qvObjectType : int32_t
{
    QV_INVALID_OBJECT = 0x0000, // "qvInvalidObject"
    QV_OBJECT = 0x0001, // "qvObject"
    QV_SCENE_ROOT = 0x0011, // "qvSceneRoot"
    QV_VERTEX_CONTAINER = 0x0012, // "qvVertexContainer"
    QV_TRANSFORM = 0x0013, // "qvTransform"
    QV_RENDER_STATE = 0x0014, // "qvRenderState"
    QV_GEOMETRY = 0x0015, // "qvGeometry"
    QV_RENDER_PROPERTY_SET = 0x0016, // "qvRenderPropertySet"
    QV_RENDER_PROPERTY = 0x0017, // "qvRenderProperty"
    QV_NODE = 0x0018, // "qvNode"
    QV_TRIANGLES = 0x0101, // "qvTriangles"
    QV_TRIANGLE_STRIP_SET = 0x0102, // "qvTriangleStripSet"
    QV_TRIANGLE_FAN = 0x0103, // "qvTriangleFan"
    QV_QUADS = 0x0104, // "qvQuads"
    QV_QUAD_STRIP_SET = 0x0105, // "qvQuadStripSet"
    QV_BLENDING_RENDER_PROPERTY = 0x0201, // "qvBlendingRenderProperty"
    QV_TEXTURE_RENDER_PROPERTY = 0x0202, // "qvTextureRenderProperty"
    QV_MATERIAL_RENDER_PROPERTY = 0x0203, // "qvMaterialRenderProperty"
    QV_CGFX_RENDER_PROPERTY = 0x0204, // "qvCgFxRenderProperty"
    QV_FOG_RENDER_PROPERTY = 0x0205, // "qvFogRenderProperty"
    QV_CAMERA = 0x0301, // "qvCamera"
    QV_HIERARCHY = 0x0501, // "qvHierarchy"
    QV_COLLISION_OBJECT = 0x0601, // "qvCollisionObject"
    QV_LIGHT = 0x0701, // "qvLight"
    QV_GROUP = 0x1002, // "qvGroup"
    QV_SWITCH = 0x1003, // "qvSwitch"
    QV_LOD = 0x1004, // "qvLod"
    QV_DRAW_ITEM = 0x2051, // "qvDrawItem"
    QV_SHAPE = 0x2101, // "qvShape"
    QV_PRIMITIVE = 0x2201, // "qvPrimitive"
    QV_CUSTOM_SHAPE = 0x2202, // "qvCustomShape"
    QV_QUADRIC_SHAPE = 0x2203, // "qvQuadricShape"
    QV_POINT_SPRITES_PARTICLES = 0x2204, // "qvPointSpritesParticles"
    QV_MODEL = 0x2205, // "qvModel"
    QV_SPHERE = 0x2301, // "qvSphere"
    QV_3D_FONT_SHAPE = 0x2302, // "qv3DFontShape"
    QV_PLANE = 0x2303, // "qvPlane"
    QV_CUBE = 0x2304, // "qvCube"
    QV_TERRAIN = 0x2305, // "qvTerrain"
    QV_TUBE = 0x2306, // "qvTube"
    QV_MD2_MODEL = 0x2401, // "qvMD2Model"
    QV_MD3_MODEL = 0x2402, // "qvMD3Model"
    QV_DIRECTIONAL_LIGHT = 0x3001, // "qvDirectionalLight"
    QV_SPOT_LIGHT = 0x3002, // "qvSpotLight"
    QV_POINT_LIGHT = 0x3003, // "qvPointLight"
    QV_ENTITY_NODE = 0xA000, // "qvEntityNode"
    QV_PLAYER_NODE = 0xA001, // "qvPlayerNode"
    QV_ENEMY_NODE = 0xA002, // "qvEnemyNode"
    QV_WEAPON_NODE = 0xA003, // "qvWeaponNode"
    QV_AMMO_NODE = 0xA004, // "qvAmmoNode"
};

static_assert(sizeof(qvObjectType) == 4, "object types are 32-bit in files");

// The type name of a code; "qvInvalidObject" (after a failed check) for a code without a row.
std::string getStringByObjectType(qvObjectType type);
// The code of an exact, case-sensitive type name; QV_INVALID_OBJECT (after a failed check) otherwise.
qvObjectType getObjectTypeByString(const std::string& name);

#endif
