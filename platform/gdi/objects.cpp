/*
 * Owns the DCs and the objects selected into them: records come from pools, are entered in the
 * shared handle table, and are found again by handle and kind. SelectObject counts selections
 * through hold and let_go, and DeleteObject on a selected object only marks it, leaving the last
 * let_go to destroy it. Stock objects are made with the state on first use and stay outside both
 * counting and deletion. Drawing code turns a DC into a surface, origin and clip with target_of,
 * then reports what it touched through mark_changed.
 */
#include "platform/gdi/objects.h"

#include <cstring>
#include <new>

#include "platform/core/api_guard.h"
#include "platform/gdi/display.h"
#include "platform/gdi/immortal.h"

namespace pelorin::gdi {

namespace {

constexpr int kStockCount = 16;
// Beyond this a bitmap is refused rather than tried (64 MB in direct colour).
constexpr long long kMaxBitmapPixels = 1LL << 24;

// All the mutable state of the object layer. first_dc heads a doubly linked list of live DCs, and
// foreground is a borrowed pointer into the palette pool.
struct State {
    Pool<Dc> dcs;
    Pool<Bitmap> bitmaps;
    Pool<Pen> pens;
    Pool<Brush> brushes;
    Pool<Palette> palettes;
    Pool<FontObject> fonts;
    Dc* first_dc = nullptr;
    std::array<HGDIOBJ, kStockCount> stock{};
    HBITMAP default_bitmap = 0;
    Palette* foreground = nullptr;
    std::vector<uint8_t> row_buffer;

