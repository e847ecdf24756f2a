// Shared helpers of the headless display's tests: a private directory per
// test and a backend made from a script text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/gdi/display.h"

namespace headless_test {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-headless-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        options_.windir = dir_.string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir_ / name;
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p.string();
    }

    // A backend playing the script text, on a display configured as the
    // platform core does it.
    std::unique_ptr<pelorin::backend::Backend> make(const std::string& script) {
        options_.script_path = write_file("input.scr", script);
        pelorin::gdi::display().configure(options_.colors, options_.screen);
        std::string error;
        auto b = pelorin::backend::make_headless_backend(options_, pelorin::gdi::display(), error);
        EXPECT_TRUE(b) << error;
        return b;
    }

    std::filesystem::path dir_;
    pelorin::Options options_;
};

} // namespace headless_test
