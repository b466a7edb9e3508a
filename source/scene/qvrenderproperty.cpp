/*
 * Base render property; its constructor only sets the object type tag.
 */
#include "scene/qvrenderproperty.h"

qvRenderProperty::qvRenderProperty()
{
    setObjectType(QV_RENDER_PROPERTY);
}

qvRenderProperty::~qvRenderProperty()
{
}
