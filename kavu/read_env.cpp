// The initial-vegetation shapefile pair: Polygon or PolygonZ shapes from
// the .shp and one text field of the .dbf attribute table.  Both files are
// read whole and every count, index and length in them is checked against
// the file size and the other counts before it is used.
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fortran_format.hpp"
#include "veg_main.hpp"

namespace kavu {

namespace {

constexpr const char* kTag = "read_ENV";
// Shapefile shape type codes of Polygon and PolygonZ; no other type is accepted.
constexpr int kPolygon = 5;
constexpr int kPolygonZ = 15;
// Caps on the number of .shp records and of .dbf fields.
constexpr std::int64_t kMaxRecords = 100000;
constexpr std::int64_t kMaxFields = 128;
// Fixed sizes in bytes: the .shp file header, the .dbf table header and each .dbf field
// descriptor.
constexpr std::size_t kShpHeader = 100;
constexpr std::size_t kDbfHeader = 32;
constexpr std::size_t kDescriptor = 32;

using Bytes = std::vector<unsigned char>;

// Reads the whole file into bytes; false when it cannot be opened or the stream ends in a bad
// state.
bool read_file(const std::string& name, Bytes& bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes.shrink_to_fit();  // no spare capacity: a read past the end is caught by the tools
    return !in.bad();
}

// Reports an unreadable file on the console and stops through err_sub, which must not return since
// the function is declared noreturn.
[[noreturn]] void cannot_open(const std::string& name) {
    console_line(zephra::fio::list_write("ERROR in opening file", name));
    const std::string text = "file " + name + " does not exist or is being used by another program";
    console_line(text);
    err_sub(kTag, text);
}

// Bounds-checked little- and big-endian reads of a byte buffer.  Every read
// past the end stops the reading with the message of the caller.
class ByteView {
public:
    ByteView(const Bytes& b, std::string name) : b_(b), name_(std::move(name)) {}
    std::size_t size() const { return b_.size(); }
    // True when n bytes from off lie in the buffer; off is checked first, so size minus off cannot
    // wrap and off plus n is never formed. Example: off equal to size with n 0 is true.
    bool has(std::uint64_t off, std::uint64_t n) const {
        return off <= b_.size() && n <= b_.size() - off;
    }
    // Stops with a message naming the part and the file when the range is not in the buffer.
    void need(std::uint64_t off, std::uint64_t n, const std::string& what) const {
        if (!has(off, n)) err_sub(kTag, "ERROR: " + what + " in " + name_ + " is cut short");
    }
    // These readers do no bounds check of their own, so callers must check the range with has or
    // need first; le32 takes off+3 as the most significant byte.
    std::int32_t le32(std::size_t off) const {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | b_[off + static_cast<std::size_t>(k)];
        return static_cast<std::int32_t>(v);
    }
    // Big-endian, the order of the .shp file length and of the record headers.
    std::int32_t be32(std::size_t off) const {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | b_[off + static_cast<std::size_t>(k)];
        return static_cast<std::int32_t>(v);
    }
    std::uint32_t le16(std::size_t off) const {
        return static_cast<std::uint32_t>(b_[off]) | (static_cast<std::uint32_t>(b_[off + 1]) << 8);
    }
    // Eight little-endian bytes taken as the bit pattern of a double.
    double f64(std::size_t off) const {
        std::uint64_t v = 0;
        for (int k = 7; k >= 0; --k) v = (v << 8) | b_[off + static_cast<std::size_t>(k)];
        return std::bit_cast<double>(v);
    }
    unsigned char byte(std::size_t off) const { return b_[off]; }
    const std::string& name() const { return name_; }

private:
    const Bytes& b_;
    std::string name_;
};

std::string record_text(int i) { return "record " + std::to_string(i); }

// How the reports name the shapefile.
std::string shapefile_text(const std::string& name) { return "the vegetation shapefile " + name; }

// Reads the shapes of the .shp into L.ENpg.
void read_shapes(const ByteView& shp, VegLibrary& L) {
    if (!shp.has(0, kShpHeader)) err_sub(kTag, "ERROR: in reading shapefile header.");
    // The shape type sits little-endian at byte 32 of the header, and every record must repeat it.
    const int shape_type = shp.le32(32);
    if (shape_type != kPolygon && shape_type != kPolygonZ) {
        console_line("ERROR: wrong shapetype in reading shapefile.");
        console_line("only polygonz is supported");
        err_sub(kTag, "ERROR: wrong shapetype in reading shapefile.");
    }
    const bool with_z = shape_type == kPolygonZ;
    // The file length of the header (16-bit words) must not promise more
    // than the file holds; the records end there.
    const std::int64_t words = shp.be32(24);
    // 50 words is the 100-byte header alone; bytes past the stated length are ignored.
    if (words < 50 || static_cast<std::uint64_t>(words) * 2 > shp.size())
        err_sub(kTag, "ERROR: the file length in the header of " + shp.name() +
                          " does not match the file");
    const std::size_t end = static_cast<std::size_t>(words) * 2;

    L.ENpg.clear();
    std::size_t pos = kShpHeader;
    int i = 0;
    // Records numbered otherwise than 1, 2, 3 ...: the first, and how many.
    int misnumbered = 0, first_misnumbered = 0, first_number = 0;
    // Each record is an 8-byte big-endian header (number, content length in words) and then its
    // content; pos moves to the next record before the content is checked.
    while (pos < end) {
        ++i;
        if (i > kMaxRecords)
            err_sub(kTag, "ERROR: " + shapefile_text(shp.name()) + " holds more than " +
                              std::to_string(kMaxRecords) + " records");
        if (end - pos < 8)
            err_sub(kTag, "ERROR: the header of " + record_text(i) + " in " + shp.name() +
                              " is cut short");
        const std::int32_t number = shp.be32(pos);
        const std::int64_t content_words = shp.be32(pos + 4);
        // Misnumbering is only counted here and reported after the loop; the first case is kept
        // for the warning.
        if (number != i && misnumbered++ == 0) {
            first_misnumbered = i;
            first_number = number;
        }
        // Formed in 64 bits from a non-negative count, so a huge length cannot wrap below end.
        if (content_words < 0 || pos + 8 + static_cast<std::uint64_t>(content_words) * 2 > end)
            err_sub(kTag, "ERROR: the content length of " + record_text(i) + " in " + shp.name() +
                              " runs past the end of the file");
        const std::size_t c = pos + 8;  // content start
        const std::uint64_t length = static_cast<std::uint64_t>(content_words) * 2;
        pos = c + static_cast<std::size_t>(length);

        // 44 bytes: the shape type, four bounding-box doubles and the part and point counts.
        if (length < 44)
            err_sub(kTag, "ERROR: " + record_text(i) + " in " + shp.name() +
                              " is too short for a polygon");
        if (shp.le32(c) != shape_type)
            err_sub(kTag, "ERROR: " + record_text(i) + " in " + shp.name() +
                              " is not of the file's shape type");
        polygon_type p;
        p.xmin = shp.f64(c + 4);
        p.ymin = shp.f64(c + 12);
        p.xmax = shp.f64(c + 20);
        p.ymax = shp.f64(c + 28);
        p.num_parts = shp.le32(c + 36);
        p.num_points = shp.le32(c + 40);
        const std::int64_t np = p.num_parts, npts = p.num_points;
        // The counts must fit the record's content before anything is read.
        std::uint64_t need = 44;
        if (np >= 0 && npts >= 0) {
            // Example: a PolygonZ record with 1 part and 5 points needs 44 + 4 + 80 = 128 bytes,
            // plus 16 + 40 for z = 184, or 240 with measures.
            need += 4 * static_cast<std::uint64_t>(np) + 16 * static_cast<std::uint64_t>(npts);
            if (with_z) need += 16 + 8 * static_cast<std::uint64_t>(npts);
        }
        if (np < 0 || npts < 0 || need > length)
            err_sub(kTag, "ERROR: the part and point counts of " + record_text(i) + " in " +
                              shp.name() + " do not fit its content length");
        // Parts without points, points without parts and more parts than points are all refused.
        if ((npts > 0) != (np > 0) || np > npts)
            err_sub(kTag, "ERROR: " + record_text(i) + " in " + shp.name() + " has " +
                              std::to_string(np) + " parts for " + std::to_string(npts) +
                              " points");
        // The counts fix the content length (a PolygonZ record may add its
        // measures): a record longer than they say holds points that the
        // counts leave out.
        const std::uint64_t with_measures = need + 16 + 8 * static_cast<std::uint64_t>(npts);
        if (length != need && !(with_z && length == with_measures))
            err_sub(kTag, "ERROR: " + record_text(i) + " of " + shapefile_text(shp.name()) +
                              " holds " + std::to_string(length) + " bytes, but its " +
                              std::to_string(np) + " parts and " + std::to_string(npts) +
                              " points take " + std::to_string(need) +
                              (with_z ? " (" + std::to_string(with_measures) + " with measures)"
                                      : std::string()));

        // Part starts follow the fixed 44 bytes, then the x,y pairs, then for PolygonZ the z range
        // and values and the optional measures.
        std::size_t o = c + 44;
        p.part.resize(static_cast<std::size_t>(np));
        for (std::int64_t k = 0; k < np; ++k, o += 4) {
            const std::int32_t start = shp.le32(o);
            const std::int32_t before = k == 0 ? -1 : p.part[static_cast<std::size_t>(k - 1)] - 1;
            // Starts are 0-based in the file: the first must be 0 and each later one above the
            // previous and below the point count.
            if ((k == 0 && start != 0) || (k > 0 && start <= before) || start >= npts)
                err_sub(kTag, "ERROR: the part starts of " + record_text(i) + " in " +
                                  shp.name() + " are not increasing point indices");
            // Stored 1-based: starts 0 and 5 become 1 and 6.
            p.part[static_cast<std::size_t>(k)] = start + 1;
        }
        p.x.resize(static_cast<std::size_t>(npts));
        p.y.resize(static_cast<std::size_t>(npts));
        for (std::int64_t k = 0; k < npts; ++k, o += 16) {
            p.x[static_cast<std::size_t>(k)] = shp.f64(o);
            p.y[static_cast<std::size_t>(k)] = shp.f64(o + 8);
        }
        // z and m stay zero for a Polygon, and m also for a PolygonZ without measures.
        p.z.assign(static_cast<std::size_t>(npts), 0.0);
        p.m.assign(static_cast<std::size_t>(npts), 0.0);
        if (with_z) {
            p.zmin = shp.f64(o);
            p.zmax = shp.f64(o + 8);
            o += 16;
            for (std::int64_t k = 0; k < npts; ++k, o += 8)
                p.z[static_cast<std::size_t>(k)] = shp.f64(o);
            // The measures are optional in a PolygonZ record: read them when
            // the content holds them.
            if (length == with_measures) {
                p.mmin = shp.f64(o);
                p.mmax = shp.f64(o + 8);
                o += 16;
                for (std::int64_t k = 0; k < npts; ++k, o += 8)
                    p.m[static_cast<std::size_t>(k)] = shp.f64(o);
            }
        }
        L.ENpg.push_back(std::move(p));
    }
    // Counts every record read, before deleted or zero-area polygons are dropped.
    L.n_polygon = static_cast<std::int32_t>(L.ENpg.size());
    // The records are paired with the rows of the .dbf in file order.
    if (misnumbered > 0)
        warn(kTag, "WARNING: " + record_text(first_misnumbered) + " of " +
                       shapefile_text(shp.name()) + " is numbered " +
                       std::to_string(first_number) +
                       " (records numbered otherwise than by their place in the file: " +
                       std::to_string(misnumbered) +
                       "); each record is paired with the .dbf row of its place");
}

// Reads the field names of the .dbf and the chosen field of every record
// into the codes of the polygons; returns which records are flagged deleted.
std::vector<bool> read_codes(const ByteView& dbf, VegLibrary& L, const std::string& field) {
    dbf.need(0, kDbfHeader, "the table header");
    // Record count at byte 4, header length at byte 8 and record length at byte 10, all
    // little-endian.
    const std::int64_t nrec = dbf.le32(4);
    const std::uint32_t header_len = dbf.le16(8);
    const std::uint32_t record_len = dbf.le16(10);
    // The header must be 32 bytes, whole 32-byte descriptors and one terminator byte: 3 fields
    // give 129.
    if (header_len < kDbfHeader + 1 || (header_len - kDbfHeader - 1) % kDescriptor != 0)
        err_sub(kTag, "ERROR: the header length of " + dbf.name() +
                          " does not fit whole field descriptors");
    // Integer division drops the terminator: (129 - 32) / 32 = 3.
    const std::int64_t nfields = (header_len - kDbfHeader) / kDescriptor;
    if (nfields > kMaxFields)
        err_sub(kTag, "ERROR: " + dbf.name() + " has more than 128 fields");
    dbf.need(0, header_len, "the field descriptors");
    if (dbf.byte(header_len - 1) != 0x0D)
        err_sub(kTag, "ERROR: the field descriptors of " + dbf.name() + " are not terminated");
    // Records pair with polygons by position, so the counts must agree; as n_polygon is never
    // negative, this also refuses a negative record count.
    if (nrec != L.n_polygon)
        err_sub(kTag, "ERROR: " + dbf.name() + " holds " + std::to_string(nrec) +
                          " records but the shapefile " + std::to_string(L.n_polygon));
    if (!dbf.has(header_len, static_cast<std::uint64_t>(nrec) * record_len))
        err_sub(kTag, "ERROR: the records of " + dbf.name() + " run past the end of the file");

    L.fieldName.assign(static_cast<std::size_t>(nfields), std::string());
    std::vector<std::uint32_t> length(static_cast<std::size_t>(nfields));
    std::vector<std::uint32_t> offset(static_cast<std::size_t>(nfields));
    // Byte 0 of a record is the deletion flag and each field follows the previous one: lengths 10
    // and 4 give offsets 1 and 11.
    std::uint32_t next = 1;  // after the deletion flag
    for (std::int64_t j = 0; j < nfields; ++j) {
        const std::size_t d = kDbfHeader + static_cast<std::size_t>(j) * kDescriptor;
        std::string name;
        // A name is at most 11 bytes, ended early by a zero byte, and is stored upper-cased.
        for (std::size_t k = 0; k < 11 && dbf.byte(d + k) != 0; ++k)
            name += static_cast<char>(dbf.byte(d + k));
        L.fieldName[static_cast<std::size_t>(j)] = to_upper(name);
        length[static_cast<std::size_t>(j)] = dbf.byte(d + 16);
        offset[static_cast<std::size_t>(j)] = next;
        next += length[static_cast<std::size_t>(j)];
    }
    if (next > record_len)
        err_sub(kTag, "ERROR: the fields of " + dbf.name() + " are longer than its records");

    // The stored names are upper-cased but field is only right-trimmed, so field must be given in
    // upper case to be found; the first matching field wins.
    const std::string wanted = trim_right(field);
    std::int64_t chosen = -1;
    for (std::int64_t j = 0; j < nfields && chosen < 0; ++j)
        if (trim_right(L.fieldName[static_cast<std::size_t>(j)]) == wanted) chosen = j;
    if (chosen < 0)
        err_sub(kTag, "ERROR: the field " + wanted + " named by VIT is not in " + dbf.name());

    const std::size_t off = offset[static_cast<std::size_t>(chosen)];
    const std::size_t len = length[static_cast<std::size_t>(chosen)];
    std::vector<bool> deleted(static_cast<std::size_t>(nrec));
    for (std::int64_t i = 0; i < nrec; ++i) {
        const std::size_t first = header_len + static_cast<std::size_t>(i) * record_len;
        // An asterisk in the first byte of a record marks it deleted.
        deleted[static_cast<std::size_t>(i)] = dbf.byte(first) == '*';
        const std::size_t start = first + off;
        std::string value;
        for (std::size_t k = 0; k < len; ++k) {
            const char ch = static_cast<char>(dbf.byte(start + k));
            // Double quotes become spaces; the value is then trimmed on both sides and cut to 30
            // characters.
            value += ch == '"' ? ' ' : ch;
        }
        const std::size_t lead = value.find_first_not_of(' ');
        value = lead == std::string::npos ? std::string() : trim_right(value.substr(lead));
        L.ENpg[static_cast<std::size_t>(i)].code = value.substr(0, 30);
    }
    return deleted;
}

// Area and centroid of every polygon (clockwise outer rings count
// positive, holes reduce the area).  The polygons whose .dbf record is
// flagged deleted are left out; so is a polygon of zero area, which has no
// centroid, with a warning.  Refuses a shapefile that leaves no polygon.
void areas_and_centroids(VegLibrary& L, const std::string& name,
                         const std::vector<bool>& deleted) {
    // deleted is indexed like L.ENpg, which read_codes ensured by matching the counts.
    std::vector<polygon_type> kept;
    kept.reserve(L.ENpg.size());
    for (std::size_t i = 0; i < L.ENpg.size(); ++i) {
        if (deleted[i]) continue;
        polygon_type& p = L.ENpg[i];
        // Shoelace sums: for the clockwise unit square (0,0),(0,1),(1,1),(1,0),(0,0) the w terms
        // add to -2, so a is 1, and sx and sy are -3 each, giving the centroid (0.5, 0.5).
        double a = 0.0, sx = 0.0, sy = 0.0;
        for (int k = 0; k < p.num_parts; ++k) {
            const int first = p.part_first(k);
            const int last = p.part_last(k);
            // No edge back from the last point to the first is added, so each ring must repeat its
            // first point at its end, as shapefile rings do.
            for (int j = first; j < last; ++j) {
                const double x0 = p.x[static_cast<std::size_t>(j - 1)];
                const double y0 = p.y[static_cast<std::size_t>(j - 1)];
                const double x1 = p.x[static_cast<std::size_t>(j)];
                const double y1 = p.y[static_cast<std::size_t>(j)];
                const double w = x0 * y1 - x1 * y0;
                a -= w / 2.0;
                sx += (x0 + x1) * w;
                sy += (y0 + y1) * w;
            }
        }
        // Only an exact zero is skipped; the centroid divides by the area.
        if (a == 0.0) {
            warn(kTag, "WARNING: polygon " + std::to_string(i + 1) + " of " +
                           shapefile_text(name) + " has zero area and is skipped");
            continue;
        }
        p.area = a;
        p.cent_x = -(sx / 6.0) / a;
        p.cent_y = -(sy / 6.0) / a;
        // p is moved out of L.ENpg, which is replaced by kept below.
        kept.push_back(std::move(p));
    }
    L.ENpg = std::move(kept);
    L.n_polygon = static_cast<std::int32_t>(L.ENpg.size());
    // Every section point takes its initial vegetation from a polygon.
    if (L.n_polygon == 0)
        err_sub(kTag, "ERROR: " + shapefile_text(name) +
                          " holds no polygon of non-zero area that is not deleted: the section "
                          "points have none to take their initial vegetation from");
}

}  // namespace

// Strips whatever follows the last dot of the trimmed name, so veg/init.shp gives veg/init.shp and
// veg/init.dbf. Both files are read before any parsing, so a missing .dbf stops the run before the
// .shp is examined.
void read_ENV(const std::string& base_in, const std::string& field, int debug) {
    VegLibrary& L = lib();
    if (debug > 0) console_line("Entry:   read_ENV");
    const std::string trimmed = trim_right(base_in);
    const std::size_t dot = trimmed.rfind('.');
    const std::string base = dot == std::string::npos ? trimmed : trimmed.substr(0, dot);
    const std::string shp_name = base + ".shp";
    const std::string dbf_name = base + ".dbf";

    Bytes shp_bytes, dbf_bytes;
    if (!read_file(shp_name, shp_bytes)) cannot_open(shp_name);
    if (!read_file(dbf_name, dbf_bytes)) cannot_open(dbf_name);

    // This order is required: read_codes checks its record count against the polygons read here
    // and writes their codes, and areas_and_centroids uses its deletion flags.
    read_shapes(ByteView(shp_bytes, shp_name), L);
    const std::vector<bool> deleted = read_codes(ByteView(dbf_bytes, dbf_name), L, field);
    areas_and_centroids(L, shp_name, deleted);
    if (debug > 0) console_line("Exit:    read_ENV");
}

}  // namespace kavu
