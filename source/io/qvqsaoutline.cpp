/*
 * Builds the outline in one pass of qvXMLScanner, which calls startElement and endElement with
 * each element's depth and offsets. Depth 1 picks the section, depth 2 opens an object piece (or,
 * under Root, the World list), depth 3 opens a hierarchy's Children, takes a World entry or starts
 * a TextureUnit, and depth 4 takes a Child. m_current, m_pPiece and the list and texture flags
 * carry the position between callbacks. m_text is set only during scan, since start tags are read
 * from it.
 */
#include "io/qvqsaoutline.h"

#include "io/qvqsanames.h"

#include "scene/qvhierarchy.h"
#include "scene/qvkindregistry.h"
#include "scene/qvtexturerenderproperty.h"

#include "qvxmlconverter.h"

#include <cstring>

namespace
{
// The Section values must follow the name table's order with ROOT right after them, because
// sectionName indexes the table by section.
static_assert(qvQSAOutline::ROOT == qvQSANames::kObjectSectionCount, "the object sections, then the root");

// The section name of a section of the outline.
const char* sectionName(int section)
{
    return section == qvQSAOutline::ROOT ? qvQSANames::kRoot : qvQSANames::kObjectSections[section];
}

// The class bits of the kind of that element name (none for a name of no kind).
auto classesOf(std::string_view name) -> decltype(qvObjectKind::classes)
{
    const qvObjectKind* pKind = qvKindRegistry::findByName(name);
    return pKind ? pKind->classes : 0;
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
}

bool qvQSAOutline::textureUnitOf(const char* text, unsigned units, unsigned& unit)
{
    unit = 0;
    // A null or empty text leaves unit 0, and a text the converter rejects fails. Any number then
    // passes only below units: with 8 units "7" passes and "8" fails, and with 0 units even unit 0
    // fails.
    if (text && *text && !qvXMLConverter::stringToValue(text, std::strlen(text), unit))
        return false;
    return unit < units;
}

void qvQSAOutline::releaseObjects()
{
    for (std::vector<Piece>& objects : m_Objects)
        std::vector<Piece>().swap(objects);
    std::vector<std::pair<std::size_t, std::size_t>>().swap(m_Gaps);
}

void qvQSAOutline::clear()
{
    m_text = std::string_view();
    releaseObjects();
    for (int i = 0; i < SECTION_COUNT; ++i)
        m_bPresent[i] = false;
    m_Root = Piece();
    m_current = SECTION_COUNT;
    m_pPiece = nullptr;
    m_bListOpen = false;
    m_bListSeen = false;
    m_bInTextureProperty = false;
    m_bInRefusedUnit = false;
    std::string().swap(m_Texts);
    std::vector<std::size_t>().swap(m_Starts);
}

bool qvQSAOutline::scan(std::string_view text, const std::string& fileName, unsigned textureUnits)
{
    clear();
    m_text = text;
    m_nTextureUnits = textureUnits;
    const bool hasTop = qvXMLScanner::scan(text, *this, fileName);
    m_text = std::string_view();
    // The lists are held while the scene grows: without the room their
    // growth left over.
    for (std::vector<Piece>& objects : m_Objects)
        objects.shrink_to_fit();
    return hasTop;
}

void qvQSAOutline::appendText(std::string_view text, const Piece& piece, std::string& out) const
{
    // Copies [begin, end) of the piece and skips each left-out range in turn. For example, a piece
    // [100, 300) cut at [150, 250) gives the text of [100, 150) and [250, 300). The ranges must
    // lie inside the piece, in order.
    std::size_t at = piece.begin;
    auto leaveOut = [&](std::size_t begin, std::size_t end) {
        out.append(text.substr(at, begin - at));
        at = end;
    };
    if (piece.cut)
        leaveOut(piece.cutBegin, piece.cutEnd);
    for (std::size_t i = piece.firstGap; i < piece.firstGap + piece.gapCount; ++i)
        leaveOut(m_Gaps[i].first, m_Gaps[i].second);
    out.append(text.substr(at, piece.end - at));
}

void qvQSAOutline::addIdentifier(std::string_view oid)
{
    // Empty identifiers are never stored, which keeps identifier() from returning an empty text.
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
        // A repeated or unknown section name leaves m_current at SECTION_COUNT, so the scan passes
        // over its whole subtree.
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
            // Every element of an object section becomes a piece, but only a hierarchy gets
            // m_pPiece, so only it can open Children. m_pPiece is taken after emplace_back,
            // because the vector may have moved its pieces.
            m_Objects[m_current].emplace_back();
            m_Objects[m_current].back().begin = element.begin;
            const auto classes = classesOf(element.name);
            m_pPiece = (classes & qvKindRegistry::classBit<qvHierarchy>()) ? &m_Objects[m_current].back() : nullptr;
            m_bListSeen = false;
            m_entryName = "Child";
            m_bInTextureProperty = (classes & qvKindRegistry::classBit<qvTextureRenderProperty>()) != 0;
        }
        break;
    case 3:
        // Under Root any depth-3 element is offered; takeEntry takes it only while the World list
        // is open.
        if (m_current == ROOT)
            takeEntry(element);
        else if (m_pPiece && !m_bListSeen && element.name == "Children")
            openList(element);
        else if (m_bInTextureProperty && element.name == "TextureUnit")
            startTextureUnit(element);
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
    // Counted even without an OID, so a piece's elements can exceed the identifiers stored for it.
    ++m_pPiece->elements;
    std::string oid;
    // The OID is read from the start tag alone, [begin, contentBegin), so no child text is
    // searched.
    if (qvXMLScanner::attribute(m_text.substr(element.begin, element.contentBegin - element.begin), "OID", oid))
        addIdentifier(oid);
}

void qvQSAOutline::startTextureUnit(const qvXMLScanner::Element& element)
{
    std::string text;
    const bool named =
        qvXMLScanner::attribute(m_text.substr(element.begin, element.contentBegin - element.begin), "Unit", text);
    unsigned unit = 0;
    if (textureUnitOf(named ? text.c_str() : nullptr, m_nTextureUnits, unit))
        return;
    m_bInRefusedUnit = true;
    m_nRefusedBegin = element.begin;
}

void qvQSAOutline::endRefusedUnit(const qvXMLScanner::Element& element)
{
    m_bInRefusedUnit = false;
    Piece& piece = m_Objects[m_current].back();
    // A piece's gaps are added while it is current, so its last gap is m_Gaps.back(). For example,
    // units at [200, 260) and [263, 330) with only a line break between them become one gap [200,
    // 330).
    if (piece.gapCount > 0 && isBlank(m_text.substr(m_Gaps.back().second, m_nRefusedBegin - m_Gaps.back().second)))
    {
        m_Gaps.back().second = element.end;
        return;
    }
    if (piece.gapCount == 0)
        piece.firstGap = m_Gaps.size();
    m_Gaps.emplace_back(m_nRefusedBegin, element.end);
    ++piece.gapCount;
}

void qvQSAOutline::endElement(const qvXMLScanner::Element& element)
{
    if (m_bInRefusedUnit && element.depth == 3)
        endRefusedUnit(element);
    // While a list is open, only the list element itself ends at this depth: World at depth 2
    // under Root, Children at depth 3 in a hierarchy. Their entries stand deeper.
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
        m_bInTextureProperty = false;
    }
}
