// Which installed font file stands in for a face name, found with fontconfig.
#pragma once

#include <string>
#include <string_view>

namespace pelorin::text {

struct FaceChoice {
    std::string path;       // empty: no font at all, everything draws as boxes
    int index = 0;          // face index inside the file
    bool bold_face = false; // the file itself is bold (no emboldening needed)
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// Looks the face up as named (UTF-8); the Windows Japanese faces and the
// system font (empty name) map to the installed Japanese gothic. Without any
// Japanese face it says once on standard error what to install, and gives
// whatever fontconfig has so that Latin text still shows.
FaceChoice choose_face(std::string_view face_utf8, bool bold);

} // namespace pelorin::text
