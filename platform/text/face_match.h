// Which installed font file stands in for a face name, found with fontconfig.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelorin::text {

struct FaceChoice {
    std::string path;       // empty: no font at all, everything draws as boxes
    int index = 0;          // face index inside the file
    bool bold_face = false; // the file itself is bold (no emboldening needed)
    std::string family;     // as fontconfig names it, for finding fallbacks
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// Looks the face up as named (UTF-8); the Windows Japanese faces and the
// system font (empty name) map to the installed Japanese gothic. Without any
// Japanese face it says once on standard error what to install, and gives
// whatever fontconfig has so that Latin text still shows.
FaceChoice choose_face(std::string_view face_utf8, bool bold);

// For a character that the chosen face lacks: the first other installed face
// that has it, in the order of fontconfig's sorted match for the chosen
// face's family. None when no installed font has it.
std::optional<FaceChoice> fallback_face(const FaceChoice& chosen, bool bold, char32_t c);

} // namespace pelorin::text
