// The CPU cost of one frame (applyPhysics + applyRender) of a scene of custom
// meshes, each under a group with a transform, beside a hand-written loop that
// issues only the GL calls that draw the same picture for the same geometry
// and transforms, and beside OpenSceneGraph's frame of the same scene when
// its viewer is installed; and the same for a scene of mixed primitives (cubes,
// spheres, planes, tubes, terrains) drawn through display lists, beside a
// loop that calls lists made from the same primitives. The view port is tiny
// so that rasterisation does not hide the CPU cost.
#include "render/qvrenderaction.h"
#include "render/qvrenderstate.h"
#include "scene/qvcube.h"
#include "scene/qvcustomshape.h"
#include "scene/qvgroup.h"
#include "scene/qvplane.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvsginit.h"
#include "scene/qvsphere.h"
#include "scene/qvterrain.h"
#include "scene/qvtransform.h"
#include "scene/qvtriangles.h"
#include "scene/qvtube.h"
#include "scene/qvvertexcontainer.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#ifdef QV_BENCH_OSG
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osgViewer/Viewer>
#endif

#include "qvbenchclock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int kSize = 8;
const unsigned kGrid = 2; // quads per side of every mesh

struct Context
{
    Context()
    {
        // Rasterise on this thread: the times are then this thread's work.
        setenv("LP_NUM_THREADS", "0", 0);
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        buffer.assign(size_t(kSize) * kSize * 4, 0);
        if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kSize, kSize))
        {
            std::fprintf(stderr, "no OSMesa context\n");
            std::abort();
        }
        glViewport(0, 0, kSize, kSize);
        initSceneGraph(nullptr);
    }
    OSMesaContext context;
    std::vector<unsigned char> buffer;
};

void ensureContext()
{
    static Context s_Context;
    (void)s_Context;
}

// A kGrid x kGrid grid of quads in the z = 0 plane, as triangles, with normals.
qvVertexContainer* gridMesh()
{
    qvVertexContainer* vc = new qvVertexContainer;
    const unsigned n = kGrid + 1;
    vc->initVertexArray(n * n, false);
    vc->initNormalsArray(n * n, false);
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i)
        {
            vc->m_pVertexArray->pushBack(float(i) / kGrid - 0.5f, float(j) / kGrid - 0.5f, 0.0f);
            vc->m_pNormalsArray->pushBack(0.0f, 0.0f, 1.0f);
        }
    vc->initIndexArray(1);
    qvDynamicVector<unsigned>& row = vc->m_IndexArrays.initVector(0, kGrid * kGrid * 6);
    unsigned k = 0;
    for (unsigned j = 0; j < kGrid; ++j)
        for (unsigned i = 0; i < kGrid; ++i)
        {
            const unsigned a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            const unsigned quad[6] = {a, b, c, a, c, d};
            for (unsigned q : quad)
                row[k++] = q;
        }
    return vc;
}

qvMatrix4f placement(unsigned i)
{
    qvMatrix4f m = qvIdentityMatrix4f;
    m.translate(qvVec3f(float(i % 7) * 0.1f - 0.3f, float(i % 5) * 0.1f - 0.2f, -float(i % 3)));
    return m;
}

void setView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

qvShape* customMesh(unsigned)
{
    qvTriangles* triangles = new qvTriangles;
    triangles->setVertexContainer(gridMesh());
    qvCustomShape* shape = new qvCustomShape;
    shape->setGeometry(triangles);
    return shape;
}

// The five primitive kinds in turn, each about as large as the view.
qvShape* mixedPrimitive(unsigned i)
{
    switch (i % 5)
    {
    case 0:
    {
        qvCube* cube = new qvCube;
        cube->setDimension(0.3f, 0.3f, 0.3f);
        return cube;
    }
    case 1:
    {
        qvSphere* sphere = new qvSphere;
        sphere->setRadius(0.2f);
        return sphere;
    }
    case 2:
    {
        qvPlane* plane = new qvPlane;
        plane->setTesselation(3, 3);
        plane->setSize(qvVec3f(0.4f, 0, 0), qvVec3f(0, 0.4f, 0));
        plane->load();
        return plane;
    }
    case 3:
    {
        qvTube* tube = new qvTube;
        tube->setRadius(0.05f);
        tube->setTesselation(8, 8);
        tube->setControlPoints({qvVec3f(-0.6f, 0, 0), qvVec3f(0, 0.2f, 0), qvVec3f(0.6f, 0, 0)});
        return tube;
    }
    default:
    {
        qvTerrain* terrain = new qvTerrain;
        terrain->setTesselation(7, 7);
        terrain->setSize(1, 1);
        terrain->load();
        return terrain;
    }
    }
}

