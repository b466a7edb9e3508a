#ifndef QVTESTSUPPORT_H
#define QVTESTSUPPORT_H

#include "scene/qvsginterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The off-screen OpenGL context every test process renders into. It is made
// current before any test runs and stays current for the whole process.
namespace qvTestGL
{
const int kWidth = 128;
const int kHeight = 128;
// The RGBA colour buffer of the context (kWidth * kHeight * 4 bytes, rows bottom up).
unsigned char* colorBuffer();
// Reads the pixel at (x, y) with glReadPixels, RGBA.
void readPixel(int x, int y, unsigned char rgba[4]);
// Resizes the drawing buffer (and the viewport) of the context.
void resize(int width, int height);
int width();
int height();
}

// A host interface that keeps every message it is shown.
class qvRecordingInterface : public qvSGInterface
{
public:
    struct Message
    {
        std::string title;
        std::string text;
        int kind;
    };
    explicit qvRecordingInterface(std::vector<Message>* pSink = nullptr, bool* pDeleted = nullptr);
    ~qvRecordingInterface() override;
    int showMessage(const std::string& title, const std::string& text, int kind) override;

    std::vector<Message> messages;

private:
    std::vector<Message>* m_pSink;
    bool* m_pDeleted;
};

// Fixture: the library started with a recording interface, shut down after.
class qvSceneGraphTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Messages shown so far in this test.
    const std::vector<qvRecordingInterface::Message>& messages() const { return m_messages; }
    size_t messageCount(int kind) const;
    // The messages shown so far are these, in this order.
    void expectMessages(const std::vector<qvRecordingInterface::Message>& expected) const;

    std::vector<qvRecordingInterface::Message> m_messages;
};

// Path of a file under ../shared/testdata.
std::string qvTestDataPath(const std::string& relative);
// Whether that file or folder of the shared sample files is there: a clone
// of the repository alone has none of them.
bool qvHasTestData(const std::string& relative);
// Skips the running test, saying so, when the shared sample file or folder
// it reads is not there.
#define QV_SKIP_WITHOUT_TESTDATA(relative)                                                                     \
    if (!qvHasTestData(relative))                                                                              \
    GTEST_SKIP() << "no shared test data at " << qvTestDataPath(relative)
// Path of a file in the repository.
std::string qvSourcePath(const std::string& relative);

#endif
