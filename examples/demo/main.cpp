// A small host: owns an off-screen OpenGL context and starts the library with
// its own host interface. It loads a scene file through the scene storage (the
// sample scene of the repository when no file is named; "--built" builds a
// scene in code instead: groups with transforms, boxes of its own, a point
// light and a spot light with their markers), puts a player entity into the
// scene's entity network and views the scene through the player's camera. It
// loads an animated MD2 model with its skin and animation file through the
// scene storage (the project's own walker, made by scripts/md2model, unless
// a .md2 file is named, optionally followed by its skin image) and stands it
// in front of the player, running. When a directory of an MD3 player is
// named (lower.md3, upper.md3 and head.md3 with their skins and animation
// file), optionally followed by a weapon's .md3 file (else the first one in
// a "weapons" directory beside the player's), the player stands beside it,
// firing while it walks, the weapon in its hand. It draws a few frames through a render
// action with the camera's axis cross, steering the player by scripted key
// and mouse events as a game would, and writes the last frame as a TGA file
// (the library's screen grab) and as a PNG file; then it lets the model run
// on and writes a PNG file every tenth of a second, so that its animation
// can be seen.
#include "qvscenegraph.h"

#include "animator/qvanimator.h"
#include "base/qvboundingbox.h"
#include "base/qvboundingboxset.h"
#include "entitynet/qventitynet.h"
#include "entitynet/qvmanualinputcontroller.h"
#include "entitynet/qvplayernode.h"
#include "render/qvrenderaction.h"
#include "render/qvtgaloader.h"
#include "io/qvscenestorage.h"
#include "scene/qvcamera.h"
#include "scene/qvgroup.h"
#include "scene/qvmd2model.h"
#include "scene/qvmd3model.h"
#include "scene/qvpointlight.h"
#include "scene/qvscenemanager.h"
#include "scene/qvsceneroot.h"
#include "scene/qvspotlight.h"
#include "scene/qvtransform.h"

#include "qvfilelocator.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <IL/il.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <strings.h>
#include <typeinfo>
#include <vector>

namespace
{
class DemoInterface : public qvSGInterface
{
public:
    int showMessage(const std::string& title, const std::string& text, int kind) override
    {
        std::printf("[%d] %s: %s\n", kind, title.c_str(), text.c_str());
        return 0;
    }
};

// A lit box of the host's own, centred on its group's origin.
class DemoBox : public qvNode
{
public:
    DemoBox(float sx, float sy, float sz, float r, float g, float b) : m_size{sx, sy, sz}, m_colour{r, g, b, 1.0f} {}
    void load() override {}
    void doRender(qvRenderAction*) override
    {
        if (!isEnabled())
            return;
        // The box sets what it draws with: no texture that something drawn
        // before it (a model's skin) left bound and enabled.
        glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
        glDisable(GL_TEXTURE_2D);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, m_colour);
        glColor4fv(m_colour);
        const float x = m_size[0] / 2, y = m_size[1] / 2, z = m_size[2] / 2;
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);  glVertex3f(-x, -y, z);  glVertex3f(x, -y, z);  glVertex3f(x, y, z);   glVertex3f(-x, y, z);
        glNormal3f(0, 0, -1); glVertex3f(-x, -y, -z); glVertex3f(-x, y, -z); glVertex3f(x, y, -z);  glVertex3f(x, -y, -z);
        glNormal3f(0, -1, 0); glVertex3f(-x, -y, -z); glVertex3f(x, -y, -z); glVertex3f(x, -y, z);  glVertex3f(-x, -y, z);
        glNormal3f(0, 1, 0);  glVertex3f(-x, y, -z);  glVertex3f(-x, y, z);  glVertex3f(x, y, z);   glVertex3f(x, y, -z);
        glNormal3f(1, 0, 0);  glVertex3f(x, -y, -z);  glVertex3f(x, y, -z);  glVertex3f(x, y, z);   glVertex3f(x, -y, z);
        glNormal3f(-1, 0, 0); glVertex3f(-x, -y, -z); glVertex3f(-x, -y, z); glVertex3f(-x, y, z);  glVertex3f(-x, y, -z);
        glEnd();
        glPopAttrib();
    }

private:
    float m_size[3];
    float m_colour[4];
};

qvGroup* placedGroup(float x, float y, float z)
{
    qvMatrix4f matrix = qvIdentityMatrix4f;
    matrix.translate(qvVec3f(x, y, z));
    qvTransform* transform = new qvTransform;
    transform->setMatrix(matrix);
    qvGroup* group = new qvGroup;
    group->setTransform(transform);
    return group;
}

