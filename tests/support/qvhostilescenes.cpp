#include "support/qvhostilescenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
std::string scene(const std::string& hierarchy, const std::string& world, const std::string& shapes = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
           "<VextexContainers><qvVertexContainer OID=\"1\"><Vertices Count=\"3\">{0,0,0}{1,0,0}{0,1,0}</Vertices>"
           "<IndexVecs Count=\"1\">{Size: 3;0,1,2}</IndexVecs></qvVertexContainer></VextexContainers>"
           "<Geometries><qvTriangles OID=\"2\"><VertexContainer OID=\"1\"/></qvTriangles></Geometries>"
           "<Shapes><qvCustomShape OID=\"3\" Enable=\"true\"><Geometry OID=\"2\"/></qvCustomShape>" + shapes + "</Shapes>"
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

std::string textureUnits(unsigned units)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
                       "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
                       "<RenderProperties><qvTextureRenderProperty Name=\"Units\" OID=\"1\">";
    text.reserve(size_t(units) * 200);
    for (unsigned i = 0; i < units; ++i)
    {
        const std::string n = std::to_string(i);
        text += "\n\t<TextureUnit Unit=\"" + n + "\"><File Name=\"t" + n + "\" Path=\"textures/t" + n +
                ".tga\"/><Attributes MagFilter=\"GL_LINEAR\" MinFilter=\"GL_LINEAR_MIPMAP_LINEAR\" "
                "TexEnv=\"GL_MODULATE\" Wrap=\"GL_REPEAT\"/></TextureUnit>";
    }
    return text + "<Properties><TexRepeat s=\"1\" t=\"1\"/></Properties></qvTextureRenderProperty>"
                  "</RenderProperties><Root><Camera/><World/></Root></qvSceneRoot>\n";
}

std::string missingImages(unsigned count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
                       "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header><RenderProperties>";
    for (unsigned i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        text += "\n\t<qvTextureRenderProperty OID=\"" + std::to_string(i + 1) +
                "\"><TextureUnit Unit=\"0\"><File Name=\"missing" + n + "\" Path=\"Textures/Missing" + n +
                ".TGA\"/><Attributes MagFilter=\"GL_LINEAR\" MinFilter=\"GL_LINEAR\" TexEnv=\"GL_MODULATE\" "
                "Wrap=\"GL_REPEAT\"/></TextureUnit></qvTextureRenderProperty>";
    }
    return text + "</RenderProperties><Root><Camera/><World/></Root></qvSceneRoot>\n";
}

std::string skinLines(unsigned lines, const std::string& image)
{
    std::string text;
    char surface[32];
    for (unsigned i = 0; i < lines; ++i)
    {
        std::snprintf(surface, sizeof surface, "s%05u,", i);
        text += surface + image + "\n";
    }
    return text;
}

std::string tubePoints(unsigned points)
{
    std::string tube = "<qvTube OID=\"4\" Enable=\"true\"><TriangleCount s=\"8\" t=\"1\"/><Controlpoints>";
    tube.reserve(tube.size() + std::size_t(points) * 48);
    char point[96];
    for (unsigned i = 0; i < points; ++i)
    {
        std::snprintf(point, sizeof(point), "<Point X=\"%.2f\" Y=\"%.4f\" Z=\"0\"/>", i * 0.01,
                      0.05 * std::sin(i * 0.1));
        tube += point;
    }
    tube += "</Controlpoints><Radius>0.1</Radius></qvTube>";
    return scene("", "<SceneObject OID=\"3\"/><SceneObject OID=\"4\"/>", tube);
}
}
