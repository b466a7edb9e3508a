#include "base/qvclassidgenerator.h"

#include "qvuuid.h"

#include <loki/Singleton.h>

#include <ctime>

namespace
{
typedef Loki::SingletonHolder<qvClassIDGenerator> GeneratorHolder;

const char kUpper[] = "0123456789ABCDEF";
const char kLower[] = "0123456789abcdef";

// The lowest digits*4 bits of value in hexadecimal, zero-padded.
char* putHex(char* p, unsigned long value, int digits, const char* alphabet)
{
    for (int i = digits - 1; i >= 0; --i)
        p[digits - 1 - i] = alphabet[(value >> (4 * i)) & 0xFu];
    return p + digits;
}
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
    // The same text as "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}"
    // (Data3 in lower case), written without the cost of formatted output.
    char text[38];
    char* p = text;
    *p++ = '{';
    p = putHex(p, uuid.Data1, 8, kUpper);
    *p++ = '-';
    p = putHex(p, uuid.Data2, 4, kUpper);
    *p++ = '-';
    p = putHex(p, uuid.Data3, 4, kLower);
    *p++ = '-';
    p = putHex(p, uuid.Data4[0], 2, kUpper);
    p = putHex(p, uuid.Data4[1], 2, kUpper);
    *p++ = '-';
    for (int i = 2; i < 8; ++i)
        p = putHex(p, uuid.Data4[i], 2, kUpper);
    *p++ = '}';
    guid.assign(text, static_cast<size_t>(p - text));
}
