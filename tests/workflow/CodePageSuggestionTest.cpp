/*
 * Checks that the code page used to read 8-bit tags belongs to one run of name suggestion and is
 * not shared by the process. Two small MP3 files, one with each kind of ID3 tag, are listed many
 * times over, and the same bytes must give Polish letters in code page 1250 and Cyrillic ones in
 * 1251. Runs are made in turn, then side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace sonikor {
namespace {

using test::Id3v1Fields;
using test::Mp3Bytes;
using test::Mp3File;

// The same 8-bit tags suggested in two code pages, each run by its own options: one run after
// the other and two at once, on one worker and on several. No run sees the other's code page.
TEST(CodePageSuggestion, EachRunReadsEightBitTagsInTheCodePageOfItsOptions)
{
    test::TempDir temp;
    // Byte 0xBF, for example, is "ż" in code page 1250 and "ї" in 1251, so a run with the wrong
    // page gives a different name.
    const std::string zazolc1250 = "Za\xBF\xF3\xB3\xE6";
    Mp3File v1;
    v1.V1 = Id3v1Fields{zazolc1250, "ID3v1", "", "", 0, 255};
    Mp3File v2;
    v2.HasV2 = true;
    v2.V2Frames = {{"TIT2", zazolc1250}, {"TPE1", "ID3v2"}};  // 8-bit text frames
    test::WriteFile(temp / "v1.mp3", Mp3Bytes(v1));
    test::WriteFile(temp / "v2.mp3", Mp3Bytes(v2));
    // Enough rows for every worker to take several.
    std::vector<std::string> paths;
    for (int row = 0; row < 300; ++row) {
        paths.push_back(temp / (row % 2 == 0 ? "v1.mp3" : "v2.mp3"));
    }
    // Even rows point to the ID3v1 file and odd ones to the ID3v2 file. The artist in brackets
    // tells which tag a name came from.
    const auto expected = [&](const std::string& title) {
        std::vector<std::string> names;
        for (std::size_t row = 0; row < paths.size(); ++row) {
            names.push_back(title + (row % 2 == 0 ? " (ID3v1)" : " (ID3v2)"));
        }
        return names;
    };
    const std::vector<std::string> in1250 = expected("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");  // Zażółć
    const std::vector<std::string> in1251 = expected("Za\xD1\x97\xD1\x83\xD1\x96\xD0\xB6");  // Zaїуіж
    // Each call has its own list, options and recorders and shares just the paths, which it
    // doesn't change, so two calls may run at once.
    const auto suggest = [&paths](unsigned codePage, unsigned jobs) {
        TFileList list;
        for (const std::string& path : paths) {
            AddFileToList(list, path);
        }
        TRenameOptions options;
        options.Klucz = "%2 (%1)";
        options.StronaKodowa = codePage;
        test::RecordingProgress progress;
        test::RecordingMessages messages;
        SuggestNames(list, options, progress, messages, jobs);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            names.push_back(list.Row(i).SuggestedName);
        }
        return names;
    };

    for (const unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(jobs) + " workers");
        EXPECT_EQ(suggest(1250, jobs), in1250);
        EXPECT_EQ(suggest(1251, jobs), in1251);
        // Back to 1250 after 1251, to show that the run before left nothing behind.
        EXPECT_EQ(suggest(1250, jobs), in1250);
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> first;
        std::vector<std::string> second;
        std::thread one([&] { first = suggest(1250, 4); });
        std::thread other([&] { second = suggest(1251, 4); });
        // Both threads are joined before their results are read.
        one.join();
        other.join();
        EXPECT_EQ(first, in1250);
        EXPECT_EQ(second, in1251);
    }
}

}  // namespace
}  // namespace sonikor