// The library's scene: world -> N groups with a transform -> one shape each
// (a custom mesh unless another maker is given).
struct LibraryScene
{
    LibraryScene(unsigned nShapes, bool lists, qvShape* (*make)(unsigned) = customMesh)
    {
        root = qvSgSingletons::getSceneManager().createNewScene();
        qvGroup* world = new qvGroup;
        root->setWorldRoot(world);
        for (unsigned i = 0; i < nShapes; ++i)
        {
            qvShape* shape = make(i);
            if (lists)
                shape->getRenderState().compileShape();
            qvTransform* transform = new qvTransform;
            transform->setMatrix(placement(i));
            qvGroup* group = new qvGroup;
            group->setTransform(transform);
            group->addChild(shape);
            world->addChild(group);
        }
        action.getViewPort().setViewPort(0, 0, kSize, kSize);
        action.setScene(root);
        setView();
        frame(); // compiles the lists
    }
    ~LibraryScene()
    {
        action.setScene(nullptr);
        qvSgSingletons::getSceneManager().destroyScene(root);
    }
    void frame()
    {
        action.applyPhysics(0.016f);
        action.applyRender();
        glFinish();
    }
    // Another side has drawn since this one's last frame.
    void startFrame() { action.getSceneGraphStates().reset(); }
    qvSceneRoot* root;
    qvRenderAction action;
};

