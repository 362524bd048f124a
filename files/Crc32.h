// CRC-32 (the polynomial of zlib, Ethernet and PNG, reflected, 0xEDB88320),
// written here so that a checksum needs no library.
#pragma once

#include <cstdint>
#include <string_view>

// The checksum of Bytes, continuing from Previous (0 for a fresh start), so
// that Crc32(B, Crc32(A)) == Crc32(A + B).
std::uint32_t Crc32(std::string_view Bytes, std::uint32_t Previous = 0);
