// Where the program keeps its password protection and its stored password:
// the ids of its own strings that name them (its string table), read as it
// reads them itself. In the kernel, so that the launcher, which has no
// windows, finds the protection as the program does.
#pragma once

#include <string>

#include "platform/kernel/protection.h"
#include "win16.h"

namespace pelorin::kernel {

enum class ProgramString : UINT {
    ProtectedKey = 1000,    // "PWProtected"
    ProfileFile = 1001,     // "control.ini"
    PasswordSection = 1002, // the shared section of the stored password
    PasswordKey = 1003,     // its key
    SettingsSection = 1007, // the program's own section
};

// One of the program's own strings.
std::string program_string(ProgramString id);
// PWProtected's place, as the program reads it before it closes.
Protection program_protection();

} // namespace pelorin::kernel
