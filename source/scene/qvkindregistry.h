#ifndef QVKINDREGISTRY_H
#define QVKINDREGISTRY_H

#include "base/qvobject.h"
#include "base/qvobjecttypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class qv3DFontShape;
class qvBlendingRenderProperty;
class qvByteReader;
class qvByteWriter;
class qvCamera;
class qvCube;
class qvCustomShape;
class qvDirectionalLight;
class qvDrawItem;
class qvFogRenderProperty;
class qvGeometry;
class qvGroup;
class qvHierarchy;
class qvLight;
class qvMaterialRenderProperty;
class qvModel;
class qvNode;
class qvPlane;
class qvPointLight;
class qvPointSpritesParticles;
class qvPrimitive;
class qvQSALoader;
class qvQSASaver;
struct qvQSASceneStructure;
class qvQSBLoader;
class qvQSBSaver;
class qvQuadricShape;
class qvRenderProperty;
class qvRenderPropertySet;
class qvShape;
class qvSphere;
class qvSpotLight;
class qvSwitch;
class qvTerrain;
class qvTextureRenderProperty;
class qvTransform;
class qvTreeWalker;
class qvTube;
class qvVertexContainer;
class qvXMLElement;

// Everything the library knows about one concrete kind of scene object that
// the scene files carry, in one row: its type code, how the object factory
// makes it, which of the classes that readers and links ask about it is,
// which visit of a tree walker is its own, how the ASCII scene loader fills
// it and the ASCII scene saver writes it, and how the binary scene loader
// reads its chunk's payload and the binary scene saver writes it. The
// factory registers the rows in table order; the walkers, loaders and savers
// dispatch through them. Adding a kind means adding its row here and nothing
// else outside the kind's own code.
struct qvObjectKind
{
    // One bit per class the registry records (room for the kinds to come).
    typedef uint64_t ClassMask;
    typedef qvObject* (*Creator)();
    // Fills a new object from its element: the readers of the kind's chain,
    // from its most general class to the kind itself.
    typedef void (*AsciiReader)(qvQSALoader& loader, const qvXMLElement* pElement, qvObject* pObject);
    // Writes an object's content into its element: the writers of the
    // kind's chain, from its most general class to the kind itself; the
    // document's record gives the base of relative file names.
    typedef void (*AsciiWriter)(qvQSASaver& saver, const qvObject* pObject, qvXMLElement* pElement,
                                const qvQSASceneStructure& structure);
    // Calls the walker's visit of the kind itself (visitCube for a cube).
    typedef void (*Visit)(qvTreeWalker& walker, qvObject* pObject);
    // Reads a chunk's payload after its object record into a new object:
    // the readers of the kind's chain, from its most general class to the
    // kind itself, each reading its fields before it changes the object.
    typedef void (*BinaryReader)(qvQSBLoader& loader, qvByteReader& in, qvObject* pObject);
    // Writes an object's payload after its object record: the writers of
    // the kind's chain; the scene file is the base of relative file names.
    typedef void (*BinaryWriter)(const qvObject* pObject, qvByteWriter& out, const std::string& sceneFile);

    qvObjectType type;
    Creator create;
    // qvKindRegistry::classBit of every class the kind derives from.
    ClassMask classes;
    // Null for a kind the ASCII loader does not read ("qvRenderState").
    AsciiReader readAscii;
    // Null for a kind the ASCII saver does not write (the same).
    AsciiWriter writeAscii;
    Visit visit;
    // Null for a kind whose chunks have no payload (the same): the loader
    // passes its chunks over, the saver writes their headers alone.
    BinaryReader readBinary;
    BinaryWriter writeBinary;
};

// The table of kinds, and the type tests it makes cheap: a cast to one of the
// listed classes asks the row of the object's type instead of searching the
// run-time type information.
class qvKindRegistry
{
    typedef qvObjectKind::ClassMask ClassMask;

    template <class... Classes> struct List
    {
    };
    // The classes whose membership the rows record, most general first.
    typedef List<qvNode, qvHierarchy, qvGroup, qvSwitch, qvDrawItem, qvShape, qvPrimitive, qvCube, qvSphere, qvTube,
                 qvPlane, qvTerrain, qvCustomShape, qvLight, qvPointLight, qvSpotLight, qvDirectionalLight, qvCamera, qvRenderProperty,
                 qvBlendingRenderProperty, qvMaterialRenderProperty, qvFogRenderProperty, qvTextureRenderProperty,
                 qvRenderPropertySet, qvGeometry, qvTransform, qvVertexContainer, qv3DFontShape, qvQuadricShape,
                 qvPointSpritesParticles, qvModel>
        Classes;

    template <class T, class L> struct IndexOf;
    template <class T, class... Rest> struct IndexOf<T, List<T, Rest...>>
    {
        static const unsigned value = 0;
    };
    template <class T, class First, class... Rest> struct IndexOf<T, List<First, Rest...>>
    {
        static const unsigned value = 1 + IndexOf<T, List<Rest...>>::value;
    };

public:
    // The rows in the order the object factory registers them.
    static const qvObjectKind* begin();
    static const qvObjectKind* end();
    static std::size_t size() { return static_cast<std::size_t>(end() - begin()); }
    // The row of a type code; null for a code no row has.
    static const qvObjectKind* find(qvObjectType type);
    // The row of a type name (the class name); null for a name no row has.
    static const qvObjectKind* findByName(std::string_view name);
    // The type name of a row.
    static const std::string& nameOf(const qvObjectKind& kind);

    // The bit of a listed class; a class not in the list, or listed past
    // the mask's width, does not compile.
    template <class T> static constexpr ClassMask classBit()
    {
        constexpr unsigned index = IndexOf<std::remove_const_t<T>, Classes>::value;
        static_assert(index < sizeof(ClassMask) * 8, "the class mask has no bit left for this class");
        return ClassMask(1) << index;
    }

    // Whether the object is a T, given its kind's row as find answers it
    // (null for a host's own classes, which take the run-time search).
    template <class T, class From> static bool is(From* pObject, const qvObjectKind* pKind)
    {
        if (pKind)
            return (pKind->classes & classBit<T>()) != 0;
        return dynamic_cast<const T*>(pObject) != nullptr;
    }

    // What dynamic_cast<T*> gives, answered as is does.
    template <class T, class From> static T* cast(From* pObject)
    {
        if (!pObject)
            return nullptr;
        return is<T>(pObject, find(pObject->getObjectType())) ? static_cast<T*>(pObject) : nullptr;
    }

    // The classBit of every listed class that K is (K itself included).
    template <class K> static constexpr ClassMask classesOf() { return classesOf<K>(Classes()); }

private:
    struct Table;
    // Built on first use; the rows are written only here.
    static const Table& table();

    template <class K, class... C> static constexpr ClassMask classesOf(List<C...>)
    {
        return (ClassMask(0) | ... | (std::is_base_of<C, K>::value ? classBit<C>() : ClassMask(0)));
    }
};

#endif
