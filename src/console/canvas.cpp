/*
 * Records drawing calls on a Canvas as operations, each listed under the 16-row bands it touches,
 * and rasterises them only on demand, one band at a time, into a thread-local buffer. Pixels are
 * palette indices while a canvas has used at most 256 colours, and RGB bytes after that. A
 * generation counter, bumped by every change, lets pixel() and rgb_bytes() rebuild the whole view
 * only when something changed. encode_png renders band by band straight into libpng, writing to a
 * byte vector, and write_png puts that vector in a temporary file and swaps it into place. A
 * built-in 5 x 7 font is widened into 8 x 16 text cells, and a map of canvases keyed by int, with
 * one active, serves as the window set.
 */
#include "console/canvas.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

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
    // The printable character drawn by this design; its glyph sits at index c - 32.
    char c;
    // '#' marks a set pixel and anything else a clear one; missing rows or columns stay blank.
    const char* rows;
};

// Any printable character not listed here keeps an all-zero glyph.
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
// Design columns 1 and 3 are two pixels wide, so the five columns cover pixels 0..6 and leave
// pixel 7 blank between cells.
constexpr int kColCount[5] = {1, 2, 1, 2, 1};
// Two blank rows above each glyph.
constexpr int kRowFirst = 2;  // cell row of design row 0
// Seven rows above the base take 1+2+1+2+1+2+1 = 10 cell rows (2..11); the two below it take rows
// 12 and 13..14.
constexpr int kRowCount[9] = {1, 2, 1, 2, 1, 2, 1, 1, 2};

