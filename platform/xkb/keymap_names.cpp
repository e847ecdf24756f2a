/*
 * Compiles the names into a keymap and returns its text; a failed step yields no value.
 */
#include "platform/xkb/keymap_names.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

#include "platform/xkb/handles.h"

namespace pelorin::xkb {

std::optional<std::string> keymap_text_of(const KeymapNames& names) {
    // The names asked for alone, not the environment's defaults.
    ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return std::nullopt;
    // Filled by position: rules, model, layout, variant, options, which is not the order of
    // KeymapNames.
    const xkb_rule_names rmlvo{"evdev", names.model, names.layout, names.variant, names.options};
    KeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return std::nullopt;
    // Copied first, because the caller owns xkbcommon's allocation and must free it.
    std::string out(text);
    std::free(text);
    return out;
}

} // namespace pelorin::xkb
