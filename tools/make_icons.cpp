// Build-time tool: the program's own icon (resource 100, in the platform's
// 16 standard colours) as PNG files in the sizes of the hicolor icon theme.
//   make_icons OUTDIR   writes OUTDIR/<n>x<n>/apps/pelorin.png
// Enlarged by whole factors the pixels stay sharp; other sizes take the mean
// of the source area each pixel covers.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/colors.h"
#include "res/scr.h"
#include "win16.h"

namespace {

// Width and height of the source icon. The pixel arrays are sized by it and indexed as y * kSource
// + x.
constexpr int kSource = 32;
// From 32 up, all but 48 are whole multiples of the source. 16 averages blocks of 2 by 2 pixels,
// while 22, 24 and 48 mix fractions of source pixels.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Components run from 0 to 1. With colour already multiplied by alpha, transparent pixels add
// nothing to a mean, so edges don't darken.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0; // premultiplied
};

// Palette index of a hexadecimal digit, or -1 for any other character, which source_pixels takes
// as transparent.
int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The result points into the resource table itself, so the caller must not free it; null means no
// entry has the id.
const RESICON* find_icon(WORD id) {
    for (WORD i = 0; i < ProgramResources.iconCount; ++i)
        if (ProgramResources.icons[i].id == id) return &ProgramResources.icons[i];
    return nullptr;
}

std::array<Rgba, kSource * kSource> source_pixels(const RESICON& icon) {
    std::array<Rgba, kSource * kSource> out{};
    const auto& colors = pelorin::standard_colors();
    for (int y = 0; y < kSource; ++y) {
        const char* row = icon.rows[y];
        // A missing row counts as ended from the start. Once set, the flag stops any further read,
        // so a row shorter than 32 characters is never read past its terminator and the rest stays
        // transparent.
        bool ended = row == nullptr;
        for (int x = 0; x < kSource; ++x) {
            if (!ended && row[x] == '\0') ended = true;
            const int c = ended ? -1 : digit(row[x]);
            if (c < 0) continue; // transparent
            out[y * kSource + x] = {colors[c].r / 255.0, colors[c].g / 255.0, colors[c].b / 255.0, 1.0};
        }
    }
    return out;
}

// The mean of the source over the area that output pixel (x, y) covers.
Rgba area_mean(const std::array<Rgba, kSource * kSource>& src, int size, int x, int y) {
    // Source pixels per output pixel along one side: 2 for size 16, 0.5 for size 64.
    const double scale = static_cast<double>(kSource) / size;
    const double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
    Rgba sum;
    // Starts at the source pixel that holds the upper edge. The bound by kSource keeps the index
    // inside the array should rounding push y1 past 32.
    for (int sy = static_cast<int>(y0); sy < kSource && sy < y1; ++sy) {
        // Height of the overlap. At size 24 the scale is 4/3, so output row 1 covers 1.33 to 2.67
        // and takes two thirds each of source rows 1 and 2.
        const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < kSource && sx < x1; ++sx) {
            const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) * h;
            const Rgba& p = src[sy * kSource + sx];
            sum.r += p.r * w;
            sum.g += p.g * w;
            sum.b += p.b * w;
            sum.a += p.a * w;
        }
    }
    const double area = scale * scale;
    return {sum.r / area, sum.g / area, sum.b / area, sum.a / area};
}

// Adding 0.5 rounds to nearest, as the cast truncates: 0.5 becomes 128. The clamp keeps the cast
// within a byte.
uint8_t byte_of(double v) { return static_cast<uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0)); }

// Expects size * size * 4 bytes, rows from the top without padding.
bool write_png(const std::filesystem::path& path, int size, const std::vector<uint8_t>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // An error inside libpng jumps back here with a nonzero value, so control goes to the else
    // branch and then through the same cleanup.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first in the condition so that it happens even after a failure, and a failed
    // final flush counts as an error.
    return std::fclose(f) == 0 && ok;
}

bool write_size(const std::array<Rgba, kSource * kSource>& src, const std::filesystem::path& dir, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba p = area_mean(src, size, x, y);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // PNG stores colour not multiplied by alpha, so it is divided out again: red 0.5 at
            // alpha 0.5 becomes 255 with alpha 128. The 1 avoids dividing by zero where nothing is
            // covered.
            const double a = p.a > 0 ? p.a : 1;
            out[0] = byte_of(p.r / a);
            out[1] = byte_of(p.g / a);
            out[2] = byte_of(p.b / a);
            out[3] = byte_of(p.a);
        }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::error_code ec;
    // Directories that already exist are not an error, so the tool can run again over its own
    // output.
    std::filesystem::create_directories(dir / name / "apps", ec);
    return !ec && write_png(dir / name / "apps" / "pelorin.png", size, rgba);
}

} // namespace

// Returns 2 for wrong usage and 1 for a failure. It stops at the first size that fails, leaving
// the sizes already written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR\n");
        return 2;
    }
    const RESICON* icon = find_icon(IDI_SAVER);
    if (!icon) {
        std::fprintf(stderr, "make_icons: the program has no icon %d\n", IDI_SAVER);
        return 1;
    }
    const auto src = source_pixels(*icon);
    for (int size : kSizes) {
        if (!write_size(src, argv[1], size)) {
            std::fprintf(stderr, "make_icons: cannot write the %d-pixel icon under %s\n", size, argv[1]);
            return 1;
        }
    }
    return 0;
}
