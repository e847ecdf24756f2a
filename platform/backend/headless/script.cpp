/*
 * Turns the text of an input script into a list of commands, one for each line that is neither
 * blank nor a comment. parse_script() cuts off the first word of a line and finds it in a table,
 * whose row gives the command's kind and the function that reads the rest. These functions fill
 * the fields their kind uses and answer with a message, empty on success. The first message ends
 * the parse and goes out with the source and line number in front.
 */
#include "platform/backend/headless/script.h"

#include <charconv>

#include "platform/backend/headless/keys.h"

namespace pelorin::backend::headless {
namespace {

// Longer waits than this are taken for typing mistakes.
constexpr uint64_t kMaxMs = 1'000'000'000;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A '\r' is dropped only at the end, where a CRLF file leaves one. The result is a view into the
// same text, as are the words cut from it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The arguments of a command with fixed arguments. A word starting with '#'
// begins a trailing comment, except among the first `literal` words.
std::vector<std::string_view> words(std::string_view rest, size_t literal) {
    std::vector<std::string_view> out;
    rest = trim(rest);
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !is_blank(rest[end])) ++end;
        const std::string_view word = rest.substr(0, end);
        // The word is never empty here, since trim() left a non-blank in front. With literal 0,
        // "10 20 # home" gives two words; with literal 1 a first word "#" is kept, so `key #`
        // reaches the key lookup.
        if (word.front() == '#' && out.size() >= literal) break;
        out.push_back(word);
        rest = trim(rest.substr(end));
    }
    return out;
}

bool parse_ms(std::string_view s, uint64_t& out) {
    // The whole word must be digits: "10ms" and "-5" are refused. A number above kMaxMs is refused
    // too, though out already holds it by then.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out <= kMaxMs;
}

