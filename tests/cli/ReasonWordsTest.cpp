/*
 * Pins the wording of the reasons why a file stays where it is. The tests build TStayReason
 * values, by StayReason for plain kinds and through NameRefusal for names that a file system
 * refuses, and pass them to the functions that turn a reason into text, a code or JSON. One test
 * walks the whole range of kinds, one compares a table of reasons with their exact output, and one
 * checks how a path with a control character is shown.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/ReasonWords.h"
#include "platform/FileSystem.h"

namespace sonikor::cli {
namespace {

// Only the parameters that the rule needs are passed, the rest stay at their empty defaults. The
// character comes before the length here, so a length alone needs the 0 and {} placeholders before
// it.
TStayReason Refused(platform::NameProblemKind rule, std::string fileSystem, char character = 0, std::string text = {},
                    std::size_t length = 0)
{
    return NameRefusal(platform::NameProblem{rule, character, std::move(text), length}, std::move(fileSystem));
}

TEST(ReasonWords, EveryKindHasWordsAndAKebabCaseCodeOfItsOwn)
{
    // Sets drop duplicates, so their sizes after the loop tell whether two kinds share words or a
    // code. They hold views, so the text behind these must outlast the pass of the loop that
    // inserts it.
    std::set<std::string_view> words;
    std::set<std::string_view> codes;
    // The cast counts through the kinds by number, which needs them to run from 0 to StayKindCount
    // - 1 without gaps.
    for (std::size_t i = 0; i < StayKindCount; ++i) {
        const auto kind = static_cast<TStayKind>(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(ReasonWords(kind).empty()) << "a kind without English words";
        const std::string_view code = ReasonCode(kind);
        EXPECT_FALSE(code.empty()) << "a kind without a code";
        EXPECT_TRUE(code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string_view::npos) << code;
        // The empty check comes first because front() and back() on an empty view are undefined;
        // an empty code then fails here instead of crashing the test.
        EXPECT_TRUE(!code.empty() && code.front() != '-' && code.back() != '-') << code;
        words.insert(ReasonWords(kind));
        codes.insert(code);
    }
    EXPECT_EQ(words.size(), StayKindCount) << "two kinds with the same words";
    EXPECT_EQ(codes.size(), StayKindCount) << "two kinds with the same code";
}

// The words scripts know from earlier versions, byte for byte, and the codes beside them.
TEST(ReasonWords, TheWordsAreTheOnesScriptsKnow)
{
    using platform::NameProblemKind;
    // Text is a std::string because the MoveFailed row is put together at run time from the
    // system's own wording. The number given to StayReason shows in the words of that kind alone:
    // 5 ends in "(error 5)", while 17 with TargetExists leaves no trace.
    const struct {
        TStayReason Reason;
        std::string Text;
        std::string_view Code;
    } cases[] = {
        {StayReason(TStayKind::NoSuggestion), "no suggestion", "no-suggestion"},
        {StayReason(TStayKind::InvalidName), "invalid name", "invalid-name"},
        {StayReason(TStayKind::SourceMissing, 2), "source missing", "source-missing"},
        {StayReason(TStayKind::FolderMissing), "folder missing", "folder-missing"},
        {StayReason(TStayKind::TargetExists, 17), "target exists", "target-exists"},
        {StayReason(TStayKind::NameTooLong), "name too long", "name-too-long"},
        {StayReason(TStayKind::PermissionDenied, 30), "permission denied", "permission-denied"},
        {StayReason(TStayKind::NoSpace), "no space on the target", "no-space"},
        {StayReason(TStayKind::NotAFile), "not a regular file", "not-a-file"},
        {StayReason(TStayKind::SourceChanged), "source changed during the move", "source-changed"},
        {StayReason(TStayKind::BothKept), "source can't be removed: both files kept", "both-kept"},
        {StayReason(TStayKind::Interrupted), "interrupted", "interrupted"},
        {TStayReason{TStayKind::UnderTemporaryName, 0, "/m/x.sonikor-move.mp3", {}, {}},
         "left under a temporary name: /m/x.sonikor-move.mp3", "under-temporary-name"},
        {Refused(NameProblemKind::RefusedCharacter, "vfat", ':'), "not allowed on vfat: ':'",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::ControlCharacter, "vfat", '\n'), "not allowed on vfat: control character 0x0A",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::ControlCharacter, "exfat", '\x1f'), "not allowed on exfat: control character 0x1F",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::EndsInDot, "vfat"), "not allowed on vfat: a name ending in '.'",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::EndsInBlank, "ntfs3"), "not allowed on ntfs3: a name ending in a blank",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::DeviceName, "vfat", 0, "Con"), "not allowed on vfat: the device name 'Con'",
         "not-allowed-on-file-system"},
        {Refused(NameProblemKind::NotAscii, "fuse.fusefat", 0, "ż"),
         "not allowed on fuse.fusefat: 'ż' (it takes ASCII characters only)", "not-allowed-on-file-system"},
        {Refused(NameProblemKind::TooManyUtf16Units, "vfat", 0, {}, 301), "name too long for vfat: 301 UTF-16 units",
         "too-long-for-file-system"},
        {Refused(NameProblemKind::TooManyBytes, "ext4", 0, {}, 348), "name too long for ext4: 348 bytes",
         "too-long-for-file-system"},
        {StayReason(TStayKind::MoveFailed, 5), "move failed: " + platform::SystemErrorText(5) + " (error 5)",
         "move-failed"},
        {StayReason(TStayKind::ChangedSince), "changed since", "changed-since"},
        {StayReason(TStayKind::Gone), "gone", "gone"},
        {StayReason(TStayKind::OldNameTaken), "old name taken", "old-name-taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReasonText(c.Reason), c.Text);
        // For these rows the form for a terminal equals the plain one, even for the row with a
        // path: /m/x.sonikor-move.mp3 has nothing that needs quotes.
        EXPECT_EQ(ShownReason(c.Reason), c.Text);
        EXPECT_EQ(ReasonCode(c.Reason.Kind), c.Code);
        EXPECT_EQ(StaysText(c.Reason), " (stays: " + c.Text + ")");
        std::string line;
        TJsonObject object(line);
        // AddReason puts its two fields into an object that the caller opens and ends, so the line
        // is compared only after End.
        AddReason(object, c.Reason);
        object.End();
        // The expected text goes through JsonString too, so this pins the names, the order and the
        // spacing of the fields, not how JSON escapes a character such as 'ż'.
        EXPECT_EQ(line, "{\"Reason\": " + JsonString(c.Text) + ", \"Code\": \"" + std::string(c.Code) + "\"}");
    }
}

TEST(ReasonWords, APathInTheWordsReachesATerminalOnlyQuoted)
{
    // A folder name of the user's with a control character in it.
    const TStayReason reason{TStayKind::UnderTemporaryName, 0, "/m/a\nb/x.sonikor-move.mp3", {}, {}};
    EXPECT_EQ(ReasonText(reason), "left under a temporary name: /m/a\nb/x.sonikor-move.mp3");  // JSON escapes it
    // The path becomes three shell pieces side by side: '/m/a', then $'\n' with the line break as
    // a backslash and an n, then the quoted rest. No raw line break reaches the terminal, and a
    // shell reads the pieces as one word again.
    EXPECT_EQ(ShownReason(reason), "left under a temporary name: '/m/a'$'\\n''b/x.sonikor-move.mp3'");
    EXPECT_EQ(StaysText(reason), " (stays: left under a temporary name: '/m/a'$'\\n''b/x.sonikor-move.mp3')");
}

}  // namespace
}  // namespace sonikor::cli
