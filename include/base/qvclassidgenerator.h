#ifndef QVCLASSIDGENERATOR_H
#define QVCLASSIDGENERATOR_H

#include <cstdint>
#include <string>

// Process-wide source of object identifiers and assembly identifiers, held by
// the Loki singleton holder. The counter starts at the current time in
// seconds and rises by one per object; it is never reset while loaded.
class qvClassIDGenerator
{
public:
    qvClassIDGenerator();
    ~qvClassIDGenerator();

    // The process-wide generator, created on first request.
    static qvClassIDGenerator& instance();

    void getNextID(int32_t& id);
    // The same for callers that keep identifiers in a long; the value is the
    // 32-bit identifier.
    void getNextID(long& id);
    // Writes a new UUID text; leaves the string as it was on any failure.
    void getGUIDString(std::string& guid);

private:
    int32_t m_nCounter;
};

#endif
