/*
 * Builds the load benchmarks' scene in OpenSceneGraph and checks that OSG can write it and read it
 * back whole. buildScene makes one state set and one quad geometry, shares both across every
 * geode, and hangs the geodes under one MatrixTransform per group. writeScene finds the plugin by
 * the file's ending, writes the built tree, reads it back and counts its nodes with a visitor.
 * Unless the counts match qvBenchScene's shape and group counts plus three plain groups, OSG's
 * reads and writes are left untimed.
 */
#include "qvbenchosgscene.h"

#include "qvbenchscene.h"

#include <osg/Camera>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>
#include <osg/StateSet>
#include <osg/Version>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{
// Counts the nodes of a tree read back, to show that a file holds the whole
// scene.
class qvOsgNodeCounter : public osg::NodeVisitor
{
public:
    // Every child is visited, so a count covers the whole tree, not only the active branches.
    qvOsgNodeCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        ++geodes;
        drawables += geode.getNumDrawables();
        traverse(geode);
    }
    void apply(osg::MatrixTransform& transform) override
    {
        ++transforms;
        traverse(transform);
    }
    // Geodes and MatrixTransforms reach their own overloads, so this counts only the remaining
    // groups; the camera falls through OSG's default apply chain to here.
    void apply(osg::Group& group) override
    {
        ++others;
        traverse(group);
    }
    int geodes = 0;
    int drawables = 0;
    int transforms = 0;
    int others = 0;
};
}

namespace qvBenchOsgScene
{
osg::ref_ptr<osg::Node> buildScene(int objects)
{
    const int shapes = qvBenchScene::shapeCount(objects);
    const int groups = qvBenchScene::groupCount(objects);
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setAmbient(osg::Material::FRONT_AND_BACK, osg::Vec4(0.2f, 0.2f, 0.2f, 1));
    material->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0.8f, 0.1f, 0.1f, 1));
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
    stateSet->setAttribute(material);
    stateSet->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const float* corner : corners)
    {
        vertices->push_back(osg::Vec3(corner[0], corner[1], 0.0f));
        normals->push_back(osg::Vec3(0.0f, 0.0f, 1.0f));
    }
    const unsigned indices[] = {0, 1, 2, 0, 2, 3};
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    // Each geode holds the same geometry, so the file has one geometry that every shape refers to.
    geometry->setUseDisplayList(false);
    geometry->setVertexArray(vertices);
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES, 6, indices));

    std::vector<osg::ref_ptr<osg::Geode>> made;
    made.reserve(shapes);
    for (int i = 0; i < shapes; ++i)
    {
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->setName("Shape" + std::to_string(i));
        geode->setStateSet(stateSet);
        geode->addDrawable(geometry);
        made.push_back(geode);
    }
    osg::ref_ptr<osg::Group> world = new osg::Group;
    for (int i = 0; i < groups; ++i)
    {
        osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform;
        transform->setName("Group" + std::to_string(i));
        // Groups are laid out 50 to a row, so group 120 sits at (20, 2, 0).
        transform->setMatrix(osg::Matrix::translate(float(i % 50), float(i / 50), 0.0f));
        // Group i's shapes start at index 2 * i, so group 3 starts at shape 6.
        for (int s = i * 2; s < qvBenchScene::groupShapesEnd(i, objects); ++s)
            transform->addChild(made[s]);
        world->addChild(transform);
    }
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(new osg::Camera);
    root->addChild(world);
    return root;
}

bool writeScene(int objects, const std::string& file)
{
    const std::string ending = osgDB::getFileExtension(file);
    // Checked before writing, so a missing plugin is reported as such rather than as a failed
    // write.
    if (!osgDB::Registry::instance()->getReaderWriterForExtension(ending))
    {
        std::printf("OpenSceneGraph's .%s plugin could not be loaded: its reads and writes are not timed\n",
                    ending.c_str());
        return false;
    }
    if (!osgDB::writeNodeFile(*buildScene(objects), file))
    {
        std::printf("OpenSceneGraph could not write %s: its reads and writes are not timed\n", file.c_str());
        return false;
    }
    const osg::ref_ptr<osg::Node> read = osgDB::readRefNodeFile(file);
    qvOsgNodeCounter counter;
    // If nothing reads back, every count stays 0, and others is then not 3, so the check below
    // fails.
    if (read)
        read->accept(counter);
    const int shapes = qvBenchScene::shapeCount(objects);
    const int groups = qvBenchScene::groupCount(objects);
    // The root, the camera and the world are the other groups.
    if (counter.geodes != shapes || counter.drawables != shapes || counter.transforms != groups ||
        counter.others != 3)
    {
        std::printf("OpenSceneGraph did not read %s back whole: its reads and writes are not timed\n",
                    file.c_str());
        return false;
    }
    // Reached only after a full read-back, so the file exists and file_size has something to
    // measure.
    std::printf("OpenSceneGraph %s: %d other groups, %d transforms, %d geodes, %ld bytes as .%s\n",
                osgGetVersion(), counter.others, counter.transforms, counter.geodes,
                static_cast<long>(std::filesystem::file_size(file)), ending.c_str());
    return true;
}
}