qvGroup* buildWorld()
{
    qvGroup* world = new qvGroup;

    // Lights first: a light lights only what is drawn after it.
    qvPointLight* point = new qvPointLight;
    point->setPosition(qvVec3f(-1.5f, 1.0f, 2.0f));
    point->setDiffuseIntensity(1.0f, 0.9f, 0.7f, 1.0f);
    point->setEnableShape(true);
    world->addChild(point);

    qvSpotLight* spot = new qvSpotLight;
    spot->setPosition(qvVec3f(1.8f, 0.5f, 2.5f));
    spot->setDirection(-0.4f, 0.2f, -1.0f);
    spot->setCutOffAngle(35.0f);
    spot->setDiffuseIntensity(0.6f, 0.7f, 1.0f, 1.0f);
    spot->setEnableShape(true);
    world->addChild(spot);

    world->addChild(new DemoBox(6.0f, 6.0f, 0.1f, 0.5f, 0.5f, 0.5f)); // the floor

    qvGroup* left = placedGroup(-1.2f, 1.0f, 0.5f);
    left->addChild(new DemoBox(1.0f, 1.0f, 1.0f, 0.9f, 0.2f, 0.2f));
    qvGroup* stacked = placedGroup(0.0f, 0.0f, 0.85f); // placed within the left group
    stacked->addChild(new DemoBox(0.7f, 0.7f, 0.7f, 0.9f, 0.8f, 0.2f));
    left->addChild(stacked);
    world->addChild(left);

    qvGroup* right = placedGroup(1.3f, 1.5f, 0.4f);
    right->addChild(new DemoBox(0.8f, 1.6f, 0.8f, 0.2f, 0.5f, 0.9f));
    world->addChild(right);
    return world;
}

// A file of the repository: beside the sources, or found from the working
// directory.
std::string repositoryFile(const char* built, const std::string& relative)
{
    const std::string candidates[] = {built, relative, "../" + relative};
    for (const std::string& candidate : candidates)
        if (FILE* file = std::fopen(candidate.c_str(), "rb"))
        {
            std::fclose(file);
            return candidate;
        }
    return built;
}

bool endsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

// The skin of a model when none is named: the first image beside it whose
// name begins with the model's (walker.tga for walker.md2, faerie2.bmp for
// faerie.md2).
std::string skinBeside(const std::string& model)
{
    std::string directory;
    qvFileLocator::getPath(model, directory);
    const std::string stem = qvSceneStorage::getFileStem(model).substr(directory.size());
    std::vector<std::string> names;
    qvFileLocator::findFilesInPath(directory, "", qvFileLocator::QV_FM_ARCHIVE, names);
    for (const std::string& name : names)
        for (const char* ending : {".tga", ".bmp", ".png", ".pcx", ".jpg"})
            if (name.compare(0, stem.size(), stem) == 0 && endsWith(name, ending))
                return directory + name;
    return std::string();
}

// Stands a model made ready on the floor at place, turned by degrees about
// z, in a group of its own added to the world; floor is the lowest point of
// its box. The world holds the model.
void standModel(qvSceneRoot* scene, qvModel* model, float floor, float degrees, const qvVec3f& place)
{
    qvMatrix4f matrix = qvIdentityMatrix4f;
    matrix.rotate(degrees, qvVec3f(0.0f, 0.0f, 1.0f));
    matrix.translate(qvVec3f(place.x, place.y, place.z - floor));
    qvTransform* transform = new qvTransform;
    transform->setMatrix(matrix);
    qvGroup* group = new qvGroup;
    group->setTransform(transform);
    group->addChild(model);
    scene->getWorldRoot()->addChild(group);
}

