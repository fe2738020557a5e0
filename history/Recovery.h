#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "history/RunHistory.h"

namespace sonikor {

// What recovery did (or, in a dry run, would do) about one move that a run or an undo began and
// never ended: killed, or cut off by a power loss.
enum class TRecoveryKind {
    Finished,     // the move From -> To was made but for its record, which it now has
    KeptOldName,  // the move was cut off before the file left From, where it stays
    PutBack,      // the file, whole under the temporary name Path, is back under its old name From
    Removed,      // Path, a leftover of the move (Leftover says which), is removed
    CopyKept,     // Path, a copy the move made, stays: its source is gone or another file has its name
    Missing,      // the file is neither at From nor at To (nor anywhere the move took it)
    Failed,       // Path can't be put back or removed (Error): a later recovery tries again
};

enum class TLeftover {
    None,
    Reservation,  // a reservation of a name, made by an exclusive create
    Copy,         // a copy to another file system, of a file whole under its old name
    StaleCopy,    // a copy of an older version of a file that was written to since
    SecondName,   // a second name (a hard link) of the file, made by a step that was cut off
};

struct TRecoveryEvent {
    TRecoveryKind Kind = TRecoveryKind::Finished;
    TLeftover Leftover = TLeftover::None;
    std::string Path;  // the leftover, copy or temporary name it is about; else From
    std::string From;  // the move: where the file was, and where it was to go
    std::string To;
    int Error = 0;     // the system's error number behind a failure, 0 if none

    bool operator==(const TRecoveryEvent&) const = default;
};

struct TRecoveryResult {
    std::size_t Moves = 0;   // moves recovered (in a dry run, that would be)
    std::size_t Failed = 0;  // moves left as they are, each file whole where its events say
    std::string Problem;     // the first journal that couldn't be written, in the user's words
};

// Finishes or rolls back each move that the journals of history show begun and not ended, of a
// process that has ended (platform/Process.h; a journal that another recovery holds is passed
// over), so that the file ends under exactly one name: its old one, or its new one when the move
// had been made but for its record. The move's leftovers go: its reservations (by their text,
// whose maker has ended), a second name of the file, a copy whose source is whole under its old
// name, a copy of a version the source no longer has. Only what the journal proves to be the
// move's own is touched: the file by the device, inode, size and time its intent recorded, a
// copy by the stamp its naming step recorded or by being the first bytes of the whole source.
// Each thing done is reported, and recorded in the journal as the move's end (a move made, in an
// undo's journal a move undone). A dry run changes nothing and reports what would be done. A
// journal that an earlier recovery found settled and that has not been written to since is not
// read again (SettledJournals.h); a recovery that isn't a dry run notes those it finds settled.
TRecoveryResult RecoverMoves(const TRunHistory& history, bool dryRun,
                             const std::function<void(const TRecoveryEvent&)>& report);

}  // namespace sonikor
