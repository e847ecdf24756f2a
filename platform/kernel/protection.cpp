/*
 * Reads the setting as an integer: nonzero is on, and a missing key reads as 0, off.
 */
#include "platform/kernel/protection.h"

#include "win16.h"

namespace pelorin::kernel {

bool Protection::on() const {
    return GetPrivateProfileInt(section.c_str(), key.c_str(), 0, file.c_str()) != 0;
}

} // namespace pelorin::kernel
