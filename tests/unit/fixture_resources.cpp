/*
 * Supplies a small fixed set of strings and one icon, and installs them as the program's resources
 * for the whole test binary. Linking this file in is enough: a static initialiser registers a
 * gtest environment before main, and gtest runs its SetUp ahead of the first test. The tables have
 * static storage, so pointers to them stay valid throughout.
 */
#include "tests/unit/fixture_resources.h"

#include <gtest/gtest.h>

#include "platform/kernel/resources.h"

namespace unit_test {

namespace {

const RESSTRING kStrings[] = {
    {1000, "PWProtected"},
    {kFixtureFileString, "control.ini"},
    {kFixtureKanaString, "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68"},
};

// A ring with a transparent outside and a white middle.
// clang-format off
const RESICON kIcons[] = {{kFixtureIcon, {
    "................................",
    "................................",
    "..........000000000000..........",
    "........0000000000000000........",
    "......00000000000000000000......",
    ".....0000000000000000000000.....",
    "....000000000000000000000000....",
    "...00000000000000000000000000...",
    "...00000000FFFFFFFFFF00000000...",
    "..00000000FFFFFFFFFFFF00000000..",
    "..0000000FFFFFFFFFFFFFF0000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..000000FFFFFFFFFFFFFFFF000000..",
    "..0000000FFFFFFFFFFFFFF0000000..",
    "..00000000FFFFFFFFFFFF00000000..",
    "...00000000FFFFFFFFFF00000000...",
    "...00000000000000000000000000...",
    "....000000000000000000000000....",
    ".....0000000000000000000000.....",
    "......00000000000000000000......",
    "........0000000000000000........",
    "..........000000000000..........",
    "................................",
    "................................",
    "................................",
}}};
// clang-format on

class FixtureResourcesInstalled : public ::testing::Environment {
public:
    // FixtureResources is defined further down, but this body runs only from RUN_ALL_TESTS, after
    // static initialisation.
    void SetUp() override { pelorin::kernel::install_program_resources(FixtureResources); }
};

// Only the initialiser's side effect matters, as nothing reads the pointer. gtest owns the
// environment and deletes it, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kInstalled =
    ::testing::AddGlobalTestEnvironment(new FixtureResourcesInstalled);

} // namespace

// The counts follow the arrays, here 3 strings and 1 icon, so a new row needs no other edit. The
// null pointer with a count of 0 is an empty table.
const RESOURCES FixtureResources = {kStrings,
                                    static_cast<WORD>(std::size(kStrings)),
                                    kIcons,
                                    static_cast<WORD>(std::size(kIcons)),
                                    nullptr,
                                    0,
                                    "SCRNSAVE : Fixture"};

} // namespace unit_test
