#ifndef QVOTHERMODEL_H
#define QVOTHERMODEL_H

#include "scene/qvmodel.h"

// A model of a kind no model loader makes: what a loader must refuse or
// pass over when it is handed a model that is not its own.
class OtherModel : public qvModel
{
public:
    void load() override {}
    void doRender(qvRenderAction*) override {}
    void updateBoundingBoxSet() override {}
    void resetAnimation() override {}
    void setSkin(unsigned) override {}
};

#endif
