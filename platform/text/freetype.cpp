/*
 * Starts FreeType once and opens faces that each share ownership of it, so it shuts down only
 * after the last holder lets go.
 */
#include "platform/text/freetype.h"

namespace pelorin::text {

Library freetype_library() {
    static const Library library = [] {
        FT_Library raw = nullptr;
        // A failed start is kept as well: later calls return the same null.
        if (FT_Init_FreeType(&raw) != 0) return Library();
        return Library(raw, [](FT_Library lib) { FT_Done_FreeType(lib); });
    }();
    return library;
}

Face open_face(const std::string& path, int index) {
    Library library = freetype_library();
    if (!library || path.empty()) return Face(nullptr, FaceDeleter{});
    FT_Face raw = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), index, &raw) != 0) return Face(nullptr, FaceDeleter{});
    return Face(raw, FaceDeleter{std::move(library)});
}

} // namespace pelorin::text