// Loads the model with its skin (the loader's own default when none is
// found), makes it ready and stands it on the floor at place, facing -X.
qvMD2Model* standMD2Model(qvSceneRoot* scene, const std::string& file, std::string skin, const qvVec3f& place)
{
    if (skin.empty())
        skin = skinBeside(file);
    qvDCList<std::string> skins;
    if (!skin.empty())
        skins.pushBack(skin);
    qvMD2Model* model = dynamic_cast<qvMD2Model*>(qvSgSingletons::getSceneStorage().loadModel(file, skins));
    if (!model)
        return nullptr;
    model->load();
    // The model's box stands in its mesh's axes, where y is up. A model
    // without an "idle" or "stand" animation has no box and keeps its own
    // size: its first frame tells where its feet are.
    const qvBoundingBox* pBox = model->getBoundingBoxSet()->getAccumulatedBox();
    float floor = pBox->getMinPoint().y;
    if (pBox->isEmpty())
    {
        const std::unique_ptr<qvBoundingBox> frame(model->getMesh().getBoundingBox(0, 1));
        floor = frame->isEmpty() ? 0.0f : frame->getMinPoint().y;
    }
    standModel(scene, model, floor, 90.0f, place);
    std::printf("model %s: %d frames, %u skin(s)%s%s, %u animations\n", file.c_str(),
        model->getMesh().getNumberOfFrames(), model->getNumberOfSkins(), skin.empty() ? "" : " from ",
        skin.c_str(), model->getAnimator()->getNumberOfAnimation());
    return model;
}

// Loads an MD3 player from its directory and stands it at place, facing
// -Y, into player; the weapon, when one is named or found, is linked to it,
// drawn at its weapon tag, into weapon (which no scene holds). False, with
// the reason on standard error (and the loader's own message before it),
// when the player or the weapon does not load.
bool standMD3Player(qvSceneRoot* scene, const std::string& directory, std::string weaponFile, const qvVec3f& place,
                    qvMD3Model*& player, qvModel*& weapon)
{
    namespace fs = std::filesystem;
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    player = dynamic_cast<qvMD3Model*>(storage.loadModel((fs::path(directory) / "lower.md3").string(),
                                                         qvDCList<std::string>()));
    if (!player)
    {
        std::fprintf(stderr, "cannot load the MD3 player %s\n", directory.c_str());
        return false;
    }
    player->load();
    // MD3 meshes stand with z up.
    standModel(scene, player, player->getBoundingBoxSet()->getAccumulatedBox()->getMinPoint().z, 180.0f, place);
    fs::path playerPath = fs::path(directory).lexically_normal();
    if (playerPath.filename().empty())
        playerPath = playerPath.parent_path();
    const fs::path weapons = playerPath.parent_path() / "weapons";
    std::error_code error;
    if (weaponFile.empty() && fs::is_directory(weapons, error))
        for (const fs::directory_entry& entry : fs::directory_iterator(weapons, error))
            if (entry.path().extension() == ".md3" && (weaponFile.empty() || entry.path().string() < weaponFile))
                weaponFile = entry.path().string();
    if (!weaponFile.empty())
    {
        // A weapon needs a skin file beside it (its .md3 name with .skin)
        // naming each surface's image; they ship without one, and then the
        // loader writes a skin template beside the weapon. So the weapon is
        // read from a copy in the working directory, not where it lies.
        if (!fs::is_regular_file(weaponFile, error))
        {
            std::fprintf(stderr, "cannot load the weapon %s: no such file\n", weaponFile.c_str());
            return false;
        }
        fs::create_directories("weapon", error);
        const fs::path copy = fs::path("weapon") / fs::path(weaponFile).filename();
        if (!fs::copy_file(weaponFile, copy, fs::copy_options::overwrite_existing, error))
        {
            std::fprintf(stderr, "cannot load the weapon %s: cannot copy it to %s: %s\n", weaponFile.c_str(),
                copy.string().c_str(), error.message().c_str());
            return false;
        }
        weapon = storage.loadModel(copy.string(), qvDCList<std::string>());
        if (!weapon)
        {
            std::fprintf(stderr, "cannot load the weapon %s (read from its copy %s)\n", weaponFile.c_str(),
                copy.string().c_str());
            return false;
        }
        weapon->ref();
        weapon->load();
        player->linkAsBone(weapon);
    }
    std::printf("MD3 player %s: %u skin(s), %u animations, weapon %s\n", directory.c_str(),
        player->getNumberOfSkins(), player->getAnimator()->getNumberOfAnimation(),
        weapon ? weaponFile.c_str() : "none");
    return true;
}

// Writes the colour buffer as a PNG file through the image library, without
// its alpha: what was drawn with alpha 0 (the models' material) shows as
// drawn, not as a hole.
bool writePng(const char* file, int width, int height)
{
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilEnable(IL_FILE_OVERWRITE);
    // OpenGL rows run bottom up, as DevIL's lower-left origin expects.
    const bool written = ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data()) &&
                         ilSave(IL_PNG, file);
    ilDeleteImages(1, &image);
    if (written)
        std::printf("wrote %s\n", file);
    else
        std::fprintf(stderr, "cannot write %s\n", file);
    return written;
}

