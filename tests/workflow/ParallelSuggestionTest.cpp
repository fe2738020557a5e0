#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "tests/workflow/RecordingObserver.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace sonikor {
namespace {

using test::Id3v1Fields;
using test::Mp3Bytes;
using test::Mp3File;
using test::TempDir;
using test::WriteFile;

// Everything a run shows: the rows, the progress calls, the messages and the notifications.
struct TRunRecord {
    std::vector<TFileRow> Rows;
    std::vector<std::string> Progress;
    std::vector<TNotice> Messages;
    std::vector<std::string> Events;
};

// Records the progress like RecordingProgress and, at one position, calls a hook (a file vanishes).
class TProgressWithHook : public test::RecordingProgress {
public:
    int HookAt = -1;
    std::function<void()> Hook;
    void SetPosition(int value) override
    {
        RecordingProgress::SetPosition(value);
        if (value == HookAt && Hook) {
            Hook();
        }
    }
};

// Files of every kind the analysis meets, listed many times over in a shuffled order so that the
// run has many more rows than any number of workers (rows may repeat).
class ParallelSuggestion : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mp3File v2;
        v2.HasV2 = true;
        v2.V2Frames = {{"TPE1", "AC/DC"}, {"TIT2", "T"}, {"TRCK", "7"}};
        Mp3File v24 = v2;
        v24.V2Version = 4;
        Mp3File v1;
        v1.V1 = Id3v1Fields{"Title", "Artist", "Album", "1999", 5, 17};
        Mp3File vbr = v2;
        vbr.Xing = std::make_pair(100, 62694);
        Mp3File noAudio = v2;
        noAudio.AudioFrames = 0;
        Mp3File percent = v2;
        percent.V2Frames = {{"TPE1", "X %2"}, {"TIT2", std::string("Y\0z", 3)}};
        std::vector<std::string> files;
        const auto add = [&](const std::string& name, const std::string& bytes) {
            WriteFile(temp / name, bytes);
            files.push_back(temp / name);
        };
        add("v2.mp3", Mp3Bytes(v2));
        add("v24.MP3", Mp3Bytes(v24));
        add("v1.mp3", Mp3Bytes(v1));
        add("vbr.mp3", Mp3Bytes(vbr));
        add("noaudio.mp3", Mp3Bytes(noAudio));
        add("untagged.mp3", Mp3Bytes(Mp3File{}));
        add("percent.mp3", Mp3Bytes(percent));
        add("short.mp3", "ID3");
        add("empty.mp3", "");
        files.push_back(temp / "missing.mp3");
#ifndef _WIN32
        // Neither a FIFO nor a folder named *.mp3 is a file to read; opening the FIFO must not wait.
        ASSERT_EQ(::mkfifo((temp / "fifo.mp3").c_str(), 0644), 0);
        files.push_back(temp / "fifo.mp3");
        ASSERT_EQ(::mkdir((temp / "folder.mp3").c_str(), 0755), 0);
        files.push_back(temp / "folder.mp3");
#endif
        for (int i = 0; i < 40; ++i) {
            add("song" + std::to_string(i) + ".mp3", test::TaggedMp3("Artist " + std::to_string(i), "Title", "s"));
        }
        // 1 500 rows: more chunks than 64 workers take at once.
        for (std::size_t row = 0; row < 1500; ++row) {
            paths.push_back(files[(row * 7) % files.size()]);
        }
    }

    TRunRecord Run(unsigned jobs, TProgressWithHook& progress, bool allVersions = false)
    {
        TFileList list;
        for (const std::string& path : paths) {
            AddFileToList(list, path);
        }
        list.SetSelected(3, true);
        list.SetSuggestedName(5, "edited by hand");
        test::RecordingObserver observer(list);
        list.SetObserver(&observer);
        test::RecordingMessages messages;
        TRenameOptions options;
        options.Klucz = "%1 - %2 (%3, %4, %5, %6, %7)";
        options.WszystkieWersje = allVersions;
        SuggestNames(list, options, progress, messages, jobs);
        list.SetObserver(nullptr);
        TRunRecord record;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            record.Rows.push_back(list.Row(i));
        }
        record.Progress = progress.Calls;
        record.Messages = messages.Notices;
        record.Events = observer.Events;
        return record;
    }

    TempDir temp;
    std::vector<std::string> paths;
};

