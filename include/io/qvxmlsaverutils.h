#ifndef QVXMLSAVERUTILS_H
#define QVXMLSAVERUTILS_H

#include "math/qvmatrix4f.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include "qvmarkup.h"
#include "qvxmlconverter.h"
#include "qvxmlelement.h"
#include "qvxmlnode.h"

#include <GL/gl.h>

#include <string>

class qvCollisionProperty;
class qvPositioningProperty;

// Typed writers of the attributes and texts of XML elements and of the
// element groups that the ASCII scene file and the entity-network file share.
// Elements they create belong to the document they are added to; nothing is
// reported and nothing is thrown.
namespace qvXMLSaverUtils
{
// The node type of an element (qvXMLNode::TType).
const int kElementNodeType = 1;

inline qvXMLElement* asElement(qvXMLNode* pNode)
{
    if (!pNode || static_cast<int>(pNode->getElementType()) != kElementNodeType)
        return nullptr;
    // Only elements carry the element type.
    return static_cast<qvXMLElement*>(pNode);
}

// Sets the attribute to the value's text, replacing an earlier one.
template <class T> bool writeAttribute(qvXMLNode* pNode, const std::string& attributeName, const T& value)
{
    qvXMLElement* pElement = asElement(pNode);
    if (!pElement)
        return false;
    std::string text;
    qvXMLConverter::valueToString(value, text);
    pElement->setAttribute(attributeName, text);
    return true;
}

// writeAttribute on the child element of that name, made at the end when
// absent: attributes written under one child name share one element.
template <class T>
bool writeChildAttribute(qvXMLNode* pNode, const std::string& childName, const std::string& attributeName, const T& value)
{
    if (!asElement(pNode))
        return false;
    qvXMLElement* pChild = qvMarkup::getSaveChild(pNode, kElementNodeType, childName, qvXMLNode::npos);
    return writeAttribute<T>(pChild, attributeName, value);
}

// Sets the element text to the value's text.
template <class T> bool writeValue(qvXMLNode* pNode, const T& value)
{
    qvXMLElement* pElement = asElement(pNode);
    if (!pElement)
        return false;
    std::string text;
    qvXMLConverter::valueToString(value, text);
    pElement->setValue(text);
    return true;
}

// writeValue on a child of that name: with createNew a new one at index,
// otherwise the existing one or else a new one at index.
template <class T>
bool writeChildValue(qvXMLNode* pNode, const std::string& childName, const T& value, bool createNew = false,
                     size_t index = qvXMLNode::npos)
{
    if (!asElement(pNode))
        return false;
    qvXMLElement* pChild = createNew ? qvMarkup::createNode(pNode, kElementNodeType, childName, index)
                                     : qvMarkup::getSaveChild(pNode, kElementNodeType, childName, index);
    return writeValue<T>(pChild, value);
}

// A vector element of that name under the parent (a new one with createNew,
// else the existing one or a new one) with the float attributes "X", "Y"
// (and "Z").
void writeVec3f(const qvVec3f& vector, const std::string& name, qvXMLNode* pParent, bool createNew = false);
void writeVec2f(const qvVec2f& vector, const std::string& name, qvXMLNode* pParent, bool createNew = false);

// A matrix element whose text is the 16 values in storage order, each with
// 8 significant digits, joined by ",".
void writeMatrix4f(const qvMatrix4f& matrix, const std::string& name, qvXMLNode* pParent, bool createNew = false);
// Appends the value in the general format with 8 significant digits (as
// "%.8g" writes it, whatever the C locale's decimal point): the form of the
// numbers of the matrix texts and of the vertex lists.
void appendNumber(std::string& text, float value);
// The text writeMatrix4f puts into the element.
std::string matrixToString(const qvMatrix4f& matrix);

// The vector elements "Position" and "Pivot"; nothing for a null property.
void writePositioningProperty(const qvPositioningProperty* pProperty, qvXMLNode* pElement);

// The positioning group, the attribute "EnableCollision" and the attributes
// "State" and "Type" of one child "Collision". A state or type without a name
// is reported and its attribute left out. Nothing for a null property.
void writeCollisionProperty(const qvCollisionProperty* pProperty, qvXMLNode* pElement);

// The file named relative to the directory of the file base (as the scene
// files and the entity-network file name their side files, models and
// textures), with '/' as separator also when it has no relative form.
std::string relativePath(const std::string& base, const std::string& file);

// The constant name of an OpenGL value of the render properties' table;
// "invalid" with a diagnostic for a value not in it.
std::string glEnumToString(GLenum value);
}

#endif
