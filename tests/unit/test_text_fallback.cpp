// Without any Japanese font the text still draws, as boxes, and the user is
// told once what to install. With a Japanese face that has no Latin letters,
// the letters come from another installed font, and only a character that no
// installed font has is a box, said once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/surface.h"
#include "platform/text/font.h"

namespace pelorin::text {
namespace {

const char kGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"; // ＭＳ ゴシック

// Points fontconfig at a configuration without any font directory.
void use_empty_fontconfig(const std::string& dir) {
    const std::string conf = dir + "/fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << dir
                        << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

int ink_count(const Surface& s) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) n += s.get(x, y) != 0;
    return n;
}

Surface drawn(const Font& font, std::string_view text) {
    Surface s(Format::Indexed256, 120, 20);
    s.fill(s.bounds(), 0);
    draw_text(font, text, s, s.bounds(), 1, 1, 255);
    return s;
}

bool same_pixels(const Surface& a, const Surface& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.get(x, y) != b.get(x, y)) return false;
    return true;
}

// Standard error caught in a file of dir until finish(), which gives what was
// said; a child that cannot catch it exits 3.
class CaughtStderr {
public:
    explicit CaughtStderr(const std::string& dir) : log_(dir + "/stderr") {
        std::fflush(stderr);
        saved_ = dup(2);
        const int caught = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved_ < 0 || caught < 0 || dup2(caught, 2) < 0) std::_Exit(3);
        close(caught);
    }
    // Whether nothing has been said so far.
    bool silent() const {
        std::fflush(stderr);
        return std::filesystem::file_size(log_) == 0;
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string log_;
    int saved_ = -1;
};

int count_of(const std::string& said, const std::string& words) {
    int n = 0;
    for (size_t at = said.find(words); at != std::string::npos; at = said.find(words, at + 1)) ++n;
    return n;
}

// Runs in the death-test child: opens and draws with no fonts at all, with
// standard error caught in a file, and exits 0 only if all went as it should.
[[noreturn]] void draw_without_fonts() {
    char dir_template[] = "/tmp/pelorin-nofont-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) std::_Exit(2);
    use_empty_fontconfig(dir);
    CaughtStderr caught(dir);

    std::string failures;
    auto gothic16 = open_font(kGothic, 16);
    auto gothic15 = open_font(kGothic, 15);
    auto other = open_font("Helv", 16, true);
    const Metrics m = metrics(*gothic16);
    if (m.height != 16 || m.ascent + m.descent != 16 || m.avg_char_width != 8)
        failures += "metrics without a face; ";
    // Two different kanji are the same box, two cells wide.
    const char pa[] = "\x83\x70";
    const char dou[] = "\x93\xae";
    if (text_width(*gothic16, pa) != 2 * m.avg_char_width) failures += "box width; ";
    if (ink_count(drawn(*gothic16, pa)) == 0) failures += "no box drawn; ";
    if (!same_pixels(drawn(*gothic16, pa), drawn(*gothic16, dou))) failures += "kanji not boxes; ";
    if (ink_count(drawn(*gothic15, "OK")) == 0 || ink_count(drawn(*other, "OK")) == 0)
        failures += "OK not drawn; ";

    const std::string said = caught.finish();
    const int warnings = count_of(said, "fonts-ipafont-gothic");
    if (warnings != 1) failures += "warned " + std::to_string(warnings) + " times; ";
    std::fprintf(stderr, "%s[%s]\n", said.c_str(), failures.c_str());
    std::fflush(stderr);
    std::filesystem::remove_all(dir);
    std::_Exit(failures.empty() ? 0 : 1);
}

// Debian's places for the two faces of the case: a Japanese face without
// Latin letters, and a Latin one.
const char kDroid[] = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Points fontconfig at a directory that holds only those two.
void use_droid_and_dejavu(const std::string& dir) {
    std::filesystem::create_directories(dir + "/fonts");
    std::filesystem::create_symlink(kDroid, dir + "/fonts/droid.ttf");
    std::filesystem::create_symlink(kDejaVu, dir + "/fonts/dejavu.ttf");
    const std::string conf = dir + "/fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir << "/fonts</dir><cachedir>"
                        << dir << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

// The ink of a drawing, moved up by dy rows.
Surface shifted(const Surface& s, int dy) {
    Surface out(s.format(), s.width(), s.height());
    out.fill(out.bounds(), 0);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (y - dy >= 0 && y - dy < s.height()) out.set(x, y - dy, s.get(x, y));
    return out;
}

// Runs in the death-test child, as draw_without_fonts does.
[[noreturn]] void draw_latin_from_another_face() {
    char dir_template[] = "/tmp/pelorin-fallback-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) std::_Exit(2);
    use_droid_and_dejavu(dir);
    CaughtStderr caught(dir);

    std::string failures;
    auto gothic = open_font(kGothic, 16);
    auto dejavu = open_font("DejaVu Sans", 16);
    const char pa[] = "\x83\x70";
    const char box_pair[] = "\xf0\x40\xf0\x41"; // the user-defined area: no font has it
    // The Japanese face draws its own; no warning so far.
    if (ink_count(drawn(*gothic, pa)) == 0) failures += "no kana; ";
    for (const char* latin : {"OK", "Pelorin", "Help", "1.0"}) {
        // Each letter as the Latin face draws it, on the Japanese face's baseline.
        if (text_width(*gothic, latin) != text_width(*dejavu, latin))
            failures += std::string("width of ") + latin + "; ";
        const int dy = metrics(*gothic).ascent - metrics(*dejavu).ascent;
        if (!same_pixels(drawn(*gothic, latin), shifted(drawn(*dejavu, latin), -dy)))
            failures += std::string("pixels of ") + latin + "; ";
    }
    if (!caught.silent()) failures += "warned about drawable text; ";
    // A character that no installed font has is a box, said once.
    if (text_width(*gothic, box_pair) != 4 * metrics(*gothic).avg_char_width) failures += "box width; ";
    if (ink_count(drawn(*gothic, box_pair)) == 0) failures += "no box; ";
    drawn(*dejavu, box_pair);

    const std::string said = caught.finish();
    const int warnings = count_of(said, "no installed font has");
    if (warnings != 1 || said.find("U+E000") == std::string::npos)
        failures += "warned " + std::to_string(warnings) + " times; ";
    std::fprintf(stderr, "%s[%s]\n", said.c_str(), failures.c_str());
    std::fflush(stderr);
    std::filesystem::remove_all(dir);
    std::_Exit(failures.empty() ? 0 : 1);
}

TEST(JapaneseFontWithoutLatin, TakesEachMissingLetterFromAnotherFontAndWarnsOnceForWhatNoneHas) {
    for (const char* f : {kDroid, kDejaVu})
        if (access(f, R_OK) != 0)
            GTEST_SKIP() << f << " is not installed (fonts-droid-fallback, fonts-dejavu-core)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(draw_latin_from_another_face(), testing::ExitedWithCode(0), "U\\+E000.*\\[\\]");
}

TEST(MissingJapaneseFont, DrawsBoxesAndWarnsOnce) {
    // A fresh process, so that the empty configuration and the one warning
    // do not meet the fonts this process has already opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(draw_without_fonts(), testing::ExitedWithCode(0), "fonts-ipafont-gothic.*\\[\\]");
}

} // namespace
} // namespace pelorin::text
