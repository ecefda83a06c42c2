// Drawing operations of the window canvases, their font, their PNG images
// and the window set.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/png_file.hpp"
#include "common/run_files.hpp"
#include "console/canvas.hpp"

namespace {

using zephra::console::Canvas;
using zephra::console::Fill;
using zephra::console::rgb;
using zephra::console::xycoord;

constexpr std::uint32_t kRed = rgb(255, 0, 0);
constexpr std::uint32_t kWhite = rgb(255, 255, 255);

int count_colour(const Canvas& c, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) == colour;
    return n;
}

TEST(CanvasColour, PackedAsBgr) {
    EXPECT_EQ(rgb(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgb(0, 0, 255), 0xFF0000u);
    EXPECT_EQ(rgb(85, 85, 0), 0x005555u);
    Canvas c(4, 3);
    c.set_pixel(1, 2, 0x123456);
    EXPECT_EQ(c.pixel(1, 2), 0x123456u);
    // Stored as R, G, B bytes for the image.
    const std::size_t k = (2 * 4 + 1) * 3;
    EXPECT_EQ(c.rgb_bytes()[k], 0x56);
    EXPECT_EQ(c.rgb_bytes()[k + 2], 0x12);
}

TEST(CanvasLine, EndPointsAndPixelCount) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{2, 5, 17, 5}, {17, 5, 2, 5}, {4, 1, 4, 18}, {1, 1, 18, 18},
                          {18, 2, 3, 9}, {3, 19, 6, 0}, {7, 7, 7, 7}};
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.x0 << "," << t.y0 << " -> " << t.x1 << "," << t.y1);
        Canvas c(20, 20);
        c.set_color(kRed);
        c.move_to(t.x0, t.y0);
        c.line_to(t.x1, t.y1);
        EXPECT_EQ(c.pixel(t.x0, t.y0), kRed);
        EXPECT_EQ(c.pixel(t.x1, t.y1), kRed);
        const int dx = std::abs(t.x1 - t.x0), dy = std::abs(t.y1 - t.y0);
        EXPECT_EQ(count_colour(c, kRed), std::max(dx, dy) + 1);
        // Every pixel lies within half a pixel (along the minor axis) of the line.
        const double len = std::hypot(dx, dy);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (c.pixel(x, y) == kRed && len > 0) {
                    const double dist =
                        std::abs(double(t.y1 - t.y0) * (x - t.x0) - double(t.x1 - t.x0) * (y - t.y0)) / len;
                    EXPECT_LE(dist, 0.75) << x << "," << y;
                }
    }
}

TEST(CanvasLine, LineToContinuesFromItsEnd) {
    Canvas c(10, 10);
    c.set_color(kRed);
    c.move_to(1, 1);
    c.line_to(8, 1);
    c.line_to(8, 8);  // from (8, 1)
    EXPECT_EQ(c.pixel(8, 4), kRed);
    EXPECT_EQ(count_colour(c, kRed), 8 + 7);
}

TEST(CanvasShapes, FilledAndBorderRectangle) {
    Canvas c(12, 10);
    c.set_color(kRed);
    c.rectangle(Fill::interior, 8, 6, 3, 2);  // corners in any order
    EXPECT_EQ(count_colour(c, kRed), 6 * 5);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(c.pixel(x, y) == kRed, x >= 3 && x <= 8 && y >= 2 && y <= 6) << x << "," << y;

    Canvas b(12, 10);
    b.set_color(kRed);
    b.rectangle(Fill::border, 3, 2, 8, 6);
    EXPECT_EQ(b.pixel(3, 2), kRed);
    EXPECT_EQ(b.pixel(8, 6), kRed);
    EXPECT_EQ(b.pixel(5, 4), 0u);
    EXPECT_EQ(count_colour(b, kRed), 2 * 6 + 2 * 3);
}

