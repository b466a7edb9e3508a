/*
 * Writes scene values into XML in the form the loader utilities read back: vectors as X, Y and Z
 * attributes of a named child, a matrix as sixteen numbers in an element's text, and collision
 * kinds and GL enums as names from the tables the loader also uses. Each writer gets its element
 * through qvMarkup::setElement, and createNew chooses between reusing that element and adding one.
 */
#include "io/qvxmlsaverutils.h"

#include "qvcollisionnames.h"
#include "qvglenumnames.h"

#include "base/qvassert.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvpositioningproperty.h"

#include "qvfilelocator.h"

#include <algorithm>
#include <charconv>

namespace qvXMLSaverUtils
{
void writeVec3f(const qvVec3f& vector, const std::string& name, qvXMLNode* pParent, bool createNew)
{
    qvXMLElement* pElement = qvMarkup::setElement(pParent, name, createNew, qvXMLNode::npos);
    writeAttribute<float>(pElement, "X", vector.x);
    writeAttribute<float>(pElement, "Y", vector.y);
    writeAttribute<float>(pElement, "Z", vector.z);
}

void writeVec2f(const qvVec2f& vector, const std::string& name, qvXMLNode* pParent, bool createNew)
{
    qvXMLElement* pElement = qvMarkup::setElement(pParent, name, createNew, qvXMLNode::npos);
    writeAttribute<float>(pElement, "X", vector.x);
    writeAttribute<float>(pElement, "Y", vector.y);
}

// The general format with 8 significant digits writes the shortest fitting form, whatever the C
// locale; for example, 0.1f comes out as 0.1.
void appendNumber(std::string& text, float value)
{
    char number[32];
    const std::to_chars_result result =
        std::to_chars(number, number + sizeof(number), value, std::chars_format::general, 8);
    text.append(number, result.ptr);
}

// The commas are single non-blank separators, which the loader's number reader accepts, and the
// numbers go in the order matrix[0] to matrix[15].
std::string matrixToString(const qvMatrix4f& matrix)
{
    std::string text;
    for (unsigned i = 0; i < 16; ++i)
    {
        if (i > 0)
            text += ',';
        appendNumber(text, matrix[i]);
    }
    return text;
}

void writeMatrix4f(const qvMatrix4f& matrix, const std::string& name, qvXMLNode* pParent, bool createNew)
{
    qvXMLElement* pElement = qvMarkup::setElement(pParent, name, createNew, qvXMLNode::npos);
    writeValue<std::string>(pElement, matrixToString(matrix));
}

void writePositioningProperty(const qvPositioningProperty* pProperty, qvXMLNode* pElement)
{
    if (!pProperty)
        return;
    writeVec3f(pProperty->getPosition(), "Position", pElement, false);
    writeVec3f(pProperty->getPivot(), "Pivot", pElement, false);
}

void writeCollisionProperty(const qvCollisionProperty* pProperty, qvXMLNode* pElement)
{
    if (!pProperty)
        return;
    writePositioningProperty(pProperty, pElement);
    writeAttribute<bool>(pElement, "EnableCollision", pProperty->isDetectionEnable());

    std::string name;
    // A state or type missing from its table asserts and writes no attribute.
    if (qvCollisionNames::toName(qvCollisionNames::kStates, pProperty->getDetectionState(), name))
        writeChildAttribute<std::string>(pElement, "Collision", "State", name);
    else
        qvAssert::fail("Unknown detection state!", __FILE__, __LINE__);
    if (qvCollisionNames::toName(qvCollisionNames::kTypes, pProperty->getDetectionType(), name))
        writeChildAttribute<std::string>(pElement, "Collision", "Type", name);
    else
        qvAssert::fail("Unknown detection type!", __FILE__, __LINE__);
}

// getRelativePath rewrites the copy against base, and backslashes then become slashes; for
// example, a\b.png is saved as a/b.png.
std::string relativePath(const std::string& base, const std::string& file)
{
    std::string relative = file;
    qvFileLocator::getRelativePath(base, relative);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

// This is the reverse lookup of stringToGLEnum over the same table: the first entry with the value
// gives the name, and an unknown value asserts and yields "invalid".
std::string glEnumToString(GLenum value)
{
    for (const qvGLEnumNames::Entry& entry : qvGLEnumNames::kTable)
        if (value == entry.value)
            return entry.name;
    qvAssert::fail("Unknown GL enum", __FILE__, __LINE__);
    return "invalid";
}
}
