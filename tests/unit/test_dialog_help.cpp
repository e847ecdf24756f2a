// WinHelp: help file names mapped to shipped documents, the viewer started
// without a shell with the document as its one argument, and no zombies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/options.h"
#include "win16.h"

namespace {

namespace fs = std::filesystem;

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() / ("pelorin-help-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "data" / "help");
        // The capital P differs from the names the tests ask for, so finding this document needs a
        // match that ignores case.
        std::ofstream(dir_ / "data" / "help" / "Pelorin.html") << "<html></html>\n";
        std::ofstream(dir_ / "data" / "help" / "control.html") << "<html><p id=\"9000\"></p></html>\n";
        fs::path viewer = dir_ / "viewer";
        // Writes its arguments, one a line, to a file that appears whole.
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir_ / "args.tmp").string()
                              << "\"\nmv \"" << (dir_ / "args.tmp").string() << "\" \"" << args_path()
                              << "\"\n";
        fs::permissions(viewer, fs::perms::owner_all);
        saved_ = pelorin::options();
        pelorin::Options o = saved_;
        o.data_dir = (dir_ / "data").string();
        // The two spaces check that the command is split at runs of blanks: --new-window must
        // arrive as the first argument, with no empty one before it.
        o.help_viewer = viewer.string() + "  --new-window";
        pelorin::set_options(o);
    }
    void TearDown() override {
        // Options are global to the process, so they go back even after a test has changed them
        // again; the error_code form of remove_all keeps a failed removal from throwing.
        pelorin::set_options(saved_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string args_path() const { return (dir_ / "args").string(); }
    // The viewer's arguments, once it has run (empty after a few seconds without).
    std::vector<std::string> viewer_args() {
        // WinHelp does not wait for the viewer, so this polls for up to 500 steps of 10 ms, about
        // five seconds.
        for (int i = 0; i < 500 && !fs::exists(args_path()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(args_path());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // Removed so that a later call waits for a new run instead of reading the old arguments.
        fs::remove(args_path());
        return lines;
    }
    std::string url_of(const char* name) const {
        return "file://" + (dir_ / "data" / "help" / name).string();
    }

    fs::path dir_;
    pelorin::Options saved_;
};

TEST_F(Help, AnIndexOpensTheDocumentNamedLikeTheHelpFile) {
    // The directory and extension are dropped and case is ignored, but the URL carries the file's
    // name as it stands on disk: PELORIN.HLP opens Pelorin.html.
    EXPECT_TRUE(WinHelp(0, "C:\\WINDOWS\\PELORIN.HLP", HELP_INDEX, 0));
    EXPECT_EQ(viewer_args(), (std::vector<std::string>{"--new-window", url_of("Pelorin.html")}));
}

TEST_F(Help, AContextOpensItsAnchor) {
    // The context number becomes the URL's fragment, so 9000 leads to the element with id "9000".
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_EQ(viewer_args(), (std::vector<std::string>{"--new-window", url_of("control.html") + "#9000"}));
}

TEST_F(Help, NothingStartsWithoutADocumentOrAViewer) {
    EXPECT_FALSE(WinHelp(0, "C:\\WINDOWS\\other.hlp", HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_INDEX, 0));
    // The document exists here, so it is the command 0x0009 that is refused.
    EXPECT_FALSE(WinHelp(0, "pelorin.hlp", 0x0009, 0));
    pelorin::Options o = pelorin::options();
    o.help_viewer = (dir_ / "no-such-viewer").string();
    pelorin::set_options(o);
    // A program that cannot be started has to be reported by WinHelp itself, not only in the
    // child.
    EXPECT_FALSE(WinHelp(0, "pelorin.hlp", HELP_INDEX, 0));
    // A command of blanks alone names no program and counts as no viewer.
    o.help_viewer = "  ";
    pelorin::set_options(o);
    EXPECT_FALSE(WinHelp(0, "pelorin.hlp", HELP_INDEX, 0));
    EXPECT_FALSE(fs::exists(args_path()));
}

TEST_F(Help, QuitAnswersYesAndClosesNothing) { EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_QUIT, 0)); }

TEST_F(Help, TheViewerLeavesNoZombie) {
    ASSERT_TRUE(WinHelp(0, "pelorin.hlp", HELP_INDEX, 0));
    ASSERT_FALSE(viewer_args().empty());
    // The arguments appear just before the script ends, so it is given time to exit before the
    // check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    // waitpid would return a process id if an ended child were still unreaped; 0 means children
    // still running and -1 no children, and both pass.
    EXPECT_LE(waitpid(-1, &status, WNOHANG), 0);
}

// Looks at the built documents, not the fixture's: the anchor 9000 must exist there for a context
// jump to land. A missing control.html reads as empty text and fails the search.
TEST(HelpDocuments, TheShippedDocumentsHaveTheirAnchors) {
    std::ifstream control(std::string(PELORIN_DATA_BUILD_DIR) + "/help/control.html");
    std::stringstream c;
    c << control.rdbuf();
    EXPECT_NE(c.str().find("id=\"9000\""), std::string::npos);
    EXPECT_TRUE(fs::exists(std::string(PELORIN_DATA_BUILD_DIR) + "/help/pelorin.html"));
}

} // namespace
