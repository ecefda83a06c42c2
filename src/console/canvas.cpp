#include "console/canvas.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace zephra::console {

namespace {

// Blocks of at least this size come from the window arena.
constexpr std::size_t kArenaBytes = std::size_t{1} << 16;

// The window arena: regions mapped in 2 MiB-aligned steps and marked for
// huge pages, carved into blocks in turn.  A window's pixels are touched
// for the first time when it is drawn; in 4 kB pages that costs a fault
// per page (several microseconds each on a virtual machine, more than the
// drawing), in 2 MiB pages one per 2 MiB.  Blocks given back are kept for
// the next windows (a run's windows close and open again with the next run
// of the same process); the regions stay mapped until the process ends.
constexpr std::size_t kHuge = std::size_t{2} << 20;
constexpr std::size_t kRegionBytes = 2 * kHuge;

struct Region {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
};
std::vector<Region> g_regions;

std::uint8_t* arena_take(std::size_t n) {
    n = (n + 63) & ~std::size_t{63};
    for (Region& r : g_regions) {
        if (r.size - r.used >= n) {
            std::uint8_t* p = r.base + r.used;
            r.used += n;
            return p;
        }
    }
    const std::size_t size = std::max(kRegionBytes, (n + kHuge - 1) / kHuge * kHuge);
    void* m = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t aligned = (start + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    g_regions.push_back({reinterpret_cast<std::uint8_t*>(aligned), size, n});
    return g_regions.back().base;
}

// Blocks given back, for the next windows of a size they can hold.
struct FreeBlock {
    std::uint8_t* p = nullptr;
    std::size_t n = 0;
    bool clean = false;  // all n bytes zero
};
std::vector<FreeBlock> g_free_blocks;

FreeBlock take_kept_block(std::size_t n) {
    for (std::size_t k = 0; k < g_free_blocks.size(); ++k) {
        const FreeBlock b = g_free_blocks[k];
        if (b.n >= n && b.n <= 2 * n) {
            g_free_blocks.erase(g_free_blocks.begin() + std::ptrdiff_t(k));
            return b;
        }
    }
    return FreeBlock{};
}

}  // namespace

void PixelBytes::assign_zero(std::size_t n) {
    release();
    if (n == 0) return;
    if (n >= kArenaBytes) {
        FreeBlock b = take_kept_block(n);
        // A block given back is zeroed whole, so that its bytes beyond n
        // stay zero too; a fresh one was never used.
        if (b.p && !b.clean) std::memset(b.p, 0, b.n);
        if (!b.p) b = FreeBlock{arena_take(n), n, true};
        if (b.p) {
            p_ = b.p;
            n_ = n;
            held_ = b.n;
            from_arena_ = true;
            return;
        }
    }
    p_ = new std::uint8_t[n]();
    n_ = n;
}

void PixelBytes::release(bool clean) {
    if (p_ && from_arena_) g_free_blocks.push_back({p_, held_, clean});
    else delete[] p_;
    p_ = nullptr;
    n_ = 0;
    held_ = 0;
    from_arena_ = false;
}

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

Canvas::~Canvas() { release_storage(); }

void Canvas::release_storage() {
    // Palette storage whose blank colour is the first: only the drawn spans
    // hold anything but zero, so clearing them gives the block back clean
    // and the next window takes it without a fill.
    bool clean = false;
    if (!rgb_mode_ && index_.size() == std::size_t(width_) * std::size_t(height_) &&
        index_of_const(blank_colour_) == 0) {
        const std::size_t w = std::size_t(width_);
        for (int y = 0; y < height_; ++y) {
            const std::size_t k = std::size_t(y);
            const int lo = span_lo_[k], hi = span_hi_[k];
            if (lo < hi) std::fill_n(index_.begin() + std::ptrdiff_t(k * w + std::size_t(lo)), hi - lo, 0);
        }
        clean = true;
    }
    index_.release(clean);
    rgb_.release();
}

void Canvas::resize(int width, int height) {
    release_storage();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const std::size_t n = std::size_t(width_) * std::size_t(height_);
    rgb_mode_ = false;
    colours_.clear();
    last_index_ = -1;
    // Every pixel holds palette index 0, the background colour, and every
    // row is blank.
    index_.assign_zero(n);
    blank_colour_ = bk_color_ & 0xFFFFFFu;
    index_of(blank_colour_);
    span_lo_.assign(std::size_t(height_), width_);
    span_hi_.assign(std::size_t(height_), 0);
    band_dirty_.assign(std::size_t((height_ + band_rows - 1) / band_rows), 1);
    bands_.clear();
    clear();
}

int Canvas::index_of(std::uint32_t c) {
    c &= 0xFFFFFFu;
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
    const std::size_t n = index_.size();
    rgb_.assign_zero(3 * n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t c = colours_[index_[k]];
        rgb_[3 * k] = c & 0xFF;
        rgb_[3 * k + 1] = (c >> 8) & 0xFF;
        rgb_[3 * k + 2] = (c >> 16) & 0xFF;
    }
    rgb_mode_ = true;
    index_.release();
    last_index_ = -1;
    bands_.clear();  // the image format changes
    std::fill(band_dirty_.begin(), band_dirty_.end(), std::uint8_t(1));
}

void Canvas::clear() {
    // Only the drawn spans of the rows are filled: a redraw costs the
    // pixels drawn, not the whole window.
    const std::uint32_t c = bk_color_ & 0xFFFFFFu;
    if (c != blank_colour_) {
        std::fill(span_lo_.begin(), span_lo_.end(), 0);
        std::fill(span_hi_.begin(), span_hi_.end(), width_);
        blank_colour_ = c;
    }
    const int i = index_of(c);
    const std::size_t w = std::size_t(width_);
    for (int y = 0; y < height_; ++y) {
        const std::size_t k = std::size_t(y);
        const int lo = span_lo_[k], hi = span_hi_[k];
        if (lo >= hi) continue;
        if (i >= 0) {
            std::fill_n(index_.begin() + std::ptrdiff_t(k * w + std::size_t(lo)), hi - lo, std::uint8_t(i));
        } else {
            std::uint8_t* p = rgb_.data() + (k * w + std::size_t(lo)) * 3;
            for (int x = lo; x < hi; ++x, p += 3) {
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
            }
        }
        span_lo_[k] = width_;
        span_hi_[k] = 0;
        band_dirty_[k / band_rows] = 1;
    }
    text_row_ = 1;
    text_col_ = 1;
}

std::uint32_t Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t k = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (!rgb_mode_) return colours_[index_[k]];
    return rgb(rgb_[3 * k], rgb_[3 * k + 1], rgb_[3 * k + 2]);
}

