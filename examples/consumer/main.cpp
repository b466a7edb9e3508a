// A program built against the installed package, as a new user builds one:
// it owns an off-screen OpenGL context, starts the library, writes a small
// ASCII scene file, loads it through the scene storage (the XML kit and the
// file locator), draws it through a render action (the GL kit) and checks the
// picture, then shuts the library down. It answers 0 only when all of that
// worked, so a library the loader cannot find or a missing part fails it.
#include <qvscenegraph.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Prints every message of the library and counts the errors among them.
class ConsumerInterface : public qvSGInterface
{
public:
    explicit ConsumerInterface(int& errors) : m_errors(errors) {}
    int showMessage(const std::string& title, const std::string& text, int kind) override
    {
        std::printf("consumer: [%d] %s: %s\n", kind, title.c_str(), text.c_str());
        if (kind == QV_MSG_ERROR)
            ++m_errors;
        return 0;
    }

private:
    int& m_errors;
};

// A red square of side 2 in the plane y = 0, facing a camera on the -y axis.
const char kScene[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- consumer scene -->
<qvSceneRoot>
	<Header><Version>###quorvantaASCIISceneFile###1.0b</Version></Header>
	<VextexContainers>
		<qvVertexContainer Name="Square" OID="1">
			<Vertices Count="4">{-1,0,-1}{1,0,-1}{1,0,1}{-1,0,1}</Vertices>
			<Normals Count="4">{0,-1,0}{0,-1,0}{0,-1,0}{0,-1,0}</Normals>
			<Colors Count="4">{1,0,0}{1,0,0}{1,0,0}{1,0,0}</Colors>
			<IndexVecs Count="1">{Size: 4;0,1,2,3}</IndexVecs>
			<TexCoords Count="0"></TexCoords>
		</qvVertexContainer>
	</VextexContainers>
	<Geometries><qvQuads Name="SquareQuads" OID="2"><VertexContainer OID="1"/></qvQuads></Geometries>
	<Shapes><qvCustomShape Name="RedSquare" OID="3" Enable="true" Culling="false"><Geometry OID="2"/></qvCustomShape></Shapes>
	<Root>
		<Camera>
			<qvCamera Name="Viewer" OID="4" Enable="true"><Position X="0" Y="-4" Z="0"/><Frustrum Fov="60" Near="0.1" Far="100"/><Orientation Yaw="0" Pitch="0" RotationMode="QV_STD_MODE"/></qvCamera>
		</Camera>
		<Entities/>
		<World><SceneObject OID="3"/></World>
	</Root>
</qvSceneRoot>
)";

int fail(const char* what)
{
    std::fprintf(stderr, "consumer: %s\n", what);
    return 1;
}
}

int main()
{
    const int width = 64, height = 64;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (!context)
        return fail("cannot create an OSMesa context");
    std::vector<unsigned char> buffer(size_t(width) * height * 4);
    if (!OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height))
        return fail("cannot make the OSMesa context current");

    std::string pattern = (std::filesystem::temp_directory_path() / "qvconsumer_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return fail("cannot make a temporary directory");
    const std::filesystem::path dir = pattern;
    const std::string sceneFile = (dir / "square.qsa").string();
    std::ofstream(sceneFile, std::ios::binary) << kScene;

    int errors = 0;
    initSceneGraph(new ConsumerInterface(errors));
    int status = 0;
    if (getObjectTypeByString("qvGroup") != QV_GROUP || !qvGL::hasGLContext())
        status = fail("the library does not answer as it should");

    qvSceneRoot* scene = qvSgSingletons::getSceneStorage().loadScene(sceneFile);
    if (!scene || !scene->getWorldRoot() || scene->getWorldRoot()->getChildCount() != 1)
        status = fail("cannot load the scene");
    else
    {
        unsigned red = 0;
        {
            qvRenderAction action;
            action.getViewPort().setViewPort(0, 0, width, height);
            action.setEnableDepthTest(true);
            action.setScene(scene);
            glViewport(0, 0, width, height);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            action.applyPhysics(0.0f);
            action.applyRender();
            glFinish();

            std::vector<unsigned char> pixels(size_t(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            for (size_t i = 0; i < pixels.size(); i += 4)
                red += pixels[i] > 200 && pixels[i + 1] < 50 && pixels[i + 2] < 50;
        }
        std::printf("consumer: drew the square over %u of %d pixels\n", red, width * height);
        // The square fills the middle of the view, not all of it.
        if (red < unsigned(width * height) / 8 || red == unsigned(width * height))
            status = fail("the square was not drawn");
        qvSgSingletons::getSceneManager().destroyScene(scene);
    }
    if (errors != 0)
        status = fail("the library reported errors");

    finishSceneGraph();
    OSMesaDestroyContext(context);
    std::filesystem::remove_all(dir);
    if (status == 0)
        std::printf("consumer: the library started, loaded, drew and finished\n");
    return status;
}
