#include "qvuuid.h"

#include <cstring>
#include <uuid/uuid.h>

long qvUuidCreate(qvUUID* pUuid)
{
    if (!pUuid)
        return QV_RPC_S_UUID_NO_ADDRESS;
    uuid_t raw;
    uuid_generate_random(raw);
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
