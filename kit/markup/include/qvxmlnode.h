#ifndef QVXMLNODE_H
#define QVXMLNODE_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class qvXMLElement;
class qvXMLDocument;
struct qvXMLReadNode;
struct qvXMLReadStorage;

// One node of an XML document tree: the document node, an element, a comment
// or a run of element text. A node owns its children; every node lives until
// it is removed from its parent or its document is cleared or destroyed, so
// callers may keep plain pointers to nodes for that long. Only the document
// node and elements have children; the document node holds comments and at
// most one element (the top-level element).
class qvXMLNode
{
public:
    // The kind of a node; callers test for ELEMENT (1) before they treat a
    // node as an element.
    enum TType
    {
        DOCUMENT = 0,
        ELEMENT = 1,
        COMMENT = 2,
        TEXT = 3,
        // Markup made elsewhere, written as it stands; never read.
        MARKUP = 4
    };

    // An index that means "at the end".
    static constexpr size_t npos = static_cast<size_t>(-1);

    virtual ~qvXMLNode();

    qvXMLNode(const qvXMLNode&) = delete;
    qvXMLNode& operator=(const qvXMLNode&) = delete;

    TType getElementType() const { return m_type; }
    // The element name; empty for the other kinds.
    const std::string& getName() const { return *m_pName; }
    qvXMLNode* getParent() const { return m_pParent; }

    // Element: its text, the text children joined in order. Comment, text
    // and markup node: their content. Document node: empty.
    std::string getValue() const;
    // Element: replaces every text child by one text child in front (none for
    // an empty text). Comment, text and markup node: replaces the content.
    // Ignored on the document node.
    void setValue(const std::string& text);

    // The child elements in document order (comments and texts are not counted).
    size_t getChildCount() const { return m_elements.size(); }
    // The i-th child element, null when i is out of range.
    qvXMLElement* getChild(size_t i) const;
    // The first child element of that name (case-sensitive), null when none.
    qvXMLElement* getChild(std::string_view name) const;

    // Every child node (elements, comments, texts) in document order.
    size_t getNodeCount() const { return m_nodes.size(); }
    qvXMLNode* getNode(size_t i) const;

    // Inserts a new child element before the child node at index (npos or an
    // index past the end appends). Null when this node takes no element
    // children (comments, texts, a document node that has its top element) or
    // the name is no valid XML name.
    qvXMLElement* addElement(const std::string& name, size_t index = npos);
    // Inserts a new comment before the child node at index. Null on a comment
    // or text node.
    qvXMLNode* addComment(const std::string& text, size_t index = npos);
    // Inserts a text child before the child node at index. Null unless this
    // is an element.
    qvXMLNode* addText(const std::string& text, size_t index = npos);
    // Inserts markup made elsewhere (elements written by qvXMLFStream::
    // appendNode, say) before the child node at index: written as it stands,
    // without escaping and without indentation, so it must be well formed
    // and end its lines itself. It is no element text (getValue of the
    // element leaves it out). Null unless this is an element.
    qvXMLNode* addMarkup(std::string text, size_t index = npos);
    // Removes and deletes a direct child (and its subtree); false when the
    // node is not a child of this one.
    bool removeNode(qvXMLNode* pChild);
    // Removes and deletes every child.
    void clearChildren();

    // True for a name that XML accepts as an element or attribute name.
    static bool isValidName(const std::string& name);

protected:
    qvXMLNode(TType type, const std::string& name);
    // A node of a read document: its name is kept by the document and its
    // content stays in the parsed text until the node is changed.
    qvXMLNode(TType type, const std::string* pName, const void* pSource);

    // The parsed node this one reads from; null once changed or when made
    // by hand.
    const void* m_pSource = nullptr;

    // Called by a read node before it takes memory of its own or a child
    // made by hand: its document must then take its tree apart node by node.
    void noteChange() const;

private:
    qvXMLNode* insertNode(qvXMLNode* pNode, size_t index);
    void rebuildElementIndex();
    // Deletes a node that is already out of every tree (its children too).
    static void destroy(qvXMLNode* pNode);
    // Document node: removes every child. A read tree that was never changed
    // holds nothing but arena memory, so it is dropped without a visit to
    // each node; the document frees the arena afterwards.
    void releaseReadTree();

    // The child lists of read nodes take their memory from the document's
    // arena, so that neither reading nor dropping a large document costs an
    // allocation per element; lists of nodes made by hand use the heap. The
    // arena keeps what it gave until the document goes, which a list never
    // outlives. Swaps and assignments carry the source with the memory.
    static void* arenaAllocate(qvXMLReadStorage* pStorage, size_t size);
    template <class T> struct ChildAllocator
    {
        typedef T value_type;
        typedef std::true_type propagate_on_container_copy_assignment;
        typedef std::true_type propagate_on_container_move_assignment;
        typedef std::true_type propagate_on_container_swap;

        ChildAllocator() = default;
        explicit ChildAllocator(qvXMLReadStorage* pArena) : pStorage(pArena) {}
        template <class U> ChildAllocator(const ChildAllocator<U>& other) : pStorage(other.pStorage) {}

        T* allocate(size_t n)
        {
            return pStorage ? static_cast<T*>(arenaAllocate(pStorage, n * sizeof(T))) : std::allocator<T>().allocate(n);
        }
        void deallocate(T* p, size_t n)
        {
            if (!pStorage)
                std::allocator<T>().deallocate(p, n);
        }
        template <class U> bool operator==(const ChildAllocator<U>& other) const { return pStorage == other.pStorage; }
        template <class U> bool operator!=(const ChildAllocator<U>& other) const { return pStorage != other.pStorage; }

        qvXMLReadStorage* pStorage = nullptr;
    };
    typedef std::vector<qvXMLNode*, ChildAllocator<qvXMLNode*>> NodeList;
    typedef std::vector<qvXMLElement*, ChildAllocator<qvXMLElement*>> ElementList;

    TType m_type;
    // Points at m_own for elements made by hand, at the document's copy of
    // the name for read elements, at an empty text for the other kinds.
    const std::string* m_pName;
    // The name of an element made by hand, or the content of a comment or
    // text node once set by hand.
    std::string m_own;
    qvXMLNode* m_pParent = nullptr;
    // Owned; nodes of a read document live in its arena (m_bInArena).
    NodeList m_nodes;
    // The element children of m_nodes in order, for indexed access.
    ElementList m_elements;
    bool m_bInArena = false;
    // Document node: some read node below has been changed.
    mutable bool m_bReadTreeChanged = false;

    friend class qvXMLDocument;
    friend struct qvXMLReadNode;
};

#endif
