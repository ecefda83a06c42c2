// Reading back the PNG images that the run monitor and the window canvases
// write.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace zephra_test {

// The size and the "Title" text of a PNG file; false when it is not a
// readable PNG.
inline bool png_size(const std::string& path, int& w, int& h, std::string& title) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    png_textp text = nullptr;
    int ntext = 0;
    png_get_text(png, info, &text, &ntext);
    title.clear();
    for (int k = 0; k < ntext; ++k)
        if (std::string(text[k].key) == "Title") title.assign(text[k].text, text[k].text_length);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace zephra_test
