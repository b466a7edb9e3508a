// Many animated models of one file, each loaded with its skin as a host
// loads it: the memory a process keeps for the first model and for each
// further one (1,000 models of one MD2 file, of one three-part MD3 player,
// then 200 more: the heap in use, the heap's size and the resident memory
// the further ones add, and the CPU time each of them takes to load), each
// figure the median of runs in processes of
// their own, so that no run inherits another's heap; and the CPU time of
// one frame (applyPhysics, which animates every model, and applyRender,
// which draws them into a tiny off-screen view port) divided by the number
// of models, for 100 and 1,000 models, the animation step alone, and the
// library's own part of the frame: the frame beside the same GL calls
// issued by hand from arrays made once, the median of the frame-by-frame
// differences. Each model starts at a phase of its own in its animation.
// When Irrlicht's development files were found, the same for its animated
// mesh scene nodes on its null device, each with the same skin image as its
// texture: one node per MD2 model, three per MD3 model (its three part
// files, not joined at their tags), at the same phases, each frame animated
// and drawn by the scene manager and timed frame by frame as the library's
// own part; its memory runs interleave with the library's. Prints the
// figures side by side, each a median with its range.
#include "qvbenchclock.h"
#include "qvbenchruns.h"
#include "qvmodelbench.h"
#include "support/qvresidentmemory.h"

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

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The models held before the further ones are measured, and those.
const unsigned kMemoryModels = 1000;
const unsigned kFurtherModels = 200;
// Memory runs of each side and kind unless --qv_memory_runs= says otherwise.
const int kMemoryRuns = 5;
const char kMemoryChild[] = "--qv_memory_child=";
const char kMemoryRunsFlag[] = "--qv_memory_runs=";
const char kMD2Animations[] = "// first frames fps name\n0 40 9 stand\n40 6 10 run\n46 8 10 attack\n54 12 10 pain\n"
                              "66 6 10 jump\n72 12 10 flip\n84 11 10 salute\n95 17 10 taunt\n112 11 10 wave\n"
                              "123 12 10 point\n135 19 10 crstnd\n154 6 10 walkc\n160 9 10 crattak\n"
                              "169 4 10 crpain\n173 5 10 crdeath\n178 20 10 death\n";
const char* const kMD3Parts[] = {"lower.md3", "upper.md3", "head.md3"};

std::string g_directory;
std::string g_md2;     // the MD2 player's copy, with its animation file
std::string g_md2Skin; // its skin image, which a host names as it loads it
std::string g_md3;     // the MD3 player's lower.md3, beside its other files
std::string g_md3Dir;  // the MD3 player's directory
std::string g_md3Skin; // the image of the skin the MD3 player loads with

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
    g_md2Skin = g_directory + "faerie2.bmp";
    fs::copy_file(samplePath("md2/faerie2.bmp"), g_md2Skin, fs::copy_options::overwrite_existing, error);
    std::ofstream(g_directory + "faerie.cfg") << kMD2Animations;
    g_md3Dir = g_directory + "penguin/";
    fs::create_directories(g_md3Dir);
    fs::copy(samplePath("md3/penguin"), g_md3Dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    g_md3 = g_md3Dir + "lower.md3";
    // The skin the player loads with: red.skin, since the default head
    // names an image that is not there.
    g_md3Skin = g_md3Dir + "skinred.tga";
    return !error;
}

// A ready model of the file with its skin, as a host loads it (an MD2 file
// with the skin image named, an MD3 player with the skins beside it); null
// when it cannot be loaded.
qvModel* loadModel(const std::string& file)
{
    qvDCList<std::string> skins;
    if (file == g_md2)
        skins.pushBack(g_md2Skin);
    qvModel* pModel = qvSgSingletons::getSceneStorage().loadModel(file, skins);
    if (!pModel)
        return nullptr;
    pModel->ref();
    pModel->load();
    pModel->unrefNoDelete();
    return pModel;
}

