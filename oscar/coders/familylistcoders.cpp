/*
 * Writes the lists of service families with their versions, for the main session or for a service
 * session. Both coders choose a table by the packet's ServiceMode and let familyList() lay it out.
 * Only the client-ready list adds the tool fields to each row.
 */
#include "coders/familylistcoders.h"

#include <optional>

namespace NZylNetwork::NOscar {

namespace {

struct FamilyVersion
{
    unsigned short family;
    unsigned short version;
};

// Rows go out in table order, for both SNACs.
FamilyVersion const kMainFamilies[] = {
    { 0x0022, 1 },
    { 0x0001, 4 },
    { 0x0013, 4 },
    { 0x0002, 1 },
    { 0x0003, 1 },
    { 0x0015, 1 },
    { 0x0004, 1 },
    { 0x0006, 1 },
    { 0x0009, 1 },
    { 0x000A, 1 },
    { 0x000B, 1 },
};
FamilyVersion const kServiceFamilies[] = {
    { 0x0001, 4 },
    { 0x0010, 1 },
};

constexpr unsigned short kMainToolId = 0x0110;
constexpr unsigned short kServiceToolId = 0x0010;
constexpr unsigned short kToolVersion = 0x164F;

// The rows of a_families, each followed by the tool when there is one.
template <size_t N>
QByteArray familyList(FamilyVersion const (&a_families)[N], std::optional<unsigned short> a_toolId = std::nullopt)
{
    // A row takes 4 bytes, or 8 with a tool: the eleven main families give 44 or 88 bytes.
    return CFlapCoder::gather([&](QIODevice* a_list) {
        for (FamilyVersion const& row : a_families) {
            CCoder::writeInteger(a_list, row.family, true);
            CCoder::writeInteger(a_list, row.version, true);
            if (a_toolId) {
                CCoder::writeInteger(a_list, *a_toolId, true);
                CCoder::writeInteger(a_list, kToolVersion, true);
            }
        }
    });
}

} // namespace

qint64 CClientReadyCoder::write(QIODevice* a_device)
{
    bool const service = packet()->value<unsigned int>(NValues::ServiceMode) != 0;
    return writeSnacData(
        a_device, service ? familyList(kServiceFamilies, kServiceToolId) : familyList(kMainFamilies, kMainToolId));
}

qint64 CCapabilitiesCoder::write(QIODevice* a_device)
{
    // The test is narrower than in CClientReadyCoder: ServiceMode 1 gives the main list here but
    // the service list there.
    bool const service = packet()->value<unsigned int>(NValues::ServiceMode) == kIconServiceMode;
    return writeSnacData(a_device, service ? familyList(kServiceFamilies) : familyList(kMainFamilies));
}

} // namespace NZylNetwork::NOscar
