#include "console/canvas.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
// Canvas
// ---------------------------------------------------------------------------

void Canvas::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(std::size_t(width_) * std::size_t(height_) * 3);  // every byte set by clear()
    clear();
}

void Canvas::clear() {
    const std::uint8_t r = bk_color_ & 0xFF, g = (bk_color_ >> 8) & 0xFF, b = (bk_color_ >> 16) & 0xFF;
    for (std::size_t k = 0; k + 2 < pixels_.size(); k += 3) {
        pixels_[k] = r;
        pixels_[k + 1] = g;
        pixels_[k + 2] = b;
    }
    text_row_ = 1;
    text_col_ = 1;
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t k = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    return rgb(pixels_[k], pixels_[k + 1], pixels_[k + 2]);
}

void Canvas::set_pixel(int x, int y, std::uint32_t c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t k = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    pixels_[k] = c & 0xFF;
    pixels_[k + 1] = (c >> 8) & 0xFF;
    pixels_[k + 2] = (c >> 16) & 0xFF;
}

void Canvas::hline(int x1, int x2, int y, std::uint32_t c) {
    if (y < 0 || y >= height_) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    for (int x = x1; x <= x2; ++x) set_pixel(x, y, c);
}

void Canvas::move_to(int x, int y) {
    cur_x_ = x;
    cur_y_ = y;
}

void Canvas::line_to(int x, int y) {
    // Bresenham from the current position, both end points included;
    // pixels outside the window are skipped, and a line wholly to one side
    // of the window is not walked at all.
    long long x0 = cur_x_, y0 = cur_y_;
    const long long x1 = x, y1 = y;
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= width_ && x1 >= width_) ||
        (y0 >= height_ && y1 >= height_)) {
        move_to(x, y);
        return;
    }
    const long long dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const long long dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        set_pixel(int(x0), int(y0), color_);
        if (x0 == x1 && y0 == y1) break;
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
    move_to(x, y);
}

void Canvas::rectangle(Fill fill, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (fill == Fill::interior) {
        for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y) hline(x1, x2, y, color_);
        return;
    }
    hline(x1, x2, y1, color_);
    hline(x1, x2, y2, color_);
    for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y) {
        set_pixel(x1, y, color_);
        set_pixel(x2, y, color_);
    }
}

void Canvas::ellipse(Fill fill, int x1, int y1, int x2, int y2) {
    // The ellipse inscribed in the bounding box: a pixel belongs to it when
    // its centre lies inside the ellipse through the box's outer edges.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const double cx = 0.5 * (x1 + x2), cy = 0.5 * (y1 + y2);
    const double a = 0.5 * (x2 - x1) + 0.5, b = 0.5 * (y2 - y1) + 0.5;
    auto inside = [&](int x, int y) {
        const double u = (x - cx) / a, v = (y - cy) / b;
        return u * u + v * v <= 1.0;
    };
    for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y) {
        for (int x = std::max(x1, 0); x <= std::min(x2, width_ - 1); ++x) {
            if (!inside(x, y)) continue;
            if (fill == Fill::interior || !inside(x - 1, y) || !inside(x + 1, y) ||
                !inside(x, y - 1) || !inside(x, y + 1))
                set_pixel(x, y, color_);
        }
    }
}

void Canvas::polygon(Fill fill, std::span<const xycoord> pts) {
    const std::size_t n = pts.size();
    if (n < 3) return;
    if (fill == Fill::interior) {
        int ymin = pts[0].ycoord, ymax = pts[0].ycoord;
        for (const xycoord& p : pts) {
            ymin = std::min<int>(ymin, p.ycoord);
            ymax = std::max<int>(ymax, p.ycoord);
        }
        // Scan lines through pixel centres, even-odd rule; each edge is
        // half-open in y so a vertex on a scan line counts once.
        for (int y = std::max(ymin, 0); y <= std::min(ymax, height_ - 1); ++y) {
            crossings_.clear();
            for (std::size_t k = 0; k < n; ++k) {
                const xycoord& p = pts[k];
                const xycoord& q = pts[(k + 1) % n];
                const int ya = p.ycoord, yb = q.ycoord;
                if ((ya <= y && y < yb) || (yb <= y && y < ya))
                    crossings_.push_back(p.xcoord + double(y - ya) * (q.xcoord - p.xcoord) / double(yb - ya));
            }
            std::sort(crossings_.begin(), crossings_.end());
            for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
                const double lo = std::ceil(crossings_[k]), hi = std::floor(crossings_[k + 1]);
                if (hi < lo) continue;
                hline(int(std::max(lo, -1.0)), int(std::min(hi, double(width_))), y, color_);
            }
        }
    }
    // The border (also part of a filled polygon, so thin shapes show).
    const int sx = cur_x_, sy = cur_y_;
    move_to(pts[n - 1].xcoord, pts[n - 1].ycoord);
    for (const xycoord& p : pts) line_to(p.xcoord, p.ycoord);
    move_to(sx, sy);
}

