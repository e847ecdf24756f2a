// A small resource table of the tests' own, installed for every platform
// test as the program installs its real one.
#pragma once

#include "win16.h"

namespace unit_test {

inline constexpr UINT kFixtureFileString = 1001; // "control.ini"
inline constexpr UINT kFixtureKanaString = 1003; // "パスワード"
inline constexpr WORD kFixtureIcon = 100;

extern const RESOURCES FixtureResources;

} // namespace unit_test
