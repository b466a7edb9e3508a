#ifndef QVIACONTROLLER_H
#define QVIACONTROLLER_H

#include "entitynet/qvcontroller.h"

class qvEntityNet;

// The automatic controller: once per frame, before the entities move, the
// entity network it serves runs it, and it pushes each of its entities by a
// small impulse against their damping. It enters the network's list of
// automatic controllers when made and leaves it when it dies; a network that
// dies first clears the controller's pointer to it, so a controller that
// outlives its network never touches it.
class qvIAController : public qvController
{
public:
    explicit qvIAController(qvEntityNet& net);

    // Adds (0.01, 0.02, 0) to every entity's velocity; dt is not used.
    virtual void processAI(float dt);

    // The network served, or null once that network is gone.
    qvEntityNet* getEntityNet() const { return m_pNet; }

protected:
    ~qvIAController() override;

private:
    friend class qvEntityNet;

    void forgetEntityNet() { m_pNet = nullptr; }

    qvEntityNet* m_pNet;
};

#endif
