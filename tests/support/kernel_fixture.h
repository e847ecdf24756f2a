// Shared helpers of the kernel tests: a private Windows directory per test
// and whole-file byte access.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/windir.h"

namespace kernel_test {

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps line ends exactly as given, and earlier contents are replaced whole.
inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string data_file(const std::string& name) {
    return read_bytes(std::filesystem::path(PELORIN_TEST_DATA) / "kernel" / name);
}

// A fresh directory that stands for C:\WINDOWS during one test.
class WindowsDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-kernel-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern holds the real path only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // A child of root_, so removing root_ takes this directory and whatever a test put beside
        // it.
        dir_ = root_ / "windows";
        std::filesystem::create_directory(dir_);
        pelorin::kernel::set_windows_dir(dir_.string());
    }
    void TearDown() override {
        // Done before the removal, so that the setting does not go on naming a deleted directory.
        pelorin::kernel::set_windows_dir("");
        // With an error code remove_all does not throw.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path ini() const { return dir_ / "control.ini"; }
    void put_ini(const std::string& bytes) const { write_bytes(ini(), bytes); }
    std::string ini_bytes() const { return read_bytes(ini()); }

    std::filesystem::path root_;
    std::filesystem::path dir_;
};

} // namespace kernel_test
