// Parameterised tests listed by what each case tests: a parameter type
// says how it prints (PrintTo, found beside the type), and the same text,
// made fit for a test name, names the case. Without a printer gtest lists
// a dump of the parameter's bytes, which for a pointer changes from run to
// run.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace pelorin::test {

// Letters and digits kept, every run of anything else one '_', none at the
// ends: "click, click on Close" is "click_click_on_Close".
inline std::string test_name(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char c : text) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += '_';
        gap = false;
        out += c;
    }
    return out.empty() ? "case" : out;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the case as it prints.
struct NameFromPrint {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return test_name(::testing::PrintToString(info.param));
    }
};

} // namespace pelorin::test
