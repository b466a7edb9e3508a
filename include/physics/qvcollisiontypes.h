#ifndef QVCOLLISIONTYPES_H
#define QVCOLLISIONTYPES_H

// How an object is treated when another object is tested against it. The
// enumerators carry the names the scene files use. The underlying type is
// fixed so that a value read from a file outside the range stays a defined
// value that the factory can refuse.
enum CollisionType : int
{
    BOUNDINGSPHERE = 0,     // a sphere around its collision centre
    BOUNDINGBOX = 1,        // its accumulated box
    BOUNDINGFACESET = 2,    // nothing: no test is made against it
    TERRAINCOLLISIONSET = 3 // a terrain grid
};

// The role of a collision object. The enumerators carry the names the scene
// files use.
enum ObjectState : int
{
    ACTIVE = 0, // moves, runs its handlers and tests against the others
    PASSIVE = 1 // only tested against
};

#endif
