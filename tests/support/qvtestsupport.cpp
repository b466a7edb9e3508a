/*
 * Provides the test program's main. A global environment makes an OSMesa off-screen context
 * current over a buffer held in this file. Before each test one listener restores the context's
 * default GL state and size. Another listener holds back qvAssert report lines unless the test
 * fails. The qvTestGL functions and the scene-graph fixture share that context and its buffer.
 */
#include "support/qvtestsupport.h"

#include "base/qvassert.h"
#include "scene/qvsginit.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Null before the environment's SetUp and after its TearDown; OnTestStart skips the GL reset while
// it is null.
OSMesaContext g_context = nullptr;
std::vector<unsigned char> g_buffer;
int g_width = qvTestGL::kWidth;
int g_height = qvTestGL::kHeight;

void makeCurrent()
{
    // OSMesa renders into this memory, so it is resized and zeroed to width * height * 4 bytes
    // before binding; at 128 by 128 that is 65536 bytes. Any resize therefore also clears the
    // picture.
    g_buffer.assign(size_t(g_width) * g_height * 4, 0);
    if (!OSMesaMakeCurrent(g_context, g_buffer.data(), GL_UNSIGNED_BYTE, g_width, g_height))
    {
        std::fprintf(stderr, "OSMesaMakeCurrent failed\n");
        std::abort();
    }
    glViewport(0, 0, g_width, g_height);
}

class GLEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // RGBA colour, 24 depth bits, 8 stencil bits, no accumulation buffer, no shared context.
        g_context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (!g_context)
        {
            std::fprintf(stderr, "OSMesaCreateContextExt failed\n");
            std::abort();
        }
        makeCurrent();
        // The state every test starts from: the context's own defaults.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    }
    void TearDown() override
    {
        // Mesa must finish queued drawing before its context goes away.
        glFinish();
        OSMesaDestroyContext(g_context);
        g_context = nullptr;
    }
};

// Every test starts from the context's default state, whatever the tests
// before it left set (texturing, a bound texture, the pixel store, lights,
// fog, matrices), so that no test depends on the order tests run in.
class GLStateReset : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!g_context)
            return;
        if (qvTestGL::width() != qvTestGL::kWidth || qvTestGL::height() != qvTestGL::kHeight)
            qvTestGL::resize(qvTestGL::kWidth, qvTestGL::kHeight);
        // A test left in selection or feedback mode is brought back to normal rendering.
        GLint mode = GL_RENDER;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        if (mode != GL_RENDER)
            glRenderMode(GL_RENDER);
        glGetError();
        // The defaults saved at the start lie at the bottom of each stack.
        GLint depth = 0;
        // Popping every entry restores the defaults saved at the bottom, and the push keeps a
        // fresh copy for the next test: a depth of 3 gives three pops, then one push back to depth
        // 1.
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
        for (; depth > 0; --depth)
            glPopAttrib();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
        for (; depth > 0; --depth)
            glPopClientAttrib();
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        // Each matrix stack is popped to its single entry and reset to identity. GL_MODELVIEW
        // comes last so that it is the current mode afterwards.
        for (GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW})
        {
            const GLenum stack = matrix == GL_TEXTURE      ? GL_TEXTURE_STACK_DEPTH
                                 : matrix == GL_PROJECTION ? GL_PROJECTION_STACK_DEPTH
                                                           : GL_MODELVIEW_STACK_DEPTH;
            glMatrixMode(matrix);
            glGetIntegerv(stack, &depth);
            for (; depth > 1; --depth)
                glPopMatrix();
            glLoadIdentity();
        }
        // Clears errors the reset itself may have raised, so no test starts with a pending error.
        glGetError();
    }
};

// Many tests provoke failed checks on purpose (hostile files, broken
// preconditions) and read them back through qvAssert. Their report lines
// are kept while a test runs and shown only when it fails, so that a passing
// run prints no line that reads like a failure.
std::vector<std::string> g_checkLines;
bool g_bTestRunning = false;

void keepCheckLine(const std::string& line)
{
    // Outside a running test there is no result to wait for, so the line is printed at once.
    if (g_bTestRunning)
        g_checkLines.push_back(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

class CheckReports : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        g_checkLines.clear();
        g_bTestRunning = true;
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        g_bTestRunning = false;
        // result() is checked for null before asking whether the test failed.
        if (info.result() && info.result()->Failed())
            for (const std::string& line : g_checkLines)
                std::fprintf(stderr, "%s\n", line.c_str());
        g_checkLines.clear();
    }
};
}

namespace qvTestGL
{
unsigned char* colorBuffer() { return g_buffer.data(); }
void readPixel(int x, int y, unsigned char rgba[4])
{
    // Waits for queued drawing so that the pixel read reflects it.
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
void resize(int width, int height)
{
    g_width = width;
    g_height = height;
    makeCurrent();
}
int width() { return g_width; }
int height() { return g_height; }
}

qvRecordingInterface::qvRecordingInterface(std::vector<Message>* pSink, bool* pDeleted)
    : m_pSink(pSink), m_pDeleted(pDeleted)
{
}

qvRecordingInterface::~qvRecordingInterface()
{
    // Lets a test learn that the library deleted the interface.
    if (m_pDeleted)
        *m_pDeleted = true;
}

int qvRecordingInterface::showMessage(const std::string& title, const std::string& text, int kind)
{
    // Every message goes to both the interface's own list and the optional sink, and the answer is
    // always 0.
    messages.push_back({title, text, kind});
    if (m_pSink)
        m_pSink->push_back({title, text, kind});
    return 0;
}

void qvSceneGraphTest::SetUp()
{
    // The sink is m_messages, so the fixture sees each message without keeping the interface.
    initSceneGraph(new qvRecordingInterface(&m_messages));
}

void qvSceneGraphTest::TearDown()
{
    finishSceneGraph();
}

size_t qvSceneGraphTest::messageCount(int kind) const
{
    size_t n = 0;
    for (const auto& m : m_messages)
        if (m.kind == kind)
            ++n;
    return n;
}

void qvSceneGraphTest::expectMessages(const std::vector<qvRecordingInterface::Message>& expected) const
{
    // ASSERT ends the comparison on a count mismatch, before indexing past either list.
    ASSERT_EQ(expected.size(), m_messages.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(expected[i].title, m_messages[i].title);
        EXPECT_EQ(expected[i].text, m_messages[i].text);
        EXPECT_EQ(expected[i].kind, m_messages[i].kind);
    }
}

std::string qvTestDataPath(const std::string& relative)
{
    return std::string(QV_TESTDATA_DIR) + "/" + relative;
}

bool qvHasTestData(const std::string& relative)
{
    std::error_code error;
    // The error_code overload makes an unreadable path answer false instead of throwing.
    return std::filesystem::exists(qvTestDataPath(relative), error);
}

std::string qvSourcePath(const std::string& relative)
{
    return std::string(QV_SOURCE_DIR) + "/" + relative;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GLEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GLStateReset);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CheckReports);
    // Installed before the tests run, so every check report goes through keepCheckLine.
    qvAssert::setReporter(&keepCheckLine);
    return RUN_ALL_TESTS();
}
