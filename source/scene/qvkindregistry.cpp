/*
 * Builds, on the first call, the table of object kinds the library can create, load, save and
 * walk, and answers lookups into it by type code or by type name. Each row pairs a kind's type
 * code and class list with a creator, with ASCII (XML element) and binary readers and writers, and
 * with a tree-walker visit. The readers and writers are composed at compile time from per-class
 * steps that run in the listed order. Every lookup goes through table(), and the rows are never
 * changed after they are built, so pointers into them stay valid.
 */
#include "scene/qvkindregistry.h"

#include "io/qvbytereader.h"
#include "io/qvqsaloader.h"
#include "io/qvqsasaver.h"
#include "io/qvqsbloader.h"
#include "io/qvqsbsaver.h"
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
#include "treewalker/qvtreewalker.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Creator for kinds built by their default constructor. Each call returns a new object, typed as
// qvObject.
template <class T> qvObject* create()
{
    return new T;
}

// Creator for draw items, whose constructors take a collision type and an object state. The row
// fixes both at compile time. For example, createDrawItem<qvCube, BOUNDINGBOX, PASSIVE> makes each
// cube start with a bounding-box collision type and a passive state before any reader touches it.
template <class T, CollisionType Type, ObjectState State> qvObject* createDrawItem()
{
    return new T(Type, State);
}

// The object class a reader step of a loader or a writer step of a saver
// takes.
template <class Step> struct StepObject;
// Each specialisation matches one step signature and names the class that step works on: mutable
// for readers and walker visits, const for writers. A step whose signature matches no
// specialisation fails to compile, because the primary template has no definition.
template <class T> struct StepObject<void (qvQSALoader::*)(const qvXMLElement*, T*)>
{
    typedef T type;
};
// ASCII writer steps take the object as const T, then the element to fill and the scene structure.
template <class T>
struct StepObject<void (qvQSASaver::*)(const T*, qvXMLElement*, const qvQSASceneStructure&)>
{
    typedef const T type;
};
// Binary reader steps take the byte reader first and the object second, the reverse of the ASCII
// readers' argument order.
template <class T> struct StepObject<void (qvQSBLoader::*)(qvByteReader&, T*)>
{
    typedef T type;
};
// Binary writer steps are plain function pointers, not member pointers. writeBinary calls them
// directly with no saver object and passes the scene file name to each one.
template <class T> struct StepObject<void (*)(const T*, qvByteWriter&, const std::string&)>
{
    typedef const T type;
};
// Walker visits take only the object, as T.
template <class T> struct StepObject<void (qvTreeWalker::*)(T*)>
{
    typedef T type;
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

// Runs the payload readers in order on the object until one finds its
// fields missing.
template <auto... Steps> void readBinary(qvQSBLoader& loader, qvByteReader& in, qvObject* pObject)
{
    ((in.good() ? (loader.*Steps)(in, static_cast<typename StepObject<decltype(Steps)>::type*>(pObject)) : void()),
     ...);
}

// Runs the payload writers in order on the object.
template <auto... Steps> void writeBinary(const qvObject* pObject, qvByteWriter& out, const std::string& sceneFile)
{
    (Steps(static_cast<typename StepObject<decltype(Steps)>::type*>(pObject), out, sceneFile), ...);
}

// Calls the walker's visit of the kind.
template <auto Slot> void visit(qvTreeWalker& walker, qvObject* pObject)
{
    (walker.*Slot)(static_cast<typename StepObject<decltype(Slot)>::type*>(pObject));
}

// Makes the row for class K. The type code comes from K::getClassType() and the class list from
// classesOf<K>(). Any operation left out stays null, as for qvRenderState, which has no file
// readers or writers.
template <class K>
constexpr qvObjectKind row(qvObject* (*creator)(), qvObjectKind::AsciiReader reader,
                           qvObjectKind::AsciiWriter writer = nullptr, qvObjectKind::Visit walkerVisit = nullptr,
                           qvObjectKind::BinaryReader binaryReader = nullptr,
                           qvObjectKind::BinaryWriter binaryWriter = nullptr)
{
    // The values are listed in the order of qvObjectKind's fields, so this aggregate
    // initialisation depends on that declaration order.
    return qvObjectKind{K::getClassType(), creator,      qvKindRegistry::classesOf<K>(), reader, writer,
                        walkerVisit,        binaryReader, binaryWriter};
}
}

