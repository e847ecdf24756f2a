// Icons: the program's own from its resources and the stock ones. Each is
// made once, on first load, and lives for the run.
#include "platform/gdi/icon.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/core/handles.h"
#include "platform/gdi/display.h"
#include "platform/gdi/immortal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/stock_icons.h"
#include "platform/kernel/resources.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr int kIconSize = 32;
constexpr int kTransparent = -1;

// One loaded icon in two forms: colour indexes, which DrawIcon maps to the target's format, and a
// ready picture for icon_surface. The id alone is not a key, since a program icon and a stock icon
// may share a number; id and stock together are.
struct Icon {
    WORD id = 0;
    bool stock = false;
    HICON handle = 0;
    std::array<int8_t, kIconSize * kIconSize> index{}; // colour index or kTransparent
    Surface picture;
};

// Icons are held by pointer so that their addresses stay fixed when the vector grows: the handle
// table keeps raw pointers to them.
std::vector<std::unique_ptr<Icon>>& loaded() {
    static Immortal<std::vector<std::unique_ptr<Icon>>> icons;
    return icons.get();
}

// Reads one hex digit as a colour index from 0 to 15; any other character counts as transparent.
int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return kTransparent;
}

// Builds an icon from 32 row pointers, one character per pixel. A null row is wholly transparent,
// and a short row is transparent from its end to the right edge.
HICON make_icon(WORD id, bool stock, const char* const* rows) {
    auto icon = std::make_unique<Icon>();
    icon->id = id;
    icon->stock = stock;
    icon->picture = Surface(Format::Direct, kIconSize, kIconSize);
    const auto& colors = standard_colors();
    for (int y = 0; y < kIconSize; ++y) {
        const char* row = rows[y];
        bool ended = row == nullptr;
        for (int x = 0; x < kIconSize; ++x) {
            // Once the terminator is seen, row[x] is not read again, so nothing beyond the string
            // is touched.
            if (!ended && row[x] == '\0') ended = true;
            const int c = ended ? kTransparent : digit(row[x]);
            icon->index[y * kIconSize + x] = static_cast<int8_t>(c);
            // Written with memcpy: the alpha byte is outside the format's mask.
            const uint32_t argb = c == kTransparent ? 0u
                                                    : 0xFF000000u | (uint32_t{colors[c].r} << 16) |
                                                          (uint32_t{colors[c].g} << 8) | colors[c].b;
            std::memcpy(icon->picture.row(y) + 4 * x, &argb, 4);
        }
    }
    icon->handle = handles().add(ObjectKind::Icon, icon.get());
    // Without a handle the local unique_ptr frees the icon and the list stays as it was.
    if (icon->handle == 0) return 0;
    loaded().push_back(std::move(icon));
    return loaded().back()->handle;
}

// The icon's number: MAKEINTRESOURCE(n) or "#n".
bool icon_id(LPCSTR name, WORD& id) {
    if (IS_INTRESOURCE(name)) {
        // The number is carried in the pointer value itself, so name must not be dereferenced on
        // this path.
        id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
        return id != 0;
    }
    if (name[0] != '#') return false;
    char* end = nullptr;
    const long n = std::strtol(name + 1, &end, 10);
    // "#12" gives 12, while "#", "#12x", "#0" and "#70000" are refused: no digits, trailing text,
    // zero, and more than a WORD holds.
    if (end == name + 1 || *end != '\0' || n <= 0 || n > 0xFFFF) return false;
    id = static_cast<WORD>(n);
    return true;
}

HICON find_loaded(WORD id, bool stock) {
    for (const auto& icon : loaded())
        if (icon->id == id && icon->stock == stock) return icon->handle;
    return 0;
}

HICON load_program_icon(WORD id) {
    if (HICON h = find_loaded(id, false)) return h;
    const RESOURCES& res = kernel::program_resources();
    // The first entry with a matching id wins, and a null table simply finds nothing.
    for (WORD i = 0; res.icons && i < res.iconCount; ++i) {
        const RESICON& r = res.icons[i];
        if (r.id == id) return make_icon(id, false, r.rows);
    }
    return 0;
}

HICON load_stock_icon(WORD id) {
    if (HICON h = find_loaded(id, true)) return h;
    for (const StockIcon& s : kStockIcons)
        if (s.id == id) return make_icon(id, true, s.rows);
    return 0;
}

} // namespace

namespace pelorin::gdi {

// The pointer stays good for the whole run, as icons are not removed from the loaded list.
const Surface* icon_surface(HICON icon) {
    const Icon* i = handles().get_as<Icon>(icon, ObjectKind::Icon);
    return i ? &i->picture : nullptr;
}

} // namespace pelorin::gdi

HICON LoadIcon(HINSTANCE instance, LPCSTR name) try {
    WORD id = 0;
    if (!name || !icon_id(name, id)) return 0;
    // An instance asks for the program's icons first, no instance the stock ones.
    if (instance != 0) {
        if (HICON h = load_program_icon(id)) return h;
        return load_stock_icon(id);
    }
    if (HICON h = load_stock_icon(id)) return h;
    return load_program_icon(id);
}
PELORIN_API_CATCH(0)

BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon) try {
    const Dc* dc = dc_from(hdc);
    const Icon* i = handles().get_as<Icon>(icon, ObjectKind::Icon);
    if (!dc || !i) return FALSE;
    const Target t = target_of(*dc);
    if (!t.surface) return TRUE;
    const Format f = t.surface->format();
    std::array<uint32_t, 16> value{};
    // The 16 colours are matched to the target format once here, so the pixel loop only does a
    // table lookup.
    for (int c = 0; c < 16; ++c) value[c] = nearest_in(f, standard_colors()[c]);
    // Each of the icon's pixels becomes a square of scale x scale.
    const int s = t.scale;
    const Rect area = to_surface(t, Rect{x, y, x + kIconSize, y + kIconSize});
    // Clipping before the loops keeps px and py inside the surface, so set needs no test for each
    // pixel.
    const Rect drawn = area.intersect(t.clip);
    for (int py = drawn.top; py < drawn.bottom; ++py) {
        // Offsets are taken from area, not drawn, so a partly clipped icon keeps its pixels in
        // place. At scale 2, a py 5 below area.top gives icon row 5 / 2 = 2, which starts at index
        // 64.
        const int row = (py - area.top) / s * kIconSize;
        for (int px = drawn.left; px < drawn.right; ++px) {
            // Signed on purpose: kTransparent is -1.
            const int c = i->index[row + (px - area.left) / s]; // NOLINT(bugprone-signed-char-misuse)
            if (c != kTransparent) t.surface->set(px, py, value[c]);
        }
    }
    mark_changed(t, drawn);
    return TRUE;
}
PELORIN_API_CATCH(0)
