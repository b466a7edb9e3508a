/*
 * Identifies an object by its type, a numeric id taken from the shared generator on construction,
 * and an assembly id text made only on request. A copy takes the type and numeric id as they are.
 * It takes the other's assembly id through getAssemblyID and marks its own as made, so no new one
 * is generated for it.
 */
#include "base/qvclassid.h"

#include "base/qvclassidgenerator.h"

#include <cstdlib>
#include <sstream>

qvClassID::qvClassID()
    : m_nObjectType(QV_INVALID_OBJECT), m_nObjectID(0), m_bAssemblyIDMade(false)
{
    qvClassIDGenerator::instance().getNextID(m_nObjectID);
}

qvClassID::qvClassID(const qvClassID& other)
    : m_nObjectType(other.m_nObjectType),
      m_nObjectID(other.m_nObjectID),
      m_bAssemblyIDMade(true),
      m_strAssemblyID(other.getAssemblyID())
{
}

qvClassID& qvClassID::operator=(const qvClassID& other)
{
    if (this != &other)
    {
        m_nObjectType = other.m_nObjectType;
        m_nObjectID = other.m_nObjectID;
        m_strAssemblyID = other.getAssemblyID();
        m_bAssemblyIDMade = true;
    }
    return *this;
}

qvClassID::~qvClassID() = default;

void qvClassID::makeAssemblyID() const
{
    // A failure leaves the text empty for good, as it would have been had the
    // UUID been made with the identity.
    m_bAssemblyIDMade = true;
    qvClassIDGenerator::instance().getGUIDString(m_strAssemblyID);
}

std::string qvClassID::getObjectIDAsString() const
{
    std::ostringstream out;
    out << m_nObjectID;
    return out.str();
}

void qvClassID::setObjectID(const std::string& id)
{
    if (id.empty())
        return;
    // std::atol gives 0 for text that does not begin with a number, and the value is then cut to
    // 32 bits.
    m_nObjectID = static_cast<int32_t>(std::atol(id.c_str()));
}

void qvClassID::setAssemblyID(const std::string& id)
{
    if (id.empty())
        return;
    m_strAssemblyID = id;
    m_bAssemblyIDMade = true;
}
