// The graphics windows of the console: each window is an in-memory
// canvas with the drawing operations the run monitor uses, in pixel
// coordinates (x to the right, y downwards from the top-left corner) and
// colours packed as 0x00BBGGRR.  Text is drawn in 8 x 16 pixel cells with a
// built-in bitmap font.  A canvas is shown to the user by writing it as a
// PNG image.
//
// Windows are opened on a key (the unit number the model gives them) and one
// of them is the active window, which the free drawing calls of the run
// monitor address.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zephra::console {

// One polygon vertex (pixel coordinates).
struct xycoord {
    std::int16_t xcoord = 0;
    std::int16_t ycoord = 0;
};

// Fill control of the shape operations: the border only, or filled.
enum class Fill { border, interior };

inline constexpr int cell_width = 8;    // text cell, pixels
inline constexpr int cell_height = 16;

// Packed colour 0x00BBGGRR from red, green and blue.
constexpr std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

// Pixel storage: a block of bytes, zero when taken.  Large blocks come from
// the window arena (canvas.cpp), given back to it for the next windows.
class PixelBytes {
public:
    PixelBytes() = default;
    PixelBytes(PixelBytes&& o) noexcept { *this = std::move(o); }
    PixelBytes& operator=(PixelBytes&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(p_, o.p_);
            std::swap(n_, o.n_);
            std::swap(held_, o.held_);
            std::swap(from_arena_, o.from_arena_);
        }
        return *this;
    }
    ~PixelBytes() { release(); }

    // n zero bytes; the previous block is dropped.
    void assign_zero(std::size_t n);
    // Drops the block; `clean` tells that all its bytes are zero.
    void release(bool clean = false);

    std::size_t size() const { return n_; }
    std::uint8_t* data() { return p_; }
    const std::uint8_t* data() const { return p_; }
    std::uint8_t* begin() { return p_; }
    const std::uint8_t* begin() const { return p_; }
    const std::uint8_t* end() const { return p_ + n_; }
    std::uint8_t& operator[](std::size_t k) { return p_[k]; }
    std::uint8_t operator[](std::size_t k) const { return p_[k]; }

private:
    std::uint8_t* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t held_ = 0;  // bytes of the arena block (n_ or more)
    bool from_arena_ = false;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height) { resize(width, height); }
    Canvas(Canvas&&) = default;
    Canvas& operator=(Canvas&&) = default;
    ~Canvas();

    // New size; the pixels are cleared to the background colour.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void set_title(std::string_view title) { title_ = std::string(title); }
    const std::string& title() const { return title_; }

    // Drawing colour, background colour and text colour (0x00BBGGRR).
    void set_color(std::uint32_t c) { color_ = c; }
    void set_bk_color(std::uint32_t c) { bk_color_ = c; }
    void set_text_color(std::uint32_t c) { text_color_ = c; }
    std::uint32_t color() const { return color_; }

    // The whole window in the background colour; text position back to (1, 1).
    void clear();

    // Current position and lines from it (both end points drawn); line_to
    // moves the current position to its end.
    void move_to(int x, int y);
    void line_to(int x, int y);

    // Shapes in the drawing colour, given by two opposite corners of the
    // bounding box (both included).
    void rectangle(Fill fill, int x1, int y1, int x2, int y2);
    void ellipse(Fill fill, int x1, int y1, int x2, int y2);
    // A closed polygon; fewer than 3 points draw nothing.  Filled polygons
    // take the pixels inside (even-odd rule) and their border.
    void polygon(Fill fill, std::span<const xycoord> points);

    // Text position by row and column of 8 x 16 cells, 1-based.
    void set_text_position(int row, int column);
    // Text at the text position in the text colour over cells of the
    // background colour; the position moves past it.  Bytes outside the
    // printable ASCII range show as blanks.
    void out_text(std::string_view text);

    // Packed colour of a pixel; 0 outside the window.
    std::uint32_t pixel(int x, int y) const;
    // Sets one pixel; positions outside the window are ignored.
    void set_pixel(int x, int y, std::uint32_t c);

    // RGB bytes, row by row from the top (3 per pixel).
    std::vector<std::uint8_t> rgb_bytes() const;

    // Writes the canvas as an 8-bit PNG (a palette image while the canvas
    // has used at most 256 colours since it was sized, else RGB) with its
    // title as a text chunk.  The image goes to a temporary file beside path
    // first and is renamed over path when complete, so a viewer never sees a
    // partial image.  When the last image this canvas wrote went to the same
    // path, still exists and showed the same pixels and title, nothing is
    // written.  False when the file cannot be written.
    bool write_png(const std::string& path) const;