// Walks each design string: a '#' ORs its widened block into the rows, and a '|' or the end moves
// cell_row down by that design row's height; a sixth column or a tenth row is dropped.
std::array<GlyphRows, 95> build_font() {
    std::array<GlyphRows, 95> font{};
    for (const GlyphDesign& d : kDesigns) {
        GlyphRows& g = font[static_cast<unsigned char>(d.c) - 32];
        int design_row = 0;
        int cell_row = kRowFirst;
        int col = 0;
        for (const char* p = d.rows;; ++p) {
            if (*p == '|' || *p == '\0') {
                // Advancing at the terminator too is harmless, since the loop breaks right after.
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

// Built once, on first use.
const std::array<GlyphRows, 95>& font() {
    static const std::array<GlyphRows, 95> f = build_font();
    return f;
}

}  // namespace

const std::uint8_t* glyph(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Control and non-ASCII characters draw as the space glyph, which is all blank.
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
    // For example, b = 0xA0 gives the bytes FF 00 FF 00 00 00 00 00; the order is the same on any
    // byte order, since the bytes are copied in.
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

// Colours are packed with red in the low byte, then green, then blue; the top byte is ignored.
constexpr std::uint32_t kColourMask = 0xFFFFFFu;

// The RGB bytes of a packed colour at p.
inline void store_rgb(std::uint8_t* p, std::uint32_t c) {
    p[0] = c & 0xFF;
    p[1] = (c >> 8) & 0xFF;
    p[2] = (c >> 16) & 0xFF;
}

}  // namespace

// The band being drawn, shared by every canvas (windows are drawn and
// written one at a time), and the image file being assembled.
struct BandRaster {
    static constexpr int rows = 16;
    std::vector<std::uint8_t> px;
    std::size_t row_bytes = 0;
    std::vector<std::uint8_t> file;

    std::uint8_t* row(int r) { return px.data() + std::size_t(r) * row_bytes; }
    // Blank rows of the layout: palette index or RGB colour `blank`.
    void start(bool rgb, std::size_t row_bytes_now, std::uint32_t blank) {
        // In palette mode each byte is the blank index; in RGB mode each 3-byte group gets the
        // blank colour.
        row_bytes = row_bytes_now;
        px.resize(std::size_t(rows) * row_bytes);
        if (!rgb) {
            std::memset(px.data(), int(blank), px.size());
            return;
        }
        for (std::size_t k = 0; k < px.size(); k += 3) store_rgb(px.data() + k, blank);
    }
};

namespace {

BandRaster& band_raster() {
    // One buffer per thread, shared by every canvas on it, so each band's rows must be copied or
    // written before the next band is rendered.
    thread_local BandRaster r;
    return r;
}

}  // namespace

// Resizing drops every operation and the palette, and returns the canvas to palette mode.
void Canvas::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    rgb_mode_ = false;
    colours_.clear();
    last_index_ = -1;
    // Every pixel is blank, in the background colour (palette index 0,
    // which clear() gives it).
    blank_colour_ = bk_color_ & kColourMask;
    // The band count rounds up; a height of 40 gives 3 bands, the last holding 8 rows.
    const std::size_t nb = std::size_t((height_ + band_rows - 1) / band_rows);
    band_ops_.resize(nb);
    clear();
}

// Returns the colour's palette index, adding it if new and caching the last lookup; the 257th
// distinct colour switches the canvas to RGB until the next resize and returns -1.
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

// The generation bump makes the next render redraw every band.
void Canvas::to_rgb() {
    // The operations keep their colours: every band is drawn again in RGB.
    rgb_mode_ = true;
    last_index_ = -1;
    ++generation_;
}

// ylo and yhi are already clamped to the window's rows; the operation's index goes into the list
// of each band those rows reach.
void Canvas::record(const Op& op, int ylo, int yhi) {
    if (ylo > yhi) return;  // no row of the window (an empty window)
    const auto k = std::uint32_t(ops_.size());
    ops_.push_back(op);
    for (int b = ylo / band_rows; b <= yhi / band_rows; ++b) band_ops_[std::size_t(b)].push_back(k);
    ++generation_;
}

// The palette is kept; after a resize it is empty, so the background becomes index 0 here.
void Canvas::clear() {
    blank_colour_ = bk_color_ & kColourMask;
    index_of(blank_colour_);
    for (auto& ops : band_ops_) ops.clear();
    ops_.clear();
    points_.clear();
    chars_.clear();
    ++generation_;
    text_row_ = 1;
    text_col_ = 1;
}

// Pixels outside the window are not recorded.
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

// The colour is registered at record time, so the palette already holds it when the band is
// rasterised.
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

// The current position moves even when nothing is drawn; the recorded rows are clamped to the
// window.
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
    // Whether any column of the box lies inside the window.
    const bool columns = std::max(x1, 0) <= std::min(x2, width_ - 1);
    const auto inside = [](int v, int n) { return v >= 0 && v < n; };
    // A fill needs a row and a column inside; a border needs a top or bottom edge inside with some
    // column, or a left or right edge inside with some row, so a box larger than the window on
    // every side draws no border.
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

// Fewer than three points draw nothing; the points are copied into points_, and the operation
// refers to them by first and count.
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

// Rows and columns count from 1 in 8 x 16 cells: row 2, column 3 starts at y 16, x 16. The column
// advances even when the text is not drawn.
void Canvas::out_text(std::string_view text) {
    const int y0 = (text_row_ - 1) * cell_height;
    const int x_first = (text_col_ - 1) * cell_width;
    const int x_end = x_first + int(text.size()) * cell_width;
    text_col_ += int(text.size());
    // Nothing to draw unless a cell reaches into the window.
    if (x_first >= width_ || x_end <= 0 || y0 >= height_ || y0 + cell_height <= 0) return;
    // Both colours are registered so that the rasteriser finds their indices.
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
    // A lookup cache of its own, separate from index_of's, so rasterising leaves the recording
    // cache alone.
    if (raster_index_ >= 0 && c == raster_colour_) return raster_index_;
    int i = index_of_const(c);
    // Every colour drawn was added when it was recorded; blank otherwise.
    if (i < 0) i = std::max(index_of_const(blank_colour_), 0);
    raster_colour_ = c;
    raster_index_ = i;
    return i;
}

// y counts in window rows and is shifted into the band buffer; rows outside the band being drawn
// are dropped.
void Canvas::put(int x, int y, std::uint32_t c) const {
    if (x < 0 || x >= width_ || y < clip_y0_ || y >= clip_y1_) return;
    BandRaster& t = *target_;
    const int r = y - clip_y0_;
    if (!rgb_mode_) {
        t.row(r)[x] = std::uint8_t(raster_index(c));
        return;
    }
    store_rgb(t.row(r) + 3 * x, c);
}

void Canvas::hline(int x1, int x2, int y, std::uint32_t c) const {
    if (y < clip_y0_ || y >= clip_y1_) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2) return;
    // In palette mode a span is one byte fill.
    if (!rgb_mode_) {
        BandRaster& t = *target_;
        const int r = y - clip_y0_;
        std::fill(t.row(r) + x1, t.row(r) + x2 + 1, std::uint8_t(raster_index(c)));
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
    // dy is kept negative so that one error term err = dx + dy serves every octant.
    const long long dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < width_ && y0 >= clip_y0_ && y0 < clip_y1_) put(int(x0), int(y0), c);
        if (x0 == x1 && y0 == y1) break;
        // Once the walk has passed the band's far edge in its direction of travel, no later point
        // can fall inside.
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
            // hline skips edges outside this band, so a band through the middle of the box gets
            // only its sides.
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
            // The half axes reach half a pixel beyond the box centres: x 0..4 gives centre 2 and a
            // = 2.5, so both end pixels are inside.
            const double a = 0.5 * (op.x2 - op.x1) + 0.5, b = 0.5 * (op.y2 - op.y1) + 0.5;
            auto inside = [&](int x, int y) {
                const double u = (x - cx) / a, v = (y - cy) / b;
                return u * u + v * v <= 1.0;
            };
            for (int y = std::max(op.y1, clip_y0_); y <= std::min(op.y2, clip_y1_ - 1); ++y) {
                for (int x = std::max(op.x1, 0); x <= std::min(op.x2, width_ - 1); ++x) {
                    if (!inside(x, y)) continue;
                    // A border pixel is an inside pixel with one of its four neighbours outside.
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
                        // Edges are taken half-open in y; horizontal edges never match and add no
                        // crossing.
                        if ((ya <= y && y < yb) || (yb <= y && y < ya))
                            crossings_.push_back(p.xcoord +
                                                 double(y - ya) * (q.xcoord - p.xcoord) / double(yb - ya));
                    }
                    std::sort(crossings_.begin(), crossings_.end());
                    for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
                        const double lo = std::ceil(crossings_[k]), hi = std::floor(crossings_[k + 1]);
                        if (hi < lo) continue;
                        // Clamping before the int conversion keeps large values in range; hline
                        // then clamps to the window.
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
            // r0 and r1 are the glyph rows falling within this band.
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
                    // Multiplying by 0x0101010101010101 repeats the index in all eight bytes; the
                    // mask then picks the text index where a bit is set and the background index
                    // elsewhere.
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

// Points put, hline and draw at this band, and blanks its rows before the band's operations are
// drawn in recording order.
void Canvas::render_band(int b) const {
    static_assert(band_rows == BandRaster::rows);
    BandRaster& t = band_raster();
    target_ = &t;
    clip_y0_ = b * band_rows;
    clip_y1_ = std::min(height_, clip_y0_ + band_rows);
    const std::size_t rb = row_bytes();
    // The blank value is the colour itself in RGB mode and its palette index otherwise.
    t.start(rgb_mode_, rb, rgb_mode_ ? blank_colour_ : std::uint32_t(raster_index(blank_colour_)));
    for (const std::uint32_t k : band_ops_[std::size_t(b)]) draw(ops_[k]);
}

void Canvas::render_all() const {
    // Nothing changed since the last full render: the view is current.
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

// Returns 0 outside the window; inside, it renders the whole view if stale, then reads one pixel.
std::uint32_t Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    render_all();
    const std::size_t k = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (!rgb_mode_) return colours_[view_[k]];
    return rgb(view_[3 * k], view_[3 * k + 1], view_[3 * k + 2]);
}

// In palette mode, each index is expanded to its 3 colour bytes.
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

// Writes all n bytes to a new file (replacing one of that name).
bool write_whole_file(const std::string& path, const std::uint8_t* p, std::size_t n) {
    // Created with mode 0666 less the process umask, and closed on exec.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && n > 0) {
        const ssize_t k = ::write(fd, p, n);
        // An interrupted write is retried; a write of zero bytes counts as a failure.
        if (k < 0 && errno == EINTR) continue;
        ok = k > 0;
        if (ok) {
            p += k;
            n -= std::size_t(k);
        }
    }
    // A failed close also fails the write.
    return (::close(fd) == 0) && ok;
}

// Puts the complete file tmp in the place of path in one step, so that a
// reader of path sees the old file or the new one.  Where the system can,
// the two are exchanged and the old one is then removed: renaming over an
// existing file makes some file systems (ext4) write the new file's data
// out at once, which costs the run far more than the image itself.
bool replace_file(const std::string& tmp, const std::string& path) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // After the exchange the temporary name holds the old file, which is removed.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        std::remove(tmp.c_str());
        return true;
    }
#endif
    // Without the exchange, a plain rename replaces path.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// libpng's output goes to a byte vector; its errors jump back to the
// encoder (no C++ object lives in the frame that jumps).
void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    // The I/O pointer is the output vector given to png_set_write_fn.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// The bytes stay in memory, so there is nothing to flush.
void no_flush(png_structp) {}

}  // namespace

