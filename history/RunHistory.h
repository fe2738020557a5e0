#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/RunJournal.h"
#include "platform/FileStamp.h"
#include "platform/Process.h"

// The journals of rename runs as they are read back (RunJournal.h shows their lines).
namespace sonikor {

struct TJournalMove {
    std::string From;
    std::string To;
    platform::FileStamp Stamp;  // of the file at To right after the move
    bool Undone = false;        // an undo has moved it back
};

// A move its journal shows begun and not ended: what recovery finishes or rolls back once its
// writer is gone. The names it made are the last of each kind (an earlier one was taken) and every
// reservation.
struct TMoveIntent {
    platform::ProcessMark Writer;  // the process that began it, in the start of the machine it said
    std::uint64_t Number = 0;
    std::string From;
    std::string To;
    platform::FileStamp Stamp;  // of the file at From right before the first step
    std::optional<std::size_t> Undoing;  // the move an undo takes back
    std::string Aside;
    std::string Temporary;
    std::vector<std::string> Reservations;
    std::optional<platform::FileStamp> Copy;  // the whole copy to another file system, to be named To
};

struct TRunRecord {
    std::string Run;
    std::string Journal;  // the file's path
    std::string Program;
    std::string Started;  // as the journal wrote it
    std::vector<TJournalMove> Moves;
    bool UndoBegun = false;  // an undo of the run was made (perhaps not of every move)
    std::vector<TMoveIntent> Pending;  // begun and not ended, in the journal's order
    std::uint64_t NextIntent = 0;      // above every intent's number in the journal
    std::vector<platform::ProcessMark> Writers;  // the run's process and each undo's, as they said

    std::size_t UndoneCount() const;
    // Every move went back.
    bool FullyUndone() const { return UndoneCount() == Moves.size(); }
};

// Reads the journal of run; false when there is none, it can't be read, or it is not a file of the
// running user's that nobody else may write. A line that can't be read (the last one, cut off by
// a crash) is passed over.
bool ReadRun(const std::string& folder, const std::string& run, TRunRecord& record);

// The runs of this user as their journals tell them: where the journals live, and which run an
// undo without a named run takes. The front ends ask here and decide neither themselves.
class TRunHistory {
public:
    explicit TRunHistory(std::string journalFolder = JournalFolder())
        : folder(std::move(journalFolder)), problem(JournalFolderProblem(folder))
    {
    }

    // Empty when the system gives no folder for the journals (no home folder).
    const std::string& Folder() const noexcept { return folder; }
    // Why the journals must not be used (JournalFolderProblem); empty when they may. While there
    // is one, there are no runs.
    const std::string& Problem() const noexcept { return problem; }
    // The runs that have a journal, newest first.
    std::vector<std::string> Runs() const;
    bool Read(const std::string& run, TRunRecord& record) const;
    // The newest run that is not fully undone (an undo cut off is continued); false when there is
    // none.
    bool NewestUndoable(TRunRecord& record) const;

private:
    std::string folder;
    std::string problem;
};

}  // namespace sonikor
