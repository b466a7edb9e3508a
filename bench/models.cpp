// Many animated models of one file: the heap the first model takes and each
// further one (1,000 models of one MD2 file, of one three-part MD3 player),
// and the CPU time of one frame (applyPhysics, which animates every model,
// and applyRender, which draws them into a tiny off-screen view port)
// divided by the number of models, for 100 and 1,000 models, the animation
// step alone, and the library's own part of the frame: the frame beside the
// same GL calls issued by hand from arrays made once. Each model starts at
// a phase of its own in its animation. When
// Irrlicht's development files were found, the same for its animated mesh
// scene nodes on its null device: one node per MD2 model, three per MD3
// model (its three part files, not joined at their tags), at the same
// phases, each frame animated and drawn by the scene manager. Prints the
// figures side by side.
#include "qvbenchclock.h"
#include "qvheapcount.h"
#include "qvmodelbench.h"

#include "animator/qvanimator.h"
#include "components/qvmd2mesh.h"
#include "components/qvmd3geomesh.h"
#include "io/qvscenestorage.h"
#include "math/qvmath.h"
#include "math/qvmatrix4f.h"
#include "math/qvquaternion.h"
#include "render/qvrenderaction.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvmd2model.h"
#include "scene/qvmd3model.h"
#include "scene/qvmodel.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"

#include "qvrcptr.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const unsigned kMemoryModels = 1000;
const char kMD2Animations[] = "// first frames fps name\n0 40 9 stand\n40 6 10 run\n46 8 10 attack\n54 12 10 pain\n"
                              "66 6 10 jump\n72 12 10 flip\n84 11 10 salute\n95 17 10 taunt\n112 11 10 wave\n"
                              "123 12 10 point\n135 19 10 crstnd\n154 6 10 walkc\n160 9 10 crattak\n"
                              "169 4 10 crpain\n173 5 10 crdeath\n178 20 10 death\n";
const char* const kMD3Parts[] = {"lower.md3", "upper.md3", "head.md3"};

std::string g_directory;
std::string g_md2;     // the MD2 player's copy, with its animation file
std::string g_md3;     // the MD3 player's lower.md3, beside its other files
std::string g_md3Dir;  // the MD3 player's directory
std::map<std::string, double> g_figures;

std::string samplePath(const std::string& file)
{
    return std::string(QV_TESTDATA_DIR) + "/" + file;
}

