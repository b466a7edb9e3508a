#ifndef QVTRANSFORMMANIPULATION_H
#define QVTRANSFORMMANIPULATION_H

#include "animator/qvanimationmanipulation.h"
#include "math/qvmatrix4f.h"

// A placement matrix multiplied onto the OpenGL modelview matrix around the
// drawing of an animated item. Every entity node owns one and writes its
// place and heading into it each frame; the item's animator applies it.
class qvTransformManipulation : public qvAnimationManipulation
{
public:
    // The identity.
    qvTransformManipulation();

    // Pushes the modelview matrix and multiplies the placement onto it.
    void handleManipulationPre() override;
    // Pops what the pre-step pushed.
    void handleManipulationPost() override;

    // The placement, for the owner to write.
    qvMatrix4f& getMatrix() { return m_Matrix; }
    const qvMatrix4f& getMatrix() const { return m_Matrix; }

protected:
    ~qvTransformManipulation() override;

private:
    qvMatrix4f m_Matrix;
};

#endif