    State();
};

// Takes a record from the pool and gives it a handle. If the table gives none, the record goes
// back, so a non-null result always has a valid handle.
template <class T>
T* registered(Pool<T>& pool, ObjectKind kind) {
    T* o = pool.acquire();
    o->handle = handles().add(kind, o);
    if (o->handle == 0) {
        pool.release(o);
        return nullptr;
    }
    return o;
}

// Creates a stock object holding value. A negative index leaves it out of the stock table, so only
// the returned handle leads to it.
template <class T>
HGDIOBJ make_stock(State& s, Pool<T>& pool, ObjectKind kind, int index, T value) {
    T* o = registered(pool, kind);
    if (!o) return 0;
    // Assigning value overwrites the whole record, its handle included, so the handle is saved
    // here and put back afterwards.
    HGDIOBJ h = o->handle;
    *o = std::move(value);
    o->handle = h;
    o->stock = true;
    if (index >= 0) s.stock[index] = h;
    return h;
}

Palette default_palette_record() {
    Palette p;
    p.count = 20;
    const auto& sys = display().system_palette();
    for (int i = 0; i < 20; ++i) {
        // The 20 fixed colours sit at both ends of the 256-entry system palette: entries 0 to 9
        // use slots 0 to 9, and entries 10 to 19 use slots 246 to 255.
        int slot = i < 10 ? i : 236 + i;
        p.entries[i] = PALETTEENTRY{sys[slot].r, sys[slot].g, sys[slot].b, 0};
        p.slot[i] = static_cast<uint8_t>(slot);
    }
    p.realized = true;
    return p;
}

// Works through *this and must not call state(), directly or through helpers such as stock_object:
// the static there is still being initialised while this runs.
State::State() {
    auto brush = [](COLORREF c, bool hollow = false) {
        Brush b;
        b.color = c;
        b.hollow = hollow;
        return b;
    };
    auto pen = [](COLORREF c, bool null = false) {
        Pen p;
        p.color = c;
        p.null = null;
        return p;
    };
    make_stock(*this, brushes, ObjectKind::Brush, WHITE_BRUSH, brush(RGB(255, 255, 255)));
    make_stock(*this, brushes, ObjectKind::Brush, LTGRAY_BRUSH, brush(RGB(192, 192, 192)));
    make_stock(*this, brushes, ObjectKind::Brush, GRAY_BRUSH, brush(RGB(128, 128, 128)));
    make_stock(*this, brushes, ObjectKind::Brush, DKGRAY_BRUSH, brush(RGB(64, 64, 64)));
    make_stock(*this, brushes, ObjectKind::Brush, BLACK_BRUSH, brush(RGB(0, 0, 0)));
    make_stock(*this, brushes, ObjectKind::Brush, NULL_BRUSH, brush(0, true));
    make_stock(*this, pens, ObjectKind::Pen, WHITE_PEN, pen(RGB(255, 255, 255)));
    make_stock(*this, pens, ObjectKind::Pen, BLACK_PEN, pen(RGB(0, 0, 0)));
    make_stock(*this, pens, ObjectKind::Pen, NULL_PEN, pen(0, true));
    make_stock(*this, palettes, ObjectKind::Palette, DEFAULT_PALETTE, default_palette_record());

    FontObject system_font;
    std::strcpy(system_font.face.data(), "System");
    system_font.height = 16;
    make_stock(*this, fonts, ObjectKind::Font, SYSTEM_FONT, std::move(system_font));

    Bitmap one_pixel;
    one_pixel.surface = Surface(display().format(), 1, 1);
    // Index -1: GetStockObject cannot return this bitmap; memory DCs get it through
    // default_bitmap.
    default_bitmap = make_stock(*this, bitmaps, ObjectKind::Bitmap, -1, std::move(one_pixel));
}

State& state() {
    static Immortal<State> s;
    return s.get();
}

// Finds the common header of a selectable object. Other kinds, DCs and icons among them, give
// null, which is why DeleteObject refuses them.
ObjectHeader* header_of(ObjectKind kind, HGDIOBJ h) {
    switch (kind) {
    case ObjectKind::Bitmap: return bitmap_from(h);
    case ObjectKind::Pen: return pen_from(h);
    case ObjectKind::Brush: return brush_from(h);
    case ObjectKind::Palette: return palette_from(h);
    case ObjectKind::Font: return font_from(h);
    default: return nullptr;
    }
}

// Frees an object at once, whatever its selection count. The handle must be live and of the given
// kind, because the lookups here are used without a null test.
void destroy(ObjectKind kind, HGDIOBJ h) {
    State& s = state();
    switch (kind) {
    case ObjectKind::Bitmap: {
        Bitmap* b = bitmap_from(h);
        b->surface = Surface{};
        s.bitmaps.release(b);
        break;
    }
    case ObjectKind::Pen: s.pens.release(pen_from(h)); break;
    case ObjectKind::Brush: s.brushes.release(brush_from(h)); break;
    case ObjectKind::Palette: {
        Palette* p = palette_from(h);
        // Cleared first, or foreground would point at a record that is back in the pool.
        if (s.foreground == p) s.foreground = nullptr;
        s.palettes.release(p);
        break;
    }
    case ObjectKind::Font: {
        FontObject* f = font_from(h);
        f->font.reset();
        f->device_font.reset();
        s.fonts.release(f);
        break;
    }
    default: return;
    }
    // Removed last, since the lookups above need the handle still registered.
    handles().remove(h);
}

} // namespace

// ------------------------------------------------------------- lookups

Dc* dc_from(HDC h) { return handles().get_as<Dc>(h, ObjectKind::DC); }
Bitmap* bitmap_from(HGDIOBJ h) { return handles().get_as<Bitmap>(h, ObjectKind::Bitmap); }
Pen* pen_from(HGDIOBJ h) { return handles().get_as<Pen>(h, ObjectKind::Pen); }
Brush* brush_from(HGDIOBJ h) { return handles().get_as<Brush>(h, ObjectKind::Brush); }
Palette* palette_from(HGDIOBJ h) { return handles().get_as<Palette>(h, ObjectKind::Palette); }
FontObject* font_from(HGDIOBJ h) { return handles().get_as<FontObject>(h, ObjectKind::Font); }

// Gives 0 both for an index out of range and for one that has no stock object.
HGDIOBJ stock_object(int index) {
    State& s = state();
    return (index >= 0 && index < kStockCount) ? s.stock[index] : 0;
}

HBITMAP default_bitmap() { return state().default_bitmap; }
// Returned by reference so that callers can replace the foreground palette as well as read it.
Palette*& foreground_palette() { return state().foreground; }
std::vector<uint8_t>& row_buffer() { return state().row_buffer; }
Dc* first_dc() { return state().first_dc; }

FontObject* new_font() { return registered(state().fonts, ObjectKind::Font); }
Palette* new_palette() { return registered(state().palettes, ObjectKind::Palette); }

// Stock objects are not counted, which lets reset_to_defaults put them into a DC without calling
// hold.
void hold(ObjectKind kind, HGDIOBJ h) {
    if (ObjectHeader* o = header_of(kind, h); o && !o->stock) ++o->select_count;
}

// Undoes one hold. The zero test keeps the count from going below zero, and reaching zero
// completes a delete that was asked for while the object was selected.
void let_go(ObjectKind kind, HGDIOBJ h) {
    ObjectHeader* o = header_of(kind, h);
    if (!o || o->stock || o->select_count == 0) return;
    if (--o->select_count == 0 && o->delete_pending) destroy(kind, h);
}

// --------------------------------------------------------------- DCs

Target target_of(const Dc& dc) {
    Target t;
    t.scale = display().scale();
    // A window DC takes its surface and clip from the window manager; a memory DC draws on its
    // selected bitmap, with the whole bitmap as clip.
    if (dc.kind == DcKind::Window) {
        t.surface = dc.window_surface;
        t.origin = to_device(dc.origin, t.scale);
        if (t.surface) t.clip = to_device(dc.clip, t.scale).intersect(t.surface->bounds());
    } else if (Bitmap* b = bitmap_from(dc.bitmap)) {
        t.surface = &b->surface;
        t.clip = b->surface.bounds();
    }
    // Nothing to draw on and nothing visible are folded into one case, so callers need only test
    // the surface pointer.
    if (t.surface && (!t.surface->valid() || t.clip.empty())) t.surface = nullptr;
    return t;
}

void mark_changed(const Target& t, const Rect& r) {
    if (t.surface && t.surface->tracks_dirty()) t.surface->mark_dirty(r.intersect(t.clip));
}

// Overwrites the slots without letting go of what was in them, so it suits only a fresh DC or one
// whose selections were just released. Origin, clip and window surface are left alone.
void reset_to_defaults(Dc& dc) {
    dc.pen = stock_object(BLACK_PEN);
    dc.brush = stock_object(WHITE_BRUSH);
    dc.palette = stock_object(DEFAULT_PALETTE);
    dc.palette_background = false;
    dc.font = stock_object(SYSTEM_FONT);
    dc.bitmap = dc.kind == DcKind::Memory ? default_bitmap() : 0;
    dc.text_color = RGB(0, 0, 0);
    dc.bk_color = RGB(255, 255, 255);
    dc.bk_mode = OPAQUE;
    dc.position = {};
}

void drop_selections(Dc& dc) {
    // Done before let_go, which may destroy the bitmap if its delete is pending.
    if (Bitmap* b = bitmap_from(dc.bitmap); b && b->owner == &dc) b->owner = nullptr;
    let_go(ObjectKind::Bitmap, dc.bitmap);
    let_go(ObjectKind::Pen, dc.pen);
    let_go(ObjectKind::Brush, dc.brush);
    let_go(ObjectKind::Palette, dc.palette);
    let_go(ObjectKind::Font, dc.font);
    reset_to_defaults(dc);
}

Dc* new_dc(DcKind kind) {
    State& s = state();
    Dc* dc = registered(s.dcs, ObjectKind::DC);
    if (!dc) return nullptr;
    // Must be set before the reset, which gives the default bitmap to memory DCs only.
    dc->kind = kind;
    reset_to_defaults(*dc);
    dc->next = s.first_dc;
    if (s.first_dc) s.first_dc->prev = dc;
    s.first_dc = dc;
    return dc;
}

// Releases the selections, unlinks the DC from the list and retires its handle. The record goes
// back to the pool last because the earlier steps still read it.
void free_dc(Dc* dc) {
    State& s = state();
    drop_selections(*dc);
    if (dc->prev)
        dc->prev->next = dc->next;
    else
        s.first_dc = dc->next;
    if (dc->next) dc->next->prev = dc->prev;
    handles().remove(dc->handle);
    s.dcs.release(dc);
}

} // namespace pelorin::gdi

