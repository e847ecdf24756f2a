/*
 * Moves pictures between PNG files and memory through libpng's simplified interface, as packed
 * 8-bit RGB, three bytes a pixel with no row padding. Writing looks each stored value up in the
 * colour table; reading yields plain RGB and leaves the mapping to the caller.
 */
#include "platform/backend/headless/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace pelorin::backend {
namespace {

// Pictures beyond this many pixels are refused rather than allocated.
constexpr uint64_t kMaxPixels = uint64_t{8192} * 8192;

png_image fresh_image() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

} // namespace

bool write_png(const std::string& path, const Surface& surface, const ColorTable& colors) {
    if (!surface.valid() || surface.width() <= 0 || surface.height() <= 0) return false;
    const int w = surface.width(), h = surface.height();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colors.rgb_of(surface.get(x, y));
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    png_image image = fresh_image();
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    // Written beside the target and renamed once complete, so a failed write does not leave a
    // partial picture under the final name.
    const std::string temp = path + ".part";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool read_png_rgb(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
    png_image image = fresh_image();
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The product is taken in 64 bits so it cannot wrap; the limit also keeps the buffer below to
    // about 201 MB.
    if (image.width == 0 || image.height == 0 || uint64_t{image.width} * image.height > kMaxPixels) {
        // libpng holds state from the begin call on, so leaving early has to free it.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // The zeros matter: with no background given, libpng blends transparent pixels onto what the
    // buffer holds, here black.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The caller's w, h and rgb change only on success.
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    rgb = std::move(pixels);
    return true;
}

} // namespace pelorin::backend
