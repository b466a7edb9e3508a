#include "io/qvqsaoutline.h"

#include "io/qvqsanames.h"

#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"

namespace
{
static_assert(qvQSAOutline::ROOT == qvQSANames::kObjectSectionCount, "the object sections, then the root");

// The section name of a section of the outline.
const char* sectionName(int section)
{
    return section == qvQSAOutline::ROOT ? qvQSANames::kRoot : qvQSANames::kObjectSections[section];
}

bool isHierarchy(std::string_view name)
{
    const qvObjectKind* pKind = qvKindRegistry::findByName(name);
    return pKind && (pKind->classes & qvKindRegistry::classBit<qvHierarchy>());
}
}

void qvQSAOutline::clear()
{
    m_text = std::string_view();
    for (int i = 0; i < SECTION_COUNT; ++i)
    {
        m_bPresent[i] = false;
        m_Objects[i].clear();
    }
    m_Root = Piece();
    m_current = SECTION_COUNT;
    m_pPiece = nullptr;
    m_bListOpen = false;
    m_bListSeen = false;
    m_Texts.clear();
    m_Starts.clear();
}

bool qvQSAOutline::scan(std::string_view text, const std::string& fileName)
{
    clear();
    m_text = text;
    const bool hasTop = qvXMLScanner::scan(text, *this, fileName);
    m_text = std::string_view();
    return hasTop;
}

void qvQSAOutline::appendText(std::string_view text, const Piece& piece, std::string& out) const
{
    if (!piece.cut)
    {
        out.append(text.substr(piece.begin, piece.end - piece.begin));
        return;
    }
    out.append(text.substr(piece.begin, piece.cutBegin - piece.begin));
    out.append(text.substr(piece.cutEnd, piece.end - piece.cutEnd));
}

void qvQSAOutline::addIdentifier(std::string_view oid)
{
    if (oid.empty())
        return;
    m_Starts.push_back(m_Texts.size());
    m_Texts.append(oid);
    m_Texts.push_back('\0');
}

void qvQSAOutline::startElement(const qvXMLScanner::Element& element)
{
    switch (element.depth)
    {
    case 1:
        m_current = SECTION_COUNT;
        for (int i = 0; i < SECTION_COUNT; ++i)
        {
            if (element.name == sectionName(i) && !m_bPresent[i])
            {
                m_current = static_cast<Section>(i);
                m_bPresent[i] = true;
            }
        }
        if (m_current == ROOT)
        {
            m_Root.begin = element.begin;
            m_pPiece = &m_Root;
            m_bListSeen = false;
            m_entryName = std::string_view();
        }
        break;
    case 2:
        if (m_current == ROOT)
        {
            // The entries of "World" are its child elements, whatever their names.
            if (!m_bListSeen && element.name == qvQSANames::kWorld)
                openList(element);
        }
        else if (m_current != SECTION_COUNT)
        {
            m_Objects[m_current].emplace_back();
            m_Objects[m_current].back().begin = element.begin;
            m_pPiece = isHierarchy(element.name) ? &m_Objects[m_current].back() : nullptr;
            m_bListSeen = false;
            m_entryName = "Child";
        }
        break;
    case 3:
        if (m_current == ROOT)
            takeEntry(element);
        else if (m_pPiece && !m_bListSeen && element.name == "Children")
            openList(element);
        break;
    case 4:
        if (m_current != ROOT && m_current != SECTION_COUNT && element.name == m_entryName)
            takeEntry(element);
        break;
    default:
        break;
    }
}

void qvQSAOutline::openList(const qvXMLScanner::Element& element)
{
    m_bListOpen = true;
    m_bListSeen = true;
    m_pPiece->cut = true;
    m_pPiece->cutBegin = element.contentBegin;
    m_pPiece->cutEnd = element.contentBegin;
    m_pPiece->entries.first = m_Starts.size();
}

void qvQSAOutline::takeEntry(const qvXMLScanner::Element& element)
{
    if (!m_bListOpen)
        return;
    ++m_pPiece->elements;
    std::string oid;
    if (qvXMLScanner::attribute(m_text.substr(element.begin, element.contentBegin - element.begin), "OID", oid))
        addIdentifier(oid);
}

void qvQSAOutline::endElement(const qvXMLScanner::Element& element)
{
    const bool listEnds = m_bListOpen && element.depth == (m_current == ROOT ? 2u : 3u);
    if (listEnds)
    {
        m_bListOpen = false;
        m_pPiece->cutEnd = element.contentEnd;
        m_pPiece->entries.count = m_Starts.size() - m_pPiece->entries.first;
    }
    if (element.depth == 1 && m_current != SECTION_COUNT)
    {
        if (m_current == ROOT)
            m_Root.end = element.end;
        m_current = SECTION_COUNT;
        m_pPiece = nullptr;
    }
    else if (element.depth == 2 && m_current != ROOT && m_current != SECTION_COUNT)
    {
        m_Objects[m_current].back().end = element.end;
        m_pPiece = nullptr;
    }
}
