#ifndef QVCOLLISIONTESTOBJECTS_H
#define QVCOLLISIONTESTOBJECTS_H

#include "base/qvboundingboxset.h"
#include "physics/qvcollisionbase.h"
#include "physics/qvcollisionfactory.h"
#include "physics/qvcollisionhandler.h"
#include "physics/qvcollisionobjectmanager.h"
#include "physics/qvcollisionproperty.h"
#include "physics/qvspherecollision.h"
#include "scene/qvvertexcontainer.h"
#include "scene/qvvertexcontainertestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The tests' own collision objects: an algorithm and handlers that write what
// they are asked to do into one shared journal.
namespace qvCollisionTest
{
inline std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

inline std::string idText(const qvCollisionProperty* p)
{
    return std::to_string(p->getCollisionId());
}

// Records each pair test as "test <self id> <other id>" and blocks x, so that
// the post-steps can tell that the run's states reached them.
class qvRecordingCollision : public qvCollisionBase
{
public:
    qvRecordingCollision() : qvCollisionBase("QV_RECORDING_COLLISION") { ++live(); }
    ~qvRecordingCollision() override { --live(); }

    static int& live()
    {
        static int count = 0;
        return count;
    }
    // How many recording objects were alive when the last one was created.
    static int& liveAtLastCreation()
    {
        static int count = 0;
        return count;
    }

    void detectCollision(qvCollisionProperty* self, qvCollisionProperty* other, qvCollisionStates& states) override
    {
        journal().push_back("test " + idText(self) + " " + idText(other) + (states.collidedX ? " blocked" : ""));
        states.collidedX = true;
        states.contact = qvVec3f(1, 2, 3);
    }
};

inline qvCollisionBase* createRecordingCollision()
{
    qvRecordingCollision::liveAtLastCreation() = qvRecordingCollision::live();
    return new qvRecordingCollision;
}

class qvRecordingHandler : public qvCollisionHandler
{
public:
    explicit qvRecordingHandler(const std::string& tag, bool* deleted = nullptr) : m_strTag(tag), m_pDeleted(deleted) {}
    ~qvRecordingHandler() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
    }
    void handleCollisionPre(qvCollisionProperty* property, float dt) override
    {
        journal().push_back("pre " + m_strTag + " " + idText(property) + " " + std::to_string(dt));
    }
    void handleCollisionPost(qvCollisionProperty* property, qvCollisionStates& states) override
    {
        journal().push_back("post " + m_strTag + " " + idText(property) + " " + std::to_string(states.dt) +
            (states.collidedX ? " x" : ""));
    }

private:
    std::string m_strTag;
    bool* m_pDeleted;
};

// A second handler class: a property holds one handler of each class.
class qvOtherHandler : public qvRecordingHandler
{
public:
    using qvRecordingHandler::qvRecordingHandler;
};

// A collision object whose box set the test shapes.
class qvTestCollisionObject : public qvCollisionProperty
{
public:
    explicit qvTestCollisionObject(ObjectState state = PASSIVE, CollisionType type = BOUNDINGSPHERE)
        : qvCollisionProperty(type, state)
    {
    }

    enum BoxKind { NO_SET, EMPTY_BOX, UNIT_BOX };

    qvTestCollisionObject& withBox(BoxKind kind)
    {
        delete m_pBoundingBoxSet;
        m_pBoundingBoxSet = nullptr;
        if (kind == NO_SET)
            return *this;
        m_pBoundingBoxSet = new qvBoundingBoxSet;
        if (kind == UNIT_BOX)
        {
            qvBoundingBox* pBox = new qvBoundingBox;
            pBox->setBoundingBox(qvVec3f(0, 0, 0), 1.0f, 1.0f, 1.0f);
            m_pBoundingBoxSet->addBox(pBox);
        }
        return *this;
    }

    // A box set of one box from min to max.
    qvTestCollisionObject& withBox(const qvVec3f& min, const qvVec3f& max)
    {
        withBox(EMPTY_BOX);
        qvBoundingBox* pBox = new qvBoundingBox;
        pBox->setBoundingBox(min, max);
        m_pBoundingBoxSet->addBox(pBox);
        return *this;
    }

    // A cube around the origin whose half-diagonal, the object's radius as a
    // sphere, is r.
    qvTestCollisionObject& withRadius(float r)
    {
        const float half = r / std::sqrt(3.0f);
        return withBox(qvVec3f(-half, -half, -half), qvVec3f(half, half, half));
    }

    // A box set over the container's face sets (a terrain grid); the
    // container stays the caller's.
    qvTestCollisionObject& withGeometry(const qvVertexContainer* vc)
    {
        withBox(EMPTY_BOX);
        m_pBoundingBoxSet->updateFromGeometry(vc);
        return *this;
    }

    // One identity path: placed in the world as it stands.
    qvTestCollisionObject& placed()
    {
        getCollisionPaths().reCreateCollisionPaths();
        return *this;
    }

    qvTestCollisionObject& at(const qvVec3f& position, const qvVec3f& last)
    {
        setPosition(position);
        setLastPosition(last);
        return *this;
    }
};

// A terrain grid as the terrain builds it (not yet referenced): u columns
// along x at x = 0, 1, ..., v rows along y at y = 0, 1, ..., vertex (row e,
// column f) at index e * u + f with the height height(e, f), one strip of 2u
// indices per pair of rows.
inline qvVertexContainer* terrainGrid(unsigned u, unsigned v, const std::function<float(unsigned, unsigned)>& height)
{
    std::vector<qvVec3f> vertices;
    for (unsigned e = 0; e < v; ++e)
        for (unsigned f = 0; f < u; ++f)
            vertices.push_back(qvVec3f(float(f), float(e), height(e, f)));
    qvIndexRows strips(v > 0 ? v - 1 : 0);
    for (unsigned e = 0; e + 1 < v; ++e)
        for (unsigned f = 0; f < u; ++f)
        {
            strips[e].push_back((e + 1) * u + f);
            strips[e].push_back(e * u + f);
        }
    qvVertexContainer* vc = new qvVertexContainer;
    qvFillContainer(vc, vertices, strips);
    return vc;
}

// The tests' terrain: 4 x 4 vertices over [0, 3] x [0, 3] at height 2, but the
// corner (0, 0) at 0 and (3, 3) at 4, so that its box spans the heights 0 to
// 4. Triangle A C E of the cell at the low corner rises as z = 2x.
inline qvVertexContainer* hillGrid()
{
    return terrainGrid(4, 4, [](unsigned e, unsigned f) {
        return e == 0 && f == 0 ? 0.0f : (e == 3 && f == 3 ? 4.0f : 2.0f);
    });
}

// Every algorithm object made while the fixture runs is a recording one; the
// factory gets its own creators back afterwards.
class qvCollisionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        journal().clear();
        setCreator(qvCollisionTest::createRecordingCollision);
    }
    void TearDown() override
    {
        setCreator(createSphereCollision);
        qvCollisionObjectManager::instance().setEnable(true);
        journal().clear();
    }

    static void setCreator(qvCollisionBase* (*creator)())
    {
        qvCollisionFactory* pFactory = qvCollisionObjectManager::instance().getCollisionFactory();
        for (CollisionType type : {BOUNDINGSPHERE, BOUNDINGBOX, BOUNDINGFACESET, TERRAINCOLLISIONSET})
        {
            pFactory->Unregister(type);
            pFactory->Register(type, creator);
        }
    }
};
}

#endif