TEST_F(ParallelSuggestion, EveryNumberOfWorkersShowsWhatOneShows)
{
    TProgressWithHook sequentialProgress;
    const TRunRecord sequential = Run(1, sequentialProgress);
    ASSERT_EQ(sequential.Rows.size(), paths.size());
    EXPECT_EQ(sequential.Rows[0].SuggestedName, "AC_DC - T (Bez tytułu, 7, 0000, Nieznany, 128CBR)");
    EXPECT_EQ(sequential.Events, (std::vector<std::string>{"names 0-1499"}));
    EXPECT_EQ(sequential.Progress.size(), 3 + paths.size());
    for (const unsigned jobs : {2u, 8u, 64u, 0u}) {
        SCOPED_TRACE(std::to_string(jobs) + " workers");
        TProgressWithHook progress;
        const TRunRecord parallel = Run(jobs, progress);
        EXPECT_EQ(parallel.Rows, sequential.Rows);
        EXPECT_EQ(parallel.Progress, sequential.Progress);
        EXPECT_EQ(parallel.Messages, sequential.Messages);
        EXPECT_EQ(parallel.Events, sequential.Events);
    }
}

TEST_F(ParallelSuggestion, EveryWorkerReadsTheTagVersionsTheOptionsAskFor)
{
    // The version 2.4 file's frames are read only when all versions are asked for.
    for (const unsigned jobs : {1u, 8u}) {
        TProgressWithHook progress;
        const TRunRecord run = Run(jobs, progress, true);
        std::size_t seen = 0;
        for (const TFileRow& row : run.Rows) {
            if (row.Path.ends_with("v24.MP3")) {
                EXPECT_EQ(row.SuggestedName, "AC_DC - T (Bez tytułu, 7, 0000, Nieznany, 128CBR)") << jobs << " workers";
                ++seen;
            }
        }
        EXPECT_GT(seen, 20u);
    }
}

TEST_F(ParallelSuggestion, FilesThatVanishMidRunKeepTheirNameOrTheirSuggestion)
{
    TProgressWithHook reference;
    const TRunRecord before = Run(1, reference);
    for (const unsigned jobs : {1u, 2u, 8u, 64u}) {
        SCOPED_TRACE(std::to_string(jobs) + " workers");
        // Copies of the songs, removed when a tenth of the rows are applied: workers may have read
        // a copy already, or find it gone; either way the row gets one of the two names.
        const std::vector<std::string> original = paths;
        for (std::size_t row = 0; row < paths.size(); ++row) {
            if (paths[row].find("/song") != std::string::npos) {
                const std::string copy = temp / ("vanishing" + std::to_string(row) + ".mp3");
                WriteFile(copy, test::ReadFile(paths[row]));
                paths[row] = copy;
            }
        }
        TProgressWithHook progress;
        progress.HookAt = 150;
        progress.Hook = [&] {
            for (const std::string& path : paths) {
                if (path.find("/vanishing") != std::string::npos) {
                    std::remove(path.c_str());
                }
            }
        };
        const TRunRecord run = Run(jobs, progress);
        paths = original;
        ASSERT_EQ(run.Rows.size(), before.Rows.size());
        EXPECT_EQ(run.Progress, before.Progress);
        for (std::size_t row = 0; row < run.Rows.size(); ++row) {
            const std::string& name = run.Rows[row].SuggestedName;
            if (row < 150) {
                EXPECT_EQ(name, before.Rows[row].SuggestedName) << "row " << row;
            } else if (name != before.Rows[row].SuggestedName) {
                EXPECT_EQ(name, run.Rows[row].OriginalName) << "row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace sonikor
