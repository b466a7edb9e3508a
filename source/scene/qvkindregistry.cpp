#include "scene/qvkindregistry.h"

#include "io/qvqsaloader.h"
#include "io/qvqsasaver.h"
#include "render/qvrenderstate.h"
#include "scene/qv3dfontshape.h"
#include "scene/qvblendingrenderproperty.h"
#include "scene/qvcamera.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvdirectionallight.h"
#include "scene/qvfogrenderproperty.h"
#include "scene/qvgroup.h"
#include "scene/qvmaterialrenderproperty.h"
#include "scene/qvmd2model.h"
#include "scene/qvmd3model.h"
#include "scene/qvplane.h"
#include "scene/qvpointlight.h"
#include "scene/qvpointspritesparticles.h"
#include "scene/qvquadricshape.h"
#include "scene/qvquads.h"
#include "scene/qvquadstripset.h"
#include "scene/qvrenderpropertyset.h"
#include "scene/qvsphere.h"
#include "scene/qvspotlight.h"
#include "scene/qvswitch.h"
#include "scene/qvterrain.h"
#include "scene/qvtexturerenderproperty.h"
#include "scene/qvtransform.h"
#include "scene/qvtube.h"
#include "scene/qvtrianglefan.h"
#include "scene/qvtriangles.h"
#include "scene/qvtrianglestripset.h"
#include "scene/qvvertexcontainer.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
template <class T> qvObject* create()
{
    return new T;
}

template <class T, CollisionType Type, ObjectState State> qvObject* createDrawItem()
{
    return new T(Type, State);
}

// The object class a reader step of the ASCII loader or a writer step of
// the ASCII saver takes.
template <class Step> struct StepObject;
template <class T> struct StepObject<void (qvQSALoader::*)(const qvXMLElement*, T*)>
{
    typedef T type;
};
template <class T>
struct StepObject<void (qvQSASaver::*)(const T*, qvXMLElement*, const qvQSASceneStructure&)>
{
    typedef const T type;
};

// Runs the steps in order on the object, each seeing it as its own class.
template <auto... Steps> void readAscii(qvQSALoader& loader, const qvXMLElement* pElement, qvObject* pObject)
{
    ((loader.*Steps)(pElement, static_cast<typename StepObject<decltype(Steps)>::type*>(pObject)), ...);
}

// Runs the writers in order on the object, each seeing it as its own class.
template <auto... Steps>
void writeAscii(qvQSASaver& saver, const qvObject* pObject, qvXMLElement* pElement,
                const qvQSASceneStructure& structure)
{
    ((saver.*Steps)(static_cast<typename StepObject<decltype(Steps)>::type*>(pObject), pElement, structure), ...);
}

template <class K>
constexpr qvObjectKind row(qvObject* (*creator)(), qvObjectKind::AsciiReader reader,
                           qvObjectKind::AsciiWriter writer = nullptr)
{
    return qvObjectKind{K::getClassType(), creator, qvKindRegistry::classesOf<K>(), reader, writer};
}
}

struct qvKindRegistry::Table
{
    std::vector<qvObjectKind> rows;
    // Positions in rows, ordered by type code.
    std::vector<std::size_t> byType;
    // The type names of the rows, and the rows by name.
    std::vector<std::string> names;
    std::unordered_map<std::string_view, std::size_t> byName;
};

const qvObjectKind* qvKindRegistry::begin()
{
    return table().rows.data();
}

const qvObjectKind* qvKindRegistry::end()
{
    const Table& t = table();
    return t.rows.data() + t.rows.size();
}

const qvObjectKind* qvKindRegistry::find(qvObjectType type)
{
    const Table& t = table();
    auto it = std::lower_bound(t.byType.begin(), t.byType.end(), type,
                               [&t](std::size_t i, qvObjectType code) { return t.rows[i].type < code; });
    return it != t.byType.end() && t.rows[*it].type == type ? &t.rows[*it] : nullptr;
}

const qvObjectKind* qvKindRegistry::findByName(std::string_view name)
{
    const Table& t = table();
    const auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &t.rows[it->second];
}

const std::string& qvKindRegistry::nameOf(const qvObjectKind& kind)
{
    const Table& t = table();
    return t.names[static_cast<std::size_t>(&kind - t.rows.data())];
}

