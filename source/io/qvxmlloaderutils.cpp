#include "io/qvxmlloaderutils.h"

#include "qvcollisionnames.h"
#include "qvglenumnames.h"

#include "base/qvarray.h"
#include "base/qvassert.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvpositioningproperty.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace
{
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// One number at p (leading blanks and a '+' allowed), independent of the
// C locale; advances p past it. False, p unchanged, when none stands there.
bool readNumber(const char*& p, const char* end, float& out)
{
    const char* q = skipBlanks(p, end);
    if (q < end && *q == '+' && q + 1 < end && *(q + 1) != '-')
        ++q;
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(q, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr == q)
        return false;
    out = value;
    p = result.ptr;
    return true;
}

// Reads up to n numbers with one separator character between each two into
// out and returns how many it read; the rest of out is left as it was. The
// separator is any one non-blank character with blanks allowed around it,
// or a run of blanks alone when a number follows them.
size_t readNumbers(const std::string& text, float* out, size_t n)
{
    const char* p = text.data();
    const char* end = p + text.size();
    size_t count = 0;
    while (count < n)
    {
        if (count > 0)
        {
            const char* afterBlanks = skipBlanks(p, end);
            const char* q = afterBlanks;
            if (afterBlanks > p && readNumber(q, end, out[count]))
            {
                p = q;
                ++count;
                continue;
            }
            if (afterBlanks >= end)
                break;
            p = afterBlanks + 1;
        }
        if (!readNumber(p, end, out[count]))
            break;
        ++count;
    }
    return count;
}

// The number of brace groups a list text can hold at most.
unsigned countGroups(const std::string& text)
{
    unsigned n = 0;
    for (char c : text)
        n += c == '{';
    return n;
}

// The room a list reader makes for count items of the text.
unsigned listRoom(const std::string& text, unsigned count)
{
    const unsigned groups = countGroups(text);
    return count <= groups ? count : groups + 1;
}

// One decimal number as the index lists write it: leading blanks and line
// breaks skipped, stops at the first character that cannot belong to it.
// An empty text gives 0; a value beyond 32 bits gives the largest one, which
// no limit reaches.
unsigned long long readIndex(const char* p)
{
    char* end = nullptr;
    unsigned long long value = std::strtoull(p, &end, 10);
    return end == p ? 0 : value;
}

// Calls parse on the text inside each brace group, in text order, at most
// count times.
template <class Parse> void forEachBraceGroup(const std::string& text, unsigned count, Parse parse)
{
    std::string::size_type pos = 0;
    unsigned found = 0;
    while (pos < text.size() && found < count)
    {
        const std::string::size_type open = text.find('{', pos);
        if (open == std::string::npos)
            break;
        const std::string::size_type close = text.find('}', open + 1);
        parse(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        ++found;
        if (close == std::string::npos)
            break;
        pos = close + 1;
    }
}
}

namespace qvXMLLoaderUtils
{
qvVec3f readVec3f(const qvXMLNode* pParent, std::string_view name)
{
    return readVec3f(firstChild(pParent, name));
}

qvVec3f readVec3f(const qvXMLNode* pElement)
{
    qvVec3f vector(0.0f, 0.0f, 0.0f);
    readAttribute<float>(pElement, "X", vector.x);
    readAttribute<float>(pElement, "Y", vector.y);
    readAttribute<float>(pElement, "Z", vector.z);
    return vector;
}

qvVec2f readVec2f(const qvXMLNode* pParent, std::string_view name)
{
    return readVec2f(firstChild(pParent, name));
}

qvVec2f readVec2f(const qvXMLNode* pElement)
{
    qvVec2f vector(0.0f, 0.0f);
    readAttribute<float>(pElement, "X", vector.x);
    readAttribute<float>(pElement, "Y", vector.y);
    return vector;
}

qvMatrix4f readMatrix4f(const qvXMLNode* pParent, std::string_view name)
{
    return readMatrix4f(firstChild(pParent, name));
}

qvMatrix4f readMatrix4f(const qvXMLNode* pElement)
{
    // A missing element or a short text leaves the identity's values rather
    // than garbage in a transform.
    qvMatrix4f matrix;
    matrix.makeIdentity();
    std::string text;
    if (!readValue<std::string>(pElement, text))
        return matrix;
    float values[16];
    std::memcpy(values, matrix.getMatrix(), sizeof(values));
    readNumbers(text, values, 16);
    return qvMatrix4f(values);
}

void readPositioningProperty(const qvXMLNode* pElement, qvPositioningProperty* pProperty)
{
    if (!pProperty)
        return;
    pProperty->setPosition(readVec3f(pElement, "Position"));
    pProperty->setPivot(readVec3f(pElement, "Pivot"));
}

void readCollisionProperty(const qvXMLNode* pElement, qvCollisionProperty* pProperty)
{
    if (!pProperty)
        return;
    const qvVec3f position = readVec3f(pElement, "Position");
    pProperty->setPosition(position);
    pProperty->setPivot(readVec3f(pElement, "Pivot"));
    bool enabled = false;
    readAttribute<bool>(pElement, "EnableCollision", enabled);
    pProperty->setEnableDetection(enabled);
    // A loaded object has not moved yet.
    pProperty->setLastPosition(position);

    std::string stateName;
    std::string typeName;
    const qvXMLElement* pCollision = firstChild(pElement, "Collision");
    readAttribute<std::string>(pCollision, "State", stateName);
    readAttribute<std::string>(pCollision, "Type", typeName);
    // Only an explicit "ACTIVE" makes an object that moves and runs tests.
    const ObjectState state = qvCollisionNames::toValue(qvCollisionNames::kStates, stateName, PASSIVE);
    const CollisionType type = qvCollisionNames::toValue(qvCollisionNames::kTypes, typeName, BOUNDINGSPHERE);
    pProperty->setDetectionType(type);
    pProperty->setDetectionState(state);
}

qvVec3f parseVec3f(const std::string& text)
{
    float values[3] = {0.0f, 0.0f, 0.0f};
    readNumbers(text, values, 3);
    return qvVec3f(values[0], values[1], values[2]);
}

qvVec2f parseVec2f(const std::string& text)
{
    float values[2] = {0.0f, 0.0f};
    readNumbers(text, values, 2);
    return qvVec2f(values[0], values[1]);
}

void parseVec3fList(const std::string& text, unsigned count, qvArray3f& array)
{
    array.init(listRoom(text, count), false);
    forEachBraceGroup(text, count, [&array](const std::string& item) { array.pushBack(parseVec3f(item)); });
}

void parseVec2fList(const std::string& text, unsigned count, qvArray2f& array)
{
    array.init(listRoom(text, count), false);
    forEachBraceGroup(text, count, [&array](const std::string& item) { array.pushBack(parseVec2f(item)); });
}

void parseIndexVecs(const std::string& text, unsigned count, unsigned limit,
                    std::vector<std::vector<unsigned>>& rows)
{
    static const char kSize[] = "{Size: ";
    const std::size_t sizeLength = sizeof(kSize) - 1;
    const char* data = text.c_str();
    rows.clear();
    std::size_t pos = 0;
    while (rows.size() < count)
    {
        const std::size_t start = text.find(kSize, pos);
        if (start == std::string::npos)
            break;
        const std::size_t body = start + sizeLength;
        std::size_t end = text.find('}', body);
        if (end == std::string::npos)
            end = text.size();
        std::size_t semicolon = text.find(';', body);
        if (semicolon == std::string::npos || semicolon > end)
            semicolon = end;

        const unsigned long long size = readIndex(data + body);
        rows.emplace_back();
        std::vector<unsigned>& row = rows.back();
        if (size > 0 && semicolon < end)
        {
            // Only a group with some digit holds numbers.
            const char* first = data + semicolon + 1;
            const char* last = data + end;
            bool hasNumbers = false;
            for (const char* p = first; p < last && !hasNumbers; ++p)
                hasNumbers = !isBlank(*p);
            unsigned long long taken = 0;
            for (const char* p = first; hasNumbers && p <= last && taken < size; ++taken)
            {
                const unsigned long long index = readIndex(p);
                if (index < limit)
                    row.push_back(static_cast<unsigned>(index));
                const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(last - p)));
                if (!comma)
                    break;
                p = comma + 1;
            }
        }
        pos = end;
    }
}

GLenum stringToGLEnum(const std::string& name)
{
    for (const qvGLEnumNames::Entry& entry : qvGLEnumNames::kTable)
        if (name == entry.name)
            return entry.value;
    qvAssert::fail("Unknown GL enum", __FILE__, __LINE__);
    return 0;
}
}
