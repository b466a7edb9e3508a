#ifndef QVRCDATA_H
#define QVRCDATA_H

// Intrusive reference count shared by every scene-graph object. A new object
// holds no reference; each holder calls ref() before keeping a pointer and
// unref() when it lets go. The unref() that takes the count to zero destroys
// the object through its virtual destructor, so nobody deletes one directly.
class qvRCData
{
public:
    qvRCData() : m_nRefCount(0) {}
    // A copy is a new object: it starts without references.
    qvRCData(const qvRCData&) : m_nRefCount(0) {}
    qvRCData& operator=(const qvRCData&) { return *this; }

    void ref() { ++m_nRefCount; }
    void unref()
    {
        if (m_nRefCount == 0 || --m_nRefCount == 0)
            delete this;
    }
    // Drops one reference and never destroys, for handing an object back to
    // a caller that takes over ownership.
    void unrefNoDelete()
    {
        if (m_nRefCount > 0)
            --m_nRefCount;
    }
    unsigned getRefCount() const { return m_nRefCount; }

protected:
    virtual ~qvRCData() {}

private:
    unsigned m_nRefCount;
};

#endif
