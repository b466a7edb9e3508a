#include "base/qvclassid.h"

#include "base/qvclassidgenerator.h"

#include <cstdlib>
#include <sstream>

qvClassID::qvClassID()
    : m_nObjectType(QV_INVALID_OBJECT), m_nObjectID(0)
{
    qvClassIDGenerator& generator = qvClassIDGenerator::instance();
    generator.getNextID(m_nObjectID);
    generator.getGUIDString(m_strAssemblyID);
}

qvClassID::qvClassID(const qvClassID& other) = default;
qvClassID& qvClassID::operator=(const qvClassID& other) = default;
qvClassID::~qvClassID() = default;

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
    m_nObjectID = static_cast<int32_t>(std::atol(id.c_str()));
}

void qvClassID::setAssemblyID(const std::string& id)
{
    if (!id.empty())
        m_strAssemblyID = id;
}