void Canvas::set_pixel(int x, int y, std::uint32_t c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    touch_row(y, x, x);
    const std::size_t k = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (!rgb_mode_) {
        const int i = index_of(c);
        if (i >= 0) {
            index_[k] = std::uint8_t(i);
            return;
        }
    }
    rgb_[3 * k] = c & 0xFF;
    rgb_[3 * k + 1] = (c >> 8) & 0xFF;
    rgb_[3 * k + 2] = (c >> 16) & 0xFF;
}

std::vector<std::uint8_t> Canvas::rgb_bytes() const {
    if (rgb_mode_) return std::vector<std::uint8_t>(rgb_.begin(), rgb_.end());
    std::vector<std::uint8_t> out(3 * index_.size());
    for (std::size_t k = 0; k < index_.size(); ++k) {
        const std::uint32_t c = colours_[index_[k]];
        out[3 * k] = c & 0xFF;
        out[3 * k + 1] = (c >> 8) & 0xFF;
        out[3 * k + 2] = (c >> 16) & 0xFF;
    }
    return out;
}

void Canvas::hline(int x1, int x2, int y, std::uint32_t c) {
    if (y < 0 || y >= height_) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2) return;
    if (!rgb_mode_) {
        const int i = index_of(c);
        if (i >= 0) {
            touch_row(y, x1, x2);
            const std::size_t row = std::size_t(y) * std::size_t(width_);
            std::fill(index_.begin() + std::ptrdiff_t(row + std::size_t(x1)),
                      index_.begin() + std::ptrdiff_t(row + std::size_t(x2) + 1), std::uint8_t(i));
            return;
        }
    }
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
    // The colour's palette index once for the whole line.
    const int ci = rgb_mode_ ? -1 : index_of(color_);
    for (;;) {
        if (ci >= 0 && x0 >= 0 && y0 >= 0 && x0 < width_ && y0 < height_) {
            touch_row(int(y0), int(x0), int(x0));
            index_[std::size_t(y0) * std::size_t(width_) + std::size_t(x0)] = std::uint8_t(ci);
        } else {
            set_pixel(int(x0), int(y0), color_);
        }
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

}  // namespace