// The same meshes and transforms, drawn by hand.
struct LoopScene
{
    LoopScene(unsigned nShapes, bool lists) : bLists(lists)
    {
        for (unsigned i = 0; i < nShapes; ++i)
        {
            Mesh mesh;
            qvVertexContainer* vc = gridMesh();
            mesh.vertices.assign(vc->m_pVertexArray->getArray(),
                vc->m_pVertexArray->getArray() + 3 * vc->m_pVertexArray->getNumberOfElements());
            mesh.normals.assign(vc->m_pNormalsArray->getArray(),
                vc->m_pNormalsArray->getArray() + 3 * vc->m_pNormalsArray->getNumberOfElements());
            const qvDynamicVector<unsigned>& row = vc->m_IndexArrays[0];
            mesh.indices.assign(row.getArray(), row.getArray() + row.getNumberOfElements());
            vc->ref();
            vc->unref();
            mesh.matrix = placement(i);
            meshes.push_back(mesh);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        if (bLists)
        {
            for (Mesh& mesh : meshes)
            {
                mesh.list = glGenLists(1);
                glNewList(mesh.list, GL_COMPILE);
                draw(mesh);
                glEndList();
            }
        }
        setView();
    }
    ~LoopScene()
    {
        for (Mesh& mesh : meshes)
            if (mesh.list)
                glDeleteLists(mesh.list, 1);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    struct Mesh
    {
        std::vector<float> vertices, normals;
        std::vector<unsigned> indices;
        qvMatrix4f matrix;
        GLuint list = 0;
    };
    static void draw(const Mesh& mesh)
    {
        glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, mesh.indices.data());
    }
    // Only the calls that draw the same picture: none of the library's
    // state queries or resets, which would hide part of its cost.
    void frame()
    {
        if (!bLists)
        {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
        }
        for (const Mesh& mesh : meshes)
        {
            glPushMatrix();
            glMultMatrixf(mesh.matrix.getMatrix());
            if (bLists)
                glCallList(mesh.list);
            else
                draw(mesh);
            glPopMatrix();
        }
        glFinish();
    }
    bool bLists;
    std::vector<Mesh> meshes;
};

#ifdef QV_BENCH_OSG
// The same meshes and transforms in OpenSceneGraph: a group of matrix
// transforms, each over a geode with one geometry (vertex and normal
// arrays, one list of triangle indices, in display lists or not, no buffer
// objects), drawn by a viewer embedded in the current context, under the
// same view, with nothing cleared. A frame is the viewer's whole frame:
// event, update, cull and draw.
struct OsgScene
{
    OsgScene(unsigned nShapes, bool lists)
    {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        for (unsigned i = 0; i < nShapes; ++i)
        {
            qvVertexContainer* vc = gridMesh();
            osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
            osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
            const float* v = vc->m_pVertexArray->getArray();
            const float* nv = vc->m_pNormalsArray->getArray();
            for (size_t k = 0; k < vc->m_pVertexArray->getNumberOfElements(); ++k)
            {
                vertices->push_back(osg::Vec3(v[3 * k], v[3 * k + 1], v[3 * k + 2]));
                normals->push_back(osg::Vec3(nv[3 * k], nv[3 * k + 1], nv[3 * k + 2]));
            }
            const qvDynamicVector<unsigned>& row = vc->m_IndexArrays[0];
            osg::ref_ptr<osg::DrawElementsUInt> indices = new osg::DrawElementsUInt(GL_TRIANGLES);
            indices->insert(indices->end(), row.getArray(), row.getArray() + row.getNumberOfElements());
            vc->ref();
            vc->unref();
            osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
            geometry->setUseDisplayList(lists);
            geometry->setUseVertexBufferObjects(false);
            geometry->setVertexArray(vertices.get());
            geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
            geometry->addPrimitiveSet(indices.get());
            osg::ref_ptr<osg::Geode> geode = new osg::Geode;
            geode->addDrawable(geometry.get());
            osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform;
            transform->setMatrix(osg::Matrixf(placement(i).getMatrix()));
            transform->addChild(geode.get());
            root->addChild(transform.get());
        }
        viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
        viewer.setUpViewerAsEmbeddedInWindow(0, 0, kSize, kSize);
        viewer.setSceneData(root.get());
        osg::Camera* camera = viewer.getCamera();
        camera->setClearMask(0);
        camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
        camera->setProjectionMatrixAsOrtho(-1, 1, -1, 1, -10, 10);
        camera->setViewMatrix(osg::Matrixd::identity());
        viewer.realize();
        frame(); // compiles the lists
    }
    void frame()
    {
        viewer.frame();
        glFinish();
    }
    // Another side has drawn since this one's last frame: OSG's record of
    // the GL state no longer holds.
    void startFrame()
    {
        osg::State* state = viewer.getCamera()->getGraphicsContext()->getState();
        state->dirtyAllVertexArrays();
        state->dirtyAllModes();
        state->dirtyAllAttributes();
    }
    osgViewer::Viewer viewer;
};
#endif

// The library's scene of mixed primitives.
struct PrimitiveScene : LibraryScene
{
    PrimitiveScene(unsigned nShapes, bool lists) : LibraryScene(nShapes, lists, mixedPrimitive) {}
};

// The same primitives and transforms, each drawn by hand through a display
// list made from the primitive's own drawing.
struct PrimitiveLoop : LoopScene
{
    PrimitiveLoop(unsigned nShapes, bool) : LoopScene(0, true)
    {
        qvRenderAction action;
        for (unsigned i = 0; i < nShapes; ++i)
        {
            qvShape* shape = mixedPrimitive(i);
            shape->ref();
            Mesh mesh;
            mesh.matrix = placement(i);
            mesh.list = glGenLists(1);
            glNewList(mesh.list, GL_COMPILE);
            shape->drawShape(&action);
            glEndList();
            meshes.push_back(mesh);
            shape->unref();
        }
        setView();
    }
};

template <class Scene>
void BM_Frame(benchmark::State& state)
{
    ensureContext();
    Scene scene(unsigned(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        scene.frame();
    state.counters["shapes/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

// Both in turn, frame by frame and in alternating order, so that they see
// the same machine; reports this thread's CPU time per frame of each and the
// ratio library / loop.
template <class Library, class Loop>
void ratio(benchmark::State& state, const std::string& perShape)
{
    ensureContext();
    const unsigned n = unsigned(state.range(0));
    const bool lists = state.range(1) != 0;
    double library = 0, loop = 0;
    {
        Library libraryScene(n, lists);
        Loop loopScene(n, lists);
        bool libraryFirst = true;
        for (auto _ : state)
        {
            double frameTime = 0;
            for (int side = 0; side < 2; ++side)
            {
                if ((side == 0) == libraryFirst)
                {
                    // Each side starts with the client arrays off and
                    // switches on those it needs.
                    glDisableClientState(GL_VERTEX_ARRAY);
                    glDisableClientState(GL_NORMAL_ARRAY);
                    libraryScene.startFrame();
                    const double t0 = qvThreadSeconds();
                    libraryScene.frame();
                    const double t = qvThreadSeconds() - t0;
                    library += t;
                    frameTime += t;
                }
                else
                {
                    glDisableClientState(GL_VERTEX_ARRAY);
                    glDisableClientState(GL_NORMAL_ARRAY);
                    const double t0 = qvThreadSeconds();
                    loopScene.frame();
                    const double t = qvThreadSeconds() - t0;
                    loop += t;
                    frameTime += t;
                }
            }
            libraryFirst = !libraryFirst;
            state.SetIterationTime(frameTime);
        }
    }
    state.counters["library_ms"] = library * 1e3 / double(state.iterations());
    state.counters["loop_ms"] = loop * 1e3 / double(state.iterations());
    state.counters["ratio"] = loop > 0 ? library / loop : 0;
    // The ratio grows as the GL driver gets faster; the library's own time
    // does not depend on it: what a frame costs beyond the same GL calls
    // issued by hand, per shape.
    state.counters["own_us/" + perShape] = (library - loop) * 1e6 / double(state.iterations()) / double(n);
}

void BM_Ratio(benchmark::State& state)
{
    ratio<LibraryScene, LoopScene>(state, "shape");
}

#ifdef QV_BENCH_OSG
// OpenSceneGraph's own time per shape beside the same loop: what its frame
// costs beyond the same GL calls, to set beside the library's (its
// library_ms is OSG's frame).
void BM_OsgRatio(benchmark::State& state)
{
    ratio<OsgScene, LoopScene>(state, "shape");
}
#endif

// The library's own time per primitive, to set beside its own time per
// custom shape above (the target: no more).
void BM_PrimitiveRatio(benchmark::State& state)
{
    ratio<PrimitiveScene, PrimitiveLoop>(state, "primitive");
}

void primitiveArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "lists"});
    b->Args({1000, 1});
    b->Unit(benchmark::kMillisecond);
}

void frameArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "lists"});
    for (int n : {1000, 10000})
        for (int lists : {1, 0})
            b->Args({n, lists});
    b->Unit(benchmark::kMillisecond);
}

