#include "files/Crc32.h"

#include <array>

namespace {

constexpr std::uint32_t Polynomial = 0xEDB88320u;

// Tables[0] is the classic byte-at-a-time table; Tables[k] advances a byte
// that still has k more bytes behind it, so eight bytes fold in at once
// (slicing by eight). A checkpoint of the largest system holds megabytes,
// and a byte at a time would cost more than building the bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables()
{
    std::array<std::array<std::uint32_t, 256>, 8> Tables{};
    for (std::uint32_t I = 0; I < 256; ++I) {
        std::uint32_t C = I;
        for (int Bit = 0; Bit < 8; ++Bit)
            C = (C & 1u) != 0 ? (C >> 1) ^ Polynomial : C >> 1;
        Tables[0][I] = C;
    }
    for (std::uint32_t I = 0; I < 256; ++I)
        for (std::size_t K = 1; K < 8; ++K)
            Tables[K][I] = (Tables[K - 1][I] >> 8) ^ Tables[0][Tables[K - 1][I] & 0xFFu];
    return Tables;
}

constexpr auto Tables = MakeTables();

} // namespace

std::uint32_t Crc32(std::string_view Bytes, std::uint32_t Previous)
{
    std::uint32_t C = ~Previous;
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    std::size_t Left = Bytes.size();
    for (; Left >= 8; Left -= 8, P += 8) {
        const std::uint32_t Low = C ^ (std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 |
                                       std::uint32_t(P[3]) << 24);
        C = Tables[7][Low & 0xFFu] ^ Tables[6][(Low >> 8) & 0xFFu] ^ Tables[5][(Low >> 16) & 0xFFu] ^
            Tables[4][Low >> 24] ^ Tables[3][P[4]] ^ Tables[2][P[5]] ^ Tables[1][P[6]] ^ Tables[0][P[7]];
    }
    for (; Left > 0; --Left, ++P)
        C = (C >> 8) ^ Tables[0][(C ^ *P) & 0xFFu];
    return ~C;
}
