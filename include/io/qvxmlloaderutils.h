#ifndef QVXMLLOADERUTILS_H
#define QVXMLLOADERUTILS_H

#include "math/qvmatrix4f.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include "qvxmlconverter.h"
#include "qvxmlelement.h"
#include "qvxmlnode.h"

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class qvArray2f;
class qvArray3f;
class qvCollisionProperty;
class qvPositioningProperty;

// Typed readers of the attributes and texts of XML elements and of the
// element groups that the ASCII scene file and the entity-network file share.
// The readers own nothing: they fill values the caller passes or returns.
// Absent elements and attributes give the defaults the caller preset (or
// zero vectors); nothing is reported and nothing is thrown.
namespace qvXMLLoaderUtils
{
// The node type of an element (qvXMLNode::TType).
const int kElementNodeType = 1;

inline const qvXMLElement* asElement(const qvXMLNode* pNode)
{
    if (!pNode || static_cast<int>(pNode->getElementType()) != kElementNodeType)
        return nullptr;
    // Only elements carry the element type.
    return static_cast<const qvXMLElement*>(pNode);
}

// The first child element of that name, null when none or when the node is
// no element.
inline const qvXMLElement* firstChild(const qvXMLNode* pNode, std::string_view name)
{
    const qvXMLElement* pElement = asElement(pNode);
    return pElement ? pElement->getChild(name) : nullptr;
}

// Converts the attribute into out. True also when the element lacks the
// attribute: out then keeps its preset value. False (out untouched) for a
// null node or one that is no element.
template <class T> bool readAttribute(const qvXMLNode* pNode, const std::string& attributeName, T& out)
{
    const qvXMLElement* pElement = asElement(pNode);
    if (!pElement)
        return false;
    std::string text;
    pElement->getAttribute(attributeName, text);
    qvXMLConverter::stringToValue(text, out);
    return true;
}

// The same for a name the caller writes out: read without copying the
// attribute's text.
template <class T> bool readAttribute(const qvXMLNode* pNode, const char* attributeName, T& out)
{
    const qvXMLElement* pElement = asElement(pNode);
    if (!pElement)
        return false;
    const char* value = pElement->findAttribute(attributeName);
    if (value && *value)
        qvXMLConverter::stringToValue(value, std::strlen(value), out);
    return true;
}

// readAttribute on the first child element of that name; false when none.
template <class T>
bool readChildAttribute(const qvXMLNode* pNode, std::string_view childName, const std::string& attributeName, T& out)
{
    const qvXMLElement* pChild = firstChild(pNode, childName);
    return pChild ? readAttribute<T>(pChild, attributeName, out) : false;
}

template <class T>
bool readChildAttribute(const qvXMLNode* pNode, std::string_view childName, const char* attributeName, T& out)
{
    const qvXMLElement* pChild = firstChild(pNode, childName);
    return pChild ? readAttribute<T>(pChild, attributeName, out) : false;
}

// Converts the element text into out (an empty text leaves out as preset).
template <class T> bool readValue(const qvXMLNode* pNode, T& out)
{
    const qvXMLElement* pElement = asElement(pNode);
    if (!pElement)
        return false;
    qvXMLConverter::stringToValue(pElement->getValue(), out);
    return true;
}

// readValue on the first child element of that name; false when none.
template <class T> bool readChildValue(const qvXMLNode* pNode, std::string_view childName, T& out)
{
    const qvXMLElement* pChild = firstChild(pNode, childName);
    return pChild ? readValue<T>(pChild, out) : false;
}

// The vector of the parent's first child element of that name, read from its
// attributes "X", "Y" (and "Z"); absent parts give 0.
qvVec3f readVec3f(const qvXMLNode* pParent, std::string_view name);
// The vector of the vector element itself.
qvVec3f readVec3f(const qvXMLNode* pElement);
qvVec2f readVec2f(const qvXMLNode* pParent, std::string_view name);
qvVec2f readVec2f(const qvXMLNode* pElement);

// The matrix whose 16 values, in storage order and separated by one
// character each, are the text of the parent's first child of that name.
// Values the text does not give are those of the identity.
qvMatrix4f readMatrix4f(const qvXMLNode* pParent, std::string_view name);
qvMatrix4f readMatrix4f(const qvXMLNode* pElement);

// Sets position ("Position") and pivot ("Pivot") through the property's
// virtual setters, so that overrides see them; nothing for a null property.
void readPositioningProperty(const qvXMLNode* pElement, qvPositioningProperty* pProperty);

// Reads the collision group into the property: the positioning group, the
// attribute "EnableCollision" (off when absent), "Position" again as the last
// position, and the "Collision" child's "State" (PASSIVE unless "ACTIVE") and
// "Type" (BOUNDINGSPHERE unless another known name); the type is set before
// the state. Nothing for a null property.
void readCollisionProperty(const qvXMLNode* pElement, qvCollisionProperty* pProperty);

// Two or three numbers separated by one character each; components that
// cannot be read stay 0.
qvVec3f parseVec3f(const std::string& text);
qvVec2f parseVec2f(const std::string& text);

// Fills the array, emptied first with room for count items, with one item
// per brace group {x,y,z} (or {s,t}) of the text, at most count of them. The
// room never exceeds one more than the groups the text has, so a stated
// count far beyond the text allocates nothing.
void parseVec3fList(const std::string& text, unsigned count, qvArray3f& array);
void parseVec2fList(const std::string& text, unsigned count, qvArray2f& array);

// The index rows of a text of "{Size: n;i,j,...}" groups: one row per group,
// at most count rows. A row takes at most n indices and at most those its
// group holds, in order, and leaves out every index at or past limit (an
// index that names no vertex). A group of size 0 gives an empty row.
// Numbers are decimal; leading blanks and line breaks are skipped.
void parseIndexVecs(const std::string& text, unsigned count, unsigned limit,
                    std::vector<std::vector<unsigned>>& rows);

// The OpenGL value of a constant name of the render properties' table;
// 0 (GL_ZERO) with a diagnostic for a name not in it.
GLenum stringToGLEnum(const std::string& name);
}

#endif