// The built registry: the rows plus two indexes into them. table() fills it once and only reads it
// afterwards.
struct qvKindRegistry::Table
{
    // Positions in this vector are what byCode and byName store, so the rows must not be reordered
    // or resized once the indexes are built.
    std::vector<qvObjectKind> rows;
    // For every code below kCodes, one more than the position of its row in
    // rows, 0 for a code without row: the walkers and the casts ask for the
    // row of every object they meet.
    static const std::size_t kCodes = 0x10000;
    // Entries are 16-bit, so the largest position an entry can hold is 65534, stored as 65535. A
    // stored 0 means no row.
    std::vector<uint16_t> byCode;
    // The type names of the rows, and the rows by name.
    std::vector<std::string> names;
    // The keys are views into the strings in names. names is complete before any key is added and
    // is never changed afterwards, so the viewed characters do not move.
    std::unordered_map<std::string_view, std::size_t> byName;
};

// begin and end are plain pointers into rows, so a range-for over them visits every kind in table
// order.
const qvObjectKind* qvKindRegistry::begin()
{
    return table().rows.data();
}

const qvObjectKind* qvKindRegistry::end()
{
    const Table& t = table();
    return t.rows.data() + t.rows.size();
}

// Looks up a kind by type code through byCode in constant time. Null is returned for a code with
// no row or a code of 0x10000 or more.
const qvObjectKind* qvKindRegistry::find(qvObjectType type)
{
    const Table& t = table();
    // The code goes through uint32_t first, so a negative value becomes a very large one and fails
    // the range check. For example, -1 becomes 4294967295, which is not below 0x10000.
    const std::size_t code = static_cast<uint32_t>(type);
    if (code >= Table::kCodes || t.byCode[code] == 0)
        return nullptr;
    // Stored values are position plus one. For example, qvCamera's row is first, so its code holds
    // 1 and maps back to rows[0].
    return &t.rows[t.byCode[code] - 1];
}

// Looks up a kind by exact match against the names that getStringByObjectType gave at build time.
// An unknown name returns null.
const qvObjectKind* qvKindRegistry::findByName(std::string_view name)
{
    const Table& t = table();
    // The map's key type is string_view, so the lookup builds no std::string.
    const auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &t.rows[it->second];
}

// Recovers the row's position from its address, so kind must be an element of this table's rows,
// such as one returned by find, findByName or begin.
const std::string& qvKindRegistry::nameOf(const qvObjectKind& kind)
{
    const Table& t = table();
    // Because names[i] was built from rows[i], the position also indexes the name.
    return t.names[static_cast<std::size_t>(&kind - t.rows.data())];
}

