// The graphics layer's own records behind GDI handles, and the pools and
// stock objects that hold them. Internal to platform/gdi.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"
#include "platform/core/surface.h"
#include "win16.h"

namespace pelorin::text {
class Font;
} // namespace pelorin::text

namespace pelorin::gdi {

struct Dc;

// What every selectable object shares. A deleted object that a DC still
// holds stays alive for that DC only and is freed when the last one lets go.
struct ObjectHeader {
    HGDIOBJ handle = 0;
    bool stock = false;
    bool delete_pending = false;
    uint16_t select_count = 0;
};

struct Bitmap : ObjectHeader {
    Surface surface;
    Dc* owner = nullptr; // the one DC it is selected into
};

struct Pen : ObjectHeader {
    bool null = false;
    COLORREF color = 0;
};

struct Brush : ObjectHeader {
    bool hollow = false;
    COLORREF color = 0;
};

struct Palette : ObjectHeader {
    uint16_t count = 0;
    std::array<PALETTEENTRY, 256> entries{};
    // System-palette slot of each entry since its last realization.
    std::array<uint8_t, 256> slot{};
    bool realized = false;
};

inline constexpr int kFaceNameSize = 32;

struct FontObject : ObjectHeader {
    std::array<char, kFaceNameSize> face{}; // Shift_JIS, terminated
    int height = 0;                         // as given to CreateFont
    bool bold = false;
    std::shared_ptr<text::Font> font; // opened on first use; measures in logical pixels
    // The same face at scale times the height, for drawing at device
    // resolution; opened on first use at that scale.
    std::shared_ptr<text::Font> device_font;
    int device_scale = 0;
};

enum class DcKind : uint8_t { Memory, Window };

struct Dc {
    HDC handle = 0;
    DcKind kind = DcKind::Memory;
    // Window DCs: the top-level surface (null: the screen, or a destroyed
    // window), the client origin and the clip, both in the surface's logical
    // pixels.
    Surface* window_surface = nullptr;
    Point origin;
    Rect clip;

    HBITMAP bitmap = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HPALETTE palette = 0;
    bool palette_background = false;
    HFONT font = 0;

    COLORREF text_color = 0;
    COLORREF bk_color = 0x00FFFFFF;
    int16_t bk_mode = OPAQUE;
    Point position;

    Dc* prev = nullptr;
    Dc* next = nullptr;
};

// Where a DC's drawing lands: surface, logical origin and clip (surface
// coordinates, that is device pixels, inside the surface), and the scale
// from the DC's logical pixels to them. No surface: draw nothing.
struct Target {
    Surface* surface = nullptr;
    Point origin;
    Rect clip;
    int scale = 1;
};

Target target_of(const Dc& dc);
// Marks r (surface coordinates) as changed, clipped to the target.
void mark_changed(const Target& t, const Rect& r);

Dc* dc_from(HDC h);
Bitmap* bitmap_from(HGDIOBJ h);
Pen* pen_from(HGDIOBJ h);
Brush* brush_from(HGDIOBJ h);
Palette* palette_from(HGDIOBJ h);
FontObject* font_from(HGDIOBJ h);

// Usable for a new selection or a call: exists and is not deleted.
template <class T>
bool usable(const T* o) {
    return o != nullptr && !o->delete_pending;
}

// A DC takes hold of / lets go of an object it selects.
void hold(ObjectKind kind, HGDIOBJ h);
void let_go(ObjectKind kind, HGDIOBJ h);

// Returns every selection of a DC to the defaults before the DC goes away.
void drop_selections(Dc& dc);
void reset_to_defaults(Dc& dc);

HGDIOBJ stock_object(int index);
HBITMAP default_bitmap();

// Makes and frees DCs; window DCs and memory DCs share the pool.
Dc* new_dc(DcKind kind);
void free_dc(Dc* dc);
Dc* first_dc();

// The palette whose entries fill the system palette's slots now.
Palette*& foreground_palette();

// Scratch row for blits that cannot work in place; grows during warm-up only.
std::vector<uint8_t>& row_buffer();

FontObject* new_font();
Palette* new_palette();

} // namespace pelorin::gdi
