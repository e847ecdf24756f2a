// The built-in demo, played when there is no display and no script: it says
// what it shows and where, each picture shows the ball, and its one folder
// holds only the pictures of the latest demo.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/backend/headless/png.h"

using pelorin::testing::ProgramRun;
namespace fs = std::filesystem;

namespace {

// The demo's folder under a TMPDIR of the test's own.
struct DemoRun {
    ProgramRun p;
    std::string tmp = p.windir() + "-tmp";
    std::string folder = tmp + "/pelorin-demo-" + std::to_string(::geteuid());

    DemoRun() {
        fs::create_directories(tmp);
        p.set_demo();
        p.set_env("TMPDIR", tmp);
    }
    ~DemoRun() {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    std::vector<std::string> pictures() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

int lit_pixels(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!pelorin::backend::read_png_rgb(path, w, h, rgb)) return -1;
    int lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return lit;
}

TEST(Demo, SaysWhatItShowsAndEachPictureShowsTheBall) {
    // Many starting times: a falling ball is often between two launches at
    // a fixed moment.
    for (int start = 0; start < 12; ++start) {
        DemoRun d;
        d.p.set_env("PELORIN_TIME", std::to_string(1700000000 + 7 * start));
        const auto r = d.p.run({"/s"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("built-in demo"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("headless 640 x 480 screen"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(d.folder + " (replaced at the next demo)"), std::string::npos) << r.out;
        for (int i = 1; i <= 3; ++i) {
            const std::string picture = d.folder + "/pelorin-" + std::to_string(i) + ".png";
            EXPECT_NE(r.out.find(picture + "  the screen "), std::string::npos) << r.out;
            const int lit = lit_pixels(picture);
            // Over black, the whole ball (a disc 64 across) and nothing else.
            EXPECT_GT(lit, 2500) << picture << " at start " << start << " shows no ball";
            EXPECT_LE(lit, 64 * 64) << picture;
        }
    }
}

TEST(Demo, KeepsOneFolderAndReplacesItsPictures) {
    DemoRun d;
    ASSERT_EQ(d.p.run({"/s"}).exit_code, 0);
    std::ofstream(d.folder + "/pelorin-9.png") << "an old picture";
    std::ofstream(d.folder + "/notes.txt") << "not the demo's";
    const auto r = d.p.run({"/s"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.pictures(),
              (std::vector<std::string>{"notes.txt", "pelorin-1.png", "pelorin-2.png", "pelorin-3.png"}));
    struct stat st {};
    ASSERT_EQ(::stat(d.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Another user could put pictures of their choosing there, or link them
// elsewhere: a folder that others can write is not used.
TEST(Demo, AFolderThatOthersCanWriteIsRefused) {
    DemoRun d;
    fs::create_directories(d.folder);
    ::chmod(d.folder.c_str(), 0777);
    const auto r = d.p.run({"/s"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("only the user can write"), std::string::npos) << r.err;
    EXPECT_TRUE(d.pictures().empty());
}

} // namespace
