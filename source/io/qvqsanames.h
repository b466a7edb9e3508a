#ifndef QVQSANAMES_H
#define QVQSANAMES_H

#include "io/qvnametable.h"
#include "scene/qvcamera.h"
#include "scene/qvlight.h"
#include "scene/qvquadricshape.h"
#include "scene/qvswitch.h"

// The names of the ASCII scene format that its loader and its saver share:
// the file mark, the sections and the names of enumerated values. Each
// table is the one place a name stands, so what the saver writes is what
// the loader looks for.
namespace qvQSANames
{
using qvNameTable::Entry;
using qvNameTable::findValue;
using qvNameTable::toName;
using qvNameTable::toValue;

// The text of "Version" under "Header" starts with the mark; the saver
// writes the version after it.
const char kFormatMark[] = "###quorvantaASCIISceneFile###";
const char kVersion[] = "1.0b";

const char kHeader[] = "Header";
// The sections that hold objects, in document order, each object in the
// section of its kind.
const char* const kObjectSections[] = {
    "RenderProperties", "RenderPropertySets", "Transforms", "VextexContainers",
    "Geometries",       "Lights",             "Shapes",     "Hierarchy",
};
const std::size_t kObjectSectionCount = sizeof(kObjectSections) / sizeof(kObjectSections[0]);
// The last section, and its parts: the scene camera, the entity network's
// file and the world's entries.
const char kRoot[] = "Root";
const char kCamera[] = "Camera";
const char kEntities[] = "Entities";
const char kWorld[] = "World";

// The saver writes any value outside a table under the name the table's
// fallback gives; the loader reads any name outside it as the fallback value.
const Entry<qvCamera::qvCameraRotationMode> kRotationModes[] = {
    {"QV_STD_MODE", qvCamera::QV_STD_MODE},
    {"QV_FIRST_PERSON_MODE", qvCamera::QV_FIRST_PERSON_MODE},
    {"QV_THIRD_PERSON_MODE", qvCamera::QV_THIRD_PERSON_MODE},
};
const char kUnknownRotationModeName[] = "QV_FIRST_PERSON_MODE";
const qvCamera::qvCameraRotationMode kUnknownRotationMode = qvCamera::QV_STD_MODE;

const Entry<qvSwitch::VISIBLE_TYPE> kSwitchTypes[] = {
    {"QV_SWITCH_ACTIVE", qvSwitch::QV_SWITCH_ACTIVE},
    {"QV_SWITCH_HIDE", qvSwitch::QV_SWITCH_HIDE},
    {"QV_SWITCH_ALL", qvSwitch::QV_SWITCH_ALL},
};
const char kUnknownSwitchTypeName[] = "QV_SWITCH_ALL";
const qvSwitch::VISIBLE_TYPE kUnknownSwitchType = qvSwitch::QV_SWITCH_ALL;

const Entry<qvLight::qvLightAttenuation> kAttenuations[] = {
    {"NONE", qvLight::NONE},
    {"CONSTANT", qvLight::CONSTANT},
    {"LINEAR", qvLight::LINEAR},
    {"QUADRATIC", qvLight::QUADRATIC},
};
const char kUnknownAttenuationName[] = "NONE";
const qvLight::qvLightAttenuation kUnknownAttenuation = qvLight::NONE;

// The orientation of a three-dimensional text, a child of its element
// written only when it is not the default (all four values 0): the angle
// in degrees, then the axis it turns about, in the order getOrientation
// gives them. A value the file leaves out reads as 0.
const char kTextOrientation[] = "Orientation";
const char* const kTextOrientationValues[] = {"Angle", "X", "Y", "Z"};

// The kinds of quadric ("Type" of a quadric shape's element). A kind
// outside the table is written without "Type", and an unknown "Type" reads
// as no parameters at all.
const Entry<qvQuadricShape::QuadricType> kQuadricTypes[] = {
    {"CYLINDER", qvQuadricShape::CYLINDER},
    {"DISK", qvQuadricShape::DISK},
    {"SPHERE", qvQuadricShape::SPHERE},
    {"PARTIAL_DISK", qvQuadricShape::PARTIAL_DISK},
};
}

#endif