TEST(CanvasShapes, EllipseStaysInItsBox) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // The run monitor's markers: 3 x 3 and the larger 6 x 6, and a wide one.
    const Case cases[] = {{9, 11, 11, 9}, {7, 12, 12, 7}, {2, 8, 17, 12}};
    for (const Case& t : cases) {
        Canvas c(20, 20);
        c.set_color(kRed);
        c.ellipse(Fill::interior, t.x1, t.y1, t.x2, t.y2);
        const int xl = std::min(t.x1, t.x2), xr = std::max(t.x1, t.x2);
        const int yt = std::min(t.y1, t.y2), yb = std::max(t.y1, t.y2);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (c.pixel(x, y) == kRed) {
                    EXPECT_TRUE(x >= xl && x <= xr && y >= yt && y <= yb);
                }
        // Centre and the middle of each side are filled.
        const int cx = (xl + xr) / 2, cy = (yt + yb) / 2;
        EXPECT_EQ(c.pixel(cx, cy), kRed);
        EXPECT_EQ(c.pixel(xl, cy), kRed);
        EXPECT_EQ(c.pixel(xr, cy), kRed);
        EXPECT_EQ(c.pixel(cx, yt), kRed);
        EXPECT_EQ(c.pixel(cx, yb), kRed);
    }
    // Border only: the centre of a large ellipse stays empty.
    Canvas c(20, 20);
    c.set_color(kRed);
    c.ellipse(Fill::border, 2, 2, 17, 17);
    EXPECT_EQ(c.pixel(9, 9), 0u);
    EXPECT_EQ(c.pixel(2, 9), kRed);
}

TEST(CanvasShapes, PolygonFill) {
    Canvas c(20, 20);
    c.set_color(kRed);
    // An axis-aligned square fills its (inclusive) box exactly.
    const xycoord square[] = {{2, 2}, {9, 2}, {9, 6}, {2, 6}};
    c.polygon(Fill::interior, square);
    EXPECT_EQ(count_colour(c, kRed), 8 * 5);

    // A U shape (concave): the notch stays empty, both arms are filled.
    Canvas u(20, 20);
    u.set_color(kRed);
    const xycoord ushape[] = {{1, 1}, {5, 1}, {5, 10}, {12, 10}, {12, 1}, {16, 1}, {16, 15}, {1, 15}};
    u.polygon(Fill::interior, ushape);
    EXPECT_EQ(u.pixel(8, 5), 0u);
    EXPECT_EQ(u.pixel(3, 5), kRed);
    EXPECT_EQ(u.pixel(14, 5), kRed);
    EXPECT_EQ(u.pixel(8, 13), kRed);

    // A triangle: inside filled, outside not; border-only leaves the inside.
    Canvas t(20, 20);
    t.set_color(kRed);
    const xycoord tri[] = {{0, 0}, {18, 0}, {0, 18}};
    t.polygon(Fill::interior, tri);
    EXPECT_EQ(t.pixel(4, 4), kRed);
    EXPECT_EQ(t.pixel(15, 15), 0u);
    Canvas tb(20, 20);
    tb.set_color(kRed);
    tb.polygon(Fill::border, tri);
    EXPECT_EQ(tb.pixel(4, 4), 0u);
    EXPECT_EQ(tb.pixel(9, 9), kRed);

    // Fewer than three points draw nothing.
    Canvas n(20, 20);
    n.set_color(kRed);
    n.polygon(Fill::interior, std::span<const xycoord>(tri, 2));
    EXPECT_EQ(count_colour(n, kRed), 0);
}

