#ifndef QVUUID_H
#define QVUUID_H

#include <cstdint>

// The platform's UUID record and the three functions the scene graph uses to
// make assembly identifiers. Fields are in the structure's own order: the
// first three hold the leading groups as numbers, the last the eight bytes of
// the final two groups in storage order.
struct qvUUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

enum : long
{
    QV_RPC_S_OK = 0,
    QV_RPC_S_UUID_LOCAL_ONLY = 1824,
    QV_RPC_S_UUID_NO_ADDRESS = 1739
};

// Fills a new random UUID; answers QV_RPC_S_OK.
long qvUuidCreate(qvUUID* pUuid);
// Clears the UUID to the nil UUID; answers QV_RPC_S_OK.
long qvUuidCreateNil(qvUUID* pUuid);
// True when every field is zero; a null pointer counts as nil.
bool qvUuidIsNil(const qvUUID* pUuid);

#endif
