#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "history/RunJournal.h"
#include "platform/FileStamp.h"

// The journals of rename runs as they are read back (RunJournal.h shows their lines).
namespace sonikor {

struct TJournalMove {
    std::string From;
    std::string To;
    platform::FileStamp Stamp;  // of the file at To right after the move
    bool Undone = false;        // an undo has moved it back
};

struct TRunRecord {
    std::string Run;
    std::string Journal;  // the file's path
    std::string Program;
    std::string Started;  // as the journal wrote it
    std::vector<TJournalMove> Moves;
    bool UndoBegun = false;  // an undo of the run was made (perhaps not of every move)

    std::size_t UndoneCount() const;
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
    // The newest run that no undo has begun on; false when there is none.
    bool NewestUndoable(TRunRecord& record) const;

private:
    std::string folder;
    std::string problem;
};

}  // namespace sonikor
