#ifndef QVPRIMITIVE_H
#define QVPRIMITIVE_H

#include "scene/qvshape.h"

// Base of the generated shapes (cube, sphere, plane, terrain, tube, text):
// a shape with a tessellation in two directions, whose meaning each primitive
// decides. The shape is rebuilt from it by its next load.
class qvPrimitive : public qvShape
{
public:
    explicit qvPrimitive(CollisionType type = BOUNDINGSPHERE, ObjectState state = PASSIVE);

    static qvObjectType getClassType() { return QV_PRIMITIVE; }

    // The most vertices one primitive builds: a tessellation (or a tube's
    // ring count) that asks for more builds nothing. Fuzzing builds take a
    // far lower bound: a file of some hundred bytes may ask for the largest
    // mesh, and building it under the sanitizers would take the fuzzer's
    // time from the readers; the checks are the same either way.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static const unsigned kMaxVertices = 1u << 12;
#else
    static const unsigned kMaxVertices = 1u << 21;
#endif
    // The largest stored count in one direction that the scene readers
    // accept; they refuse larger ones, and counts whose product passes
    // kMaxVertices, and leave the primitive as it was.
    static const unsigned kMaxTesselation = 4097;

    // The stored counts: one more than the values last given to setTesselation.
    virtual void getTesselation(unsigned& u, unsigned& v) const;
    // Stores u + 1 and v + 1, a 0 counting as 1; rebuilds nothing.
    virtual void setTesselation(unsigned u, unsigned v);

protected:
    ~qvPrimitive() override;

    unsigned m_nTesselationU;
    unsigned m_nTesselationV;
};

#endif
