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

    const std::string& getAssemblyID() const { return m_strAssemblyID; }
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
    qvObjectType m_nObjectType;
    int32_t m_nObjectID;
    std::string m_strAssemblyID;
};

#endif
