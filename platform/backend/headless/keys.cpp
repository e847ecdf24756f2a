/*
 * Turns script text into KeyInfo presses as a US keyboard would produce them. A key name first
 * loses its modifier prefixes, then is resolved as one character or as a named key, and its text
 * is worked out again from the key code and the final modifiers. Plain text takes a shorter path,
 * one character at a time with no prefixes. Both share key_of_char, which sends ASCII to the key
 * tables and other characters through Shift_JIS.
 */
#include "platform/backend/headless/keys.h"

#include <cstring>

#include "platform/backend/headless/sjis.h"

namespace pelorin::backend::headless {
namespace {

constexpr uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20,
                   kVkF1 = 0x70;

// Punctuation keys of a US layout: the character without and with shift.
struct PunctKey {
    char plain;
    char shifted;
    uint16_t vk;
};
constexpr PunctKey kPunctKeys[] = {
    {';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC},  {'-', '_', 0xBD},
    {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0},  {'[', '{', 0xDB},
    {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};
// What shift makes of the digit keys 0..9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// An empty text marks a key that types nothing.
struct NamedKey {
    const char* name;
    uint16_t vk;
    const char* text;
};
constexpr NamedKey kNamedKeys[] = {
    {"Return", kVkReturn, "\r"},
    {"Escape", kVkEscape, "\x1b"},
    {"Tab", kVkTab, "\t"},
    {"space", kVkSpace, " "},
    {"BackSpace", kVkBack, "\b"},
    {"Delete", 0x2E, ""},
    {"Insert", 0x2D, ""},
    {"Home", 0x24, ""},
    {"End", 0x23, ""},
    {"Prior", 0x21, ""},
    {"Next", 0x22, ""},
    {"Left", 0x25, ""},
    {"Up", 0x26, ""},
    {"Right", 0x27, ""},
    {"Down", 0x28, ""},
};

// Folds only A to Z, so the result does not depend on the locale.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Cuts the bytes to leave room for a terminating zero, which the clearing beforehand supplies.
void set_text(KeyInfo& k, std::string_view bytes) {
    std::memset(k.text, 0, sizeof k.text);
    std::memcpy(k.text, bytes.data(), std::min(bytes.size(), sizeof k.text - 1));
}

// The character a printable key types with or without shift; 0 for others.
char char_of_key(uint16_t vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
    for (const PunctKey& p : kPunctKeys)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    return 0;
}

// The key that types an ASCII character, with the shift it takes.
std::optional<KeyInfo> key_of_ascii(char c) {
    KeyInfo k;
    if (c >= 'a' && c <= 'z') {
        k.vk = static_cast<uint16_t>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        k.vk = static_cast<unsigned char>(c);
        k.shift = true;
    } else if (c >= '0' && c <= '9') {
        k.vk = static_cast<unsigned char>(c);
    } else if (c == ' ') {
        k.vk = kVkSpace;
    } else if (c == '\t') {
        k.vk = kVkTab;
    } else {
        // Finds the digit below a shifted sign: '*' stands at index 8, so it becomes key 8 with
        // shift.
        for (int d = 0; d < 10; ++d)
            if (kShiftedDigits[d] == c) {
                k.vk = static_cast<uint16_t>('0' + d);
                k.shift = true;
            }
        for (const PunctKey& p : kPunctKeys) {
            if (p.plain == c) k.vk = p.vk;
            if (p.shifted == c) {
                k.vk = p.vk;
                k.shift = true;
            }
        }
        // No table matched. Control characters other than tab end here, so a newline in a text
        // cannot be typed.
        if (k.vk == 0) return std::nullopt;
    }
    const char typed[2] = {c, 0};
    set_text(k, typed);
    return k;
}

// One character (ASCII or not) as a key press, without modifiers.
std::optional<KeyInfo> key_of_char(std::string_view utf8_char) {
    if (utf8_char.size() == 1) return key_of_ascii(utf8_char[0]);
    const std::string sjis = sjis_of_char(utf8_char);
    if (sjis.empty()) return std::nullopt;
    KeyInfo k; // no key code: it comes from the input method, not a key
    set_text(k, sjis);
    return k;
}

std::optional<KeyInfo> key_of_named(std::string_view name) {
    for (const NamedKey& n : kNamedKeys)
        if (iequals(name, n.name)) {
            KeyInfo k;
            k.vk = n.vk;
            set_text(k, n.text);
            return k;
        }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
            // Checked after each digit, so a long run of them cannot overflow number. F10 passes
            // and gives 0x70 + 9 = 0x79.
            if (number > 12) return std::nullopt;
        }
        if (number < 1) return std::nullopt;
        KeyInfo k;
        k.vk = static_cast<uint16_t>(kVkF1 + number - 1);
        return k;
    }
    return std::nullopt;
}

// Strips one modifier prefix; false when name starts with none.
bool take_modifier(std::string_view& name, KeyInfo& mods) {
    const struct {
        const char* prefix;
        bool KeyInfo::*flag;
    } kModifiers[] = {{"shift+", &KeyInfo::shift}, {"ctrl+", &KeyInfo::ctrl}, {"alt+", &KeyInfo::alt}};
    for (const auto& m : kModifiers) {
        const std::string_view prefix = m.prefix;
        // The name must be longer than the prefix, so something is left to press: "ctrl++" is the
        // plus key with ctrl, while "ctrl+" stays whole and names no key.
        if (name.size() > prefix.size() && iequals(name.substr(0, prefix.size()), prefix)) {
            mods.*m.flag = true;
            name.remove_prefix(prefix.size());
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<KeyInfo> key_from_name(std::string_view name) {
    KeyInfo mods;
    while (take_modifier(name, mods)) {}
    if (name.empty()) return std::nullopt;
    const bool one_char = utf8_char_length(name) == name.size();
    std::optional<KeyInfo> key = one_char ? key_of_char(name) : key_of_named(name);
    if (!key) return std::nullopt;
    // A character may bring its own shift, so "A" and "shift+a" come out alike.
    key->shift = key->shift || mods.shift;
    key->ctrl = mods.ctrl;
    key->alt = mods.alt;
    // An added shift can change what the key types: "shift+1" arrives with the text 1 and leaves
    // with !. Keys that char_of_key does not know, such as Return or a Shift_JIS character, give 0
    // and keep their text.
    if (const char c = char_of_key(key->vk, key->shift)) {
        const char typed[2] = {c, 0};
        set_text(*key, typed);
    }
    // Ctrl and Alt combinations carry no text, so this must come after the step that sets it.
    if (key->ctrl || key->alt) set_text(*key, "");
    return key;
}

// Keys are appended as they are found; on failure out keeps those before the bad character.
bool keys_for_text(std::string_view utf8, std::vector<KeyInfo>& out, std::string& bad) {
    while (!utf8.empty()) {
        const size_t n = utf8_char_length(utf8);
        if (n == 0) {
            bad = "invalid UTF-8";
            return false;
        }
        const std::optional<KeyInfo> key = key_of_char(utf8.substr(0, n));
        if (!key) {
            bad = std::string(utf8.substr(0, n));
            return false;
        }
        out.push_back(*key);
        utf8.remove_prefix(n);
    }
    return true;
}

} // namespace pelorin::backend::headless
