// PNG files of surfaces and of plain RGB pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/colors.h"

namespace pelorin::backend {

// Writes the surface as an 8-bit RGB PNG, each stored value shown as the
// colour the table gives it now. The file appears whole or not at all.
bool write_png(const std::string& path, const Surface& surface, const ColorTable& colors);

// Reads any PNG as 8-bit RGB, row by row from the top (transparency is laid
// over black). False when the file cannot be read as a PNG.
bool read_png_rgb(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb);

} // namespace pelorin::backend
