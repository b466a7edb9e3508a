#ifndef QVQSAOUTLINE_H
#define QVQSAOUTLINE_H

#include "qvxmlscanner.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where the parts of an ASCII scene document stand in its text, taken in one
// scan so that the loader can read the document object by object instead of
// as one tree: the object elements of each section, and the identifiers
// that the long lists name (the "Child" entries of a hierarchy's "Children",
// the entries of the root's "World"), which are taken out of the objects'
// text and kept here as plain texts. A section or list element counts in
// its first occurrence only, as the loader reads it. The "TextureUnit"
// elements of a texture property that name a unit beyond the texture units
// the scan is given are left out of the property's text as the scan meets
// them, so that nothing is ever made for them, not even their elements.
// The outline keeps offsets, not the text.
class qvQSAOutline : private qvXMLScanner::Handler
{
public:
    // The sections in the order the loader reads them, then the root.
    enum Section
    {
        RENDER_PROPERTIES,
        RENDER_PROPERTY_SETS,
        TRANSFORMS,
        VERTEX_CONTAINERS,
        GEOMETRIES,
        LIGHTS,
        SHAPES,
        HIERARCHY,
        ROOT,
        SECTION_COUNT
    };

    // A run of identifiers in the outline's store.
    struct Identifiers
    {
        std::size_t first = 0;
        std::size_t count = 0;
    };

    // One element of a section (for the root: the root element itself).
    struct Piece
    {
        std::size_t begin = 0;
        std::size_t end = 0;
        // The content taken out of the piece's text (a hierarchy's
        // "Children", the root's "World"); empty when none.
        std::size_t cutBegin = 0;
        std::size_t cutEnd = 0;
        bool cut = false;
        // What the cut content named, and how many elements it held.
        Identifiers entries;
        std::size_t elements = 0;
        // The refused texture units left out of a texture property's text:
        // a run of the outline's gaps (a piece has a cut or gaps, never both).
        std::size_t firstGap = 0;
        std::size_t gapCount = 0;
    };

    // The texture unit that a "TextureUnit" element's "Unit" text names
    // (an absent or empty text names unit 0), when a texture property of
    // that many units has it; false for a unit beyond them and for a text
    // that is no unit number at all.
    static bool textureUnitOf(const char* text, unsigned units, unsigned& unit);

    // Scans the text for a loader whose texture properties have
    // textureUnits units. Throws the scanner's qvXMLException for a
    // malformed document; false when it has no element.
    bool scan(std::string_view text, const std::string& fileName, unsigned textureUnits);
    // Forgets everything and gives its memory back: an outline lives as long
    // as its loader, which is idle between reads.
    void clear();
    // Forgets the object elements of the sections (and the text left out of
    // them) once they are read; the root and the identifiers stay.
    void releaseObjects();

    bool hasSection(Section section) const { return m_bPresent[section]; }
    // The object elements of a section in document order.
    const std::vector<Piece>& objects(Section section) const { return m_Objects[section]; }
    // The root element (when hasSection(ROOT)).
    const Piece& root() const { return m_Root; }

    // The text of a piece with its cut content and its gaps left out.
    void appendText(std::string_view text, const Piece& piece, std::string& out) const;

    // Adds an identifier to the store, for lists read from elements.
    void addIdentifier(std::string_view oid);
    // The identifier at i of the store (never empty).
    const char* identifier(std::size_t i) const { return m_Texts.data() + m_Starts[i]; }
    std::size_t identifierCount() const { return m_Starts.size(); }

private:
    void startElement(const qvXMLScanner::Element& element) override;
    void endElement(const qvXMLScanner::Element& element) override;
    // The list of the current piece begins at this element.
    void openList(const qvXMLScanner::Element& element);
    // An entry of the open list: its "OID" goes to the store.
    void takeEntry(const qvXMLScanner::Element& element);
    // A "TextureUnit" of the current texture property begins: one its
    // property cannot have is to be left out.
    void startTextureUnit(const qvXMLScanner::Element& element);
    // The refused texture unit ends: its text becomes a gap, or joins the
    // gap before it when only blanks stand between them.
    void endRefusedUnit(const qvXMLScanner::Element& element);

    std::string_view m_text;
    bool m_bPresent[SECTION_COUNT] = {};
    std::vector<Piece> m_Objects[SECTION_COUNT];
    Piece m_Root;
    // Where the scan stands: the section (or SECTION_COUNT outside any),
    // and the piece whose list it is in, if any.
    Section m_current = SECTION_COUNT;
    Piece* m_pPiece = nullptr;
    bool m_bListOpen = false;
    bool m_bListSeen = false;
    // The texture units a property has; whether the scan is in a texture
    // property, and in a unit of it that is refused.
    unsigned m_nTextureUnits = 0;
    bool m_bInTextureProperty = false;
    bool m_bInRefusedUnit = false;
    // Where the refused unit begins.
    std::size_t m_nRefusedBegin = 0;
    // The left-out ranges [first, second) of the text, in document order.
    std::vector<std::pair<std::size_t, std::size_t>> m_Gaps;
    std::string_view m_entryName;
    // The identifiers, each followed by a zero byte.
    std::string m_Texts;
    std::vector<std::size_t> m_Starts;
};

#endif