using namespace pelorin;
using namespace pelorin::gdi;

// ------------------------------------------------------------------ API

HGDIOBJ GetStockObject(int16_t index) try { return stock_object(index); }
PELORIN_API_CATCH(0)

HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height) try {
    if (hdc != 0 && !dc_from(hdc)) return 0;
    if (width <= 0 || height <= 0) return 0;
    // Stored at device resolution.
    const int scale = display().scale();
    // The cast makes the product 64-bit, so it cannot wrap before the test. At scale 2, 2048 x
    // 2048 comes to exactly 1 << 24 and is allowed; 2049 x 2048 is refused.
    if (static_cast<long long>(width) * height * scale * scale > kMaxBitmapPixels) return 0;
    Bitmap* b = registered(state().bitmaps, ObjectKind::Bitmap);
    if (!b) return 0;
    try {
        b->surface = Surface(display().format(), width * scale, height * scale);
    } catch (const std::bad_alloc&) {
        // The bitmap already has a handle by now, so both it and the record must be given back.
        destroy(ObjectKind::Bitmap, b->handle);
        return 0;
    }
    return b->handle;
}
PELORIN_API_CATCH(0)

HPEN CreatePen(int16_t style, int16_t width, COLORREF color) try {
    // Every pen draws one pixel wide; styles other than PS_NULL draw solid.
    Pen* p = registered(state().pens, ObjectKind::Pen);
    if (!p) return 0;
    p->null = style == PS_NULL;
    p->color = color;
    return p->handle;
}
PELORIN_API_CATCH(0)