const qvKindRegistry::Table& qvKindRegistry::table()
{
    typedef qvQSALoader L;
    typedef qvQSASaver S;
    static const Table kTable = [] {
        Table t;
        t.rows = {
            row<qvCamera>(create<qvCamera>, readAscii<&L::readNode, &L::readCamera>,
                          writeAscii<&S::writeNode, &S::writeCamera>),
            row<qvGroup>(create<qvGroup>, readAscii<&L::readNode, &L::readHierarchy>,
                         writeAscii<&S::writeNode, &S::writeHierarchy, &S::writeGroup>),
            row<qvSwitch>(create<qvSwitch>, readAscii<&L::readNode, &L::readHierarchy, &L::readSwitch>,
                          writeAscii<&S::writeNode, &S::writeHierarchy, &S::writeSwitch>),
            row<qvCustomShape>(createDrawItem<qvCustomShape, BOUNDINGSPHERE, PASSIVE>,
                               readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readCustomShape>,
                               writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writeCustomShape>),
            row<qvCube>(createDrawItem<qvCube, BOUNDINGBOX, PASSIVE>,
                    readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readCube>,
                    writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeCube>),
            row<qvSphere>(createDrawItem<qvSphere, BOUNDINGBOX, PASSIVE>,
                    readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readSphere>,
                    writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeSphere>),
            row<qvTube>(createDrawItem<qvTube, BOUNDINGBOX, PASSIVE>,
                    readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readTube>,
                    writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeTube>),
            row<qvPlane>(createDrawItem<qvPlane, BOUNDINGBOX, PASSIVE>,
                    readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readPlane>,
                    writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writePlane>),
            row<qvTerrain>(createDrawItem<qvTerrain, TERRAINCOLLISIONSET, PASSIVE>,
                    readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readTerrain>,
                    writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeTerrain>),
            row<qv3DFontShape>(createDrawItem<qv3DFontShape, BOUNDINGBOX, PASSIVE>,
                               readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive,
                                         &L::read3DFontShape>,
                               writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive,
                                          &S::write3DFontShape>),
            row<qvQuadricShape>(createDrawItem<qvQuadricShape, BOUNDINGSPHERE, PASSIVE>,
                                readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readQuadricShape>,
                                writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writeQuadricShape>),
            row<qvMD2Model>(create<qvMD2Model>,
                            readAscii<&L::readNode, &L::readDrawItem, &L::readModel, &L::readMD2Model>,
                            writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeModel, &S::writeMD2Model>),
            row<qvMD3Model>(createDrawItem<qvMD3Model, BOUNDINGSPHERE, PASSIVE>,
                            readAscii<&L::readNode, &L::readDrawItem, &L::readModel, &L::readMD3Model>,
                            writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeModel, &S::writeMD3Model>),
            row<qvPointSpritesParticles>(create<qvPointSpritesParticles>,
                                         readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readParticles>,
                                         writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape,
                                                    &S::writeParticles>),
            row<qvBlendingRenderProperty>(create<qvBlendingRenderProperty>, readAscii<&L::readBlending>,
                                          writeAscii<&S::writeRenderProperty, &S::writeBlending>),
            row<qvMaterialRenderProperty>(create<qvMaterialRenderProperty>, readAscii<&L::readMaterial>,
                                          writeAscii<&S::writeRenderProperty, &S::writeMaterial>),
            row<qvTextureRenderProperty>(create<qvTextureRenderProperty>, readAscii<&L::readTexture>,
                                         writeAscii<&S::writeRenderProperty, &S::writeTexture>),
            row<qvFogRenderProperty>(create<qvFogRenderProperty>, readAscii<&L::readFog>,
                                     writeAscii<&S::writeRenderProperty, &S::writeFog>),
            row<qvRenderPropertySet>(create<qvRenderPropertySet>, readAscii<&L::readRenderPropertySet>,
                                     writeAscii<&S::writeRenderPropertySet>),
            row<qvRenderState>(create<qvRenderState>, nullptr, nullptr),
            row<qvTriangleFan>(create<qvTriangleFan>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>),
            row<qvTriangles>(create<qvTriangles>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>),
            row<qvTriangleStripSet>(create<qvTriangleStripSet>, readAscii<&L::readGeometry>,
                                    writeAscii<&S::writeGeometry>),
            row<qvQuads>(create<qvQuads>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>),
            row<qvQuadStripSet>(create<qvQuadStripSet>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>),
            row<qvTransform>(create<qvTransform>, readAscii<&L::readTransform>, writeAscii<&S::writeTransform>),
            row<qvVertexContainer>(create<qvVertexContainer>, readAscii<&L::readVertexContainer>,
                                   writeAscii<&S::writeVertexContainer>),
            row<qvPointLight>(create<qvPointLight>, readAscii<&L::readNode, &L::readLight, &L::readPointLight>,
                              writeAscii<&S::writeNode, &S::writeLight, &S::writePointLight>),
            row<qvSpotLight>(create<qvSpotLight>, readAscii<&L::readNode, &L::readLight, &L::readSpotLight>,
                             writeAscii<&S::writeNode, &S::writeLight, &S::writeSpotLight>),
            row<qvDirectionalLight>(create<qvDirectionalLight>,
                                    readAscii<&L::readNode, &L::readLight, &L::readDirectionalLight>,
                                    writeAscii<&S::writeNode, &S::writeLight, &S::writeDirectionalLight>),
        };
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            t.byType.push_back(i);
        std::sort(t.byType.begin(), t.byType.end(),
                  [&t](std::size_t a, std::size_t b) { return t.rows[a].type < t.rows[b].type; });
        t.names.reserve(t.rows.size());
        for (const qvObjectKind& kind : t.rows)
            t.names.push_back(getStringByObjectType(kind.type));
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            t.byName.emplace(t.names[i], i);
        return t;
    }();
    return kTable;
}
