#include "qvuuid.h"

#include <cstddef>
#include <cstring>
#include <sys/random.h>
#include <uuid/uuid.h>

namespace
{
// Random version-4 UUID bytes. Every scene object gets an assembly
// identifier, so a scene load asks for thousands; the kernel's random bytes
// are fetched for many identifiers at once rather than one call (and one
// re-seeding inside libuuid) each.
void randomUuidBytes(uuid_t raw)
{
    static const std::size_t kPerFetch = 256;
    thread_local unsigned char buffer[kPerFetch * sizeof(uuid_t)];
    thread_local std::size_t used = kPerFetch;
    if (used == kPerFetch)
    {
        std::size_t filled = 0;
        while (filled < sizeof(buffer))
        {
            const ssize_t n = getrandom(buffer + filled, sizeof(buffer) - filled, 0);
            if (n <= 0)
            {
                uuid_generate_random(raw);
                return;
            }
            filled += static_cast<std::size_t>(n);
        }
        used = 0;
    }
    std::memcpy(raw, buffer + used * sizeof(uuid_t), sizeof(uuid_t));
    ++used;
    raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40);
    raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80);
}
}

long qvUuidCreate(qvUUID* pUuid)
{
    if (!pUuid)
        return QV_RPC_S_UUID_NO_ADDRESS;
    uuid_t raw;
    randomUuidBytes(raw);
    // libuuid keeps the bytes in text order; the first three groups become
    // numbers so that formatting them gives the same text back.
    pUuid->Data1 = (uint32_t(raw[0]) << 24) | (uint32_t(raw[1]) << 16) | (uint32_t(raw[2]) << 8) | raw[3];
    pUuid->Data2 = uint16_t((raw[4] << 8) | raw[5]);
    pUuid->Data3 = uint16_t((raw[6] << 8) | raw[7]);
    std::memcpy(pUuid->Data4, raw + 8, 8);
    return QV_RPC_S_OK;
}

long qvUuidCreateNil(qvUUID* pUuid)
{
    if (!pUuid)
        return QV_RPC_S_UUID_NO_ADDRESS;
    std::memset(pUuid, 0, sizeof(*pUuid));
    return QV_RPC_S_OK;
}

bool qvUuidIsNil(const qvUUID* pUuid)
{
    if (!pUuid)
        return true;
    if (pUuid->Data1 || pUuid->Data2 || pUuid->Data3)
        return false;
    for (uint8_t b : pUuid->Data4)
        if (b)
            return false;
    return true;
}
