// First steps with the library, as the README walks through them: a host
// that owns an off-screen OpenGL context builds a scene in code and draws
// it, loads a scene, adds an animated MD2 model and a player, saves the
// scene under a new name, loads that file again and draws it through the
// player's eyes. It answers 0 only when every step worked.
//
//     qvfirststeps scene.qsa model.md2 skin-image
#include <qvscenegraph.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// The host's side of the library: every error (kind 14) and warning (9, 3)
// arrives here.
class Host : public qvSGInterface
{
public:
    int showMessage(const std::string& title, const std::string& text, int kind) override
    {
        std::printf("[%d] %s: %s\n", kind, title.c_str(), text.c_str());
        errors += kind == QV_MSG_ERROR;
        return 0;
    }
    int errors = 0;
};

int fail(const char* what)
{
    std::fprintf(stderr, "first steps: %s\n", what);
    return 1;
}

// Adds the model, on its own placed group, to the world. The loader reads
// the mesh, the skins it is given and the animation file beside the mesh
// (walker.cfg beside walker.md2); the model's load() then fits the
// animations to the mesh's frames and scales the mesh so that the box of its
// "idle" (or "stand") animation has radius 1. A model without such an
// animation keeps its own size and has no box.
qvModel* addModel(qvSceneRoot* scene, const std::string& mesh, const std::string& skin, const qvVec3f& place)
{
    qvDCList<std::string> skins;
    skins.pushBack(skin);
    qvModel* model = qvSgSingletons::getSceneStorage().loadModel(mesh, skins);
    if (!model)
        return nullptr;
    model->load();

    qvMatrix4f matrix = qvIdentityMatrix4f;
    matrix.translate(place);
    qvTransform* transform = new qvTransform;
    transform->setMatrix(matrix);
    qvGroup* group = new qvGroup;
    group->setTransform(transform);
    group->addChild(model);
    scene->getWorldRoot()->addChild(group);
    return model;
}

// A player made in code has neither a controller nor a collision handler;
// the entity-network loader gives every player it reads a manual-input
// controller and the default handler (gravity, blocking, ground contact),
// so a player made here gets the same. The network owns the player.
qvPlayerNode* addPlayer(qvSceneRoot* scene, const qvVec3f& place)
{
    qvPlayerNode* player = new qvPlayerNode(qvEntityNode::QV_MASTER_NODE);
    player->setName("FirstPlayer");
    player->setController(new qvManualInputController);
    player->addCollisionHandler(new qvDefaultCollisionHandler);
    player->setPosition(place);
    scene->getEntityNet().addEntity(player);
    scene->usePlayerEntityCamera();
    return player;
}

// A scene built in code. A new scene has neither a camera nor a world:
// init() gives it its camera, setWorldRoot the group that everything else
// hangs under (getWorldRoot() is null until then). The camera at yaw 0 looks
// along +Y, with +Z up; the cube stands six units ahead of it.
qvSceneRoot* buildScene()
{
    qvSceneRoot* scene = qvSgSingletons::getSceneManager().createNewScene();
    scene->init();
    scene->setWorldRoot(new qvGroup);
    scene->getSceneCamera()->setPosition(qvVec3f(0.0f, -6.0f, 0.0f));
    qvCube* cube = new qvCube;
    cube->setDimension(2.0f, 2.0f, 2.0f);
    cube->load();
    scene->getWorldRoot()->addChild(cube);
    return scene;
}

// Animates and draws one frame; answers how many pixels show something.
unsigned drawFrame(qvSceneRoot* scene, int width, int height)
{
    qvRenderAction action;
    action.getViewPort().setViewPort(0, 0, width, height);
    action.setEnableLighting(true);
    action.setEnableDepthTest(true);
    action.setScene(scene);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    action.applyPhysics(1.0f / 30.0f);
    action.applyRender();
    glFinish();
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    unsigned drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        drawn += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
    return drawn;
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: qvfirststeps scene.qsa model.md2 skin-image");
    const int width = 160, height = 120;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    std::vector<unsigned char> buffer(size_t(width) * height * 4);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height))
        return fail("no OSMesa context");
    std::string pattern = (std::filesystem::temp_directory_path() / "qvfirststeps_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return fail("cannot make a temporary directory");
    const std::string saved = pattern + "/my_level.qsa";

    // Start the library with the context current; it owns the host interface.
    Host* host = new Host;
    initSceneGraph(host);
    qvSceneStorage& storage = qvSgSingletons::getSceneStorage();
    int status = 0;

    // 0. Build a scene in code and draw it.
    {
        qvSceneRoot* built = buildScene();
        const unsigned drawn = drawFrame(built, width, height);
        std::printf("first steps: drew the scene built in code over %u of %d pixels\n", drawn, width * height);
        if (drawn < unsigned(width * height) / 20)
            status = fail("the scene built in code was not drawn");
        qvSgSingletons::getSceneManager().destroyScene(built);
    }

    // 1. Load a scene: the scene storage picks the loader by the file ending.
    qvSceneRoot* scene = storage.loadScene(argv[1]);
    if (!scene)
        status = fail("cannot load the scene");
    // 2. Add a model and a player, and save the scene under a new name: the
    //    player goes into my_level_Network.script, its body into
    //    my_level_NetShapes.qsa, the model's files are named relative to the
    //    scene file.
    else if (!addModel(scene, argv[2], argv[3], qvVec3f(0.0f, -6.0f, 1.0f)))
        status = fail("cannot load the model");
    else
    {
        addPlayer(scene, qvVec3f(0.6f, -11.0f, 1.4f));
        if (!storage.saveScene(scene, saved))
            status = fail("cannot save the scene");
    }
    if (scene)
        qvSgSingletons::getSceneManager().destroyScene(scene);

    // 3. Load the saved file and draw it: the player is back with its
    //    controller, and the scene looks through its camera again.
    if (status == 0)
    {
        qvSceneRoot* again = storage.loadScene(saved);
        qvEntityNode* player = again ? again->getEntityNet().getFirstEntityByType(typeid(qvPlayerNode)) : nullptr;
        if (!player || !player->getController() || !again->isPlayerEntityUsed())
            status = fail("the saved scene did not come back with its player");
        else
        {
            const unsigned drawn = drawFrame(again, width, height);
            std::printf("first steps: drew %s over %u of %d pixels\n", saved.c_str(), drawn, width * height);
            if (drawn < unsigned(width * height) / 4)
                status = fail("the scene was not drawn");
        }
        if (again)
            qvSgSingletons::getSceneManager().destroyScene(again);
    }
    if (host->errors != 0)
        status = fail("the library reported errors");

    finishSceneGraph();
    OSMesaDestroyContext(context);
    std::filesystem::remove_all(pattern);
    return status;
}
