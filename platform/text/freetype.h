// FreeType handles that free themselves. Every face keeps the library alive,
// so fonts held in statics elsewhere may outlive this module's own state.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

namespace pelorin::text {

using Library = std::shared_ptr<FT_LibraryRec_>;

struct FaceDeleter {
    Library library;
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// The process's FreeType library; null when FreeType cannot start.
Library freetype_library();
// Null when the file cannot be opened as a font.
Face open_face(const std::string& path, int index);

} // namespace pelorin::text
