#include "render/qvtexturestorage.h"

#include "render/qvimagelibrary.h"

#include "qvgl.h"
#include "qvglstatescope.h"

#include <loki/Singleton.h>

namespace
{
typedef Loki::SingletonHolder<qvTextureStorage> StorageHolder;

qvTextureStorage* g_pLive = nullptr;
}

qvTextureStorage::qvTextureStorage() : m_bRenderer(false)
{
    ilInit();
    iluInit();
    ilEnable(IL_CONV_PAL);
    ilutEnable(ILUT_OPENGL_CONV);
    bindRenderer();
    g_pLive = this;
}

qvTextureStorage::~qvTextureStorage()
{
    g_pLive = nullptr;
    m_Images.clear();
}

qvTextureStorage& qvTextureStorage::instance()
{
    return StorageHolder::Instance();
}

qvTextureStorage* qvTextureStorage::existing()
{
    return g_pLive;
}

bool qvTextureStorage::add(const std::string& name, qvTextureImage* image)
{
    if (!image)
        return false;
    return m_Images.emplace(name, image).second;
}

void qvTextureStorage::remove(const std::string& name)
{
    m_Images.erase(name);
}

qvTextureImage* qvTextureStorage::find(const std::string& name) const
{
    auto it = m_Images.find(name);
    return it == m_Images.end() ? nullptr : it->second;
}

bool qvTextureStorage::bindRenderer()
{
    // ILUT reads the context's limits (largest texture) when its renderer
    // starts: started without a context it would keep a guess.
    if (!m_bRenderer && qvGL::hasGLContext())
    {
        // Starting, it also switches texturing on and sets the pixel
        // store: the host's context must not keep that.
        const qvGL::StateScope glState;
        m_bRenderer = ilutRenderer(ILUT_OPENGL) == IL_TRUE;
    }
    return m_bRenderer;
}