// The drawing is rasterised 16 rows at a time: moved down by any number
// of rows, every shape shows the same pixels moved down, wherever the
// bands cut it.
TEST(CanvasShapes, SameShapesWhereverTheBandsCutThem) {
    auto draw = [](Canvas& c, int dy) {
        c.set_color(kRed);
        c.move_to(5, 2 + dy);
        c.line_to(9, 60 + dy);  // steep, downwards
        c.move_to(30, 61 + dy);
        c.line_to(25, 1 + dy);  // steep, upwards
        c.move_to(0, 10 + dy);
        c.line_to(79, 40 + dy);  // shallow
        c.move_to(79, 3 + dy);
        c.line_to(50, 50 + dy);
        c.set_color(rgb(0, 200, 0));
        c.rectangle(Fill::border, 40, 3 + dy, 70, 50 + dy);
        c.rectangle(Fill::interior, 60, 30 + dy, 75, 34 + dy);
        c.set_color(rgb(0, 0, 200));
        c.ellipse(Fill::border, 10, 20 + dy, 60, 55 + dy);
        c.ellipse(Fill::interior, 20, 30 + dy, 35, 47 + dy);
        const xycoord poly[] = {{45, std::int16_t(5 + dy)},  {78, std::int16_t(25 + dy)},
                                {62, std::int16_t(58 + dy)}, {50, std::int16_t(33 + dy)},
                                {41, std::int16_t(44 + dy)}};
        c.set_color(kWhite);
        c.polygon(Fill::interior, poly);
        c.set_pixel(3, 17 + dy, kWhite);
    };
    Canvas base(80, 100);
    draw(base, 0);
    for (int dy = 1; dy <= 17; ++dy) {
        SCOPED_TRACE(dy);
        Canvas moved(80, 100);
        draw(moved, dy);
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 80; ++x)
                wrong += moved.pixel(x, y) != (y < dy ? 0u : base.pixel(x, y - dy));
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CanvasText, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int ch = 33; ch <= 126; ++ch) {
        const std::uint8_t* g = zephra::console::glyph(char(ch));
        std::vector<std::uint8_t> rows(g, g + zephra::console::cell_height);
        int bits = 0;
        for (auto r : rows) bits += std::popcount(unsigned(r));
        EXPECT_GT(bits, 0) << char(ch);
        EXPECT_EQ(rows[0] | rows[1] | rows[15], 0) << char(ch);  // room between lines
        for (auto r : rows) EXPECT_EQ(r & 0x01, 0) << char(ch);                // room between cells
        EXPECT_TRUE(seen.insert(rows).second) << "duplicate glyph " << char(ch);
    }
    const std::uint8_t* blank = zephra::console::glyph(' ');
    for (int r = 0; r < 16; ++r) EXPECT_EQ(blank[r], 0);
    EXPECT_EQ(zephra::console::glyph('\x07'), blank);
}

TEST(CanvasText, TextGoesToItsCellsAndAdvances) {
    Canvas c(80, 48);
    c.set_bk_color(rgb(0, 0, 1));
    c.clear();
    c.set_text_color(kWhite);
    c.set_text_position(2, 3);  // cells start at x = 16, y = 16
    c.out_text("A");
    c.out_text("b");  // continues in column 4
    auto cell_count = [&](int row, int col, std::uint32_t colour) {
        int n = 0;
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (col - 1) * 8; x < col * 8; ++x) n += c.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(cell_count(2, 3, kWhite), 0);
    EXPECT_GT(cell_count(2, 4, kWhite), 0);
    // The cells' other pixels take the background colour; nothing else changes.
    EXPECT_EQ(cell_count(2, 3, kWhite) + cell_count(2, 3, rgb(0, 0, 1)), 128);
    EXPECT_EQ(count_colour(c, kWhite), cell_count(2, 3, kWhite) + cell_count(2, 4, kWhite));
    // The same glyph at the same place each time.
    Canvas d(80, 48);
    d.set_text_color(kWhite);
    d.set_text_position(2, 3);
    d.out_text("Ab");
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 80; ++x) EXPECT_EQ(c.pixel(x, y) == kWhite, d.pixel(x, y) == kWhite);
    // A background other than the window's fills the whole cell.
    c.set_bk_color(rgb(0, 90, 0));
    c.set_text_position(3, 1);
    c.out_text("x");
    EXPECT_EQ(cell_count(3, 1, kWhite) + cell_count(3, 1, rgb(0, 90, 0)), 128);
}