void Canvas::set_text_position(int row, int column) {
    text_row_ = row;
    text_col_ = column;
}

void Canvas::out_text(std::string_view text) {
    const int y0 = (text_row_ - 1) * cell_height;
    for (const char c : text) {
        const int x0 = (text_col_ - 1) * cell_width;
        ++text_col_;
        if (x0 >= width_ || x0 + cell_width <= 0 || y0 >= height_ || y0 + cell_height <= 0) continue;
        const std::uint8_t* g = glyph(c);
        for (int r = 0; r < cell_height; ++r)
            for (int k = 0; k < cell_width; ++k)
                set_pixel(x0 + k, y0 + r, (g[r] & (0x80u >> k)) ? text_color_ : bk_color_);
    }
}

// ---------------------------------------------------------------------------
// PNG
// ---------------------------------------------------------------------------

namespace {

// The colours of an image when it has at most 256 of them (a palette
// image), indexed row by row into `index`; false when it has more.
bool palette_of(const std::uint8_t* data, std::size_t pixels, std::vector<png_color>& palette,
                std::vector<std::uint8_t>& index) {
    palette.clear();
    index.resize(pixels);
    std::uint32_t last = 0xFFFFFFFFu;  // colour of the previous pixel
    std::uint8_t last_index = 0;
    std::array<std::uint32_t, 256> packed{};
    for (std::size_t k = 0; k < pixels; ++k) {
        const std::uint8_t* p = data + 3 * k;
        const std::uint32_t c = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
        if (c != last) {
            std::size_t i = 0;
            while (i < palette.size() && packed[i] != c) ++i;
            if (i == palette.size()) {
                if (i == 256) return false;
                packed[i] = c;
                palette.push_back({p[0], p[1], p[2]});
            }
            last = c;
            last_index = std::uint8_t(i);
        }
        index[k] = last_index;
    }
    return true;
}

// Writes rows of palette indices (with the palette) or of RGB bytes (no
// palette) to an open file; false on any libpng error.  Rows are not
// filtered and runs of equal bytes compressed at zlib's fastest, with a
// small compression window (only repeats of the previous byte are sought).
bool write_png_file(std::FILE* f, int width, int height, const std::uint8_t* rows,
                    std::size_t stride, const std::vector<png_color>* palette,
                    const std::string& title) {
    // Everything with a destructor is made before the error return point.
    std::string key = "Title";
    std::string text = title;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = key.data();
    chunk.text = text.data();
    chunk.text_length = text.size();

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // Fast settings: the monitor rewrites its images while the run goes on.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3);  // Z_RLE
    png_set_compression_mem_level(png, 1);
    png_set_compression_window_bits(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette->data(), int(palette->size()));
    if (!text.empty()) png_set_text(png, info, &chunk, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rows + std::size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool Canvas::write_png(const std::string& path) const {
    if (width_ <= 0 || height_ <= 0) return false;
    const std::size_t pixels = std::size_t(width_) * std::size_t(height_);
    std::vector<png_color> palette;
    palette.reserve(256);
    const bool indexed = palette_of(pixels_.data(), pixels, palette, index_);
    // An image that shows what the file already shows is not written again.
    const bool same_palette =
        palette.size() == written_palette_.size() &&
        std::equal(palette.begin(), palette.end(), written_palette_.begin(),
                   [](const png_color& a, const Colour& b) {
                       return a.red == b.red && a.green == b.green && a.blue == b.blue;
                   });
    if (path == written_path_ && title_ == written_title_ && width_ == written_width_ &&
        (indexed ? same_palette && index_ == written_ : written_palette_.empty() && pixels_ == written_) &&
        std::filesystem::exists(path))
        return true;
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = indexed ? write_png_file(f, width_, height_, index_.data(), std::size_t(width_),
                                       &palette, title_)
                      : write_png_file(f, width_, height_, pixels_.data(), std::size_t(width_) * 3,
                                       nullptr, title_);
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    written_path_.clear();
    if (ok) {
        written_path_ = path;
        written_title_ = title_;
        written_width_ = width_;
        written_palette_.clear();
        for (const png_color& c : palette) written_palette_.push_back({c.red, c.green, c.blue});
        if (indexed)
            written_.swap(index_);  // the indices written; the next image's go to the other buffer
        else
            written_ = pixels_;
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
