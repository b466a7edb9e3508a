/*
 * Checks the start-up and shutdown pair of the scene graph. initSceneGraph installs a host
 * interface, or a null interface when given null, builds the thread pool and fills the light pool.
 * finishSceneGraph deletes the interface and takes the pool down. Every test here ends with
 * finishSceneGraph, because the interface and the pool are static state that the next test would
 * otherwise find. The recording interface sets a bool from its destructor and, when given a
 * vector, collects each message start-up shows, which is how the tests observe ownership and a
 * quiet start-up.
 */
#include "scene/qvlight.h"
#include "scene/qvsginit.h"
#include "scene/qvsginterface.h"
#include "scene/qvthreadingsystem.h"
#include "support/qvtestsupport.h"

#include "qvthreadteam.h"

#include <gtest/gtest.h>

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <stdexcept>
#include <vector>

TEST(qvSceneGraphStartup, NullInterfaceInstallsTheNullInterface)
{
    // Null asks for the built-in null interface, whose showMessage returns 0 and which reports the
    // axis cross as hidden.
    initSceneGraph(nullptr);
    ASSERT_TRUE(qvSGInterface::hasInterface());
    qvSGInterface& host = qvSGInterface::getInterface();
    EXPECT_NE(dynamic_cast<qvNullSGInterface*>(&host), nullptr);
    EXPECT_EQ(host.showMessage("title", "text", 14), 0);
    EXPECT_FALSE(host.isAxisCrossShown());
    finishSceneGraph();
    EXPECT_FALSE(qvSGInterface::hasInterface());
}

TEST(qvSceneGraphStartup, HostInterfaceIsInstalledAndDeletedAtShutdown)
{
    bool deleted = false;
    // The flag turns true only when the interface is destroyed, so it shows exactly when shutdown
    // deletes the host it took over.
    qvRecordingInterface* host = new qvRecordingInterface(nullptr, &deleted);
    initSceneGraph(host);
    EXPECT_EQ(&qvSGInterface::getInterface(), host);
    // The setting made on the host is read back through getInterface, which shows the installed
    // interface is that same object.
    host->showAxisCross(true);
    EXPECT_TRUE(qvSGInterface::getInterface().isAxisCrossShown());
    host->showAxisCross(false);
    EXPECT_FALSE(host->isAxisCrossShown());
    EXPECT_FALSE(deleted);
    finishSceneGraph();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(qvSGInterface::getInterfacePtr(), nullptr);
}

TEST(qvSceneGraphStartup, ThreadPoolLivesBetweenStartupAndShutdown)
{
    // Before start-up the pool can only be asked for with a throw; the try block below checks the
    // message, which EXPECT_THROW does not look at.
    EXPECT_THROW(qvThreadingSystem::getThreadPool(), std::runtime_error);
    try
    {
        qvThreadingSystem::getThreadPool();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Dead subsystem");
    }
    initSceneGraph(nullptr);
    qvThreadTeam* pool = &qvThreadingSystem::getThreadPool();
    EXPECT_EQ(&qvThreadingSystem::getThreadPool(), pool);
    // Repeated calls return the same pool, and it runs four threads.
    EXPECT_EQ(pool->getThreadCount(), 4u);
    finishSceneGraph();
    EXPECT_THROW(qvThreadingSystem::getThreadPool(), std::runtime_error);
}

TEST(qvSceneGraphStartup, RestartAfterShutdownWorks)
{
    // Three rounds show that start-up works again after a shutdown, and that each shutdown deletes
    // that round's host.
    for (int round = 0; round < 3; ++round)
    {
        bool deleted = false;
        initSceneGraph(new qvRecordingInterface(nullptr, &deleted));
        EXPECT_TRUE(qvThreadingSystem::isAlive());
        finishSceneGraph();
        EXPECT_TRUE(deleted) << "round " << round;
    }
}

TEST(qvSceneGraphStartup, SecondStartupReplacesTheInterfaceWithoutLeaking)
{
    bool firstDeleted = false;
    initSceneGraph(new qvRecordingInterface(nullptr, &firstDeleted));
    bool secondDeleted = false;
    qvRecordingInterface* second = new qvRecordingInterface(nullptr, &secondDeleted);
    initSceneGraph(second);
    // A second start-up without a shutdown in between deletes the first host before installing the
    // second.
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(&qvSGInterface::getInterface(), second);
    finishSceneGraph();
    EXPECT_TRUE(secondDeleted);
}

TEST(qvSceneGraphStartup, EveryStartReportsNothingAndFillsEightLightNumbers)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<qvRecordingInterface::Message> sink;
        initSceneGraph(new qvRecordingInterface(&sink));
        // Start-up fills the pool with the eight light numbers from GL_LIGHT0 upward, in order;
        // the loop compares each entry with a rising counter.
        const qvDCList<unsigned>& pool = getLightPool();
        ASSERT_EQ(8u, pool.getNumberOfElements());
        unsigned expected = GL_LIGHT0;
        for (const qvDCListNode<unsigned>* entry = pool.getHead(); entry; entry = entry->getNext())
            EXPECT_EQ(expected++, entry->m_Value);
        // With a context current, start-up shows no message at all.
        EXPECT_TRUE(sink.empty());
        finishSceneGraph();
        // The light numbers stay until unload.
        EXPECT_EQ(8u, getLightPool().getNumberOfElements());
    }
}

// Without a current context (as when libGL is linked ahead of OSMesa, whose
// context libGL does not see) start-up says so, in one line, and still
// completes; a context made current afterwards is drawn into as usual.
TEST(qvSceneGraphStartup, WithoutAContextStartUpSaysNothingWillBeDrawn)
{
    std::vector<qvRecordingInterface::Message> sink;
    // Null arguments to OSMesaMakeCurrent release the current context, which sets up the case with
    // no context.
    ASSERT_TRUE(OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0));
    initSceneGraph(new qvRecordingInterface(&sink));
    // resize runs only after initSceneGraph, so start-up saw no current context.
    qvTestGL::resize(qvTestGL::width(), qvTestGL::height());
    ASSERT_EQ(1u, sink.size());
    EXPECT_EQ("Start-up", sink[0].title);
    EXPECT_EQ(qvSGInterface::QV_MSG_ERROR, sink[0].kind);
    EXPECT_NE(std::string::npos, sink[0].text.find("No OpenGL context is current"));
    EXPECT_NE(std::string::npos, sink[0].text.find("link it ahead of libGL"));
    // The whole message must sit on one line, with no newline anywhere in its text.
    EXPECT_EQ(std::string::npos, sink[0].text.find('\n'));
    // Start-up still completes after the error: the light numbers and the thread pool are both
    // there.
    EXPECT_EQ(8u, getLightPool().getNumberOfElements());
    EXPECT_NO_THROW(qvThreadingSystem::getThreadPool());
    finishSceneGraph();
}
