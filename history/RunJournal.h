#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/FileStamp.h"
#include "workflow/FileMover.h"

// The journals of rename runs, from which a run can be undone. Each run that moves a file has a
// file of its own, "<run>.jsonl" in the journal folder, named by the time it began (UTC) so that
// the names sort as the runs came: "20250131-142233-123.jsonl", with "-2", "-3", ... when two runs
// began in the same millisecond. Every line is one JSON object (PROGRAM is the front end that
// made the run or the undo, as it names itself: "sonikor", "sonikor-cli"):
//   {"Run": "20250131-142233-123", "Program": PROGRAM, "Started": "2025-01-31T14:22:33.123Z"}
//   {"From": OLD, "To": NEW, "Size": N, "Modified": NS, "Device": N, "Inode": N}   one per move
//     (OLD and NEW absolute: a relative path is taken from the current folder)
//   {"Undo": "2025-02-01T09:00:00.000Z", "Program": PROGRAM}                        an undo began
//   {"Undone": I}                                     move I (from 0, in journal order) went back
// The stamp of a move is that of the file at NEW right after the move. Each line is handed to the
// system as soon as its move is done, so a run that is interrupted or killed can be undone too.
namespace sonikor {

using TJournalClock = std::chrono::system_clock;

// Journals older than this, or beyond the newest JournalsKept, go when a new one is written.
inline constexpr std::chrono::hours JournalsMaxAge{24 * 90};
inline constexpr std::size_t JournalsKept = 100;

// "sonikor/runs" in the user's state folder; empty when the system gives none.
std::string JournalFolder();

// Why the journals of folder must not be used, in the user's words; empty when they may (the
// folder may be yet to be made). The journal folder must be a folder of the running user's that
// nobody else may write, and every folder above it that exists the running user's or the
// system's. So nobody else's journal is ever carried out, and root running with another user's
// HOME makes nothing among that user's folders.
std::string JournalFolderProblem(const std::string& folder);

// The journal file of run in folder.
std::string JournalPath(const std::string& folder, std::string_view run);
// Whether name is a run as journals are named (so that no other file is ever read or removed).
bool IsRunName(std::string_view run);
// The runs that have a journal in folder, newest first.
std::vector<std::string> JournalRuns(const std::string& folder);
// "2025-01-31T14:22:33.123Z" for a time.
std::string JournalTime(TJournalClock::time_point time);

// The journal of one rename run. Nothing is written until the first move is recorded: a run that
// moves nothing leaves no journal.
class TRunJournal {
public:
    explicit TRunJournal(std::string program, std::string folder = JournalFolder(),
                         TJournalClock::time_point started = TJournalClock::now());

    // Records a move that has just been made. False when the journal can't be written; the first
    // reason is kept (Problem) and later moves are not tried again.
    bool Record(const std::string& from, const std::string& to);

    // The run's name once its journal exists, else empty.
    const std::string& Run() const { return run; }
    // Why the journal couldn't be written, in the user's words; empty while it could.
    const std::string& Problem() const { return problem; }

private:
    bool Begin();
    void Fail(const std::string& what, int error);
    std::string Absolute(const std::string& path);

    std::string program;
    std::string folder;
    TJournalClock::time_point started;
    std::string run;
    std::string problem;
    std::string currentFolder;  // with a separator, once a relative path needed it
    platform::AppendFile file;
};

// Makes the moves of another mover and records each one that changes a name.
class TJournalingMover : public IFileMover {
public:
    TJournalingMover(IFileMover& inner, TRunJournal& journal) : mover(inner), runJournal(journal) {}
    std::optional<TStayReason> Move(const std::string& from, const std::string& to) override;

private:
    IFileMover& mover;
    TRunJournal& runJournal;
};

// Removes the journals of folder that are older than maxAge at now or beyond the newest kept
// (by their names), but never the run keep; files that aren't journals are left alone.
void PruneJournals(const std::string& folder, TJournalClock::time_point now, std::string_view keep = {},
                   std::chrono::hours maxAge = JournalsMaxAge, std::size_t kept = JournalsKept);

}  // namespace sonikor