bool prepare()
{
    std::error_code error;
    g_md2 = g_directory + "faerie.md2";
    fs::copy_file(samplePath("md2/faerie.md2"), g_md2, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    fs::copy_file(samplePath("md2/faerie2.bmp"), g_directory + "faerie2.bmp", fs::copy_options::overwrite_existing,
                  error);
    std::ofstream(g_directory + "faerie.cfg") << kMD2Animations;
    g_md3Dir = g_directory + "penguin/";
    fs::create_directories(g_md3Dir);
    fs::copy(samplePath("md3/penguin"), g_md3Dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    g_md3 = g_md3Dir + "lower.md3";
    return !error;
}

// A ready model of the file; null when it cannot be loaded.
qvModel* loadModel(const std::string& file)
{
    qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, qvDCList<std::string>());
    if (!pModel)
        return nullptr;
    pModel->ref();
    pModel->load();
    pModel->unrefNoDelete();
    return pModel;
}

// The heap of the first model of the file and of each further one, up to
// 1,000 models, all held at once.
void BM_Memory(benchmark::State& state, const std::string* file, std::string key)
{
    for (auto _ : state)
    {
        std::vector<qvRCPtr<qvModel>> models;
        models.reserve(kMemoryModels);
        long long first = 0, all = 0;
        {
            qvHeapCount count;
            for (unsigned i = 0; i < kMemoryModels; ++i)
            {
                qvModel* pModel = loadModel(*file);
                if (!pModel)
                {
                    state.SkipWithError("cannot load the model");
                    return;
                }
                models.emplace_back(pModel);
                if (i == 0)
                    first = count.held();
            }
            all = count.held();
        }
        state.counters["first_KB"] = double(first) / 1024;
        state.counters["further_KB"] = double(all - first) / (kMemoryModels - 1) / 1024;
        g_figures[key + "/first"] = double(first) / 1024;
        g_figures[key + "/further"] = double(all - first) / (kMemoryModels - 1) / 1024;
    }
}

// How many steps of 50 ms the i-th model is ahead of the first.
unsigned phaseOf(unsigned i)
{
    return (i * 7) % 37;
}

// n models of the file in a row before the camera.
struct ModelScene
{
    ModelScene(const std::string& file, unsigned n)
    {
        pRoot = qvSgSingletons::getSceneManager().createNewScene();
        pRoot->init();
        qvCamera* camera = pRoot->getSceneCamera();
        camera->setRotationMode(qvCamera::QV_STD_MODE);
        camera->setPosition(qvVec3f(0, -30, 0));
        camera->setOrientation(0, 0);
        qvGroup* world = new qvGroup;
        pRoot->setWorldRoot(world);
        for (unsigned i = 0; i < n; ++i)
        {
            qvModel* pModel = loadModel(file);
            if (!pModel)
                return;
            pModel->setPosition(qvVec3f(float(i % 20) - 10.0f, 0, float(i / 20) * 0.1f));
            // Each model a step of its own into its animation, as models
            // met at different times are: none draws the pose of another.
            for (unsigned k = 0; k < phaseOf(i); ++k)
                pModel->animate(0.05f);
            world->addChild(pModel);
            models.push_back(pModel);
        }
        action.getViewPort().setViewPort(0, 0, 64, 64);
        action.setScene(pRoot);
        bLoaded = true;
    }
    ~ModelScene()
    {
        action.setScene(nullptr);
        qvSgSingletons::getSceneManager().destroyScene(pRoot);
    }
    // Animates every model and, with draw, draws them.
    void frame(bool draw)
    {
        action.applyPhysics(0.016f);
        if (draw)
        {
            // The camera's view multiplies the modelview matrix: the host
            // starts each frame from the identity.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            action.applyRender();
            glFinish();
        }
    }
    qvSceneRoot* pRoot;
    qvRenderAction action;
    std::vector<qvModel*> models; // held by the scene
    bool bLoaded = false;
};

// A frame of n models, animated and drawn (or, without draw, only animated:
// the library's own work without OpenGL's).
void frameOf(benchmark::State& state, const std::string* file, bool draw)
{
    const unsigned n = unsigned(state.range(0));
    ModelScene scene(*file, n);
    if (!scene.bLoaded)
        state.SkipWithError("cannot load the model");
    for (auto _ : state)
        scene.frame(draw);
    state.counters["per_model_us"] =
        benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Frame(benchmark::State& state, const std::string* file)
{
    frameOf(state, file, true);
}

void BM_Animate(benchmark::State& state, const std::string* file)
{
    frameOf(state, file, false);
}

// What the replays of a scene's models share: the camera's matrices, read
// after the library has drawn a few frames, the models' places, and a frame
// that sets the texture and material state the models draw with once, then
// draws each model at its place.
struct ReplayFrame
{
    explicit ReplayFrame(const ModelScene& scene)
    {
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        for (const qvModel* pModel : scene.models)
            positions.push_back(pModel->getPosition());
    }
    // drawModel() draws one model from its place.
    template <class DrawModel>
    void frame(DrawModel drawModel) const
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelview);
        glEnable(GL_TEXTURE_2D);
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        for (const qvVec3f& p : positions)
        {
            glPushMatrix();
            glTranslatef(p.x, p.y, p.z);
            drawModel();
            glPopMatrix();
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glFinish();
    }
    GLfloat projection[16] = {}, modelview[16] = {};
    std::vector<qvVec3f> positions;
};

// One textured triangle list as an animated mesh sends it: a normal and
// three corners (texture coordinate, vertex) a triangle, corners third first.
struct ReplayTriangles
{
    GLuint texture = 0;
    std::vector<float> normals, texCoords, corners;

    void add(const qvVec3f (&corner)[3], const qvVec2f* const (&texCoord)[3])
    {
        qvVec3f c[3] = {corner[0], corner[1], corner[2]};
        float normal[3];
        qvMath::calculateNormal(&c[2].x, &c[1].x, &c[0].x, normal);
        normals.insert(normals.end(), normal, normal + 3);
        for (int i = 2; i >= 0; --i)
        {
            texCoords.insert(texCoords.end(), {texCoord[i]->x, texCoord[i]->y});
            corners.insert(corners.end(), {corner[i].x, corner[i].y, corner[i].z});
        }
    }
    void draw() const
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_TRIANGLES);
        for (size_t t = 0; t < normals.size() / 3; ++t)
        {
            glNormal3fv(&normals[3 * t]);
            for (size_t k = 3 * t; k < 3 * t + 3; ++k)
            {
                glTexCoord2fv(&texCoords[2 * k]);
                glVertex3fv(&corners[3 * k]);
            }
        }
        glEnd();
    }
};