private:
    // Rows per band of the image cache: each band is compared and
    // compressed on its own, so a redraw that changes a few rows costs
    // only those rows' bands.
    static constexpr int band_rows = 16;

    void hline(int x1, int x2, int y, std::uint32_t c);
    // Gives the pixel storage back (clean where the drawn spans tell how).
    void release_storage();
    // Palette index of a colour, added when new; -1 once the palette is
    // full (the canvas has then turned to RGB storage).
    int index_of(std::uint32_t c);
    // Palette index of a colour already in the palette, else -1.
    int index_of_const(std::uint32_t c) const {
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (colours_[i] == (c & 0xFFFFFFu)) return int(i);
        return -1;
    }
    void to_rgb();
    // Pixels x1..x2 of row y (inside the window) are about to be drawn.
    void touch_row(int y, int x1, int x2) {
        const std::size_t k = std::size_t(y);
        span_lo_[k] = std::min(span_lo_[k], x1);
        span_hi_[k] = std::max(span_hi_[k], x2 + 1);
        band_dirty_[std::size_t(y / band_rows)] = 1;
    }

    int width_ = 0;
    int height_ = 0;
    // The pixels: palette indices (one byte each) into colours_, or, once
    // more than 256 colours were used, RGB bytes (rgb_mode_).
    bool rgb_mode_ = false;
    PixelBytes index_;
    PixelBytes rgb_;
    std::vector<std::uint32_t> colours_;
    std::uint32_t last_colour_ = 0;
    int last_index_ = -1;
    // Of each row, the pixels span_lo_ .. span_hi_ - 1 may differ from
    // blank_colour_ and all others hold it (an empty span: a blank row), so
    // clear() and the image's comparison cost only the drawn spans; and the
    // bands drawn into since the last image was written.
    std::vector<int> span_lo_;
    std::vector<int> span_hi_;
    std::uint32_t blank_colour_ = 0;
    mutable std::vector<std::uint8_t> band_dirty_;
    std::string title_;
    std::uint32_t color_ = rgb(255, 255, 255);
    std::uint32_t bk_color_ = 0;
    std::uint32_t text_color_ = rgb(255, 255, 255);
    int cur_x_ = 0;
    int cur_y_ = 0;
    int text_row_ = 1;
    int text_col_ = 1;
    std::vector<double> crossings_;  // scratch of the polygon fill
    // The image as last encoded, band by band: the rows' compressed form (a
    // byte-aligned piece of one deflate stream, a function of the rows'
    // bytes alone, so equal pieces mean equal rows), their Adler-32
    // checksum and length as filtered rows; and where and how it was last
    // written.
    struct Band {
        std::vector<std::uint8_t> packed;
        unsigned long adler = 1;
        std::size_t bytes = 0;
    };
    mutable std::vector<Band> bands_;
    mutable std::vector<std::uint8_t> pack_work_;
    mutable std::vector<std::uint8_t> file_;
    mutable std::string written_path_;
    mutable std::string written_title_;
    mutable std::size_t written_colours_ = 0;
};

// The 16 rows of the glyph of a character (bit 7 is the left pixel); a
// blank glyph outside the printable ASCII range.
const std::uint8_t* glyph(char c);

// --- The window set ---------------------------------------------------------

// Opens a window on the key (an empty canvas until it is sized) and makes it
// active; a window already open on the key is kept as it is.
Canvas& open_window(int key);
// Makes the window of the key active; false when no window is open on it.
bool set_active_window(int key);
// The active window, or nullptr when none is open.
Canvas* active_window();
// The window of the key, or nullptr.
Canvas* find_window(int key);
// Closes every window.
void close_windows();

}  // namespace zephra::console
