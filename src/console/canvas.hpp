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

// The rows being rasterised, shared by all canvases (canvas.cpp).
struct BandRaster;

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

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height) { resize(width, height); }
    Canvas(Canvas&&) = default;
    Canvas& operator=(Canvas&&) = default;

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
    // path, still exists and is the same file, nothing is written.  False
    // when the file cannot be written.
    bool write_png(const std::string& path) const;

private:
    // The canvas keeps its drawing, not its pixels: each operation is
    // recorded with its colours and rasterised band by band (16 rows at a
    // time) when the image is written or a pixel is read.  A window then
    // holds a few kilobytes instead of a full raster, which would cost the
    // run more in first touches of fresh memory than in drawing.
    static constexpr int band_rows = 16;

    enum class Shape : std::uint8_t { pixel, line, rectangle, ellipse, polygon, text };
    struct Op {
        Shape shape = Shape::pixel;
        Fill fill = Fill::border;
        std::uint32_t colour = 0;      // drawing or text colour
        std::uint32_t background = 0;  // text: the cells' colour
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // end points, corners, or the first text cell
        std::uint32_t first = 0, count = 0;  // polygon points or text bytes in their pools
    };
    // Records an operation that draws (if at all) in rows ylo .. yhi of
    // the window.
    void record(const Op& op, int ylo, int yhi);
    // The PNG file of the canvas with a title chunk (none when the title
    // is empty), encoded into out; false on an encoder error.
    bool encode_png(std::vector<std::uint8_t>& out, const char* title) const;
    // An operation in the drawing colour (which joins the palette).
    Op drawing_op(Shape shape, Fill fill, int x1, int y1, int x2, int y2);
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
    std::size_t row_bytes() const { return (rgb_mode_ ? 3u : 1u) * std::size_t(width_); }

    // Rasterising, one band at a time: rows clip_y0_ .. clip_y1_ - 1 into
    // target_ (a raster shared by all canvases).
    void render_band(int b) const;
    void render_all() const;
    void draw(const Op& op) const;
    void put(int x, int y, std::uint32_t c) const;
    void hline(int x1, int x2, int y, std::uint32_t c) const;
    void walk_line(long long x0, long long y0, long long x1, long long y1, std::uint32_t c) const;
    int raster_index(std::uint32_t c) const;

    int width_ = 0;
    int height_ = 0;
    // Colours: palette indices (one byte a pixel) into colours_, or, once
    // more than 256 colours were used, RGB bytes (rgb_mode_).
    bool rgb_mode_ = false;
    std::vector<std::uint32_t> colours_;
    std::uint32_t last_colour_ = 0;
    int last_index_ = -1;
    // The colour of every pixel no operation draws.
    std::uint32_t blank_colour_ = 0;
    // The drawing since the last clear: operations in order, the pools of
    // their polygon points and text bytes, and of each band the operations
    // that reach its rows.
    std::vector<Op> ops_;
    std::vector<xycoord> points_;
    std::string chars_;
    std::vector<std::vector<std::uint32_t>> band_ops_;
    std::uint64_t generation_ = 0;  // changes with every operation
    mutable BandRaster* target_ = nullptr;
    mutable int clip_y0_ = 0;
    mutable int clip_y1_ = 0;
    mutable std::uint32_t raster_colour_ = 0;
    mutable int raster_index_ = -1;
    mutable std::vector<double> crossings_;  // scratch of the polygon fill
    // The whole window rasterised for pixel reads, and the drawing it shows.
    mutable std::vector<std::uint8_t> view_;
    mutable std::uint64_t view_generation_ = ~std::uint64_t{0};

    std::string title_;
    std::uint32_t color_ = rgb(255, 255, 255);
    std::uint32_t bk_color_ = 0;
    std::uint32_t text_color_ = rgb(255, 255, 255);
    int cur_x_ = 0;
    int cur_y_ = 0;
    int text_row_ = 1;
    int text_col_ = 1;
    // Where the last image was written, and its file.
    mutable std::string written_path_;
    mutable std::vector<std::uint8_t> written_;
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
