/*
 * Builds scenes in the text (XML) and binary scene formats whose size or sharing grows with a
 * parameter. These include group ladders whose paths double at each level, long chains listed
 * top-down or bottom-up, one group naming a child many times, many texture units or image
 * references, long skin line lists, tubes with many points or rings, and many or long text shapes.
 * Text scenes share scene's fixed prelude, with triangle shape 3 over vertex container 1. Binary
 * scenes go through binaryScene, which adds the same triangle shape and a world root with
 * identifier 99 listing the top groups.
 */
#include "support/qvhostilescenes.h"

#include "support/qvqsbbuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Shape 3 is always defined here, so every hierarchy, world or extra shape may refer to it; the
// three strings are spliced in unchecked.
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

// A binary scene of the triangle shape and the groups' chunks, whose world
// root (identifier 99) holds the top groups.
std::string binaryScene(const qvQSBBuilder& groups, std::initializer_list<int64_t> world)
{
    qvQSBBuilder file;
    file.fileHeader().sceneHeader("hostile", "", 0, 99, "").triangleShape().append(groups);
    // The world root is written as a group chunk with identifier 99, as the scene header names it,
    // listing the given top-level identifiers.
    return file.chunk(0x1002, 99, qvQSBBuilder().group("world", 0, world)).bytes;
}
}

namespace qvHostileScenes
{
std::string ladder(unsigned levels)
{
    std::string hierarchy;
    for (unsigned level = 0; level < levels; ++level)
    {
        // Level L uses groups 1000 + 2L and 1001 + 2L, and both name both groups of the next
        // level, or shape 3 at the last level. Two levels give 1000 and 1001, then 1002 and 1003,
        // then the shape: four paths, doubling with each level.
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
    // One group names shape 3 times times over, with room reserved for all entries at once.
    children.reserve(entry.size() * times);
    for (unsigned i = 0; i < times; ++i)
        children += entry;
    return scene(group(10, children), "<SceneObject OID=\"10\"/>");
}

std::string ladderBinary(unsigned levels)
{
    qvQSBBuilder groups;
    for (unsigned level = 0; level < levels; ++level)
    {
        const int64_t first = 1000 + 2 * level;
        for (int64_t id = first; id < first + 2; ++id)
        {
            if (level + 1 < levels)
                groups.chunk(0x1002, id, qvQSBBuilder().group("", 0, {first + 2, first + 3}));
            else
                groups.chunk(0x1002, id, qvQSBBuilder().group("", 0, {3}));
        }
    }
    return binaryScene(groups, {1000, 1001});
}

std::string chainBinary(unsigned groups, bool topDown)
{
    qvQSBBuilder chunks;
    for (unsigned n = 0; n < groups; ++n)
    {
        // Bottom-up emits the deepest group first: with 3 groups the order is 102, 101, 100.
        const unsigned i = topDown ? n : groups - 1 - n;
        chunks.chunk(0x1002, 100 + i, qvQSBBuilder().group("", 0, {i + 1 < groups ? int64_t(100 + i + 1) : 3}));
    }
    return binaryScene(chunks, {100});
}

std::string repeatedChildBinary(unsigned times)
{
    qvQSBBuilder group;
    // The group record is written field by field, stating times and then a zero, followed by times
    // entries of shape 3, so a large count needs no initializer list.
    group.node("").u64(times).i64(0);
    for (unsigned i = 0; i < times; ++i)
        group.i64(3);
    return binaryScene(qvQSBBuilder().chunk(0x1002, 10, group), {10});
}

std::string textureUnits(unsigned units)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<qvSceneRoot>"
                       "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>"
                       "<RenderProperties><qvTextureRenderProperty Name=\"Units\" OID=\"1\">";
    // Reserves about 200 bytes per unit, roughly one unit's entry, to avoid regrowing the string.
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
        // Each property gets OID i + 1 and names its own image path, Textures/Missing<i>.TGA, on
        // unit 0.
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
        // Surface names are zero-padded to five digits, s00000 onwards, each followed by the image
        // on its own line.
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
        // X steps by 0.01 and Y follows a small sine wave: point 10 is X 0.10, Y 0.05 · sin(1) ≈
        // 0.0421.
        std::snprintf(point, sizeof(point), "<Point X=\"%.2f\" Y=\"%.4f\" Z=\"0\"/>", i * 0.01,
                      0.05 * std::sin(i * 0.1));
        tube += point;
    }
    tube += "</Controlpoints><Radius>0.1</Radius></qvTube>";
    return scene("", "<SceneObject OID=\"3\"/><SceneObject OID=\"4\"/>", tube);
}

std::string tubeRings(unsigned units)
{
    // Two control points units apart along x, with a TriangleCount t of 10, so the tube's length
    // grows with units.
    const std::string tube = "<qvTube OID=\"4\" Enable=\"true\"><TriangleCount s=\"1\" t=\"10\"/><Controlpoints>"
                             "<Point X=\"0\" Y=\"0\" Z=\"0\"/><Point X=\"" + std::to_string(units) +
                             "\" Y=\"0\" Z=\"0\"/></Controlpoints><Radius>0.1</Radius></qvTube>";
    return scene("", "<SceneObject OID=\"3\"/><SceneObject OID=\"4\"/>", tube);
}

std::string textShapes(unsigned count, bool depthEach)
{
    std::string shapes;
    std::string children = child(3);
    for (unsigned i = 0; i < count; ++i)
    {
        const std::string oid = std::to_string(100 + i);
        // Texts sit on a grid 40 wide: i = 41 goes to X 1, Y 1. With depthEach every text gets its
        // own depth, e.g. i = 5 gives 0.105000.
        shapes += "<qv3DFontShape OID=\"" + oid + "\" Enable=\"true\"><Position X=\"" + std::to_string(i % 40) +
                  "\" Y=\"" + std::to_string(i / 40) +
                  "\" Z=\"0\"/><Font Italic=\"false\" Underlined=\"false\" Width=\"0.5\" Height=\"0.5\" "
                  "Depth=\"" + (depthEach ? std::to_string(0.1 + 0.001 * i) : std::string("0.1")) +
                  "\" Weight=\"400\" Name=\"DejaVu Sans\"/><Text>Text number " + oid +
                  "</Text></qv3DFontShape>";
        children += child(100 + i);
    }
    return scene(group(10, children), "<SceneObject OID=\"10\"/>", shapes);
}

std::string longText(unsigned characters)
{
    // characters copies of M in a 0.01-wide font make one very long line of text.
    const std::string text = "<qv3DFontShape OID=\"4\" Enable=\"true\"><Font Italic=\"false\" Underlined=\"false\" "
                             "Width=\"0.01\" Height=\"0.01\" Depth=\"0.1\" Weight=\"400\" Name=\"DejaVu Sans\"/>"
                             "<Text>" + std::string(characters, 'M') + "</Text></qv3DFontShape>";
    return scene("", "<SceneObject OID=\"3\"/><SceneObject OID=\"4\"/>", text);
}

std::string tubePointsBinary(unsigned points)
{
    qvQSBBuilder tube;
    // The binary tube takes the same 8 by 1 triangle count and 0.1 radius as the text tube in
    // tubePoints, then the point count and the points.
    tube.drawItem("tube").flag(false).flag(false).i64(0).u32(8).u32(1).f32(0.1f).u64(points);
    for (unsigned i = 0; i < points; ++i)
        tube.vec3(float(i * 0.01), float(0.05 * std::sin(i * 0.1)), 0);
    return binaryScene(qvQSBBuilder().chunk(0x2306, 4, tube), {3, 4});
}
}
