#ifndef QVCLASSID_H
#define QVCLASSID_H

#include "base/qvobjecttypes.h"

#include <cstdint>
#include <string>
#include <type_traits>

// Identity of a scene object or entity node: its object type, a numeric
// object identifier from a process-wide counter and an assembly identifier
// (a UUID text). Identifiers are 32 bits, as they are in the scene files.
class qvClassID
{
public:
    qvClassID();
    qvClassID(const qvClassID& other);
    qvClassID& operator=(const qvClassID& other);
    virtual ~qvClassID();

    static qvObjectType getClassType() { return QV_INVALID_OBJECT; }
    qvObjectType getObjectType() const { return m_nObjectType; }

    int32_t getObjectID() const { return m_nObjectID; }
    std::string getObjectIDAsString() const;
    void setObjectID(int32_t id) { m_nObjectID = id; }
    // An empty text changes nothing; otherwise the identifier is the text's
    // leading decimal number (0 when it has none).
    void setObjectID(const std::string& id);

    // Made on first request, so objects whose identity is read from a file
    // never pay for a UUID they would overwrite.
    const std::string& getAssemblyID() const
    {
        if (!m_bAssemblyIDMade)
            makeAssemblyID();
        return m_strAssemblyID;
    }
    // An empty text changes nothing; any other text is kept as it is.
    void setAssemblyID(const std::string& id);

    // True when this identity belongs to a T or to a class derived from T.
    template <class T>
    bool isKindOf() const
    {
        if constexpr (std::is_base_of<T, qvClassID>::value)
            return true;
        else
            return dynamic_cast<const T*>(this) != nullptr;
    }

protected:
    void setObjectType(qvObjectType type) { m_nObjectType = type; }

private:
    void makeAssemblyID() const;

    qvObjectType m_nObjectType;
    int32_t m_nObjectID;
    // The UUID text, made on first need unless a text was set before; stays
    // empty when no UUID could be made.
    mutable bool m_bAssemblyIDMade;
    mutable std::string m_strAssemblyID;
};

#endif
