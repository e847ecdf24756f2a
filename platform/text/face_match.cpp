/*
 * Turns a face name and weight into a font file by asking fontconfig, in steps that each accept
 * less: the named or aliased family, a Japanese face, then whatever matches. Each step builds a
 * request pattern, matches or sorts the installed fonts with it, and copies the winner's details
 * out of the fontconfig pattern, so a FaceChoice outlives it. A second path searches a sorted list
 * for another face that has a given character. Both paths keep their results in static maps for
 * the run, so fonts installed later are not noticed for a request already answered.
 */
#include "platform/text/face_match.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace pelorin::text {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Passes on the pointer without the length, so the view must end in a zero byte: hand it a
// std::string or a literal, not a slice of a longer text.
const FcChar8* fc_str(std::string_view s) { return reinterpret_cast<const FcChar8*>(s.data()); }

// The Windows Japanese faces, and the installed family closest to each.
struct Alias {
    std::string_view windows_name;
    std::string_view family;
};
constexpr Alias kAliases[] = {
    {"", "IPAGothic"},
    {"System", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
};

const Alias* find_alias(const std::string& name) {
    for (const Alias& a : kAliases)
        if (FcStrCmpIgnoreCase(fc_str(name), fc_str(std::string(a.windows_name))) == 0) return &a;
    return nullptr;
}

void warn_no_japanese_font() {
    static bool warned = false;
    if (warned) return;
    warned = true;
    std::fputs("pelorin: no Japanese font found; Japanese text shows as boxes. "
               "Install the package fonts-ipafont-gothic.\n",
               stderr);
}

bool has_family(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, fc_str(family)) == 0) return true;
    return false;
}

// Anything but a different language counts, so a font that lists Japanese for another territory
// passes too.
bool supports_japanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, fc_str("ja")) != FcLangDifferentLang;
}

bool looks_gothic(FcPattern* font) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        for (const char* word : {"gothic", "sans", "ゴシック"})
            if (FcStrStrIgnoreCase(name, fc_str(word))) return true;
    }
    return false;
}

std::optional<FaceChoice> choice_of(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file || !*file) return std::nullopt;
    FaceChoice c;
    c.path = reinterpret_cast<const char*>(file);
    if (FcChar8* family = nullptr; FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
        c.family = reinterpret_cast<const char*>(family);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) c.index = index;
    // A regular face matched for a bold request says so with "embolden".
    int weight = FC_WEIGHT_REGULAR;
    // fontconfig's synthetic bold can raise the reported weight to bold together with this flag,
    // so the weight alone could pass a regular file off as a bold one, and its strokes would stay
    // thin.
    FcBool embolden = FcFalse;
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch)
        c.bold_face = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
    return c;
}

Pattern request(const std::string& family, bool bold, const char* lang) {
    Pattern p(FcPatternCreate());
    if (!p) return p;
    FcPatternAddString(p.get(), FC_FAMILY, fc_str(family));
    if (lang) FcPatternAddString(p.get(), FC_LANG, fc_str(lang));
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // The configuration's rules and then the defaults must be applied before matching. The rules
    // may add other families to the pattern, so a match need not be of the family asked for.
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

// The face of exactly this family, if one is installed.
std::optional<FaceChoice> find_family(const std::string& family, bool bold, bool need_japanese) {
    Pattern p = request(family, bold, nullptr);
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    Pattern font(FcFontMatch(nullptr, p.get(), &result));
    // FcFontMatch gives the nearest font even when the family is not installed; comparing the
    // names tells a real hit from a substitute.
    if (!font || !has_family(font.get(), family)) return std::nullopt;
    if (need_japanese && !supports_japanese(font.get())) return std::nullopt;
    return choice_of(font.get());
}

// The best Japanese face fontconfig offers, gothic (sans) ones first.
std::optional<FaceChoice> find_japanese(bool bold) {
    Pattern p = request("sans-serif", bold, "ja");
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    // FcFalse leaves the list untrimmed: trimming drops fonts that add no new characters, and a
    // gothic face sorted behind a mincho one could be lost that way.
    FontSet fonts(FcFontSort(nullptr, p.get(), FcFalse, nullptr, &result));
    if (!fonts) return std::nullopt;
    // The first pass takes only names that look gothic, the second any Japanese face, so a mincho
    // sorted first still loses to a gothic sorted later.
    for (bool gothic_only : {true, false}) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            if (!supports_japanese(font) || (gothic_only && !looks_gothic(font))) continue;
            if (auto c = choice_of(font)) return c;
        }
    }
    return std::nullopt;
}

// Anything at all, so that at least Latin text draws.
std::optional<FaceChoice> find_any(bool bold) {
    Pattern p = request("sans-serif", bold, nullptr);
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    Pattern font(FcFontMatch(nullptr, p.get(), &result));
    return font ? choice_of(font.get()) : std::nullopt;
}

FaceChoice resolve(const std::string& name, bool bold) {
    // Initialized on the first lookup only; a failure holds for the run, and each name then gets
    // an empty path.
    static const bool fontconfig_ready = FcInit();
    if (!fontconfig_ready) {
        warn_no_japanese_font();
        return {};
    }
    std::optional<FaceChoice> c;
    // An aliased name must lead to a face with Japanese. Any other name is taken as asked, even if
    // it is Latin only; its missing characters are left to fallback_face.
    if (const Alias* alias = find_alias(name))
        c = find_family(std::string(alias->family), bold, true);
    else
        c = find_family(name, bold, false);
    if (!c) c = find_japanese(bold);
    if (c) return *c;
    warn_no_japanese_font();
    return find_any(bold).value_or(FaceChoice{});
}

bool has_char(FcPattern* font, char32_t c) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
           FcCharSetHasChar(chars, c);
}

// fontconfig's fonts sorted for a family, made once per family and weight.
FcFontSet* sorted_for(const std::string& family, bool bold) {
    // The map owns the sets and drops none, so the raw pointer returned stays good for the run. A
    // failed sort is stored as null and is not tried again.
    static std::map<std::pair<std::string, bool>, FontSet> sets;
    auto key = std::make_pair(family, bold);
    auto it = sets.find(key);
    if (it == sets.end()) {
        FontSet fonts;
        if (Pattern p = request(family.empty() ? std::string("sans-serif") : family, bold, "ja")) {
            FcResult result = FcResultNoMatch;
            fonts.reset(FcFontSort(nullptr, p.get(), FcFalse, nullptr, &result));
        }
        it = sets.emplace(key, std::move(fonts)).first;
    }
    return it->second.get();
}

} // namespace

std::optional<FaceChoice> fallback_face(const FaceChoice& chosen, bool bold, char32_t c) {
    if (chosen.path.empty()) return std::nullopt;
    FcFontSet* fonts = sorted_for(chosen.family, bold);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (!has_char(font, c)) continue;
        std::optional<FaceChoice> f = choice_of(font);
        // The chosen face may be in the list itself and is passed over. The index is compared too,
        // because another face in the same collection file is a real alternative.
        if (f && (f->path != chosen.path || f->index != chosen.index)) return f;
    }
    return std::nullopt;
}

FaceChoice choose_face(std::string_view face_utf8, bool bold) {
    static std::map<std::pair<std::string, bool>, FaceChoice> cache;
    // The key is the name as given, so two spellings of one face take two entries with equal
    // choices.
    auto key = std::make_pair(std::string(face_utf8), bold);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, resolve(key.first, bold)).first;
    return it->second;
}

} // namespace pelorin::text