// What the process holds: the heap in use and the heap's size as the C
// allocator tells them (everything allocated, also by the image library,
// OpenGL and Irrlicht), and the resident memory.
struct MemoryLevel
{
    double inUse, size, resident;
};

MemoryLevel memoryNow()
{
    const struct mallinfo2 heap = mallinfo2();
    return {double(heap.uordblks + heap.hblkhd), double(heap.arena + heap.hblkhd),
            double(qvResidentMemory::statusBytes("VmRSS:"))};
}

// The memory figures of one run, in KB: of the first model, and of each of
// the further models held beyond the first 1,000; and the CPU time each
// further model took to load, in microseconds. A child prints them in this
// order on one line.
enum MemoryFigure
{
    FIRST_HEAP,
    FIRST_RESIDENT,
    FURTHER_HEAP,
    FURTHER_HEAP_SIZE,
    FURTHER_RESIDENT,
    FURTHER_LOAD,
    MEMORY_FIGURES
};
using MemoryRun = std::array<double, MEMORY_FIGURES>;

// Loads the first model, 1,000 in all and the further ones by addModel(i),
// all held at once, and measures around them.
template <class AddModel> bool measureModels(AddModel addModel, MemoryRun& run)
{
    const MemoryLevel before = memoryNow();
    MemoryLevel first{}, held{};
    double loading = 0;
    for (unsigned i = 0; i < kMemoryModels + kFurtherModels; ++i)
    {
        const double t0 = qvThreadSeconds();
        if (!addModel(i))
            return false;
        if (i >= kMemoryModels)
            loading += qvThreadSeconds() - t0;
        if (i == 0)
            first = memoryNow();
        if (i + 1 == kMemoryModels)
            held = memoryNow();
    }
    const MemoryLevel all = memoryNow();
    run[FURTHER_LOAD] = loading / kFurtherModels * 1e6;
    run[FIRST_HEAP] = (first.inUse - before.inUse) / 1024;
    run[FIRST_RESIDENT] = (first.resident - before.resident) / 1024;
    run[FURTHER_HEAP] = (all.inUse - held.inUse) / kFurtherModels / 1024;
    run[FURTHER_HEAP_SIZE] = (all.size - held.size) / kFurtherModels / 1024;
    run[FURTHER_RESIDENT] = (all.resident - held.resident) / kFurtherModels / 1024;
    return true;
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
// by frame and in alternating order, so that they see the same machine. The
// figures are the medians over the frames, of the difference of each pair
// as of each side: a frame that another process's burst lengthened moves
// them no more than any other.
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
    std::vector<double> library, loop, own;
    bool libraryFirst = true;
    for (auto _ : state)
    {
        double times[2] = {0, 0}; // the library's, the replay's
        for (int side = 0; side < 2; ++side)
        {
            const bool ours = (side == 0) == libraryFirst;
            const double t0 = qvThreadSeconds();
            if (ours)
                scene.frame(true);
            else
                replay.frame();
            times[ours ? 0 : 1] = qvThreadSeconds() - t0;
        }
        libraryFirst = !libraryFirst;
        library.push_back(times[0]);
        loop.push_back(times[1]);
        own.push_back(times[0] - times[1]);
        state.SetIterationTime(times[0] + times[1]);
    }
    state.counters["library_us"] = qvSpreadOf(library).median * 1e6 / n;
    state.counters["calls_us"] = qvSpreadOf(loop).median * 1e6 / n;
    state.counters["per_model_us"] = qvSpreadOf(own).median * 1e6 / n;
}

#ifdef QV_BENCH_IRRLICHT
// The files of Irrlicht's nodes of a model: the MD2 file, or the MD3
// player's three parts; the file's mesh is read once and kept in its cache.
std::vector<std::string> irrlichtFiles(bool md3)
{
    if (!md3)
        return {g_md2};
    std::vector<std::string> files;
    for (const char* part : kMD3Parts)
        files.push_back(g_md3Dir + part);
    return files;
}