bool parse_coord(std::string_view s, int& out) {
    // Negative coordinates pass, but "+5" and "5.5" do not.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::optional<Button> parse_button(std::string_view s) {
    if (s == "left") return Button::Left;
    if (s == "right") return Button::Right;
    if (s == "middle") return Button::Middle;
    return std::nullopt;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Each parser fills the command and returns what is wrong, or "".
std::string parse_ms_command(std::string_view name, std::string_view rest, Command& cmd) {
    const auto args = words(rest, 0);
    if (args.size() != 1) return std::string(name) + ": expected a number of milliseconds";
    if (!parse_ms(args[0], cmd.ms))
        return std::string(name) + ": " + quoted(args[0]) + " is not a number of milliseconds";
    return {};
}

std::string parse_point(std::string_view name, std::string_view x, std::string_view y, Point& p) {
    if (!parse_coord(x, p.x)) return std::string(name) + ": " + quoted(x) + " is not a coordinate";
    if (!parse_coord(y, p.y)) return std::string(name) + ": " + quoted(y) + " is not a coordinate";
    return {};
}

std::string parse_move(std::string_view, std::string_view rest, Command& cmd) {
    const auto args = words(rest, 0);
    if (args.size() != 2) return "move: expected X Y";
    // Read into a local point first, so cmd.pos is set only when both coordinates are good.
    Point p;
    if (std::string e = parse_point("move", args[0], args[1], p); !e.empty()) return e;
    cmd.pos = p;
    return {};
}

std::string parse_button_command(std::string_view name, std::string_view rest, Command& cmd,
                                 bool may_have_pos) {
    const auto args = words(rest, 0);
    // Coordinates come as a pair or not at all: "click left 10" has two words and is refused, as
    // is "down left 10 20".
    const bool shape_ok = args.size() == 1 || (may_have_pos && args.size() == 3);
    if (!shape_ok)
        return std::string(name) + (may_have_pos ? ": expected BUTTON [X Y]" : ": expected BUTTON");
    const std::optional<Button> b = parse_button(args[0]);
    if (!b) return std::string(name) + ": unknown button " + quoted(args[0]) + " (left, right or middle)";
    cmd.button = *b;
    if (args.size() == 3) {
        Point p;
        if (std::string e = parse_point(name, args[1], args[2], p); !e.empty()) return e;
        cmd.pos = p;
    }
    return {};
}

std::string parse_key(std::string_view, std::string_view rest, Command& cmd) {
    const auto args = words(rest, 1);
    if (args.size() != 1) return "key: expected one key name";
    const std::optional<KeyInfo> k = key_from_name(args[0]);
    if (!k) return "key: unknown key " + quoted(args[0]);
    cmd.keys.push_back(*k);
    return {};
}

std::string parse_type(std::string_view, std::string_view rest, Command& cmd) {
    while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    // Blanks at either end are text to type, and '#' starts no comment here: after "type" and two
    // blanks, the second blank is typed.
    if (rest.empty()) return "type: nothing to type";
    std::string bad;
    if (!keys_for_text(rest, cmd.keys, bad)) return "type: cannot type " + quoted(bad);
    return {};
}

std::string parse_shot(std::string_view, std::string_view rest, Command& cmd) {
    // The name runs to the end of the line, so blanks and '#' inside it belong to it.
    const std::string_view path = trim(rest);
    if (path.empty()) return "shot: expected a file name";
    cmd.path = std::string(path);
    return {};
}

// parse_click and parse_press exist because the table holds plain function pointers of one
// signature, which leaves no place for may_have_pos.
std::string parse_click(std::string_view name, std::string_view rest, Command& cmd) {
    return parse_button_command(name, rest, cmd, true);
}

std::string parse_press(std::string_view name, std::string_view rest, Command& cmd) {
    return parse_button_command(name, rest, cmd, false);
}

// One row of the command table; a new command needs a row and a parser of this signature.
struct CommandParser {
    std::string_view name;
    Command::Kind kind;
    std::string (*parse)(std::string_view name, std::string_view rest, Command& cmd);
};

constexpr CommandParser kCommands[] = {
    {"wait", Command::Kind::Wait, parse_ms_command}, {"pause", Command::Kind::Pause, parse_ms_command},
    {"move", Command::Kind::Move, parse_move},       {"click", Command::Kind::Click, parse_click},
    {"down", Command::Kind::Down, parse_press},      {"up", Command::Kind::Up, parse_press},
    {"key", Command::Kind::Keys, parse_key},         {"type", Command::Kind::Keys, parse_type},
    {"shot", Command::Kind::Shot, parse_shot},
};

std::string parse_command(std::string_view name, std::string_view rest, Command& cmd) {
    // Names must match exactly, capitals included.
    for (const CommandParser& c : kCommands)
        if (c.name == name) {
            cmd.kind = c.kind;
            return c.parse(name, rest, cmd);
        }
    return "unknown command " + quoted(name);
}

} // namespace

std::optional<std::vector<Command>> parse_script(std::string_view text, std::string_view source,
                                                 std::string& error) {
    // A UTF-8 byte order mark would otherwise stick to the first word and make it an unknown
    // command.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    std::vector<Command> commands;
    int line_no = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // Without a further newline find() gives npos and substr() takes all that is left, so a
        // last line with no newline is parsed too.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank lines and comments are skipped, so that messages give the line
        // number an editor shows.
        ++line_no;
        size_t start = 0;
        while (start < line.size() && is_blank(line[start])) ++start;
        // Only the front is stripped, as blanks at the end may belong to `type`. trim() is used
        // below just to test for an empty line.
        line.remove_prefix(start);
        if (trim(line).empty() || line.front() == '#') continue;
        // A '\r' also ends the name, so a bare command in a CRLF file is still recognised; the
        // '\r' then stays in rest, where the parsers strip it.
        size_t end = 0;
        while (end < line.size() && !is_blank(line[end]) && line[end] != '\r') ++end;
        const std::string_view name = line.substr(0, end);
        // One blank separates the command from its arguments; `type` keeps the rest.
        const std::string_view rest =
            end < line.size() && is_blank(line[end]) ? line.substr(end + 1) : line.substr(end);
        Command cmd;
        cmd.line = line_no;
        if (std::string e = parse_command(name, rest, cmd); !e.empty()) {
            error = std::string(source) + " line " + std::to_string(line_no) + ": " + e;
            return std::nullopt;
        }
        commands.push_back(std::move(cmd));
    }
    // A script without commands gives an empty list, which is not an error.
    return commands;
}

} // namespace pelorin::backend::headless