// The host's own key codes for the player's controller.
enum DemoKey : unsigned
{
    KEY_FORWARD = 'W',
    KEY_BACKWARD = 'S',
    KEY_LEFT = 'A',
    KEY_RIGHT = 'D'
};

// What the script does before a frame: a key pressed (0 for none) and the
// mouse's absolute heading.
struct ScriptStep
{
    unsigned key;
    float yaw;
    float pitch;
};

// Puts a player at start into the scene's network, steered by a controller
// with the usual keys, and views the scene through the player's camera. The
// network owns the player; the caller holds the controller returned.
qvManualInputController* addPlayer(qvSceneRoot* scene, const qvVec3f& start, float yaw, float pitch)
{
    qvManualInputController* controller = new qvManualInputController;
    controller->ref();
    controller->assignKey(KEY_FORWARD, QV_RUN_FORWARD);
    controller->assignKey(KEY_BACKWARD, QV_RUN_BACKWARD);
    controller->assignKey(KEY_LEFT, QV_STRAFE_LEFT);
    controller->assignKey(KEY_RIGHT, QV_STRAFE_RIGHT);
    controller->onMouseMovement(yaw, pitch);

    qvPlayerNode* player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    player->setName("DemoPlayer");
    player->setController(controller);
    player->setPosition(start);
    scene->getEntityNet().addEntity(player);
    if (!scene->usePlayerEntityCamera())
        std::fprintf(stderr, "the scene has no player to look through\n");
    return controller;
}

qvSceneRoot* builtScene()
{
    qvSceneRoot* scene = qvSgSingletons::getSceneManager().createNewScene();
    scene->init();
    scene->setWorldRoot(buildWorld());
    qvCamera* camera = scene->getSceneCamera();
    camera->setRotationMode(qvCamera::QV_STD_MODE);
    camera->setPosition(qvVec3f(0.0f, -5.0f, 2.5f));
    camera->setOrientation(0.0f, -25.0f);
    return scene;
}
}