// The GL calls that draw the same picture as the MD2 models of a scene,
// issued by hand from arrays made once from the mesh's first frame: for each
// model its placement and turn, its texture and its triangles, as the
// library draws them. What a frame of the library costs beyond these calls
// is its own work: animating, interpolating the frames, computing each
// triangle's normal, its state queries and resets.
struct MD2Replay
{
    explicit MD2Replay(const ModelScene& scene) : view(scene)
    {
        const qvMD2Model* pFirst = dynamic_cast<const qvMD2Model*>(scene.models.front());
        if (!pFirst)
            return;
        const qvMD2Mesh& mesh = pFirst->getMesh();
        const qvVec3f* pFrame = mesh.getFrame(0);
        const qvMD2Triangle* pTriangles = mesh.getTriangles();
        const qvVec2f* pTexCoords = mesh.getTexCoords();
        if (!pFrame || !pTriangles || !pTexCoords)
            return;
        for (int t = 0; t < mesh.getNumberOfTriangles(); ++t)
        {
            const qvMD2Triangle& triangle = pTriangles[t];
            const qvVec3f corner[3] = {pFrame[triangle.m_nVertex[0]], pFrame[triangle.m_nVertex[1]],
                pFrame[triangle.m_nVertex[2]]};
            const qvVec2f* const texCoord[3] = {&pTexCoords[triangle.m_nTexCoord[0]],
                &pTexCoords[triangle.m_nTexCoord[1]], &pTexCoords[triangle.m_nTexCoord[2]]};
            triangles.add(corner, texCoord);
        }
        triangles.texture = pFirst->getTexture();
        bReady = true;
    }
    void frame() const
    {
        view.frame([this] {
            glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            triangles.draw();
        });
    }
    ReplayFrame view;
    ReplayTriangles triangles;
    bool bReady = false;
};

// The same for MD3 models: each part's surfaces from their first frames,
// and each linked part drawn at its tag's place and turn in the first frame.
struct MD3Replay
{
    struct Part
    {
        std::vector<ReplayTriangles> surfaces;
        struct Link
        {
            qvVec3f origin;
            qvMatrix4f rotation;
            size_t part;
        };
        std::vector<Link> links;
    };

    explicit MD3Replay(const ModelScene& scene) : view(scene)
    {
        const qvMD3Model* pFirst = dynamic_cast<const qvMD3Model*>(scene.models.front());
        if (!pFirst || !pFirst->getMeshRoot())
            return;
        addPart(*pFirst->getMeshRoot());
        bReady = true;
    }
    size_t addPart(const qvMD3GeoMesh& mesh)
    {
        const size_t index = parts.size();
        parts.emplace_back();
        for (const qvMD3Surface& surface : mesh.getSurfaces())
        {
            const qvVec3f* pFrame = surface.getFrame(0);
            if (!pFrame)
                continue;
            ReplayTriangles triangles;
            triangles.texture = surface.m_nTexture;
            for (const qvMD3Triangle& triangle : surface.m_Triangles)
            {
                const qvVec3f corner[3] = {pFrame[triangle.m_nVertex[0]], pFrame[triangle.m_nVertex[1]],
                    pFrame[triangle.m_nVertex[2]]};
                const qvVec2f* const texCoord[3] = {&surface.m_TexCoords[size_t(triangle.m_nVertex[0])],
                    &surface.m_TexCoords[size_t(triangle.m_nVertex[1])],
                    &surface.m_TexCoords[size_t(triangle.m_nVertex[2])]};
                triangles.add(corner, texCoord);
            }
            parts[index].surfaces.push_back(std::move(triangles));
        }
        for (int i = 0; i < mesh.getNumberOfTags(); ++i)
        {
            const qvMD3GeoMesh* pLink = mesh.getLink(i);
            const qvMD3Tag* pTag = mesh.getTag(0, i);
            if (!pLink || !pTag)
                continue;
            Part::Link link;
            link.origin = pTag->m_vOrigin;
            qvQuaternion q(pTag->m_mAxis);
            const float length = std::sqrt(q.dot(q));
            if (length > 0)
                q = qvQuaternion(q.x / length, q.y / length, q.z / length, q.w / length);
            link.rotation.setMatrix(q);
            link.part = addPart(*pLink);
            parts[index].links.push_back(link);
        }
        return index;
    }
    void drawPart(size_t index) const
    {
        const Part& part = parts[index];
        for (const ReplayTriangles& surface : part.surfaces)
            surface.draw();
        for (const Part::Link& link : part.links)
        {
            glPushMatrix();
            glTranslatef(link.origin.x, link.origin.y, link.origin.z);
            glMultMatrixf(link.rotation.getMatrix());
            drawPart(link.part);
            glPopMatrix();
        }
    }
    void frame() const
    {
        view.frame([this] {
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            drawPart(0);
        });
    }
    ReplayFrame view;
    std::vector<Part> parts;
    bool bReady = false;
};