TEST(CanvasClip, NothingIsWrittenOutsideTheBuffer) {
    // Under the sanitizers, any write past the buffer fails the test.
    Canvas c(20, 10);
    c.set_color(kRed);
    c.move_to(-50, -50);
    c.line_to(50, 50);
    EXPECT_EQ(c.pixel(0, 0), kRed);
    EXPECT_EQ(c.pixel(9, 9), kRed);
    c.move_to(-32768, 5);
    c.line_to(32767, 5);
    EXPECT_EQ(count_colour(c, kRed) >= 20, true);
    c.rectangle(Fill::interior, -5, -5, 2, 2);
    c.rectangle(Fill::border, 15, 5, 40, 40);
    c.ellipse(Fill::interior, 18, 8, 22, 12);
    c.ellipse(Fill::interior, -3, -3, 1, 1);
    const xycoord poly[] = {{-30, -30}, {60, 2}, {10, 40}};
    c.polygon(Fill::interior, poly);
    c.set_text_position(1, 2);
    c.out_text("text past the edge");
    c.set_text_position(-3, -3);
    c.out_text("above");
    c.set_pixel(20, 0, kWhite);
    c.set_pixel(0, -1, kWhite);
    EXPECT_EQ(c.pixel(20, 0), 0u);
    EXPECT_EQ(c.pixel(-1, 0), 0u);
    EXPECT_EQ(c.rgb_bytes().size(), std::size_t(20 * 10 * 3));

    // An empty canvas takes every operation.
    Canvas e;
    e.move_to(0, 0);
    e.line_to(5, 5);
    e.move_to(-1, -1);
    e.line_to(5, 5);
    e.rectangle(Fill::border, -3, -3, 3, 3);
    e.polygon(Fill::interior, poly);
    e.out_text("x");
    EXPECT_FALSE(e.write_png((std::filesystem::temp_directory_path() / "zephra_empty.png").string()));
}

// Reads a PNG back as packed colours; false when it is not a readable PNG.
bool read_png(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px, std::string& title) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return false;
    w = int(img.width);
    h = int(img.height);
    px.resize(std::size_t(w) * h);
    for (std::size_t k = 0; k < px.size(); ++k) px[k] = rgb(buf[3 * k], buf[3 * k + 1], buf[3 * k + 2]);

    // The title chunk, through the full reader.
    title.clear();
    int w2 = 0, h2 = 0;
    return zephra_test::png_size(path, w2, h2, title);
}

TEST(CanvasPng, WrittenImageReadsBack) {
    const auto dir = zephra_test::test_scratch_dir("png");
    const std::string path = (dir / "img.png").string();
    Canvas c(31, 17);
    c.set_bk_color(rgb(0, 0, 0));
    c.clear();
    c.set_pixel(30, 16, rgb(12, 34, 56));
    c.set_color(rgb(0, 255, 255));
    c.rectangle(Fill::interior, 0, 0, 3, 3);
    c.set_title("Window title   ");
    std::filesystem::remove(path);
    ASSERT_TRUE(c.write_png(path));
    // Written again over the first image (the monitor's redraws).
    c.set_pixel(5, 5, kRed);
    ASSERT_TRUE(c.write_png(path));

    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::string title;
    ASSERT_TRUE(read_png(path, w, h, px, title));
    EXPECT_EQ(w, 31);
    EXPECT_EQ(h, 17);
    EXPECT_EQ(px[16 * 31 + 30], rgb(12, 34, 56));
    EXPECT_EQ(px[2 * 31 + 2], rgb(0, 255, 255));
    EXPECT_EQ(px[5 * 31 + 5], kRed);
    EXPECT_EQ(px[10 * 31 + 10], 0u);
    EXPECT_EQ(title, "Window title");
    // Only the image is left behind: no temporary file.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    // A folder that does not exist: false, and nothing thrown.
    EXPECT_FALSE(c.write_png((dir / "no_such_folder" / "x.png").string()));
    std::filesystem::remove_all(dir);
}

