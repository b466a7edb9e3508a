#include "components/qvmeshskin.h"

#include "base/qvtextlines.h"
#include "render/qvtextureimage.h"
#include "render/qvtexturestorage.h"

#include "qvrcptr.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace
{
const char* const kLoadPrefix = "Load skin : ";
const char* const kTexturePrefix = "Loading skin : ";

// The line without the carriage return of a CRLF file and without the
// blanks after its last field.
void trimLineEnd(std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    line.erase(end);
}

// The fields of a line: the runs of text between runs of ',' and ' '.
void splitFields(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t at = line.find_first_not_of(", ");
    while (at != std::string::npos)
    {
        const std::size_t end = line.find_first_of(", ", at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(", ", end);
    }
}

// The skin file's own directory: up to and including its last '\' or '/';
// empty when it has none. A ',' belongs to the file's name.
std::string skinDirectory(const std::string& skinFile)
{
    const std::size_t at = skinFile.find_last_of("\\/");
    return at == std::string::npos ? std::string() : skinFile.substr(0, at + 1);
}

std::ifstream openSkinFile(const std::string& skinFile)
{
    std::ifstream in(skinFile);
    if (!in)
        throw std::runtime_error(std::string(kLoadPrefix) + "Couldn't open skin file: " + skinFile);
    return in;
}

// The image's bare name: after the last '/' or '\', whichever comes last,
// so that no directory of the path (not "..\" after a '/' either) leads
// away from the skin's own directory.
std::string bareName(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}
}

qvMeshSkin::qvMeshSkin()
{
}

qvMeshSkin::qvMeshSkin(const std::string& name) : m_strName(name)
{
}

qvMeshSkin::qvMeshSkin(const qvMeshSkin& other) = default;
qvMeshSkin& qvMeshSkin::operator=(const qvMeshSkin& other) = default;

qvMeshSkin::~qvMeshSkin()
{
}

void qvMeshSkin::load(const std::string& skinFile)
{
    std::ifstream in = openSkinFile(skinFile);
    read(in, skinFile, nullptr);
}

void qvMeshSkin::load(const std::string& skinFile, std::vector<std::string>& failures)
{
    std::ifstream in = openSkinFile(skinFile);
    read(in, skinFile, &failures);
}

void qvMeshSkin::load(std::istream& in, const std::string& skinFile)
{
    read(in, skinFile, nullptr);
}

void qvMeshSkin::read(std::istream& in, const std::string& skinFile, std::vector<std::string>* pFailures)
{
    // What this call adds is given back when it fails part way.
    const unsigned before = m_Textures.getNumberOfElements();
    try
    {
        forEachSurface(in, skinFile, [&](const std::string& image, const std::string& surface) {
            try
            {
                addTexture(image, surface);
            }
            catch (const std::runtime_error& error)
            {
                const std::string failure = std::string(kLoadPrefix) + "Error loading texture in : " + skinFile +
                                            " skin file! " + error.what();
                if (!pFailures)
                    throw std::runtime_error(failure);
                pFailures->push_back(failure);
            }
        });
    }
    catch (...)
    {
        while (m_Textures.getNumberOfElements() > before)
        {
            m_Textures.getLast().m_First->unref();
            m_Textures.popBack();
        }
        throw;
    }
}

bool qvMeshSkin::canBeRead(const std::vector<std::string>& skinFiles)
{
    try
    {
        for (const std::string& skinFile : skinFiles)
        {
            std::ifstream in(skinFile);
            if (!in)
                return false;
            forEachSurface(in, skinFile, [](const std::string&, const std::string&) {});
        }
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
    return true;
}

void qvMeshSkin::forEachSurface(std::istream& in, const std::string& skinFile,
                                const std::function<void(const std::string&, const std::string&)>& surface)
{
    const std::string directory = skinDirectory(skinFile);
    std::string line;
    std::vector<std::string> fields;
    while (qvReadTextLine(in, line))
    {
        trimLineEnd(line);
        if (qvStartsWith(line, "//") || qvStartsWith(line, "tag_"))
            continue;
        splitFields(line, fields);
        if (fields.size() < 2)
            throw std::runtime_error(std::string(kLoadPrefix) + "Syntax error in: " + skinFile + " skin file! " +
                                     "Line is : " + (fields.empty() ? std::string() : fields[0]));
        surface(directory + bareName(fields[1]), fields[0]);
    }
}

void qvMeshSkin::addTexture(const std::string& textureFile, const std::string& surfaceName)
{
    // Surfaces that name one image, in one skin or in several, share its
    // texture: a skin of many lines must not make one texture a line.
    qvRCPtr<qvTextureImage> image(qvTextureStorage::instance().find(textureFile));
    if (!image)
    {
        image.reset(new qvTextureImage);
        if (!image->createImage(textureFile, textureFile, QV_TEXTURE_MIPMAPPED))
            throw std::runtime_error(std::string(kTexturePrefix) + "Couldn't load skin texture: " + textureFile +
                                     " (" + image->getFailure() + ")");
    }
    m_Textures.pushBack(SurfaceTexture(image.get(), surfaceName));
    // The list's entry holds a reference of its own.
    image->ref();
}

unsigned qvMeshSkin::getFirstTextureID() const
{
    const qvDCListNode<SurfaceTexture>* pHead = m_Textures.getHead();
    return pHead ? pHead->m_Value.m_First->getTexture() : 0u;
}

unsigned qvMeshSkin::getTextureID(const std::string& surfaceName) const
{
    for (const qvDCListNode<SurfaceTexture>* pNode = m_Textures.getHead(); pNode; pNode = pNode->getNext())
        if (pNode->m_Value.m_Second == surfaceName)
            return pNode->m_Value.m_First->getTexture();
    return 0;
}

void qvMeshSkin::getTextureFileNames(qvDCList<std::string>& names) const
{
    for (const qvDCListNode<SurfaceTexture>* pNode = m_Textures.getHead(); pNode; pNode = pNode->getNext())
        names.pushBack(pNode->m_Value.m_First->getTextureFileName());
}

void qvMeshSkin::releaseTextures()
{
    for (qvDCListNode<SurfaceTexture>* pNode = m_Textures.getHead(); pNode; pNode = pNode->getNext())
        pNode->m_Value.m_First->unref();
    m_Textures.clear();
}
