/*
 * Checks the command-line parser, the help text made from the same option table, and the quoting
 * of paths for display. A small made-up command with four options stands in for the real ones, so
 * the tests don't change when a real command gains an option. Parsing either yields the options
 * and operands with no error text, or yields nothing and writes a message with the usage. The
 * quoting tests look first at the exact output and then at whether a byte is noticed at each place
 * in a path.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CommandLine.h"
#include "cli/DisplayText.h"

namespace sonikor::cli {
namespace {

// A 0 as the second field means there is no short form, and an empty third field means the option
// takes no value.
constexpr TOption Options[] = {
    {"key", 0, "KEY", "the key"},
    {"dry-run", 'n', {}, "only tell"},
    {"null", '0', {}, "NUL-separated"},
    {"files-from", 'f', "FILE", "paths from FILE"},
};
const TCommand Command{"rename", "PATH...", "Renames.", Options, "Exit status: ...\n"};

TEST(ParseCommandLine, TakesOptionsAsGnuToolsDo)
{
    // In "-0nflist" the letters 0 and n are flags, and f takes the rest of the argument, "list",
    // as its value. After "--" everything is an operand, while a lone "-" is one anywhere, or a
    // value right after "-f".
    const struct {
        std::vector<std::string> args;
        std::string key;           // the last --key, or "-" for none
        bool dryRun;
        bool null;
        std::vector<std::string> files;
        std::vector<std::string> operands;
    } cases[] = {
        {{"--key", "%1", "a"}, "%1", false, false, {}, {"a"}},
        {{"--key=%1 - %2", "a"}, "%1 - %2", false, false, {}, {"a"}},
        {{"--key=", "a"}, "", false, false, {}, {"a"}},
        {{"a", "--key", "--dry-run"}, "--dry-run", false, false, {}, {"a"}},  // a value may look like an option
        {{"a", "-n", "b"}, "-", true, false, {}, {"a", "b"}},                  // options among the operands
        {{"-n0", "a"}, "-", true, true, {}, {"a"}},
        {{"-0nflist"}, "-", true, true, {"list"}, {}},
        {{"-f", "-", "-f", "two"}, "-", false, false, {"-", "two"}, {}},
        {{"--key", "1", "--key", "2"}, "2", false, false, {}, {}},
        {{"-", "--", "-n", "--key", "x"}, "-", false, false, {}, {"-", "-n", "--key", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::ostringstream err;
        const auto parsed = ParseCommandLine(Command, c.args, err);
        ASSERT_TRUE(parsed) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(parsed->Value("key").value_or("-"), c.key);
        EXPECT_EQ(parsed->Has("dry-run"), c.dryRun);
        EXPECT_EQ(parsed->Has("null"), c.null);
        EXPECT_EQ(parsed->Values("files-from"), c.files);
        EXPECT_EQ(parsed->Operands, c.operands);
    }
}

TEST(ParseCommandLine, RefusesWhatItDoesNotKnowWithTheUsage)
{
    // An argument with one dash is read letter by letter: "-nx" accepts n and stops at x, and
    // "-dry-run" stops at d.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-x", "a"}, "unknown option '-x'"},
        {{"-nx"}, "unknown option '-x'"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--dry"}, "unknown option '--dry'"},  // no abbreviations: a typo is never another option
        {{"-dry-run"}, "unknown option '-d'"},
        {{"--dry-run=yes"}, "option '--dry-run' takes no value"},
        {{"a", "--key"}, "option '--key' needs a value (KEY)"},
        {{"-f"}, "option '-f' needs a value (FILE)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::ostringstream err;
        EXPECT_FALSE(ParseCommandLine(Command, c.args, err));
        EXPECT_EQ(err.str(), "sonikor-cli: " + c.message +
                                 "\nUsage: sonikor-cli rename [OPTIONS] PATH...\nTry 'sonikor-cli rename --help'.\n");
    }
}

TEST(ParseCommandLine, HelpIsAnOptionOfEveryCommand)
{
    for (const char* help : {"-h", "--help"}) {
        std::ostringstream err;
        const auto parsed = ParseCommandLine(Command, {"a", help}, err);
        // An assertion that ends the test, because the next line reads through the result.
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->Has("help"));
    }
    const std::string help = CommandHelp(Command);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // help begins.
    EXPECT_EQ(help.rfind("Usage: sonikor-cli rename [OPTIONS] PATH...\n\nRenames.\n\nOptions:\n", 0), 0u) << help;
    // The texts begin in one column.
    EXPECT_NE(help.find("  -n, --dry-run               only tell\n"), std::string::npos) << help;
    // An option without a short form is indented by the width of "-n, ", so that the long names
    // line up too.
    EXPECT_NE(help.find("      --key KEY               the key\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  -h, --help                  show this text\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\nExit status: ...\n"), std::string::npos) << help;
}

TEST(ShownPath, QuotesWhatATerminalWouldActOnAsLsDoes)
{
    // Once a byte needs quoting the whole path is quoted in runs: printable text in plain quotes,
    // other bytes in $'...' as a short escape or three octal digits, so 0x1B is \033. An
    // apostrophe closes the quotes, stands escaped and opens them again. A path that begins with
    // such a byte gets no empty quotes in front.
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/music/A - T.mp3", "/music/A - T.mp3"},
        {"Łódź 🎵.mp3", "Łódź 🎵.mp3"},
        {"line1\nline2.mp3", "'line1'$'\\n''line2.mp3'"},
        {"\x1b[31mred", "$'\\033''[31mred'"},
        {"tab\t", "'tab'$'\\t'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"del\x7f", "'del'$'\\177'"},
        {"c1\xc2\x9b", "'c1'$'\\302\\233'"},     // U+009B, the one-byte CSI
        {"bad\xff.mp3", "'bad'$'\\377''.mp3'"},  // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ShownPath(c.path), c.shown);
    }
}

// Printable ASCII is passed over several bytes at a time: a byte to quote is found wherever it
// lies in a long path, and a printable character at any place is shown as it is.
TEST(ShownPath, FindsAByteToQuoteWhereverItLies)
{
    // The bytes C2 9B are valid UTF-8 but a control character, so they are quoted, while the
    // letter C3 A9 is not.
    const struct {
        std::string text;
        bool quoted;
    } characters[] = {{"\n", true}, {"\x1f", true}, {"\x7f", true}, {"\xff", true}, {"\x80", true},
                      {"\xc2\x9b", true}, {" ", false}, {"~", false}, {"\xc3\xa9", false}, {"\xf0\x9f\x8e\xb5", false}};
    for (const auto& c : characters) {
        // The character moves through 21 places with 20 letters around it, so it falls at the
        // start, at the end and at each offset within a group of bytes checked together.
        for (std::size_t at = 0; at <= 20; ++at) {
            const std::string path = std::string(at, 'a') + c.text + std::string(20 - at, 'b');
            SCOPED_TRACE(path);
            // Only whether the path was changed is compared, as the exact form is checked in the
            // test above.
            EXPECT_EQ(ShownPath(path) != path, c.quoted);
        }
    }
}

}  // namespace
}  // namespace sonikor::cli