// A sequence of redraws written to one file: every image reads back as the
// canvas showed it, whichever rows changed, and a redraw that changes
// nothing leaves the file alone.
TEST(CanvasPng, RedrawsReadBackAsDrawn) {
    const auto dir = zephra_test::test_scratch_dir("png_redraw");
    const std::string path = (dir / "img.png").string();
    Canvas c(203, 70);  // bands of rows that do not divide the height
    c.set_title("Redraws");
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(c.write_png(path));
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        std::string title;
        ASSERT_TRUE(read_png(path, w, h, px, title));
        ASSERT_EQ(w, 203);
        ASSERT_EQ(h, 70);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) wrong += px[std::size_t(y * w + x)] != c.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    };
    check("blank");
    c.set_color(kWhite);
    c.rectangle(Fill::interior, 10, 20, 40, 30);
    check("one band drawn on a blank canvas");
    c.clear();
    check("cleared");
    c.set_color(kRed);
    c.move_to(0, 69);
    c.line_to(202, 0);
    check("a line across every band");
    c.clear();
    c.set_color(kWhite);
    c.rectangle(Fill::interior, 10, 20, 40, 30);
    check("cleared, one band drawn");
    c.set_pixel(202, 69, rgb(1, 2, 3));  // the last row of a short band
    c.set_text_position(1, 1);
    c.out_text("Ab9");
    check("first and last band");
    c.set_bk_color(rgb(0, 0, 90));
    c.clear();
    c.set_color(rgb(7, 7, 7));
    c.ellipse(Fill::border, 50, 5, 150, 65);
    check("new background");
    // A mark that moves along its row: the old place must read blank again.
    c.clear();
    c.set_pixel(190, 40, kRed);
    check("mark at the right");
    c.clear();
    c.set_pixel(3, 40, kRed);
    check("mark moved to the left");
    c.clear();
    c.set_color(rgb(0, 0, 90));
    c.rectangle(Fill::interior, 0, 38, 202, 42);  // background colour over the whole row
    c.set_pixel(100, 40, kRed);
    check("mark moved under a background-coloured band");
    c.clear();
    c.set_pixel(100, 40, kRed);
    check("same pixels, narrower drawn span");
    c.clear();
    c.set_color(rgb(7, 7, 7));
    c.ellipse(Fill::border, 50, 5, 150, 65);
    check("the ellipse again");

    // Nothing changed: not written again (the file keeps what it has).
    c.clear();
    c.ellipse(Fill::border, 50, 5, 150, 65);
    std::filesystem::resize_file(path, 10);
    ASSERT_TRUE(c.write_png(path));
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
    // Removed meanwhile: written again.
    std::filesystem::remove(path);
    check("file removed");
    std::filesystem::remove_all(dir);
}

// More than 256 colours: the canvas turns to RGB and keeps every pixel.
TEST(CanvasPng, ManyColoursWrittenAsRgb) {
    const auto dir = zephra_test::test_scratch_dir("png_rgb");
    const std::string path = (dir / "img.png").string();
    Canvas c(40, 20);
    c.set_color(kRed);
    c.rectangle(Fill::interior, 0, 0, 39, 3);
    ASSERT_TRUE(c.write_png(path));
    for (int k = 0; k < 300; ++k)
        c.set_pixel(k % 40, 4 + k / 40, rgb(std::uint8_t(k), std::uint8_t(k / 2), 200));
    EXPECT_EQ(c.pixel(39, 4), rgb(39, 19, 200));
    EXPECT_EQ(c.pixel(19, 11), rgb(299 - 256, 149, 200));  // k = 299
    EXPECT_EQ(c.pixel(5, 1), kRed);
    c.set_text_position(2, 1);
    c.out_text("rgb");
    ASSERT_TRUE(c.write_png(path));
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::string title;
    ASSERT_TRUE(read_png(path, w, h, px, title));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) wrong += px[std::size_t(y * w + x)] != c.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(px[std::size_t(11 * 40 + 19)], rgb(43, 149, 200));
    std::filesystem::remove_all(dir);
}