// The nodes of the i-th model, each with the model's skin image as its
// texture, as a host of Irrlicht skins them (the driver keeps one texture of
// an image for all).
bool addIrrlichtNodes(const std::vector<std::string>& files, bool md3, unsigned i)
{
    irr::scene::ISceneManager* pScene = qvBenchIrrlicht()->getSceneManager();
    irr::video::ITexture* pSkin =
        qvBenchIrrlicht()->getVideoDriver()->getTexture((md3 ? g_md3Skin : g_md2Skin).c_str());
    if (!pSkin)
        return false;
    for (const std::string& file : files)
    {
        irr::scene::IAnimatedMesh* pMesh = pScene->getMesh(file.c_str());
        if (!pMesh)
            return false;
        irr::scene::IAnimatedMeshSceneNode* pNode = pScene->addAnimatedMeshSceneNode(
            pMesh, nullptr, -1, irr::core::vector3df(float(i % 20) - 10.0f, 0, float(i / 20) * 0.1f));
        pNode->setAutomaticCulling(irr::scene::EAC_OFF);
        pNode->setAnimationSpeed(10.0f);
        pNode->setMaterialTexture(0, pSkin);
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
    qvBenchIrrlicht()->getVideoDriver()->removeAllTextures();
}

void BM_IrrlichtFrame(benchmark::State& state, bool md3)
{
    const unsigned n = unsigned(state.range(0));
    const std::vector<std::string> files = irrlichtFiles(md3);
    for (unsigned i = 0; i < n; ++i)
        if (!addIrrlichtNodes(files, md3, i))
        {
            state.SkipWithError("Irrlicht cannot read the file");
            break;
        }
    irr::IrrlichtDevice* pDevice = qvBenchIrrlicht();
    irr::video::IVideoDriver* pDriver = pDevice->getVideoDriver();
    irr::scene::ISceneManager* pScene = pDevice->getSceneManager();
    irr::u32 time = pDevice->getTimer()->getTime();
    auto frame = [&] {
        time += 16;
        pDevice->getTimer()->setTime(time);
        pDriver->beginScene(true, true);
        pScene->drawAll();
        pDriver->endScene();
    };
    // As many untimed first frames as the library's own part has.
    for (int i = 0; i < 6; ++i)
        frame();
    // Timed as the library's own part is: this thread's CPU time frame by
    // frame, the median of the frames, so that both figures stand alike.
    std::vector<double> frames;
    for (auto _ : state)
    {
        const double t0 = qvThreadSeconds();
        frame();
        frames.push_back(qvThreadSeconds() - t0);
    }
    clearIrrlicht();
    state.counters["per_model_us"] = qvSpreadOf(frames).median * 1e6 / n;
}
#endif

// One memory run, in this process (started for it alone): side "library" or
// "irrlicht", kind "md2" or "md3". Prints the figures on one line.
int memoryRun(const std::string& what)
{
    const size_t slash = what.find('/');
    const std::string side = what.substr(0, slash);
    const bool md3 = slash != std::string::npos && what.substr(slash + 1) == "md3";
    g_directory = qvModelBenchSetUp("qvbench_models", false);
    if (g_directory.empty() || !prepare())
        return 1;
    MemoryRun run{};
    bool measured = false;
    if (side == "library")
    {
        std::vector<qvRCPtr<qvModel>> models;
        models.reserve(kMemoryModels + kFurtherModels);
        measured = measureModels(
            [&](unsigned) {
                qvModel* pModel = loadModel(md3 ? g_md3 : g_md2);
                if (pModel)
                    models.emplace_back(pModel);
                return pModel != nullptr;
            },
            run);
    }
#ifdef QV_BENCH_IRRLICHT
    else if (side == "irrlicht")
    {
        const std::vector<std::string> files = irrlichtFiles(md3);
        measured = measureModels([&](unsigned i) { return addIrrlichtNodes(files, md3, i); }, run);
        clearIrrlicht();
    }
#endif
    if (measured)
    {
        std::printf("memory");
        for (const double figure : run)
            std::printf(" %f", figure);
        std::printf("\n");
    }
    qvModelBenchTearDown(g_directory);
    return measured ? 0 : 1;
}

// The memory figures of runs, each in a process of its own.
using MemoryRuns = std::array<std::vector<double>, MEMORY_FIGURES>;

// The figures of a child's line; false when it is not the line of them.
bool readMemoryLine(const char* line, MemoryRun& run)
{
    const char kStart[] = "memory ";
    if (std::strncmp(line, kStart, std::strlen(kStart)) != 0)
        return false;
    const char* p = line + std::strlen(kStart);
    for (double& figure : run)
    {
        char* pEnd = nullptr;
        figure = std::strtod(p, &pEnd);
        if (pEnd == p)
            return false;
        p = pEnd;
    }
    return true;
}

// Runs this program for one memory run of side and kind; false when the run
// fails.
bool runMemoryProcess(const std::string& what, MemoryRuns& runs)
{
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    const std::string command = "'" + std::string(self, size_t(length)) + "' " + kMemoryChild + what;
    std::FILE* pChild = ::popen(command.c_str(), "r");
    if (!pChild)
        return false;
    MemoryRun run{};
    char line[512];
    bool read = false;
    while (std::fgets(line, sizeof line, pChild))
        read = read || readMemoryLine(line, run);
    if (::pclose(pChild) != 0 || !read)
        return false;
    for (size_t i = 0; i < run.size(); ++i)
        runs[i].push_back(run[i]);
    return true;
}

// Runs the memory runs of both sides and kinds in turn and prints them.
void compareMemory(int runs)
{
    static const char* const kKinds[] = {"md2", "md3"};
    std::map<std::string, MemoryRuns> figures;
    bool irrlicht = false;
#ifdef QV_BENCH_IRRLICHT
    irrlicht = true;
#endif
    for (int r = 0; r < runs; ++r)
        for (const char* kind : kKinds)
        {
            // The sides take turns in both orders.
            std::vector<std::string> sides = {"library"};
            if (irrlicht)
                sides.insert(r % 2 ? sides.begin() : sides.end(), "irrlicht");
            for (const std::string& side : sides)
            {
                const std::string what = side + "/" + kind;
                if (!runMemoryProcess(what, figures[what]))
                    std::fprintf(stderr, "memory run %s failed\n", what.c_str());
            }
        }
    std::printf("\nmemory in KB (and load time), the median (range) of %d runs, each in a process of its own; "
                "further: each of %u models loaded after %u\n",
                runs, kFurtherModels, kMemoryModels);
    qvPrintRowHeading("library", "Irrlicht");
    for (const char* kind : kKinds)
    {
        const MemoryRuns& ours = figures["library/" + std::string(kind)];
        const MemoryRuns& theirs = figures["irrlicht/" + std::string(kind)];
        const std::string k = kind;
        auto row = [&](const std::string& figure, MemoryFigure i, const char* format,
                       const qvBenchTarget& target = qvBenchTarget()) {
            qvPrintRow(k + figure, qvSpreadOf(ours[i]), qvSpreadOf(theirs[i]), format, target);
        };
        // Our first model holds its skin texture and Irrlicht's null driver
        // keeps no pixels: the first rows say so, since the texture's share
        // cannot be told apart from the rest of the heap.
        row(" first (ours with skin texture): heap in use", FIRST_HEAP, "%.1f");
        row(" first (ours with skin texture): resident", FIRST_RESIDENT, "%.1f");
        row(" further: heap in use", FURTHER_HEAP, "%.2f");
        row(" further: heap size", FURTHER_HEAP_SIZE, "%.2f");
        row(" further: resident", FURTHER_RESIDENT, "%.2f", qvFigureAtMost(64));
        row(" further: load CPU us", FURTHER_LOAD, "%.0f");
    }
    std::printf("first: ours includes the model's skin texture (mipmapped, in Mesa's memory); Irrlicht's null "
                "driver keeps no texture pixels\n");
}

// The value of the argument after the flag's name, null when the argument
// is not the flag.
const char* flagValue(const char* argument, const char* flag)
{
    const size_t length = std::strlen(flag);
    return std::strncmp(argument, flag, length) == 0 ? argument + length : nullptr;
}

// The value of a flag of this program, or fallback.
int intFlag(int argc, char** argv, const char* flag, int fallback)
{
    for (int i = 1; i < argc; ++i)
        if (const char* value = flagValue(argv[i], flag))
            return std::atoi(value);
    return fallback;
}

// The arguments without this program's own flags, for the benchmark library.
std::vector<char*> withoutOwnFlags(const std::vector<char*>& arguments)
{
    std::vector<char*> out;
    for (char* argument : arguments)
        if (!flagValue(argument, kMemoryRunsFlag))
            out.push_back(argument);
    return out;
}
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (const char* what = flagValue(argv[i], kMemoryChild))
            return memoryRun(what);
    const int memoryRuns = intFlag(argc, argv, kMemoryRunsFlag, kMemoryRuns);
    if (memoryRuns > 0)
        compareMemory(memoryRuns);

    g_directory = qvModelBenchSetUp("qvbench_models");
    if (g_directory.empty() || !prepare())
    {
        std::fprintf(stderr, "no context or no sample files\n");
        return 1;
    }
    for (const int n : {100, 1000})
    {
        benchmark::RegisterBenchmark("BM_Frame/md2", BM_Frame, &g_md2)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Frame/md3", BM_Frame, &g_md3)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Animate/md2", BM_Animate, &g_md2)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Animate/md3", BM_Animate, &g_md3)->Arg(n)->Unit(benchmark::kMillisecond);
        // Enough frame pairs in every repetition for a median of them: a
        // pair of 1,000 models takes up to a second.
        const double pairSeconds = n >= 1000 ? 8 : 3;
        benchmark::RegisterBenchmark("BM_OwnFrame/md2", BM_OwnFrame<MD2Replay>, &g_md2)
            ->Arg(n)
            ->UseManualTime()
            ->MinTime(pairSeconds)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OwnFrame/md3", BM_OwnFrame<MD3Replay>, &g_md3)
            ->Arg(n)
            ->UseManualTime()
            ->MinTime(pairSeconds)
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

    // Each scene warms up in untimed frames of its own.
    std::vector<char*> arguments = withoutOwnFlags(qvBenchArguments(argc, argv, 5, 0));
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    qvRunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per model and frame in us, the median (range) of the repetitions\n");
    qvPrintRowHeading("library", "Irrlicht");
    for (const char* n : {"100", "1000"})
        for (const char* kind : {"md2", "md3"})
        {
            const std::string k = std::string(kind) + "/" + n;
            // The whole frame draws through OpenGL, which Irrlicht's null
            // device does not: the library's own part of it stands beside
            // Irrlicht's whole frame.
            qvPrintRow(k + " frame", reporter.counter("BM_Frame/" + k, "per_model_us"), qvBenchSpread(), "%.2f");
            qvPrintRow(k + " own (frame - GL calls)", reporter.counter("BM_OwnFrame/" + k, "per_model_us"),
                       reporter.counter("BM_IrrlichtFrame/" + k, "per_model_us"), "%.2f");
            qvPrintRow(k + " animation alone", reporter.counter("BM_Animate/" + k, "per_model_us"), qvBenchSpread(),
                       "%.2f");
        }
    qvModelBenchTearDown(g_directory);
    return 0;
}