// The library's own CPU per model and frame: its frame (animation and
// drawing) minus the replay of the same GL calls, both timed in turn, frame
// by frame and in alternating order, so that they see the same machine.
template <class Replay>
void BM_OwnFrame(benchmark::State& state, const std::string* file)
{
    const unsigned n = unsigned(state.range(0));
    ModelScene scene(*file, n);
    if (!scene.bLoaded)
    {
        state.SkipWithError("cannot load the model");
        return;
    }
    // Untimed first frames, in which the GL driver compiles what each side
    // needs.
    for (int i = 0; i < 3; ++i)
        scene.frame(true);
    const Replay replay(scene);
    if (!replay.bReady)
    {
        state.SkipWithError("not a model of this kind");
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        scene.frame(true);
        replay.frame();
    }
    double library = 0, loop = 0;
    bool libraryFirst = true;
    for (auto _ : state)
    {
        double frameTime = 0;
        for (int side = 0; side < 2; ++side)
        {
            const bool ours = (side == 0) == libraryFirst;
            const double t0 = qvThreadSeconds();
            if (ours)
                scene.frame(true);
            else
                replay.frame();
            const double t = qvThreadSeconds() - t0;
            (ours ? library : loop) += t;
            frameTime += t;
        }
        libraryFirst = !libraryFirst;
        state.SetIterationTime(frameTime);
    }
    const double frames = double(state.iterations());
    state.counters["library_us"] = library * 1e6 / frames / n;
    state.counters["calls_us"] = loop * 1e6 / frames / n;
    state.counters["per_model_us"] = (library - loop) * 1e6 / frames / n;
}

#ifdef QV_BENCH_IRRLICHT
// Irrlicht's heap for its nodes of the same files: the file's mesh is read
// once and kept in its cache; every node after the first costs its own.
std::vector<std::string> irrlichtFiles(bool md3)
{
    if (!md3)
        return {g_md2};
    std::vector<std::string> files;
    for (const char* part : kMD3Parts)
        files.push_back(g_md3Dir + part);
    return files;
}

bool addIrrlichtNodes(const std::vector<std::string>& files, unsigned i)
{
    irr::scene::ISceneManager* pScene = qvBenchIrrlicht()->getSceneManager();
    for (const std::string& file : files)
    {
        irr::scene::IAnimatedMesh* pMesh = pScene->getMesh(file.c_str());
        if (!pMesh)
            return false;
        irr::scene::IAnimatedMeshSceneNode* pNode = pScene->addAnimatedMeshSceneNode(
            pMesh, nullptr, -1, irr::core::vector3df(float(i % 20) - 10.0f, 0, float(i / 20) * 0.1f));
        pNode->setAutomaticCulling(irr::scene::EAC_OFF);
        pNode->setAnimationSpeed(10.0f);
        // The same phases as the library's models: nodes in step would
        // share one interpolated frame of the mesh.
        const irr::s32 frames = irr::s32(pMesh->getFrameCount());
        if (frames > 0)
            pNode->setCurrentFrame(float(irr::s32(phaseOf(i) / 2) % frames));
    }
    return true;
}

void clearIrrlicht()
{
    irr::scene::ISceneManager* pScene = qvBenchIrrlicht()->getSceneManager();
    pScene->clear();
    pScene->getMeshCache()->clear();
}

void BM_IrrlichtMemory(benchmark::State& state, bool md3, std::string key)
{
    const std::vector<std::string> files = irrlichtFiles(md3);
    for (auto _ : state)
    {
        long long first = 0, all = 0;
        {
            qvHeapCount count;
            for (unsigned i = 0; i < kMemoryModels; ++i)
            {
                if (!addIrrlichtNodes(files, i))
                {
                    state.SkipWithError("Irrlicht cannot read the file");
                    return;
                }
                if (i == 0)
                    first = count.held();
            }
            all = count.held();
        }
        clearIrrlicht();
        state.counters["first_KB"] = double(first) / 1024;
        state.counters["further_KB"] = double(all - first) / (kMemoryModels - 1) / 1024;
        g_figures[key + "/first"] = double(first) / 1024;
        g_figures[key + "/further"] = double(all - first) / (kMemoryModels - 1) / 1024;
    }
}

