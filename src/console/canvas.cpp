#include "console/canvas.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace zephra::console {

// ---------------------------------------------------------------------------
// Font
// ---------------------------------------------------------------------------

namespace {

// The glyph designs: 5 columns by 7 rows above the base line and up to two
// rows below it, rows separated by '|'.  They are widened to 7 x 13 pixels
// (the second and fourth columns and the odd rows doubled) in the 8 x 16
// cell.
struct GlyphDesign {
    char c;
    const char* rows;
};

constexpr GlyphDesign kDesigns[] = {
    {' ', ""},
    {'!', "..#..|..#..|..#..|..#..|..#..|.....|..#.."},
    {'"', ".#.#.|.#.#.|.#.#."},
    {'#', ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#."},
    {'$', "..#..|.####|#.#..|.###.|..#.#|####.|..#.."},
    {'%', "##...|##..#|...#.|..#..|.#...|#..##|...##"},
    {'&', ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#"},
    {'\'', "..#..|..#..|.#..."},
    {'(', "...#.|..#..|.#...|.#...|.#...|..#..|...#."},
    {')', ".#...|..#..|...#.|...#.|...#.|..#..|.#..."},
    {'*', ".....|..#..|#.#.#|.###.|#.#.#|..#..|....."},
    {'+', ".....|..#..|..#..|#####|..#..|..#..|....."},
    {',', ".....|.....|.....|.....|.....|.##..|.##..|..#..|.#..."},
    {'-', ".....|.....|.....|#####|.....|.....|....."},
    {'.', ".....|.....|.....|.....|.....|.##..|.##.."},
    {'/', ".....|....#|...#.|..#..|.#...|#....|....."},
    {'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###."},
    {'1', "..#..|.##..|..#..|..#..|..#..|..#..|.###."},
    {'2', ".###.|#...#|....#|...#.|..#..|.#...|#####"},
    {'3', "#####|...#.|..#..|...#.|....#|#...#|.###."},
    {'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#."},
    {'5', "#####|#....|####.|....#|....#|#...#|.###."},
    {'6', "..##.|.#...|#....|####.|#...#|#...#|.###."},
    {'7', "#####|....#|...#.|..#..|.#...|.#...|.#..."},
    {'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###."},
    {'9', ".###.|#...#|#...#|.####|....#|...#.|.##.."},
    {':', ".....|.##..|.##..|.....|.##..|.##..|....."},
    {';', ".....|.##..|.##..|.....|.##..|.##..|..#..|.#..."},
    {'<', "...#.|..#..|.#...|#....|.#...|..#..|...#."},
    {'=', ".....|.....|#####|.....|#####|.....|....."},
    {'>', ".#...|..#..|...#.|....#|...#.|..#..|.#..."},
    {'?', ".###.|#...#|....#|...#.|..#..|.....|..#.."},
    {'@', ".###.|#...#|....#|.##.#|#.#.#|#.#.#|.###."},
    {'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#"},
    {'B', "####.|#...#|#...#|####.|#...#|#...#|####."},
    {'C', ".###.|#...#|#....|#....|#....|#...#|.###."},
    {'D', "###..|#..#.|#...#|#...#|#...#|#..#.|###.."},
    {'E', "#####|#....|#....|####.|#....|#....|#####"},
    {'F', "#####|#....|#....|####.|#....|#....|#...."},
    {'G', ".###.|#...#|#....|#.###|#...#|#...#|.####"},
    {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {'I', ".###.|..#..|..#..|..#..|..#..|..#..|.###."},
    {'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##.."},
    {'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"},
    {'L', "#....|#....|#....|#....|#....|#....|#####"},
    {'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"},
    {'N', "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#"},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###."},
    {'P', "####.|#...#|#...#|####.|#....|#....|#...."},
    {'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#"},
    {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#"},
    {'S', ".####|#....|#....|.###.|....#|....#|####."},
    {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###."},
    {'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#.."},
    {'W', "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#."},
    {'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."},
    {'Z', "#####|....#|...#.|..#..|.#...|#....|#####"},
    {'[', ".###.|.#...|.#...|.#...|.#...|.#...|.###."},
    {'\\', ".....|#....|.#...|..#..|...#.|....#|....."},
    {']', ".###.|...#.|...#.|...#.|...#.|...#.|.###."},
    {'^', "..#..|.#.#.|#...#"},
    {'_', ".....|.....|.....|.....|.....|.....|.....|#####"},
    {'`', ".#...|..#..|...#."},
    {'a', ".....|.....|.###.|....#|.####|#...#|.####"},
    {'b', "#....|#....|#.##.|##..#|#...#|#...#|####."},
    {'c', ".....|.....|.###.|#....|#....|#...#|.###."},
    {'d', "....#|....#|.##.#|#..##|#...#|#...#|.####"},
    {'e', ".....|.....|.###.|#...#|#####|#....|.###."},
    {'f', "..##.|.#..#|.#...|###..|.#...|.#...|.#..."},
    {'g', ".....|.....|.####|#...#|#...#|#...#|.####|....#|.###."},
    {'h', "#....|#....|#.##.|##..#|#...#|#...#|#...#"},
    {'i', "..#..|.....|.##..|..#..|..#..|..#..|.###."},
    {'j', "...#.|.....|..##.|...#.|...#.|...#.|...#.|#..#.|.##.."},
    {'k', "#....|#....|#..#.|#.#..|##...|#.#..|#..#."},
    {'l', ".##..|..#..|..#..|..#..|..#..|..#..|.###."},
    {'m', ".....|.....|##.#.|#.#.#|#.#.#|#...#|#...#"},
    {'n', ".....|.....|#.##.|##..#|#...#|#...#|#...#"},
    {'o', ".....|.....|.###.|#...#|#...#|#...#|.###."},
    {'p', ".....|.....|####.|#...#|#...#|#...#|####.|#....|#...."},
    {'q', ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#"},
    {'r', ".....|.....|#.##.|##..#|#....|#....|#...."},
    {'s', ".....|.....|.####|#....|.###.|....#|####."},
    {'t', ".#...|.#...|###..|.#...|.#...|.#..#|..##."},
    {'u', ".....|.....|#...#|#...#|#...#|#..##|.##.#"},
    {'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#.."},
    {'w', ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#."},
    {'x', ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#"},
    {'y', ".....|.....|#...#|#...#|#...#|#...#|.####|....#|.###."},
    {'z', ".....|.....|#####|...#.|..#..|.#...|#####"},
    {'{', "...#.|..#..|..#..|.#...|..#..|..#..|...#."},
    {'|', "..#..|..#..|..#..|..#..|..#..|..#..|..#.."},
    {'}', ".#...|..#..|..#..|...#.|..#..|..#..|.#..."},
    {'~', ".....|.....|.#...|#.#.#|...#.|.....|....."},
};

using GlyphRows = std::array<std::uint8_t, cell_height>;

// Pixel columns of each design column and pixel rows of each design row.
constexpr int kColFirst[5] = {0, 1, 3, 4, 6};
constexpr int kColCount[5] = {1, 2, 1, 2, 1};
constexpr int kRowFirst = 2;  // cell row of design row 0
constexpr int kRowCount[9] = {1, 2, 1, 2, 1, 2, 1, 1, 2};

std::array<GlyphRows, 95> build_font() {
    std::array<GlyphRows, 95> font{};
    for (const GlyphDesign& d : kDesigns) {
        GlyphRows& g = font[static_cast<unsigned char>(d.c) - 32];
        int design_row = 0;
        int cell_row = kRowFirst;
        int col = 0;
        for (const char* p = d.rows;; ++p) {
            if (*p == '|' || *p == '\0') {
                cell_row += kRowCount[design_row];
                ++design_row;
                col = 0;
                if (*p == '\0' || design_row >= 9) break;
                continue;
            }
            if (*p == '#' && col < 5) {
                for (int r = 0; r < kRowCount[design_row]; ++r)
                    for (int k = 0; k < kColCount[col]; ++k)
                        g[cell_row + r] |= std::uint8_t(0x80u >> (kColFirst[col] + k));
            }
            ++col;
        }
    }
    return font;
}

const std::array<GlyphRows, 95>& font() {
    static const std::array<GlyphRows, 95> f = build_font();
    return f;
}

}  // namespace

const std::uint8_t* glyph(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return font()[0].data();
    return font()[u - 32].data();
}

// ---------------------------------------------------------------------------
// Canvas: recording
// ---------------------------------------------------------------------------

namespace {

// Of each glyph row (bit 7 the left pixel), eight bytes in memory order,
// 0xFF where the bit is set.
const std::array<std::uint64_t, 256>& byte_masks() {
    static const std::array<std::uint64_t, 256> t = [] {
        std::array<std::uint64_t, 256> m{};
        for (unsigned b = 0; b < 256; ++b) {
            std::uint8_t bytes[8];
            for (int k = 0; k < 8; ++k) bytes[k] = (b & (0x80u >> k)) ? 0xFF : 0x00;
            std::memcpy(&m[b], bytes, 8);
        }
        return m;
    }();
    return t;
}

constexpr std::uint32_t kColourMask = 0xFFFFFFu;

// The RGB bytes of a packed colour at p.
inline void store_rgb(std::uint8_t* p, std::uint32_t c) {
    p[0] = c & 0xFF;
    p[1] = (c >> 8) & 0xFF;
    p[2] = (c >> 16) & 0xFF;
}

}  // namespace

// The band being drawn, shared by every canvas (windows are drawn and
// written one at a time).  Outside the spans drawn in its rows it is
// blank, in the value `blank` of the layout it was last filled for, so the
// next band of the same layout only has those spans cleared.  Also the
// compressor's work buffer and the image file being assembled.
struct BandRaster {
    static constexpr int rows = 16;
    std::vector<std::uint8_t> px;
    bool valid = false;
    bool rgb = false;
    std::size_t row_bytes = 0;
    std::uint32_t blank = 0;  // palette index, or colour in RGB
    std::array<int, rows> lo{};  // bytes lo[r] .. hi[r] - 1 drawn in row r
    std::array<int, rows> hi{};
    // The work buffer is sized for the worst case but left uninitialised:
    // only the pages the compressed rows reach are ever touched.
    std::unique_ptr<std::uint8_t[]> work;
    std::size_t work_size = 0;
    std::vector<std::uint8_t> file;

    void draw_span(int r, int a, int b) {
        lo[std::size_t(r)] = std::min(lo[std::size_t(r)], a);
        hi[std::size_t(r)] = std::max(hi[std::size_t(r)], b);
    }
    std::uint8_t* row(int r) { return px.data() + std::size_t(r) * row_bytes; }
    // Blank rows of the layout, and no spans drawn.
    void start(bool rgb_now, std::size_t row_bytes_now, std::uint32_t blank_now) {
        if (px.size() < std::size_t(rows) * row_bytes_now) {
            px.resize(std::size_t(rows) * row_bytes_now);
            valid = false;
        }
        if (valid && rgb == rgb_now && row_bytes == row_bytes_now && blank == blank_now) {
            for (int r = 0; r < rows; ++r)
                if (lo[std::size_t(r)] < hi[std::size_t(r)])
                    fill_blank(r, std::size_t(lo[std::size_t(r)]), std::size_t(hi[std::size_t(r)]));
        } else {
            rgb = rgb_now;
            row_bytes = row_bytes_now;
            blank = blank_now;
            for (int r = 0; r < rows; ++r) fill_blank(r, 0, row_bytes);
            valid = true;
        }
        lo.fill(int(row_bytes));
        hi.fill(0);
    }
    void fill_blank(int r, std::size_t a, std::size_t b) {
        if (!rgb) {
            std::memset(row(r) + a, int(blank), b - a);
            return;
        }
        for (std::size_t k = a; k < b; k += 3) store_rgb(row(r) + k, blank);
    }
};

namespace {

BandRaster& band_raster() {
    thread_local BandRaster r;
    return r;
}

}  // namespace

void Canvas::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    rgb_mode_ = false;
    colours_.clear();
    last_index_ = -1;
    // Every pixel is blank, in the background colour (palette index 0,
    // which clear() gives it).
    blank_colour_ = bk_color_ & kColourMask;
    const std::size_t nb = std::size_t((height_ + band_rows - 1) / band_rows);
    band_ops_.resize(nb);
    band_dirty_.assign(nb, 1);
    bands_.clear();
    clear();
}

int Canvas::index_of(std::uint32_t c) {
    if (rgb_mode_) return -1;
    c &= kColourMask;
    if (last_index_ >= 0 && c == last_colour_) return last_index_;
    int i = index_of_const(c);
    if (i < 0) {
        if (colours_.size() == 256) {
            to_rgb();
            return -1;
        }
        i = int(colours_.size());
        colours_.push_back(c);
    }
    last_colour_ = c;
    last_index_ = i;
    return last_index_;
}

void Canvas::to_rgb() {
    // The operations keep their colours: every band is drawn again in RGB.
    rgb_mode_ = true;
    last_index_ = -1;
    bands_.clear();  // the image format changes
    std::fill(band_dirty_.begin(), band_dirty_.end(), std::uint8_t(1));
    ++generation_;
}

void Canvas::record(const Op& op, int ylo, int yhi) {
    if (ylo > yhi) return;  // no row of the window (an empty window)
    const auto k = std::uint32_t(ops_.size());
    ops_.push_back(op);
    for (int b = ylo / band_rows; b <= yhi / band_rows; ++b) {
        band_ops_[std::size_t(b)].push_back(k);
        band_dirty_[std::size_t(b)] = 1;
    }
    ++generation_;
}

void Canvas::clear() {
    const std::uint32_t c = bk_color_ & kColourMask;
    if (c != blank_colour_) {
        std::fill(band_dirty_.begin(), band_dirty_.end(), std::uint8_t(1));
        blank_colour_ = c;
    }
    index_of(c);
    for (std::size_t b = 0; b < band_ops_.size(); ++b) {
        if (band_ops_[b].empty()) continue;
        band_ops_[b].clear();
        band_dirty_[b] = 1;
    }
    ops_.clear();
    points_.clear();
    chars_.clear();
    ++generation_;
    text_row_ = 1;
    text_col_ = 1;
}

void Canvas::set_pixel(int x, int y, std::uint32_t c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    index_of(c);
    Op op;
    op.shape = Shape::pixel;
    op.colour = c & kColourMask;
    op.x1 = x;
    op.y1 = y;
    record(op, y, y);
}

Canvas::Op Canvas::drawing_op(Shape shape, Fill fill, int x1, int y1, int x2, int y2) {
    index_of(color_);
    Op op;
    op.shape = shape;
    op.fill = fill;
    op.colour = color_ & kColourMask;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

void Canvas::move_to(int x, int y) {
    cur_x_ = x;
    cur_y_ = y;
}

void Canvas::line_to(int x, int y) {
    // A line wholly to one side of the window draws nothing.
    const int x0 = cur_x_, y0 = cur_y_;
    move_to(x, y);
    if ((x0 < 0 && x < 0) || (y0 < 0 && y < 0) || (x0 >= width_ && x >= width_) ||
        (y0 >= height_ && y >= height_))
        return;
    record(drawing_op(Shape::line, Fill::border, x0, y0, x, y), std::max(std::min(y0, y), 0),
           std::min(std::max(y0, y), height_ - 1));
}

void Canvas::rectangle(Fill fill, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int ylo = std::max(y1, 0), yhi = std::min(y2, height_ - 1);
    const bool columns = std::max(x1, 0) <= std::min(x2, width_ - 1);
    const auto inside = [](int v, int n) { return v >= 0 && v < n; };
    const bool draws =
        fill == Fill::interior
            ? ylo <= yhi && columns
            : (columns && (inside(y1, height_) || inside(y2, height_))) ||
                  (ylo <= yhi && (inside(x1, width_) || inside(x2, width_)));
    if (!draws) return;
    record(drawing_op(Shape::rectangle, fill, x1, y1, x2, y2), ylo, yhi);
}

void Canvas::ellipse(Fill fill, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int ylo = std::max(y1, 0), yhi = std::min(y2, height_ - 1);
    if (ylo > yhi || std::max(x1, 0) > std::min(x2, width_ - 1)) return;
    record(drawing_op(Shape::ellipse, fill, x1, y1, x2, y2), ylo, yhi);
}

void Canvas::polygon(Fill fill, std::span<const xycoord> pts) {
    if (pts.size() < 3) return;
    int xmin = pts[0].xcoord, xmax = xmin, ymin = pts[0].ycoord, ymax = ymin;
    for (const xycoord& p : pts) {
        xmin = std::min<int>(xmin, p.xcoord);
        xmax = std::max<int>(xmax, p.xcoord);
        ymin = std::min<int>(ymin, p.ycoord);
        ymax = std::max<int>(ymax, p.ycoord);
    }
    const int ylo = std::max(ymin, 0), yhi = std::min(ymax, height_ - 1);
    if (ylo > yhi || std::max(xmin, 0) > std::min(xmax, width_ - 1)) return;
    Op op = drawing_op(Shape::polygon, fill, 0, 0, 0, 0);
    op.first = std::uint32_t(points_.size());
    op.count = std::uint32_t(pts.size());
    points_.insert(points_.end(), pts.begin(), pts.end());
    record(op, ylo, yhi);
}

void Canvas::set_text_position(int row, int column) {
    text_row_ = row;
    text_col_ = column;
}

void Canvas::out_text(std::string_view text) {
    const int y0 = (text_row_ - 1) * cell_height;
    const int x_first = (text_col_ - 1) * cell_width;
    const int x_end = x_first + int(text.size()) * cell_width;
    text_col_ += int(text.size());
    // Nothing to draw unless a cell reaches into the window.
    if (x_first >= width_ || x_end <= 0 || y0 >= height_ || y0 + cell_height <= 0) return;
    index_of(text_color_);
    index_of(bk_color_);
    Op op;
    op.shape = Shape::text;
    op.colour = text_color_ & kColourMask;
    op.background = bk_color_ & kColourMask;
    op.x1 = x_first;
    op.y1 = y0;
    op.first = std::uint32_t(chars_.size());
    op.count = std::uint32_t(text.size());
    chars_.append(text);
    record(op, std::max(y0, 0), std::min(y0 + cell_height - 1, height_ - 1));
}

// ---------------------------------------------------------------------------
// Canvas: rasterising
// ---------------------------------------------------------------------------

int Canvas::raster_index(std::uint32_t c) const {
    if (raster_index_ >= 0 && c == raster_colour_) return raster_index_;
    int i = index_of_const(c);
    // Every colour drawn was added when it was recorded; blank otherwise.
    if (i < 0) i = std::max(index_of_const(blank_colour_), 0);
    raster_colour_ = c;
    raster_index_ = i;
    return i;
}

void Canvas::put(int x, int y, std::uint32_t c) const {
    if (x < 0 || x >= width_ || y < clip_y0_ || y >= clip_y1_) return;
    BandRaster& t = *target_;
    const int r = y - clip_y0_;
    if (!rgb_mode_) {
        t.row(r)[x] = std::uint8_t(raster_index(c));
        t.draw_span(r, x, x + 1);
        return;
    }
    store_rgb(t.row(r) + 3 * x, c);
    t.draw_span(r, 3 * x, 3 * x + 3);
}

void Canvas::hline(int x1, int x2, int y, std::uint32_t c) const {
    if (y < clip_y0_ || y >= clip_y1_) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2) return;
    if (!rgb_mode_) {
        BandRaster& t = *target_;
        const int r = y - clip_y0_;
        std::fill(t.row(r) + x1, t.row(r) + x2 + 1, std::uint8_t(raster_index(c)));
        t.draw_span(r, x1, x2 + 1);
        return;
    }
    for (int x = x1; x <= x2; ++x) put(x, y, c);
}

void Canvas::walk_line(long long x0, long long y0, long long x1, long long y1, std::uint32_t c) const {
    // Bresenham, both end points included; a line wholly to one side of the
    // window or of the rows being drawn is not walked, and the walk stops
    // once it has left those rows for good.
    if ((x0 < 0 && x1 < 0) || (y0 < clip_y0_ && y1 < clip_y0_) || (x0 >= width_ && x1 >= width_) ||
        (y0 >= clip_y1_ && y1 >= clip_y1_))
        return;
    const long long dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const long long dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < width_ && y0 >= clip_y0_ && y0 < clip_y1_) put(int(x0), int(y0), c);
        if (x0 == x1 && y0 == y1) break;
        if ((sy > 0 && y0 >= clip_y1_) || (sy < 0 && y0 < clip_y0_)) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::draw(const Op& op) const {
    const std::uint32_t c = op.colour;
    switch (op.shape) {
        case Shape::pixel:
            put(op.x1, op.y1, c);
            return;
        case Shape::line:
            walk_line(op.x1, op.y1, op.x2, op.y2, c);
            return;
        case Shape::rectangle: {
            const int ylo = std::max(op.y1, clip_y0_), yhi = std::min(op.y2, clip_y1_ - 1);
            if (op.fill == Fill::interior) {
                for (int y = ylo; y <= yhi; ++y) hline(op.x1, op.x2, y, c);
                return;
            }
            hline(op.x1, op.x2, op.y1, c);
            hline(op.x1, op.x2, op.y2, c);
            for (int y = ylo; y <= yhi; ++y) {
                put(op.x1, y, c);
                put(op.x2, y, c);
            }
            return;
        }
        case Shape::ellipse: {
            // The ellipse inscribed in the bounding box: a pixel belongs to
            // it when its centre lies inside the ellipse through the box's
            // outer edges.
            const double cx = 0.5 * (op.x1 + op.x2), cy = 0.5 * (op.y1 + op.y2);
            const double a = 0.5 * (op.x2 - op.x1) + 0.5, b = 0.5 * (op.y2 - op.y1) + 0.5;
            auto inside = [&](int x, int y) {
                const double u = (x - cx) / a, v = (y - cy) / b;
                return u * u + v * v <= 1.0;
            };
            for (int y = std::max(op.y1, clip_y0_); y <= std::min(op.y2, clip_y1_ - 1); ++y) {
                for (int x = std::max(op.x1, 0); x <= std::min(op.x2, width_ - 1); ++x) {
                    if (!inside(x, y)) continue;
                    if (op.fill == Fill::interior || !inside(x - 1, y) || !inside(x + 1, y) ||
                        !inside(x, y - 1) || !inside(x, y + 1))
                        put(x, y, c);
                }
            }
            return;
        }
        case Shape::polygon: {
            const xycoord* pts = points_.data() + op.first;
            const std::size_t n = op.count;
            if (op.fill == Fill::interior) {
                int ymin = pts[0].ycoord, ymax = pts[0].ycoord;
                for (std::size_t k = 0; k < n; ++k) {
                    ymin = std::min<int>(ymin, pts[k].ycoord);
                    ymax = std::max<int>(ymax, pts[k].ycoord);
                }
                // Scan lines through pixel centres, even-odd rule; each edge
                // is half-open in y so a vertex on a scan line counts once.
                for (int y = std::max(ymin, clip_y0_); y <= std::min(ymax, clip_y1_ - 1); ++y) {
                    crossings_.clear();
                    for (std::size_t k = 0; k < n; ++k) {
                        const xycoord& p = pts[k];
                        const xycoord& q = pts[(k + 1) % n];
                        const int ya = p.ycoord, yb = q.ycoord;
                        if ((ya <= y && y < yb) || (yb <= y && y < ya))
                            crossings_.push_back(p.xcoord +
                                                 double(y - ya) * (q.xcoord - p.xcoord) / double(yb - ya));
                    }
                    std::sort(crossings_.begin(), crossings_.end());
                    for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
                        const double lo = std::ceil(crossings_[k]), hi = std::floor(crossings_[k + 1]);
                        if (hi < lo) continue;
                        hline(int(std::max(lo, -1.0)), int(std::min(hi, double(width_))), y, c);
                    }
                }
            }
            // The border (also part of a filled polygon, so thin shapes show).
            for (std::size_t k = 0; k < n; ++k) {
                const xycoord& p = pts[(k + n - 1) % n];
                walk_line(p.xcoord, p.ycoord, pts[k].xcoord, pts[k].ycoord, c);
            }
            return;
        }
        case Shape::text: {
            const int y0 = op.y1;
            const int r0 = std::max(0, clip_y0_ - y0), r1 = std::min(cell_height, clip_y1_ - y0);
            for (std::uint32_t k = 0; k < op.count; ++k) {
                const int x0 = op.x1 + int(k) * cell_width;
                if (x0 >= width_ || x0 + cell_width <= 0) continue;
                const std::uint8_t* g = glyph(chars_[op.first + k]);
                if (!rgb_mode_ && x0 >= 0 && x0 + cell_width <= width_) {
                    // The whole cell width inside the window: the eight
                    // indices of a glyph row at once, the text colour where
                    // its bits are set.
                    static_assert(cell_width == 8);
                    const std::uint64_t fgw = 0x0101010101010101ull * std::uint64_t(raster_index(op.colour));
                    const std::uint64_t bgw =
                        0x0101010101010101ull * std::uint64_t(raster_index(op.background));
                    const auto& masks = byte_masks();
                    BandRaster& t = *target_;
                    for (int r = r0; r < r1; ++r) {
                        const std::uint64_t m = masks[g[r]];
                        const std::uint64_t v = (m & fgw) | (~m & bgw);
                        const int tr = y0 + r - clip_y0_;
                        std::memcpy(t.row(tr) + x0, &v, 8);
                        t.draw_span(tr, x0, x0 + cell_width);
                    }
                    continue;
                }
                for (int r = r0; r < r1; ++r)
                    for (int b = 0; b < cell_width; ++b)
                        put(x0 + b, y0 + r, (g[r] & (0x80u >> b)) ? op.colour : op.background);
            }
            return;
        }
    }
}

void Canvas::render_band(int b) const {
    static_assert(band_rows == BandRaster::rows);
    BandRaster& t = band_raster();
    target_ = &t;
    clip_y0_ = b * band_rows;
    clip_y1_ = std::min(height_, clip_y0_ + band_rows);
    const std::size_t rb = row_bytes();
    t.start(rgb_mode_, rb, rgb_mode_ ? blank_colour_ : std::uint32_t(raster_index(blank_colour_)));
    for (const std::uint32_t k : band_ops_[std::size_t(b)]) draw(ops_[k]);
}

void Canvas::render_all() const {
    if (view_generation_ == generation_) return;
    const std::size_t rb = row_bytes();
    view_.resize(rb * std::size_t(height_));
    for (int b = 0; b < int(band_ops_.size()); ++b) {
        render_band(b);
        std::memcpy(view_.data() + std::size_t(clip_y0_) * rb, target_->px.data(),
                    std::size_t(clip_y1_ - clip_y0_) * rb);
    }
    view_generation_ = generation_;
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    render_all();
    const std::size_t k = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (!rgb_mode_) return colours_[view_[k]];
    return rgb(view_[3 * k], view_[3 * k + 1], view_[3 * k + 2]);
}

std::vector<std::uint8_t> Canvas::rgb_bytes() const {
    render_all();
    if (rgb_mode_) return view_;
    std::vector<std::uint8_t> out(3 * view_.size());
    for (std::size_t k = 0; k < view_.size(); ++k) store_rgb(out.data() + 3 * k, colours_[view_[k]]);
    return out;
}

// ---------------------------------------------------------------------------
// PNG
// ---------------------------------------------------------------------------

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// A chunk is its length, type, data and CRC: begin_chunk appends the
// first two and gives where the CRC starts, end_chunk appends the CRC of
// what was appended since.
std::size_t begin_chunk(std::vector<std::uint8_t>& out, const char* type, std::size_t n) {
    put_u32(out, std::uint32_t(n));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    return start;
}

void end_chunk(std::vector<std::uint8_t>& out, std::size_t start) {
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start, uInt(out.size() - start));
    put_u32(out, std::uint32_t(crc));
}

// Writes all n bytes to a new file (replacing one of that name).
bool write_whole_file(const std::string& path, const std::uint8_t* p, std::size_t n) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        ok = k > 0;
        if (ok) {
            p += k;
            n -= std::size_t(k);
        }
    }
    return (::close(fd) == 0) && ok;
}

// Deflate output, least significant bit first, into a buffer sized for
// the worst case beforehand.
struct BitWriter {
    std::uint8_t* out;
    std::uint64_t acc = 0;
    int n = 0;
    void put(std::uint32_t bits, int count) {  // count <= 32
        acc |= std::uint64_t(bits) << n;
        n += count;
        if (n >= 32) {
            for (int k = 0; k < 4; ++k) *out++ = std::uint8_t(acc >> (8 * k));
            acc >>= 32;
            n -= 32;
        }
    }
    void align() {
        for (; n > 0; n -= 8) {
            *out++ = std::uint8_t(acc);
            acc >>= 8;
        }
        acc = 0;
        n = 0;
    }
};

// The fixed Huffman codes of deflate, bit-reversed for the writer: every
// literal, and every match length 3..258 at distance 1 (length code, its
// extra bits and the distance code) as one group of bits.
struct FixedCodes {
    std::array<std::uint32_t, 288> lit_bits{};
    std::array<std::uint8_t, 288> lit_count{};
    std::array<std::uint32_t, 259> match_bits{};
    std::array<std::uint8_t, 259> match_count{};
};

std::uint32_t reversed(std::uint32_t code, int len) {
    std::uint32_t r = 0;
    for (int k = 0; k < len; ++k) r |= ((code >> k) & 1u) << (len - 1 - k);
    return r;
}

const FixedCodes& fixed_codes() {
    static const FixedCodes t = [] {
        FixedCodes f;
        for (int s = 0; s < 288; ++s) {
            int len = 8;
            std::uint32_t code = 0;
            if (s < 144) code = 0x30u + std::uint32_t(s);
            else if (s < 256) code = 0x190u + std::uint32_t(s - 144), len = 9;
            else if (s < 280) code = std::uint32_t(s - 256), len = 7;
            else code = 0xC0u + std::uint32_t(s - 280);
            f.lit_bits[std::size_t(s)] = reversed(code, len);
            f.lit_count[std::size_t(s)] = std::uint8_t(len);
        }
        static constexpr int base[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11,  13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51,  59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int len = 3; len <= 258; ++len) {
            int k = 28;
            while (base[k] > len) --k;
            const std::size_t sym = std::size_t(257 + k);
            // The distance code 0 (distance 1) is five zero bits after the length.
            f.match_bits[std::size_t(len)] =
                f.lit_bits[sym] | (std::uint32_t(len - base[k]) << f.lit_count[sym]);
            f.match_count[std::size_t(len)] = std::uint8_t(f.lit_count[sym] + extra[k] + 5);
        }
        return f;
    }();
    return t;
}

// First position from `from` on whose byte is not c (n when none).
std::size_t run_end(const std::uint8_t* p, std::size_t from, std::size_t n, std::uint8_t c) {
    std::size_t j = from;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = 0x0101010101010101ull * c;
        // Four words at a time through the long runs, then the word that ends it.
        for (; j + 32 <= n; j += 32) {
            std::uint64_t w[4];
            std::memcpy(w, p + j, 32);
            if (((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern)) != 0)
                break;
        }
        for (; j + 8 <= n; j += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + j, 8);
            if (const std::uint64_t x = w ^ pattern)
                return j + std::size_t(std::countr_zero(x) >> 3);
        }
    }
    while (j < n && p[j] == c) ++j;
    return j;
}

// Compresses rows of pixels, each preceded by its filter byte (none), as
// a byte-aligned piece of a raw deflate stream that does not end it, so
// the pieces of all bands, one after the other, make one stream; also
// gives the filtered rows' Adler-32 checksum.  The rows are mostly long
// runs of one palette index: each run is a literal and matches at
// distance 1 in one block of fixed codes, found a word at a time, and its
// checksum is summed in closed form.  The piece goes into the work
// buffer (packed_bytes long); it depends on the rows' bytes alone.
// Where spans are given (blank >= 0), the bytes of row y outside
// lo[y] .. hi[y] - 1 are known to be the blank byte and are not read.
void pack_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t nrows, const int* lo,
               const int* hi, int blank, std::unique_ptr<std::uint8_t[]>& work, std::size_t& work_size,
               std::size_t& packed_bytes, unsigned long& adler) {
    constexpr std::uint64_t mod = 65521;
    const FixedCodes& f = fixed_codes();
    // At most 9 bits a byte, and the block's framing; the work buffer only
    // grows.
    const std::size_t bound = nrows * (row_bytes + 1) * 9 / 8 + 64;
    if (work_size < bound) {
        work.reset(new std::uint8_t[bound]);
        work_size = bound;
    }
    BitWriter bw{work.get()};
    bw.put(2, 3);  // a block of fixed codes, not the last
    // The checksum's sums are reduced only when they grow large.
    std::uint64_t s1 = 1, s2 = 0;
    auto emit = [&](std::uint8_t c, std::uint64_t m) {
        s2 += m * s1 + std::uint64_t(c) * (m * (m + 1) / 2);
        s1 += m * c;
        if (s1 >= (1ull << 31)) s1 %= mod;
        if (s2 >= (1ull << 62)) s2 %= mod;
        bw.put(f.lit_bits[c], f.lit_count[c]);
        std::uint64_t r = m - 1;
        while (r >= 3) {
            std::uint64_t len = std::min<std::uint64_t>(r, 258);
            if (r - len > 0 && r - len < 3) len -= 3;  // leave a remainder that is a match too
            bw.put(f.match_bits[len], f.match_count[len]);
            r -= len;
        }
        for (; r > 0; --r) bw.put(f.lit_bits[c], f.lit_count[c]);
    };
    // A run goes on across the end of a row when the next filter byte and
    // pixels continue it.
    std::uint8_t cur = 0;
    std::uint64_t len = 0;
    auto feed = [&](std::uint8_t c, std::uint64_t m) {
        if (len > 0 && c == cur) {
            len += m;
            return;
        }
        if (len > 0) emit(cur, len);
        cur = c;
        len = m;
    };
    for (std::size_t y = 0; y < nrows; ++y) {
        feed(0, 1);
        const std::uint8_t* p = rows + y * row_bytes;
        std::size_t from = 0, to = row_bytes;
        if (blank >= 0) {
            from = std::min(std::size_t(std::max(lo[y], 0)), row_bytes);
            to = std::min(std::max(from, std::size_t(std::max(hi[y], 0))), row_bytes);
            if (from > 0) feed(std::uint8_t(blank), from);
        }
        for (std::size_t i = from; i < to;) {
            const std::uint8_t c = p[i];
            const std::size_t j = run_end(p, i + 1, to, c);
            feed(c, j - i);
            i = j;
        }
        if (to < row_bytes) feed(std::uint8_t(blank), row_bytes - to);
    }
    if (len > 0) emit(cur, len);
    bw.put(f.lit_bits[256], f.lit_count[256]);  // end of block
    bw.put(0, 3);                                // an empty stored block: byte alignment
    bw.align();
    for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) *bw.out++ = b;
    packed_bytes = std::size_t(bw.out - work.get());
    adler = static_cast<unsigned long>(((s2 % mod) << 16) | (s1 % mod));
}

// Puts the complete file tmp in the place of path in one step, so that a
// reader of path sees the old file or the new one.  Where the system can,
// the two are exchanged and the old one is then removed: renaming over an
// existing file makes some file systems (ext4) write the new file's data
// out at once, which costs the run far more than the image itself.
bool replace_file(const std::string& tmp, const std::string& path) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        std::remove(tmp.c_str());
        return true;
    }
#endif
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

bool Canvas::write_png(const std::string& path) const {
    if (width_ <= 0 || height_ <= 0) return false;
    const std::size_t nb = band_dirty_.size();
    bool changed = false;
    if (bands_.size() != nb) {
        bands_.assign(nb, Band{});
        std::fill(band_dirty_.begin(), band_dirty_.end(), std::uint8_t(1));
        changed = true;
    }
    // Bands drawn into are drawn again, compressed and compared with what
    // was last encoded: the compressed form is a function of the rows'
    // bytes, so an equal piece is an unchanged band.
    const std::size_t rb = row_bytes();
    for (std::size_t b = 0; b < nb; ++b) {
        if (!band_dirty_[b]) continue;
        band_dirty_[b] = 0;
        render_band(int(b));
        BandRaster& t = *target_;
        const std::size_t rows = std::size_t(clip_y1_ - clip_y0_);
        const std::size_t band_bytes = rows * (rb + 1);
        std::size_t n = 0;
        unsigned long adler = 1;
        pack_rows(t.px.data(), rb, rows, t.lo.data(), t.hi.data(), rgb_mode_ ? -1 : int(t.blank), t.work,
                  t.work_size, n, adler);
        Band& band = bands_[b];
        if (band.bytes == band_bytes && band.adler == adler && band.packed.size() == n &&
            std::memcmp(band.packed.data(), t.work.get(), n) == 0)
            continue;
        band.packed.assign(t.work.get(), t.work.get() + n);
        band.adler = adler;
        band.bytes = band_bytes;
        changed = true;
    }
    // An image that shows what the file already shows is not written again.
    const std::size_t ncolours = rgb_mode_ ? 0 : colours_.size();
    if (!changed && path == written_path_ && title_ == written_title_ &&
        ncolours == written_colours_ && std::filesystem::exists(path))
        return true;

    // The file: signature, header, palette, title, the image data in one
    // chunk (zlib header, the bands' pieces, an empty final block and the
    // checksum of all rows) and the end chunk.
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::string_view text = title_;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t idat = 2 + 2 + 4;
    for (const Band& band : bands_) idat += band.packed.size();
    std::vector<std::uint8_t>& out = band_raster().file;
    out.clear();
    out.reserve(8 + 25 + 12 + 3 * ncolours + 12 + 6 + text.size() + 12 + idat + 12);
    out.insert(out.end(), std::begin(signature), std::end(signature));
    std::size_t start = begin_chunk(out, "IHDR", 13);
    put_u32(out, std::uint32_t(width_));
    put_u32(out, std::uint32_t(height_));
    out.push_back(8);                   // bit depth
    out.push_back(rgb_mode_ ? 2 : 3);  // RGB or palette
    out.push_back(0);                   // deflate
    out.push_back(0);                   // adaptive filtering (every row: none)
    out.push_back(0);                   // not interlaced
    end_chunk(out, start);
    if (!rgb_mode_) {
        start = begin_chunk(out, "PLTE", 3 * ncolours);
        for (const std::uint32_t c : colours_) {
            out.push_back(std::uint8_t(c & 0xFF));
            out.push_back(std::uint8_t((c >> 8) & 0xFF));
            out.push_back(std::uint8_t((c >> 16) & 0xFF));
        }
        end_chunk(out, start);
    }
    if (!text.empty()) {
        start = begin_chunk(out, "tEXt", 6 + text.size());
        for (const char ch : std::string_view("Title\0", 6)) out.push_back(static_cast<std::uint8_t>(ch));
        for (const char ch : text) out.push_back(static_cast<std::uint8_t>(ch));
        end_chunk(out, start);
    }
    start = begin_chunk(out, "IDAT", idat);
    out.push_back(0x78);  // deflate, 32 KiB window
    out.push_back(0x01);  // fastest; header check bits
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& band : bands_) {
        out.insert(out.end(), band.packed.begin(), band.packed.end());
        adler = adler32_combine(adler, band.adler, z_off_t(band.bytes));
    }
    out.push_back(0x03);  // empty final block
    out.push_back(0x00);
    put_u32(out, std::uint32_t(adler));
    end_chunk(out, start);
    end_chunk(out, begin_chunk(out, "IEND", 0));

    const std::string tmp = path + ".tmp";
    written_path_.clear();
    bool ok = write_whole_file(tmp, out.data(), out.size());
    if (ok) ok = replace_file(tmp, path);
    if (!ok) std::remove(tmp.c_str());
    if (ok) {
        written_path_ = path;
        written_title_ = title_;
        written_colours_ = ncolours;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Window set
// ---------------------------------------------------------------------------

namespace {

struct WindowSet {
    std::map<int, Canvas> windows;
    Canvas* active = nullptr;
};

WindowSet& window_set() {
    static WindowSet s;
    return s;
}

}  // namespace

Canvas& open_window(int key) {
    WindowSet& s = window_set();
    Canvas& c = s.windows[key];  // std::map keeps its elements in place
    s.active = &c;
    return c;
}

bool set_active_window(int key) {
    WindowSet& s = window_set();
    const auto it = s.windows.find(key);
    if (it == s.windows.end()) return false;
    s.active = &it->second;
    return true;
}

Canvas* active_window() { return window_set().active; }

Canvas* find_window(int key) {
    WindowSet& s = window_set();
    const auto it = s.windows.find(key);
    return it == s.windows.end() ? nullptr : &it->second;
}

void close_windows() {
    WindowSet& s = window_set();
    s.windows.clear();
    s.active = nullptr;
}

}  // namespace zephra::console