bool Canvas::encode_png(std::vector<std::uint8_t>& out, const char* title) const {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng errors jump back here; both structures are destroyed, and out may hold a partial
    // file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    // The rows are mostly long runs of one colour: no row filters, and the
    // fastest level of run-length deflate packs them about as well as any.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8,
                 rgb_mode_ ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::array<png_color, 256> palette{};
    if (!rgb_mode_) {
        for (std::size_t i = 0; i < colours_.size(); ++i)
            palette[i] = png_color{png_byte(colours_[i] & 0xFF), png_byte((colours_[i] >> 8) & 0xFF),
                                   png_byte((colours_[i] >> 16) & 0xFF)};
        // The palette has exactly as many entries as the canvas has colours, each index stored in
        // 8 bits.
        png_set_PLTE(png, info, palette.data(), int(colours_.size()));
    }
    char key[] = "Title";
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = key;
    text.text = const_cast<char*>(title);
    // The text chunk is written only for a non-empty title.
    if (*title) png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    // The rows, one band of the drawing at a time.
    for (int b = 0; b < int(band_ops_.size()); ++b) {
        render_band(b);
        // Each band goes to libpng as soon as it is drawn, so the full view is never built for the
        // file.
        for (int r = 0; r < clip_y1_ - clip_y0_; ++r) png_write_row(png, target_->row(r));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Canvas::write_png(const std::string& path) const {
    if (width_ <= 0 || height_ <= 0) return false;
    // The title without its trailing blanks goes in a text chunk.
    const std::string title = title_.substr(0, title_.find_last_not_of(' ') + 1);
    // The encoded file goes into the shared raster's vector, whose storage is reused from call to
    // call.
    std::vector<std::uint8_t>& out = band_raster().file;
    if (!encode_png(out, title.c_str())) return false;
    // An image that is what the file already holds is not written again.
    if (path == written_path_ && out == written_ && std::filesystem::exists(path)) return true;
    const std::string tmp = path + ".tmp";
    // The record of the last file written is cleared first, so a failed write never leaves it
    // naming contents that were not written.
    written_path_.clear();
    bool ok = write_whole_file(tmp, out.data(), out.size());
    if (ok) ok = replace_file(tmp, path);
    // A failed write or swap leaves no temporary file behind.
    if (!ok) std::remove(tmp.c_str());
    if (ok) {
        written_path_ = path;
        written_.assign(out.begin(), out.end());
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Window set
// ---------------------------------------------------------------------------

namespace {

struct WindowSet {
    // std::map keeps each Canvas at a fixed address, so active and the pointers handed out stay
    // valid until close_windows.
    std::map<int, Canvas> windows;
    Canvas* active = nullptr;
};

WindowSet& window_set() {
    static WindowSet s;
    return s;
}

}  // namespace

// Creates an empty canvas if the key is new; either way it becomes the active window.
Canvas& open_window(int key) {
    WindowSet& s = window_set();
    Canvas& c = s.windows[key];  // std::map keeps its elements in place
    s.active = &c;
    return c;
}

bool set_active_window(int key) {
    WindowSet& s = window_set();
    const auto it = s.windows.find(key);
    // An unknown key leaves the active window unchanged.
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

// Destroys every canvas; pointers and references from earlier calls no longer refer to a canvas.
void close_windows() {
    WindowSet& s = window_set();
    s.windows.clear();
    s.active = nullptr;
}

}  // namespace zephra::console
