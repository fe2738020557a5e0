#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "history/JournalWriter.h"
#include "workflow/FileMover.h"

// The journals of rename runs, from which a run can be undone and a killed one recovered. Each run
// that moves a file has a file of its own, "<run>.jsonl" in the journal folder, named by the time
// it began (UTC) so that the names sort as the runs came: "20250131-142233-123.jsonl", with "-2",
// "-3", ... when two runs began in the same millisecond. Every line is one JSON object (PROGRAM is
// the front end that made the run or the undo, as it names itself: "sonikor", "sonikor-cli"; PID
// and BOOT its process and the machine's start, platform/Process.h):
//   {"Run": "20250131-142233-123", "Program": PROGRAM, "Started": "2025-01-31T14:22:33.123Z",
//    "Pid": PID, "Boot": BOOT}
//   {"Intent": N, "Pid": PID, "Source": OLD, "Target": NEW, STAMP}   before a move's first step
//   {"Step": N, "Pid": PID, "Aside": PATH}           the file steps aside to PATH (letter case)
//   {"Step": N, "Pid": PID, "Reservation": PATH}     PATH is reserved by an exclusive create
//   {"Step": N, "Pid": PID, "Temporary": PATH}       the copy to another file system is made there
//   {"Step": N, "Pid": PID, "Naming": NEW, STAMP}    the whole copy, of that stamp, gets its name
//   {"Done": N, "Pid": PID, STAMP}                   the move is made; STAMP is the file's at NEW
//   {"Ended": N, "Pid": PID}                         the move is not made, and nothing of it is left
//   {"Undo": "2025-02-01T09:00:00.000Z", "Program": PROGRAM, "Pid": PID, "Boot": BOOT}  an undo began
//   {"Intent": N, "Pid": PID, "Source": NEW, "Target": OLD, "Undoing": I, STAMP}  and its steps
//   {"Undone": I, "Intent": N, "Pid": PID}           move I (from 0, in the order of the moves) went back
// STAMP is "Size", "Modified", "Device" and "Inode" (platform/FileStamp.h); OLD and NEW are absolute
// (a relative path is taken from the current folder). N numbers the intents of the process PID in
// the journal. Each line is handed to the system before the step it tells of, so that a run or an
// undo that is killed can be recovered and undone. The first journals had no intents: a move was
// one line {"From": OLD, "To": NEW, STAMP} after it was made, and an undone one {"Undone": I}.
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

// The journal of one rename run. Nothing is written until the first move's intent, and a run that
// ends having moved nothing leaves no journal.
class TRunJournal {
public:
    explicit TRunJournal(std::string program, std::string folder = JournalFolder(),
                         TJournalClock::time_point started = TJournalClock::now());
    ~TRunJournal();
    TRunJournal(const TRunJournal&) = delete;
    TRunJournal& operator=(const TRunJournal&) = delete;

    // Before a move that changes a name: its intent. False when the journal can't be written; the
    // first reason is kept (Problem) and nothing more is tried.
    bool Intend(const std::string& from, const std::string& to);
    // How the move of the last Intend ended: made (the file is now at to), or not.
    void Done(const std::string& to)
    {
        writer.Done(to);
        ++made;
    }
    void Ended() { writer.Ended(); }
    // ... or neither: the file is whole under a temporary name, for recovery to put back.
    void LeftOpen() { ++leftOpen; }
    // What the moves tell of their steps, for the journal.
    platform::IMoveSteps& Steps() noexcept { return writer; }

    // The run's name once its journal exists, else empty.
    const std::string& Run() const { return run; }
    // Why the journal couldn't be written, in the user's words; empty while it could.
    const std::string& Problem() const { return writer.Problem(); }

private:
    bool Begin();
    std::string Absolute(const std::string& path);

    std::string program;
    std::string folder;
    TJournalClock::time_point started;
    std::string run;
    std::string currentFolder;  // with a separator, once a relative path needed it
    TJournalWriter writer;
    std::size_t made = 0;      // moves made
    std::size_t leftOpen = 0;  // moves left for recovery
};

// Makes the moves of another mover and journals each one that changes a name: its intent before,
// its steps as they are taken, and its end. A file left under a temporary name (both steps of a
// change of letter case refused) keeps its move open, for recovery to put back.
class TJournalingMover : public IFileMover {
public:
    TJournalingMover(IFileMover& inner, TRunJournal& journal);
    ~TJournalingMover() override;
    TJournalingMover(const TJournalingMover&) = delete;
    TJournalingMover& operator=(const TJournalingMover&) = delete;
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
