/*
 * Builds the benchmark scene as ASCII XML text in one pass, and can write that text to a file.
 * shapeCount and groupCount split the object count into shapes and groups, after the four fixed
 * objects (material, property set, vertex container, geometry). groupShapesEnd hands the shapes
 * out to the groups, and sceneText uses all three. Object ids come from one counter that starts at
 * 10, so the order of writing (transforms, then shapes, then groups) fixes every id. Groups refer
 * back to their transform and shapes by offset from the first of each.
 */
#include "qvbenchscene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace qvBenchScene
{
std::string sceneText()
{
    return sceneText(kObjects);
}

int shapeCount(int objects)
{
    return objects / 2;
}

int groupCount(int objects)
{
    // For 10000 objects this gives (10000 - 4 - 5000) / 2 = 2498 groups, each with a transform, so
    // 4 + 5000 + 2 * 2498 = 10000. Small counts give zero or a negative number, and then no group
    // is written.
    return (objects - 4 - shapeCount(objects)) / 2;
}

int groupShapesEnd(int i, int objects)
{
    const int shapes = shapeCount(objects);
    // The last group takes every shape left over: for 10000 objects, group 2497 starts at shape
    // 4994 and ends at 5000, holding six.
    return i == groupCount(objects) - 1 ? shapes : std::min(i * 2 + 2, shapes);
}

std::string sceneText(int objects)
{
    const int shapes = shapeCount(objects);
    const int groups = groupCount(objects);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated -->\n<qvSceneRoot>\n"
           "<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>\n"
           "<RenderProperties><qvMaterialRenderProperty OID=\"1\"><Ambient Red=\"0.2\" Green=\"0.2\" Blue=\"0.2\" "
           "Alpha=\"1\"/><Diffuse Red=\"0.8\" Green=\"0.1\" Blue=\"0.1\" Alpha=\"1\"/></qvMaterialRenderProperty>"
           "</RenderProperties>\n<RenderPropertySets><qvRenderPropertySet OID=\"2\"><RenderProperty OID=\"1\"/>"
           "</qvRenderPropertySet></RenderPropertySets>\n<Transforms>\n";
    int oid = 10;
    const int firstTransform = oid;
    for (int i = 0; i < groups; ++i)
        out << "<qvTransform OID=\"" << oid++ << "\"><Matrix>1,0,0,0,0,1,0,0,0,0,1,0," << i % 50 << ',' << i / 50
            << ",0,1</Matrix></qvTransform>\n";
    out << "</Transforms>\n<VextexContainers><qvVertexContainer OID=\"3\">"
           "<Vertices Count=\"4\">{0,0,0}{1,0,0}{1,1,0}\n{0,1,0}</Vertices>"
           "<Normals Count=\"4\">{0,0,1}{0,0,1}{0,0,1}\n{0,0,1}</Normals><Colors Count=\"0\"/>"
           "<IndexVecs Count=\"1\">{Size: 6;0,1,2,0,2,3}</IndexVecs><TexCoords Count=\"0\"/>"
           "</qvVertexContainer></VextexContainers>\n"
           "<Geometries><qvTriangles OID=\"4\"><VertexContainer OID=\"3\"/></qvTriangles></Geometries>\n"
           "<Lights/>\n<Shapes>\n";
    const int firstShape = oid;
    for (int i = 0; i < shapes; ++i)
        out << "<qvCustomShape Name=\"Shape" << i << "\" OID=\"" << oid++ << "\" AssemblyID=\"{0000" << i
            << "}\" Enable=\"true\" EnableCollision=\"false\" DisplayList=\"false\" Culling=\"true\">"
               "<Position X=\"0\" Y=\"0\" Z=\"0\"/><Pivot X=\"0\" Y=\"0\" Z=\"0\"/>"
               "<Collision State=\"PASSIVE\" Type=\"BOUNDINGSPHERE\"/><RenderPropertySet OID=\"2\"/>"
               "<Geometry OID=\"4\"/></qvCustomShape>\n";
    out << "</Shapes>\n<Hierarchy>\n";
    const int firstGroup = oid;
    for (int i = 0; i < groups; ++i)
    {
        out << "<qvGroup Name=\"Group" << i << "\" OID=\"" << oid++ << "\" Enable=\"true\"><Transform OID=\""
            << firstTransform + i << "\"/><Children>";
        // A child id is firstShape plus the shape's index, which matches the id the shapes loop
        // gave that shape.
        for (int s = i * 2; s < groupShapesEnd(i, objects); ++s)
            out << "<Child OID=\"" << firstShape + s << "\"/>";
        out << "</Children></qvGroup>\n";
    }
    out << "</Hierarchy>\n<Root><Camera><qvCamera OID=\"5\" Enable=\"true\"/></Camera><Entities/><World>\n";
    for (int i = 0; i < groups; ++i)
        out << "<SceneObject OID=\"" << firstGroup + i << "\"/>\n";
    out << "</World></Root>\n</qvSceneRoot>\n";
    return out.str();
}

void writeScene(const std::string& fileName, int objects)
{
    // The temporary stream closes at the end of the statement, and binary mode keeps the newlines
    // as written. If the file cannot be opened, nothing is written and nothing is reported.
    std::ofstream(fileName, std::ios::binary) << sceneText(objects);
}
}
