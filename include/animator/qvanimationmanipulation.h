#ifndef QVANIMATIONMANIPULATION_H
#define QVANIMATIONMANIPULATION_H

#include "qvrcdata.h"

// Something an animator applies around the drawing of its item, so that an
// outside owner can place the item. Reference counted: the animator holds
// one reference, the owner another; it dies with the last (through unref).
class qvAnimationManipulation : public qvRCData
{
public:
    // Called before the item is drawn.
    virtual void handleManipulationPre() = 0;
    // Called after the item is drawn; undoes what the pre-step did.
    virtual void handleManipulationPost() = 0;

protected:
    qvAnimationManipulation() = default;
    ~qvAnimationManipulation() override = default;
};

#endif