// Windows drawn and written in turn (the monitor's order): each image
// shows its own drawing and background only, whatever the window before
// it drew.
TEST(CanvasPng, WindowsDrawnInTurnShowOnlyTheirOwnDrawing) {
    const auto dir = zephra_test::test_scratch_dir("png_turns");
    constexpr std::uint32_t kBlue = rgb(0, 0, 120);
    Canvas a(50, 40), b(50, 40), c(50, 40);
    b.set_bk_color(kBlue);
    b.clear();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        a.clear();
        a.set_color(kRed);
        a.rectangle(Fill::interior, 2 + round, 3, 30, 20);
        b.clear();
        b.set_pixel(40, 35, kWhite);
        c.clear();
        c.set_pixel(45 - round, 2, kWhite);
        for (const auto& [canvas, name] : {std::pair{&a, "a.png"}, std::pair{&b, "b.png"}, std::pair{&c, "c.png"}})
            ASSERT_TRUE(canvas->write_png((dir / name).string()));
        int w = 0, h = 0;
        std::vector<std::uint32_t> pa, pb, pc;
        std::string title;
        ASSERT_TRUE(read_png((dir / "a.png").string(), w, h, pa, title));
        ASSERT_TRUE(read_png((dir / "b.png").string(), w, h, pb, title));
        ASSERT_TRUE(read_png((dir / "c.png").string(), w, h, pc, title));
        int wrong = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 50; ++x) {
                const std::size_t k = std::size_t(y * 50 + x);
                const bool in_a = x >= 2 + round && x <= 30 && y >= 3 && y <= 20;
                wrong += pa[k] != (in_a ? kRed : 0u);
                wrong += pb[k] != (x == 40 && y == 35 ? kWhite : kBlue);
                wrong += pc[k] != (x == 45 - round && y == 2 ? kWhite : 0u);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(CanvasStorage, WindowsStartBlankAfterEarlierWindowsAndResized) {
    // Windows of megabytes drawn after others, resized and turned to RGB:
    // each must start blank, in palette and in RGB storage alike.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            Canvas c(1000, 800);
            c.set_color(kWhite);
            c.set_pixel(0, 0, kWhite);  // white takes a palette index
            int wrong = 0;
            for (int y = 0; y < 800; y += 7)
                for (int x = 1; x < 1000; x += 3) wrong += c.pixel(x, y) != 0;
            EXPECT_EQ(wrong, 0);
            c.rectangle(Fill::interior, 0, 0, 999, 799);
            // Over 256 colours: the canvas turns to RGB storage, colours kept.
            for (int k = 0; k < 300; ++k) c.set_pixel(k, 5, rgb(std::uint8_t(k), 7, 9));
            EXPECT_EQ(c.pixel(500, 400), kWhite);
            EXPECT_EQ(c.pixel(299, 5), rgb(43, 7, 9));
            c.resize(700, 450);
            c.set_pixel(0, 0, kWhite);
            EXPECT_EQ(c.pixel(699, 449), 0u);
            EXPECT_EQ(c.pixel(350, 225), 0u);
            c.rectangle(Fill::interior, 0, 0, 699, 449);
        }
    }
}

TEST(CanvasWindows, OpenActivateFindClose) {
    namespace con = zephra::console;
    con::close_windows();
    EXPECT_EQ(con::active_window(), nullptr);
    EXPECT_FALSE(con::set_active_window(51));
    con::Canvas& a = con::open_window(51);
    a.resize(10, 10);
    EXPECT_EQ(con::active_window(), &a);
    con::Canvas& b = con::open_window(101);
    EXPECT_EQ(con::active_window(), &b);
    EXPECT_TRUE(con::set_active_window(51));
    EXPECT_EQ(con::active_window(), &a);
    // Opening an open window keeps it as it is.
    EXPECT_EQ(&con::open_window(51), &a);
    EXPECT_EQ(a.width(), 10);
    EXPECT_EQ(con::find_window(101), &b);
    EXPECT_EQ(con::find_window(7), nullptr);
    con::close_windows();
    EXPECT_EQ(con::find_window(51), nullptr);
    EXPECT_EQ(con::active_window(), nullptr);
}

}  // namespace