int main(int argc, char** argv)
{
    // [scene.qsa | --built] [model.md2 [skin image]] [player directory [weapon.md3]]
    bool built = false;
    std::string sceneFile, modelFile, skinFile, playerDirectory, weaponFile;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--built")
            built = true;
        else if (endsWith(arg, ".md2"))
            modelFile = arg;
        else if (std::filesystem::is_directory(arg))
            playerDirectory = arg;
        else if (endsWith(arg, ".md3"))
            weaponFile = arg;
        else if (!modelFile.empty() && skinFile.empty())
            skinFile = arg;
        else
            sceneFile = arg;
    }
    if (!built && sceneFile.empty())
        sceneFile = repositoryFile(QV_DEMO_SCENE, "scenes/sample.qsa");
    if (modelFile.empty())
        modelFile = repositoryFile(QV_DEMO_MODEL, "scenes/models/walker.md2");

    const int width = 640, height = 480;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (!context)
    {
        std::fprintf(stderr, "cannot create an OSMesa context\n");
        return 1;
    }
    std::vector<unsigned char> buffer(size_t(width) * height * 4);
    if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height))
    {
        std::fprintf(stderr, "cannot make the OSMesa context current\n");
        OSMesaDestroyContext(context);
        return 1;
    }
    std::printf("OpenGL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    initSceneGraph(new DemoInterface);
    qvSGInterface::getInterface().showAxisCross(true);

    qvSceneRoot* scene = nullptr;
    if (built)
        scene = builtScene();
    else
    {
        scene = qvSgSingletons::getSceneStorage().loadScene(sceneFile);
        if (!scene)
        {
            std::fprintf(stderr, "cannot load the scene %s\n", sceneFile.c_str());
            finishSceneGraph();
            OSMesaDestroyContext(context);
            return 1;
        }
        std::printf("loaded %s\n", sceneFile.c_str());
    }
    qvSgSingletons::getSceneManager().setActiveScene(scene);

    // The player stands behind the scene camera's place, a little lower; its
    // eye is one unit above its feet.
    const qvVec3f start = built ? qvVec3f(0.4f, -6.5f, 1.0f) : qvVec3f(0.6f, -11.0f, 1.4f);
    const float startPitch = built ? -20.0f : -12.0f;
    qvManualInputController* controller = addPlayer(scene, start, 0.0f, startPitch);
    // The model runs on the spot a few steps ahead of the player, seen from
    // its side.
    qvMD2Model* model = standMD2Model(scene, modelFile, skinFile, qvVec3f(start.x - 0.3f, start.y + 5.0f, 0.0f));
    qvModel* weapon = nullptr;
    qvMD3Model* player = nullptr;
    if (!model)
        // The loader told the host why (above).
        std::fprintf(stderr, "cannot load the model %s\n", modelFile.c_str());
    const bool loaded = model && (playerDirectory.empty() ||
        standMD3Player(scene, playerDirectory, weaponFile, qvVec3f(start.x + 0.9f, start.y + 5.0f, 0.0f), player,
            weapon));
    if (!loaded)
    {
        qvSgSingletons::getSceneManager().destroyScene(scene);
        finishSceneGraph();
        if (weapon)
            weapon->unref();
        controller->unref();
        OSMesaDestroyContext(context);
        return 1;
    }
    model->getAnimator()->switchControllerAction(QV_RUN_FORWARD);
    if (player)
        player->getAnimator()->switchControllerAction(QV_FIRE);
    // Forward, forward, a turn to the left while strafing right, forward.
    const ScriptStep script[] = {
        {KEY_FORWARD, 0.0f, startPitch},
        {KEY_FORWARD, 0.0f, startPitch},
        {KEY_RIGHT, -8.0f, startPitch},
        {KEY_FORWARD, -8.0f, startPitch},
        {0, -8.0f, startPitch},
    };

    bool ok = true;
    {
        qvRenderAction action;
        action.getViewPort().setViewPort(0, 0, width, height);
        action.setEnableLighting(true);
        action.setEnableDepthTest(true);
        action.setScene(scene);

        const int frames = sizeof(script) / sizeof(script[0]);
        for (int frame = 0; frame < frames; ++frame)
        {
            controller->onMouseMovement(script[frame].yaw, script[frame].pitch);
            if (script[frame].key)
                controller->onKeyDown(script[frame].key);
            else
                controller->onIdle();
            glViewport(0, 0, width, height);
            glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            action.applyPhysics(1.0f / 30.0f);
            action.applyRender();
        }
        glFinish();
        std::printf("drew %d frames of %dx%d\n", frames, width, height);
        if (qvEntityNode* player = scene->getEntityNet().getFirstEntityByType(typeid(qvPlayerNode)))
        {
            const qvVec3f& at = player->getPosition();
            std::printf("the picture is taken through %s's camera at (%.2f, %.2f, %.2f)\n",
                player->getName().c_str(), at.x, at.y, at.z);
        }

        const std::string prefix = "qvdemo_frame";
        const int number = qvTGALoader::getSavedImages();
        if (qvTGALoader::tgaGrabScreenSeries(prefix.c_str(), 0, 0, width, height) == qvTGALoader::TGA_OK)
            std::printf("wrote %s%d.tga\n", prefix.c_str(), number);
        else
        {
            std::fprintf(stderr, "cannot write the TGA file\n");
            ok = false;
        }

        ok = writePng("qvdemo_frame.png", width, height) && ok;

        // The model runs on, a picture every tenth of a second.
        for (int picture = 0; model && picture < 8; ++picture)
        {
            controller->onIdle();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            action.applyPhysics(0.1f);
            action.applyRender();
            glFinish();
            const qvMD2AnimationState& s = model->getAnimationState();
            std::printf("model at %.1f s: frames %d to %d\n", 0.1 * (picture + 1), s.m_nCurrentFrame, s.m_nNextFrame);
            if (player)
            {
                const qvMD3AnimationState& block = player->getAnimationState();
                std::printf("MD3 player at %.1f s: legs frame %d, torso frame %d\n", 0.1 * (picture + 1),
                    block.part(QV_MD3_LOWER).m_nCurrentFrame, block.part(QV_MD3_UPPER).m_nCurrentFrame);
            }
            const std::string name = "qvdemo_model_" + std::to_string(picture) + ".png";
            ok = writePng(name.c_str(), width, height) && ok;
        }
        // The action resets its OpenGL state cache while the context is current.
    }

    finishSceneGraph();
    qvSgSingletons::getSceneManager().destroyScene(scene);
    if (weapon)
        weapon->unref();
    controller->unref();
    std::printf("scene graph finished\n");

    OSMesaDestroyContext(context);
    return ok ? 0 : 1;
}
