/*
 * Fetches the program's own strings by id through LoadString and puts together the three that
 * locate its protection setting.
 */
#include "platform/kernel/program_strings.h"

namespace pelorin::kernel {

std::string program_string(ProgramString id) {
    char text[256] = {};
    // Longer text is cut to 255 bytes.
    LoadString(0, static_cast<UINT>(id), text, sizeof text);
    return text;
}

Protection program_protection() {
    return {program_string(ProgramString::SettingsSection), program_string(ProgramString::ProtectedKey),
            program_string(ProgramString::ProfileFile)};
}

} // namespace pelorin::kernel