HBRUSH CreateSolidBrush(COLORREF color) try {
    Brush* b = registered(state().brushes, ObjectKind::Brush);
    if (!b) return 0;
    b->color = color;
    return b->handle;
}
PELORIN_API_CATCH(0)

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return 0;
    // The handle's own kind picks the slot, so the caller need not say what it is selecting.
    const ObjectKind kind = handles().kind(obj);
    HGDIOBJ* slot = nullptr;
    switch (kind) {
    case ObjectKind::Pen:
        if (!usable(pen_from(obj))) return 0;
        slot = &dc->pen;
        break;
    case ObjectKind::Brush:
        if (!usable(brush_from(obj))) return 0;
        slot = &dc->brush;
        break;
    case ObjectKind::Font:
        if (!usable(font_from(obj))) return 0;
        slot = &dc->font;
        break;
    case ObjectKind::Bitmap: {
        Bitmap* b = bitmap_from(obj);
        if (dc->kind != DcKind::Memory || !usable(b)) return 0;
        // A bitmap may be in one memory DC at a time. Selecting it again into the same DC is fine,
        // and the stock bitmap may be in many.
        if (!b->stock && b->owner && b->owner != dc) return 0;
        // The old owner is cleared before the new one is set: when both are the same bitmap, the
        // next line restores it.
        if (Bitmap* old = bitmap_from(dc->bitmap); old && old->owner == dc) old->owner = nullptr;
        if (!b->stock) b->owner = dc;
        slot = &dc->bitmap;
        break;
    }
    default: return 0; // palettes go through SelectPalette
    }
    HGDIOBJ old = *slot;
    // Hold before let_go: reselecting the current object takes its count from 1 to 2 and back to
    // 1. The other way round it would touch 0, where let_go destroys an object with a pending
    // delete.
    hold(kind, obj);
    *slot = obj;
    let_go(kind, old);
    return old;
}
PELORIN_API_CATCH(0)

BOOL DeleteObject(HGDIOBJ obj) try {
    const ObjectKind kind = handles().kind(obj);
    ObjectHeader* o = header_of(kind, obj);
    // A second delete of an object still waiting to be freed fails here.
    if (!o || o->stock || o->delete_pending) return FALSE;
    if (o->select_count > 0) {
        o->delete_pending = true; // freed when the last DC lets go
        return TRUE;
    }
    destroy(kind, obj);
    return TRUE;
}
PELORIN_API_CATCH(0)
