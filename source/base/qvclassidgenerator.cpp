#include "base/qvclassidgenerator.h"

#include "qvuuid.h"

#include <loki/Singleton.h>

#include <cstdio>
#include <ctime>

namespace
{
typedef Loki::SingletonHolder<qvClassIDGenerator> GeneratorHolder;
}

qvClassIDGenerator::qvClassIDGenerator()
    : m_nCounter(static_cast<int32_t>(std::time(nullptr)))
{
}

qvClassIDGenerator::~qvClassIDGenerator()
{
    m_nCounter = 0;
}

qvClassIDGenerator& qvClassIDGenerator::instance()
{
    return GeneratorHolder::Instance();
}

void qvClassIDGenerator::getNextID(int32_t& id)
{
    // Wraps like the 32-bit counter it stands for instead of overflowing.
    m_nCounter = static_cast<int32_t>(static_cast<uint32_t>(m_nCounter) + 1u);
    id = m_nCounter;
}

void qvClassIDGenerator::getNextID(long& id)
{
    int32_t next = 0;
    getNextID(next);
    id = next;
}

void qvClassIDGenerator::getGUIDString(std::string& guid)
{
    qvUUID uuid;
    qvUuidCreateNil(&uuid);
    long status = qvUuidCreate(&uuid);
    if ((status & 0xFFFF) != 0)
        return;
    if (qvUuidIsNil(&uuid))
        return;
    char text[40];
    std::snprintf(text, sizeof(text), "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(uuid.Data1), unsigned(uuid.Data2), unsigned(uuid.Data3),
                  unsigned(uuid.Data4[0]), unsigned(uuid.Data4[1]), unsigned(uuid.Data4[2]), unsigned(uuid.Data4[3]),
                  unsigned(uuid.Data4[4]), unsigned(uuid.Data4[5]), unsigned(uuid.Data4[6]), unsigned(uuid.Data4[7]));
    guid = text;
}
