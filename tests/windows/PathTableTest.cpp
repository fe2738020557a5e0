// Windows paths of every spelling through the whole workflow: adding, suggesting, the dry run and
// renaming in place. Windows takes "\" and "/" alike; a file renamed in its own folder must stay
// in that folder however its path was written.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"

namespace sonikor {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Changes the separators and nothing else, so the result names the same folder.
std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Each row's new path, and whether it would move; nothing touches the disk.
class TRecordingMover : public IFileMover {
public:
    std::optional<TStayReason> Move(const std::string&, const std::string& to) override
    {
        Targets.push_back(to);
        return StayReason(TStayKind::Interrupted);  // not moved
    }
    // In the order of the calls and spelled exactly as passed, so separators and letter case can
    // be compared.
    std::vector<std::string> Targets;
};

std::string CurrentFolder()
{
    // Asked with size 0, the call returns the length including the closing zero; the second call
    // returns it without, and the resize drops that zero. For "C:\Temp" that is 8, then 7.
    std::wstring buffer(::GetCurrentDirectoryW(0, nullptr), L'\0');
    buffer.resize(::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    return Narrow(buffer);
}

TEST(PathTable, EveryWindowsSpellingStaysInItsOwnFolder)
{
    test::TempDir dir;  // C:\...\Temp\sonikor-test-N, with "\"
    const std::string root = dir.Path();
    struct Case {
        const char* Name;
        std::string Folder;  // as the path spells it, ending in a separator
        std::string Real;    // the same folder with "\"
    };
    const Case cases[] = {
        {"backslashes", root + "\\back\\", root + "\\back\\"},
        {"slashes", Slashed(root) + "/slash/", root + "\\slash\\"},
        {"mixed", root + "\\mixed\\Sub/", root + "\\mixed\\Sub\\"},
        {"bare name", "", root + "\\bare\\"},
    };
    // The bare name row changes the current folder of the whole process. It is put back at the end
    // of each round, because Windows doesn't delete a folder that is some process's current one,
    // and dir is removed at the end.
    const std::string saved = CurrentFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written through Real, so the setup doesn't depend on the spelling being tested.
        test::WriteFile(c.Real + "b.mp3", test::TaggedMp3("Band", "Song"));
        if (c.Folder.empty()) {
            ASSERT_TRUE(::SetCurrentDirectoryW(Widen(c.Real).c_str()));
        }
        TFileList list;
        AddFileToList(list, c.Folder + "b.mp3");
        ASSERT_EQ(list.Count(), 1u);
        // A bare name has no folder part, so the current folder is expected in its place.
        // Otherwise the separators stay as written and only the letter case is lowered.
        const std::string shown = c.Folder.empty() ? CurrentFolder() + "\\" : c.Folder;
        EXPECT_EQ(list.Row(0).BaseFolder, platform::LowerCase(shown));
        EXPECT_EQ(list.Row(0).OriginalName, "b");

        TRenameOptions options;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        SuggestNames(list, options, progress, messages);
        EXPECT_EQ(list.Row(0).SuggestedName, "Band - Song");

        // Keeps the spelling of the source: the mixed row ends in "Sub/Band - Song.mp3", and the
        // bare name becomes just "Band - Song.mp3".
        const std::string to = c.Folder + "Band - Song.mp3";
        // With a mover it works on a copy of the list, so the row is still there for the real
        // rename. With null it takes the overload without a mover, which renames on disk and takes
        // the row out of the list.
        const auto outcomes = [&](IFileMover* mover) {
            std::vector<std::string> seen;
            const auto report = [&](const TRenameOutcome& o) {
                // A row that stayed gets its kind appended, so it can't match the expected text,
                // and the failure message shows why it stayed.
                seen.push_back(o.From + " -> " + o.To +
                               (o.Reason ? " (kind " + std::to_string(static_cast<int>(o.Reason->Kind)) + ")" : ""));
            };
            if (mover) {
                TFileList copy = list;
                RenameFiles(copy, options, progress, messages, *mover, report);
            } else {
                RenameFiles(list, options, progress, messages, report);
            }
            return seen;
        };
        TDryRunMover dryRun;
        const std::vector<std::string> expected = {c.Folder + "b.mp3 -> " + to};
        // The dry run has to come first, since the real rename uses up both the file and the row.
        // Both are held to the same expected text, so the preview can't differ from what happens.
        EXPECT_EQ(outcomes(&dryRun), expected);
        EXPECT_EQ(outcomes(nullptr), expected);
        EXPECT_TRUE(list.Empty());
        EXPECT_EQ(test::ReadFile(c.Real + "Band - Song.mp3"), test::TaggedMp3("Band", "Song"));
        EXPECT_FALSE(test::Exists(c.Real + "b.mp3"));
        ::SetCurrentDirectoryW(Widen(saved).c_str());
    }
}

TEST(PathTable, AShareIsKeptWholeByItsParsing)
{
    struct Case {
        const char* Path;
        const char* BaseFolder;
        const char* To;
    };
    // BaseFolder is lowered, but the target must keep the letter case and separators of the path.
    // In "C:New.mp3" a separator after the colon would send the file to the root of the drive
    // instead.
    const Case cases[] = {
        {"\\\\server\\share\\b.mp3", "\\\\server\\share\\", "\\\\server\\share\\New.mp3"},
        {"//Server/Share/Dir/b.mp3", "//server/share/dir/", "//Server/Share/Dir/New.mp3"},
        {"C:b.mp3", "c:\\", "C:New.mp3"},  // the current folder of drive C, shown as its root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        TFileList list;
        AddFileToList(list, c.Path);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(list.Row(0).BaseFolder, c.BaseFolder);
        EXPECT_EQ(list.Row(0).OriginalName, "b");
        // Set by hand, as there is no file here whose tags could suggest a name. The extension
        // comes from the path: "New" becomes "New.mp3".
        list.SetSuggestedName(0, "New");
        TRecordingMover recorder;
        TRenameOptions options;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        RenameFiles(list, options, progress, messages, recorder);
        // Comparing the whole list also checks that the mover was asked exactly once.
        EXPECT_EQ(recorder.Targets, std::vector<std::string>{c.To});
    }
}

}  // namespace
}  // namespace sonikor
