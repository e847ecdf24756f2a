// LoadString from the program's string table.
#include <string_view>

#include "platform/core/api_guard.h"
#include "platform/kernel/cp932.h"
#include "platform/kernel/resources.h"
#include "win16.h"

namespace {

const RESSTRING* find_string(UINT id) {
    const RESOURCES& res = pelorin::kernel::program_resources();
    if (!res.strings) return nullptr;
    for (WORD i = 0; i < res.stringCount; ++i) {
        if (res.strings[i].id == id) return &res.strings[i];
    }
    return nullptr;
}

} // namespace

// Cut by bytes like Windows, but never through a double-byte character: a
// lead byte left alone at the end would swallow the terminator when shown.
int16_t LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int16_t size) try {
    if (!buffer || size <= 0) return 0;
    const RESSTRING* entry = find_string(id);
    if (!entry || !entry->text) {
        buffer[0] = '\0';
        return 0;
    }
    const std::string_view text = entry->text;
    const size_t n = pelorin::kernel::cut_whole_chars(text, static_cast<size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}
PELORIN_API_CATCH(0)