void Canvas::out_text(std::string_view text) {
    const int y0 = (text_row_ - 1) * cell_height;
    for (const char c : text) {
        const int x0 = (text_col_ - 1) * cell_width;
        ++text_col_;
        if (x0 >= width_ || x0 + cell_width <= 0 || y0 >= height_ || y0 + cell_height <= 0) continue;
        const std::uint8_t* g = glyph(c);
        const int fg = rgb_mode_ ? -1 : index_of(text_color_);
        const int bg = rgb_mode_ ? -1 : index_of(bk_color_);
        if (fg >= 0 && bg >= 0 && !rgb_mode_ && x0 >= 0 && x0 + cell_width <= width_) {
            // The whole cell width inside the window: the eight indices of
            // a glyph row at once, the text colour where its bits are set.
            static_assert(cell_width == 8);
            const std::uint64_t fgw = 0x0101010101010101ull * std::uint64_t(fg);
            const std::uint64_t bgw = 0x0101010101010101ull * std::uint64_t(bg);
            const auto& masks = byte_masks();
            for (int r = std::max(0, -y0); r < cell_height && y0 + r < height_; ++r) {
                touch_row(y0 + r, x0, x0 + cell_width - 1);
                const std::uint64_t m = masks[g[r]];
                const std::uint64_t v = (m & fgw) | (~m & bgw);
                std::memcpy(index_.data() + std::size_t(y0 + r) * std::size_t(width_) + std::size_t(x0), &v, 8);
            }
            continue;
        }
        for (int r = 0; r < cell_height; ++r)
            for (int k = 0; k < cell_width; ++k)
                set_pixel(x0 + k, y0 + r, (g[r] & (0x80u >> k)) ? text_color_ : bk_color_);
    }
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

// Appends a chunk: its length, type, data and CRC.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
               std::size_t n) {
    put_u32(out, std::uint32_t(n));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n > 0) out.insert(out.end(), data, data + n);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start, uInt(out.size() - start));
    put_u32(out, std::uint32_t(crc));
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
void pack_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t nrows, const int* lo, const int* hi,
               int blank, std::vector<std::uint8_t>& work, std::size_t& packed_bytes,
               unsigned long& adler) {
    constexpr std::uint64_t mod = 65521;
    const FixedCodes& f = fixed_codes();
    // At most 9 bits a byte, and the block's framing; the work buffer only
    // grows, so it is filled once.
    const std::size_t bound = nrows * (row_bytes + 1) * 9 / 8 + 64;
    if (work.size() < bound) work.resize(bound);
    BitWriter bw{work.data()};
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
    packed_bytes = std::size_t(bw.out - work.data());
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
    // Bands drawn into are compressed again and compared with what was
    // last encoded: the compressed form is a function of the rows' bytes,
    // so an equal piece is an unchanged band.  Palette rows are blank
    // outside their drawn spans, which are all that is read of them.
    const std::size_t row_bytes = (rgb_mode_ ? 3 : 1) * std::size_t(width_);
    const int blank = rgb_mode_ ? -1 : index_of_const(blank_colour_);
    const std::uint8_t* pixels = rgb_mode_ ? rgb_.data() : index_.data();
    for (std::size_t b = 0; b < nb; ++b) {
        if (!band_dirty_[b]) continue;
        band_dirty_[b] = 0;
        const int y0 = int(b) * band_rows, y1 = std::min(height_, y0 + band_rows);
        const std::size_t band_bytes = std::size_t(y1 - y0) * (row_bytes + 1);
        std::size_t n = 0;
        unsigned long adler = 1;
        pack_rows(pixels + std::size_t(y0) * row_bytes, row_bytes, std::size_t(y1 - y0), span_lo_.data() + y0,
                  span_hi_.data() + y0, blank, pack_work_, n, adler);
        Band& band = bands_[b];
        if (band.bytes == band_bytes && band.adler == adler && band.packed.size() == n &&
            std::memcmp(band.packed.data(), pack_work_.data(), n) == 0)
            continue;
        band.packed.assign(pack_work_.data(), pack_work_.data() + n);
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
    file_.assign(std::begin(signature), std::end(signature));
    std::vector<std::uint8_t> data;
    put_u32(data, std::uint32_t(width_));
    put_u32(data, std::uint32_t(height_));
    data.push_back(8);                   // bit depth
    data.push_back(rgb_mode_ ? 2 : 3);  // RGB or palette
    data.push_back(0);                   // deflate
    data.push_back(0);                   // adaptive filtering (every row: none)
    data.push_back(0);                   // not interlaced
    put_chunk(file_, "IHDR", data.data(), data.size());
    if (!rgb_mode_) {
        data.clear();
        for (const std::uint32_t c : colours_) {
            data.push_back(std::uint8_t(c & 0xFF));
            data.push_back(std::uint8_t((c >> 8) & 0xFF));
            data.push_back(std::uint8_t((c >> 16) & 0xFF));
        }
        put_chunk(file_, "PLTE", data.data(), data.size());
    }
    std::string text = title_;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) {
        data.assign({'T', 'i', 't', 'l', 'e', 0});
        for (const char ch : text) data.push_back(static_cast<std::uint8_t>(ch));
        put_chunk(file_, "tEXt", data.data(), data.size());
    }
    data.clear();
    data.push_back(0x78);  // deflate, 32 KiB window
    data.push_back(0x01);  // fastest; header check bits
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& band : bands_) {
        data.insert(data.end(), band.packed.begin(), band.packed.end());
        adler = adler32_combine(adler, band.adler, z_off_t(band.bytes));
    }
    data.push_back(0x03);  // empty final block
    data.push_back(0x00);
    put_u32(data, std::uint32_t(adler));
    put_chunk(file_, "IDAT", data.data(), data.size());
    put_chunk(file_, "IEND", nullptr, 0);

    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    written_path_.clear();
    if (!f) return false;
    bool ok = std::fwrite(file_.data(), 1, file_.size(), f) == file_.size();
    ok = (std::fclose(f) == 0) && ok;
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
