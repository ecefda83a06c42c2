// Binary files of the tests (the vegetation shapefile pair): read whole,
// written whole, and patched in place with little- and big-endian values.
//
// Offsets in the fixture polyz.shp (three PolygonZ records, the first a
// ring of 5 points): record 1 header at 100 (number, content length), its
// content at 108 (type, box, NumParts at 144, NumPoints at 148, parts at
// 152).  polyz.dbf: record count at 4, header length at 8, record length at
// 10, the length of field 2 at 80.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zephra_test {

inline std::vector<unsigned char> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<unsigned char>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void put_le32(std::vector<unsigned char>& b, std::size_t off, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[off + k] = static_cast<unsigned char>(v >> (8 * k));
}
inline void put_be32(std::vector<unsigned char>& b, std::size_t off, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[off + k] = static_cast<unsigned char>(v >> (8 * (3 - k)));
}
inline void put_le16(std::vector<unsigned char>& b, std::size_t off, std::uint16_t v) {
    b[off] = static_cast<unsigned char>(v);
    b[off + 1] = static_cast<unsigned char>(v >> 8);
}

inline std::uint32_t le16_at(const std::vector<unsigned char>& b, std::size_t off) {
    return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8);
}

// The first byte (the deletion flag) of record i (from 0) of a .dbf.
inline std::size_t dbf_record_start(const std::vector<unsigned char>& dbf, std::size_t i) {
    return le16_at(dbf, 8) + i * le16_at(dbf, 10);
}

}  // namespace zephra_test