void BM_IrrlichtFrame(benchmark::State& state, bool md3)
{
    const unsigned n = unsigned(state.range(0));
    const std::vector<std::string> files = irrlichtFiles(md3);
    for (unsigned i = 0; i < n; ++i)
        if (!addIrrlichtNodes(files, i))
        {
            state.SkipWithError("Irrlicht cannot read the file");
            break;
        }
    irr::IrrlichtDevice* pDevice = qvBenchIrrlicht();
    irr::video::IVideoDriver* pDriver = pDevice->getVideoDriver();
    irr::scene::ISceneManager* pScene = pDevice->getSceneManager();
    irr::u32 time = pDevice->getTimer()->getTime();
    for (auto _ : state)
    {
        time += 16;
        pDevice->getTimer()->setTime(time);
        pDriver->beginScene(true, true);
        pScene->drawAll();
        pDriver->endScene();
    }
    clearIrrlicht();
    state.counters["per_model_us"] =
        benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
#endif

// Collects the per-model figures as the runs end.
class FigureReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const auto it = run.counters.find("per_model_us");
            if (it == run.counters.end() || run.run_type != Run::RT_Iteration)
                continue;
            std::string name = run.benchmark_name();
            const std::string manual = "/manual_time";
            if (name.size() > manual.size() && name.compare(name.size() - manual.size(), manual.size(), manual) == 0)
                name.erase(name.size() - manual.size());
            g_figures[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print(const char* kind, const char* ours, const char* theirs)
{
    for (const char* side : {"md2", "md3"})
    {
        const std::string a = std::string(ours) + side + kind;
        const std::string b = std::string(theirs) + side + kind;
        if (g_figures.count(a))
            std::printf("%-32s %10.1f", a.c_str(), g_figures[a]);
        if (g_figures.count(b))
            std::printf("   Irrlicht %10.1f", g_figures[b]);
        if (g_figures.count(a))
            std::printf("\n");
    }
}
}

int main(int argc, char** argv)
{
    g_directory = qvModelBenchSetUp("qvbench_models");
    if (g_directory.empty() || !prepare())
    {
        std::fprintf(stderr, "no context or no sample files\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_Memory/md2", BM_Memory, &g_md2, "BM_Memory/md2")->Iterations(1);
    benchmark::RegisterBenchmark("BM_Memory/md3", BM_Memory, &g_md3, "BM_Memory/md3")->Iterations(1);
#ifdef QV_BENCH_IRRLICHT
    benchmark::RegisterBenchmark("BM_IrrlichtMemory/md2", BM_IrrlichtMemory, false, "BM_IrrlichtMemory/md2")->Iterations(1);
    benchmark::RegisterBenchmark("BM_IrrlichtMemory/md3", BM_IrrlichtMemory, true, "BM_IrrlichtMemory/md3")->Iterations(1);
#endif
    for (const int n : {100, 1000})
    {
        benchmark::RegisterBenchmark("BM_Frame/md2", BM_Frame, &g_md2)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Frame/md3", BM_Frame, &g_md3)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Animate/md2", BM_Animate, &g_md2)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Animate/md3", BM_Animate, &g_md3)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OwnFrame/md2", BM_OwnFrame<MD2Replay>, &g_md2)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OwnFrame/md3", BM_OwnFrame<MD3Replay>, &g_md3)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
#ifdef QV_BENCH_IRRLICHT
        benchmark::RegisterBenchmark("BM_IrrlichtFrame/md2", BM_IrrlichtFrame, false)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_IrrlichtFrame/md3", BM_IrrlichtFrame, true)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
#endif
    }

    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nheap in KB (first model, each further of %u)\n", kMemoryModels);
    print("/first", "BM_Memory/", "BM_IrrlichtMemory/");
    print("/further", "BM_Memory/", "BM_IrrlichtMemory/");
    std::printf("CPU time per model per frame in us\n");
    print("/100", "BM_Frame/", "BM_IrrlichtFrame/");
    print("/1000", "BM_Frame/", "BM_IrrlichtFrame/");
    std::printf("the library's own, beyond the same GL calls issued by hand\n");
    print("/100", "BM_OwnFrame/", "BM_IrrlichtFrame/");
    print("/1000", "BM_OwnFrame/", "BM_IrrlichtFrame/");
    std::printf("of which animating alone\n");
    print("/100", "BM_Animate/", "BM_IrrlichtFrame/");
    print("/1000", "BM_Animate/", "BM_IrrlichtFrame/");
    qvModelBenchTearDown(g_directory);
    return 0;
}