// A frame of 100,000 shapes takes about half a second here: a fixed few
// frames, without the trial runs that size the count (each builds the scene
// anew).
void largeFrameArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"N", "lists"});
    for (int lists : {1, 0})
        b->Args({100000, lists});
    b->Iterations(5)->Unit(benchmark::kMillisecond);
}
}

BENCHMARK_TEMPLATE(BM_Frame, LibraryScene)->Apply(frameArgs);
BENCHMARK_TEMPLATE(BM_Frame, LibraryScene)->Apply(largeFrameArgs);
BENCHMARK_TEMPLATE(BM_Frame, LoopScene)->Apply(frameArgs);
BENCHMARK_TEMPLATE(BM_Frame, LoopScene)->Apply(largeFrameArgs);
BENCHMARK(BM_Ratio)->Apply(frameArgs)->UseManualTime();
BENCHMARK(BM_Ratio)->Apply(largeFrameArgs)->UseManualTime();
#ifdef QV_BENCH_OSG
BENCHMARK_TEMPLATE(BM_Frame, OsgScene)->Apply(frameArgs);
BENCHMARK_TEMPLATE(BM_Frame, OsgScene)->Apply(largeFrameArgs);
BENCHMARK(BM_OsgRatio)->Apply(frameArgs)->UseManualTime();
BENCHMARK(BM_OsgRatio)->Apply(largeFrameArgs)->UseManualTime();
#endif
BENCHMARK_TEMPLATE(BM_Frame, PrimitiveScene)->Apply(primitiveArgs);
BENCHMARK(BM_PrimitiveRatio)->Apply(primitiveArgs)->UseManualTime();

BENCHMARK_MAIN();
