#include "support/qvhostilescenes.h"

#include <algorithm>
#include <vector>

namespace
{
std::string scene(const std::string& hierarchy, const std::string& world, const std::string& moreShapes = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
           "<VextexContainers><qvVertexContainer OID=\"1\"><Vertices Count=\"3\">{0,0,0}{1,0,0}{0,1,0}</Vertices>"
           "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs></qvVertexContainer></VextexContainers>"
           "<Geometries><qvTriangles OID=\"2\"><VertexContainer OID=\"1\"/></qvTriangles></Geometries>"
           "<Shapes><qvCustomShape OID=\"3\" Enable=\"true\"><Geometry OID=\"2\"/></qvCustomShape>" +
           moreShapes + "</Shapes>"
           "<Hierarchy>" + hierarchy + "</Hierarchy>"
           "<Root><Camera/><World>" + world + "</World></Root></qvSceneRoot>\n";
}

std::string group(unsigned oid, const std::string& children)
{
    return "<qvGroup OID=\"" + std::to_string(oid) + "\" Enable=\"true\"><Children>" + children +
           "</Children></qvGroup>";
}

std::string child(unsigned oid)
{
    return "<Child OID=\"" + std::to_string(oid) + "\"/>";
}
}

namespace qvHostileScenes
{
std::string ladder(unsigned levels)
{
    std::string hierarchy;
    for (unsigned level = 0; level < levels; ++level)
    {
        const unsigned first = 1000 + 2 * level;
        const std::string below =
            level + 1 < levels ? child(first + 2) + child(first + 3) : child(3);
        hierarchy += group(first, below) + group(first + 1, below);
    }
    return scene(hierarchy, "<SceneObject OID=\"1000\"/><SceneObject OID=\"1001\"/>");
}

std::string chain(unsigned groups, bool topDown)
{
    std::vector<std::string> parts;
    parts.reserve(groups);
    for (unsigned i = 0; i < groups; ++i)
        parts.push_back(group(100 + i, child(i + 1 < groups ? 100 + i + 1 : 3)));
    if (!topDown)
        std::reverse(parts.begin(), parts.end());
    std::string hierarchy;
    for (const std::string& part : parts)
        hierarchy += part;
    return scene(hierarchy, "<SceneObject OID=\"100\"/>");
}

std::string repeatedChild(unsigned times)
{
    std::string children;
    const std::string entry = child(3);
    children.reserve(entry.size() * times);
    for (unsigned i = 0; i < times; ++i)
        children += entry;
    return scene(group(10, children), "<SceneObject OID=\"10\"/>");
}

std::string textShapes(unsigned count)
{
    std::string shapes;
    std::string children = child(3);
    for (unsigned i = 0; i < count; ++i)
    {
        const std::string oid = std::to_string(100 + i);
        shapes += "<qv3DFontShape OID=\"" + oid + "\" Enable=\"true\"><Position X=\"" + std::to_string(i % 40) +
                  "\" Y=\"" + std::to_string(i / 40) +
                  "\" Z=\"0\"/><Font Italic=\"false\" Underlined=\"false\" Width=\"0.5\" Height=\"0.5\" "
                  "Depth=\"0.1\" Weight=\"400\" Name=\"DejaVu Sans\"/><Text>Text number " + oid +
                  "</Text></qv3DFontShape>";
        children += child(100 + i);
    }
    return scene(group(10, children), "<SceneObject OID=\"10\"/>", shapes);
}
}