// The table is built on the first call. C++ runs a function-local static's initialiser once, even
// when several threads make the first call together, and every later call returns the same table.
const qvKindRegistry::Table& qvKindRegistry::table()
{
    // Short aliases for the five classes whose member pointers, or static function pointers for
    // the binary saver, fill the rows.
    typedef qvQSALoader L;
    typedef qvQSASaver S;
    typedef qvQSBLoader BL;
    typedef qvQSBSaver BS;
    typedef qvTreeWalker W;
    // The lambda builds the whole table, indexes included, before kTable is set, so no caller ever
    // sees it half-filled.
    static const Table kTable = [] {
        Table t;
        // Each row lists a kind's steps from the most general part to its own: a cube reads node,
        // draw item, shape, primitive and cube fields, in that order. The same node and draw-item
        // steps therefore serve every kind that has those parts. Collision types differ per kind:
        // terrain starts with TERRAINCOLLISIONSET, while custom shapes and quadrics start with
        // BOUNDINGSPHERE. The binary steps of MD2 and MD3 models stop at the model step. Binary
        // reading halts at the first step after which the reader is no longer good.
        t.rows = {
            row<qvCamera>(create<qvCamera>, readAscii<&L::readNode, &L::readCamera>,
                          writeAscii<&S::writeNode, &S::writeCamera>, visit<&W::visitCamera>,
                          readBinary<&BL::readNode, &BL::readCamera>, writeBinary<&BS::writeNode, &BS::writeCamera>),
            row<qvGroup>(create<qvGroup>, readAscii<&L::readNode, &L::readHierarchy>,
                         writeAscii<&S::writeNode, &S::writeHierarchy, &S::writeGroup>, visit<&W::visitGroup>,
                         readBinary<&BL::readNode, &BL::readHierarchy>,
                         writeBinary<&BS::writeNode, &BS::writeHierarchy>),
            row<qvSwitch>(create<qvSwitch>, readAscii<&L::readNode, &L::readHierarchy, &L::readSwitch>,
                          writeAscii<&S::writeNode, &S::writeHierarchy, &S::writeSwitch>, visit<&W::visitSwitch>,
                          readBinary<&BL::readNode, &BL::readHierarchy, &BL::readSwitch>,
                          writeBinary<&BS::writeNode, &BS::writeHierarchy, &BS::writeSwitch>),
            row<qvCustomShape>(createDrawItem<qvCustomShape, BOUNDINGSPHERE, PASSIVE>,
                               readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readCustomShape>,
                               writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writeCustomShape>,
                               visit<&W::visitCustomShape>,
                               readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readCustomShape>,
                               writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape,
                                           &BS::writeCustomShape>),
            row<qvCube>(createDrawItem<qvCube, BOUNDINGBOX, PASSIVE>,
                        readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readCube>,
                        writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeCube>,
                        visit<&W::visitCube>,
                        readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                   &BL::readCube>,
                        writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                    &BS::writeCube>),
            row<qvSphere>(createDrawItem<qvSphere, BOUNDINGBOX, PASSIVE>,
                          readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readSphere>,
                          writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive,
                                     &S::writeSphere>,
                          visit<&W::visitSphere>,
                          readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                     &BL::readSphere>,
                          writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                      &BS::writeSphere>),
            row<qvTube>(createDrawItem<qvTube, BOUNDINGBOX, PASSIVE>,
                        readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readTube>,
                        writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive, &S::writeTube>,
                        visit<&W::visitTube>,
                        readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                   &BL::readTube>,
                        writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                    &BS::writeTube>),
            row<qvPlane>(createDrawItem<qvPlane, BOUNDINGBOX, PASSIVE>,
                         readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive, &L::readPlane>,
                         writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive,
                                    &S::writePlane>,
                         visit<&W::visitPlane>,
                         readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                    &BL::readPlane>,
                         writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                     &BS::writePlane>),
            row<qvTerrain>(createDrawItem<qvTerrain, TERRAINCOLLISIONSET, PASSIVE>,
                           readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive,
                                     &L::readTerrain>,
                           writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive,
                                      &S::writeTerrain>,
                           visit<&W::visitTerrain>,
                           readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                      &BL::readTerrain>,
                           writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                       &BS::writeTerrain>),
            row<qvMD2Model>(create<qvMD2Model>,
                            readAscii<&L::readNode, &L::readDrawItem, &L::readModel, &L::readMD2Model>,
                            writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeModel, &S::writeMD2Model>,
                            visit<&W::visitMD2Model>, readBinary<&BL::readNode, &BL::readDrawItem, &BL::readModel>,
                            writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeModel>),
            row<qv3DFontShape>(createDrawItem<qv3DFontShape, BOUNDINGBOX, PASSIVE>,
                               readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readPrimitive,
                                         &L::read3DFontShape>,
                               writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writePrimitive,
                                          &S::write3DFontShape>,
                               visit<&W::visit3DFontShape>,
                               readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readPrimitive,
                                          &BL::read3DFontShape>,
                               writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape, &BS::writePrimitive,
                                           &BS::write3DFontShape>),
            row<qvQuadricShape>(createDrawItem<qvQuadricShape, BOUNDINGSPHERE, PASSIVE>,
                                readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readQuadricShape>,
                                writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape, &S::writeQuadricShape>,
                                visit<&W::visitQuadricShape>,
                                readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape, &BL::readQuadricShape>,
                                writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape,
                                            &BS::writeQuadricShape>),
            row<qvMD3Model>(createDrawItem<qvMD3Model, BOUNDINGSPHERE, PASSIVE>,
                            readAscii<&L::readNode, &L::readDrawItem, &L::readModel, &L::readMD3Model>,
                            writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeModel, &S::writeMD3Model>,
                            visit<&W::visitMD3Model>, readBinary<&BL::readNode, &BL::readDrawItem, &BL::readModel>,
                            writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeModel>),
            row<qvPointSpritesParticles>(create<qvPointSpritesParticles>,
                                         readAscii<&L::readNode, &L::readDrawItem, &L::readShape, &L::readParticles>,
                                         writeAscii<&S::writeNode, &S::writeDrawItem, &S::writeShape,
                                                    &S::writeParticles>,
                                         visit<&W::visitPointSpritesParticles>,
                                         readBinary<&BL::readNode, &BL::readDrawItem, &BL::readShape,
                                                    &BL::readParticles>,
                                         writeBinary<&BS::writeNode, &BS::writeDrawItem, &BS::writeShape,
                                                     &BS::writeParticles>),
            row<qvBlendingRenderProperty>(create<qvBlendingRenderProperty>, readAscii<&L::readBlending>,
                                          writeAscii<&S::writeRenderProperty, &S::writeBlending>,
                                          visit<&W::visitBlendingRenderProperty>, readBinary<&BL::readBlending>,
                                          writeBinary<&BS::writeBlending>),
            row<qvMaterialRenderProperty>(create<qvMaterialRenderProperty>, readAscii<&L::readMaterial>,
                                          writeAscii<&S::writeRenderProperty, &S::writeMaterial>,
                                          visit<&W::visitMaterialRenderProperty>, readBinary<&BL::readMaterial>,
                                          writeBinary<&BS::writeMaterial>),
            row<qvTextureRenderProperty>(create<qvTextureRenderProperty>, readAscii<&L::readTexture>,
                                         writeAscii<&S::writeRenderProperty, &S::writeTexture>,
                                         visit<&W::visitTextureRenderProperty>, readBinary<&BL::readTexture>,
                                         writeBinary<&BS::writeTexture>),
            row<qvFogRenderProperty>(create<qvFogRenderProperty>, readAscii<&L::readFog>,
                                     writeAscii<&S::writeRenderProperty, &S::writeFog>,
                                     visit<&W::visitFogRenderProperty>, readBinary<&BL::readFog>,
                                     writeBinary<&BS::writeFog>),
            row<qvRenderPropertySet>(create<qvRenderPropertySet>, readAscii<&L::readRenderPropertySet>,
                                     writeAscii<&S::writeRenderPropertySet>, visit<&W::visitRenderPropertySet>,
                                     readBinary<&BL::readRenderPropertySet>,
                                     writeBinary<&BS::writeRenderPropertySet>),
            // Made for the renderer's own use and never in a file.
            row<qvRenderState>(create<qvRenderState>, nullptr, nullptr, visit<&W::visitRenderState>),
            row<qvTriangleFan>(create<qvTriangleFan>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>,
                               visit<&W::visitTriangleFan>, readBinary<&BL::readGeometry>,
                               writeBinary<&BS::writeGeometry>),
            row<qvTriangles>(create<qvTriangles>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>,
                             visit<&W::visitTriangles>, readBinary<&BL::readGeometry>, writeBinary<&BS::writeGeometry>),
            row<qvTriangleStripSet>(create<qvTriangleStripSet>, readAscii<&L::readGeometry>,
                                    writeAscii<&S::writeGeometry>, visit<&W::visitTriangleStripSet>,
                                    readBinary<&BL::readGeometry>, writeBinary<&BS::writeGeometry>),
            row<qvQuads>(create<qvQuads>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>,
                         visit<&W::visitQuads>, readBinary<&BL::readGeometry>, writeBinary<&BS::writeGeometry>),
            row<qvQuadStripSet>(create<qvQuadStripSet>, readAscii<&L::readGeometry>, writeAscii<&S::writeGeometry>,
                                visit<&W::visitQuadStripSet>, readBinary<&BL::readGeometry>,
                                writeBinary<&BS::writeGeometry>),
            row<qvTransform>(create<qvTransform>, readAscii<&L::readTransform>, writeAscii<&S::writeTransform>,
                             visit<&W::visitTransform>, readBinary<&BL::readTransform>,
                             writeBinary<&BS::writeTransform>),
            row<qvVertexContainer>(create<qvVertexContainer>, readAscii<&L::readVertexContainer>,
                                   writeAscii<&S::writeVertexContainer>, visit<&W::visitVertexContainer>,
                                   readBinary<&BL::readVertexContainer>, writeBinary<&BS::writeVertexContainer>),
            row<qvPointLight>(create<qvPointLight>, readAscii<&L::readNode, &L::readLight, &L::readPointLight>,
                              writeAscii<&S::writeNode, &S::writeLight, &S::writePointLight>,
                              visit<&W::visitPointLight>, readBinary<&BL::readNode, &BL::readLight, &BL::readPointLight>,
                              writeBinary<&BS::writeNode, &BS::writeLight, &BS::writePointLight>),
            row<qvSpotLight>(create<qvSpotLight>, readAscii<&L::readNode, &L::readLight, &L::readSpotLight>,
                             writeAscii<&S::writeNode, &S::writeLight, &S::writeSpotLight>, visit<&W::visitSpotLight>,
                             readBinary<&BL::readNode, &BL::readLight, &BL::readSpotLight>,
                             writeBinary<&BS::writeNode, &BS::writeLight, &BS::writeSpotLight>),
            row<qvDirectionalLight>(create<qvDirectionalLight>,
                                    readAscii<&L::readNode, &L::readLight, &L::readDirectionalLight>,
                                    writeAscii<&S::writeNode, &S::writeLight, &S::writeDirectionalLight>,
                                    visit<&W::visitDirectionalLight>,
                                    readBinary<&BL::readNode, &BL::readLight, &BL::readDirectionalLight>,
                                    writeBinary<&BS::writeNode, &BS::writeLight, &BS::writeDirectionalLight>),
        };
        // Every code starts at 0, meaning no row. Each row then stores its position plus one at
        // its code. If two rows share a code, the later row wins. A row whose code is 0x10000 or
        // more gets no entry, so find cannot reach it, though iterating over the rows still does.
        t.byCode.assign(Table::kCodes, 0);
        for (std::size_t i = 0; i < t.rows.size(); ++i)
        {
            const std::size_t code = static_cast<uint32_t>(t.rows[i].type);
            if (code < Table::kCodes)
                t.byCode[code] = static_cast<uint16_t>(i + 1);
        }
        // One name per row, in row order, so that names[i] belongs to rows[i] and nameOf can index
        // names by row position.
        t.names.reserve(t.rows.size());
        for (const qvObjectKind& kind : t.rows)
            t.names.push_back(getStringByObjectType(kind.type));
        // emplace keeps the first row for a name that appears twice, the opposite of byCode, which
        // keeps the last row for a repeated code.
        for (std::size_t i = 0; i < t.rows.size(); ++i)
            t.byName.emplace(t.names[i], i);
        // Moving or eliding a vector keeps its element buffer, so the views in byName still point
        // into names once the table sits in kTable.
        return t;
    }();
    return kTable;
}
