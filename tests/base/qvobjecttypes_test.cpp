/*
 * Checks both conversions between object type codes and class names. Every listed code gives its
 * name, and every listed name gives its code, with no failed check. An unknown code or name gives
 * the invalid type and records exactly one assertion failure. qvAssert's counters are shared by
 * the whole process, so each check resets them before the calls whose failures it counts.
 */
#include "base/qvassert.h"
#include "base/qvobjecttypes.h"

#include <gtest/gtest.h>

namespace
{
// One row of the table: a type code, and the class name it converts to and from.
struct TypeRow
{
    unsigned code;
    const char* name;
};

// Each code is listed on its own, so a code missing from either conversion fails as its own row.
const TypeRow kRows[] = {
    {0x0001, "qvObject"}, {0x0011, "qvSceneRoot"}, {0x0012, "qvVertexContainer"}, {0x0013, "qvTransform"},
    {0x0014, "qvRenderState"}, {0x0015, "qvGeometry"}, {0x0016, "qvRenderPropertySet"},
    {0x0017, "qvRenderProperty"}, {0x0018, "qvNode"}, {0x0101, "qvTriangles"}, {0x0102, "qvTriangleStripSet"},
    {0x0103, "qvTriangleFan"}, {0x0104, "qvQuads"}, {0x0105, "qvQuadStripSet"},
    {0x0201, "qvBlendingRenderProperty"}, {0x0202, "qvTextureRenderProperty"},
    {0x0203, "qvMaterialRenderProperty"}, {0x0204, "qvCgFxRenderProperty"}, {0x0205, "qvFogRenderProperty"},
    {0x0301, "qvCamera"}, {0x0501, "qvHierarchy"}, {0x0601, "qvCollisionObject"}, {0x0701, "qvLight"},
    {0x1002, "qvGroup"}, {0x1003, "qvSwitch"}, {0x1004, "qvLod"}, {0x2051, "qvDrawItem"}, {0x2101, "qvShape"},
    {0x2201, "qvPrimitive"}, {0x2202, "qvCustomShape"}, {0x2203, "qvQuadricShape"},
    {0x2204, "qvPointSpritesParticles"}, {0x2205, "qvModel"}, {0x2301, "qvSphere"}, {0x2302, "qv3DFontShape"},
    {0x2303, "qvPlane"}, {0x2304, "qvCube"}, {0x2305, "qvTerrain"}, {0x2306, "qvTube"}, {0x2401, "qvMD2Model"},
    {0x2402, "qvMD3Model"}, {0x3001, "qvDirectionalLight"}, {0x3002, "qvSpotLight"}, {0x3003, "qvPointLight"},
    {0xA000, "qvEntityNode"}, {0xA001, "qvPlayerNode"}, {0xA002, "qvEnemyNode"}, {0xA003, "qvWeaponNode"},
    {0xA004, "qvAmmoNode"},
};
}

TEST(qvObjectTypes, EveryRowConvertsBothWays)
{
    // The row count is pinned, so a row added or dropped here shows up as a failure of this line.
    ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), 49u);
    qvAssert::reset();
    for (const TypeRow& row : kRows)
    {
        EXPECT_EQ(getStringByObjectType(static_cast<qvObjectType>(row.code)), row.name) << std::hex << row.code;
        EXPECT_EQ(unsigned(getObjectTypeByString(row.name)), row.code) << row.name;
    }
    EXPECT_EQ(qvAssert::failureCount(), 0u);
}

TEST(qvObjectTypes, UnknownCodesAndNamesGiveTheInvalidTypeAfterAFailedCheck)
{
    // Codes lying beside listed ones (one past 0x2051, 0x0105, 0x3003 and 0xA004, one above
    // 0x0001), and the two ends of 16 bits; none of them is in the table.
    const unsigned codes[] = {0x0000, 0x2052, 0x0002, 0x0106, 0x3004, 0xA005, 0xFFFF};
    for (unsigned code : codes)
    {
        qvAssert::reset();
        EXPECT_EQ(getStringByObjectType(static_cast<qvObjectType>(code)), "qvInvalidObject") << std::hex << code;
        EXPECT_EQ(qvAssert::failureCount(), 1u);
        EXPECT_EQ(qvAssert::lastFailure(), "!\"Unknown Objectcode\"");
    }
    // Names that differ from listed ones only by case, a surrounding space or a missing prefix,
    // the empty name, and the invalid type's own name, which comes out of an unknown code but does
    // not convert back.
    const char* names[] = {"qvgroup", "QVGROUP", " qvGroup", "qvGroup ", "", "qvInvalidObject", "Group"};
    for (const char* name : names)
    {
        qvAssert::reset();
        EXPECT_EQ(getObjectTypeByString(name), QV_INVALID_OBJECT) << "'" << name << "'";
        EXPECT_EQ(qvAssert::failureCount(), 1u);
    }
    // Leaves the shared failure count at zero for the tests that run after this one.
    qvAssert::reset();
}
