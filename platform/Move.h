#pragma once

#include <string>

#include "platform/FileStamp.h"

namespace sonikor::platform {

// What became of one move. Every outcome but Moved, SourceChanged, BothKept and
// UnderTemporaryName leaves both paths as they were.
enum class MoveOutcome {
    Moved,
    TargetExists,         // a file or folder of the new name is there (never replaced)
    SourceMissing,
    TargetFolderMissing,  // the new path's folder doesn't exist (no folder is created)
    NameTooLong,
    PermissionDenied,     // by the file's or a folder's rights, or a read-only file system
    NoSpace,              // the target file system is full (or the user's quota)
    InvalidName,          // a zero byte in a path, or a name the target file system refuses
    NotAFile,             // only a regular file is copied to another file system
    SourceChanged,        // the file was written to during the copy (no copy is kept), or another
                          // file took its name (the copy has the new name); the source's name is kept
    BothKept,             // the copy has the new name, but the source can't be removed
    UnderTemporaryName,   // a two-step rename failed at its second step and at the step back: the
                          // file is whole under the temporary name in Where
    Interrupted,          // a stop was requested during the copy; its temporary file is removed
    NoTemporaryName,      // every temporary name a move may take beside the target is taken
    Failed,               // anything else; Error says what
};

struct MoveResult {
    MoveOutcome Outcome = MoveOutcome::Failed;
    // The system's error number behind a failure (errno; GetLastError on Windows), 0 if none.
    int Error = 0;
    // Where the file is when it is neither under its old name nor under its new one.
    std::string Where;

    bool Moved() const noexcept { return Outcome == MoveOutcome::Moved; }
};

// The names a move makes on its way, each told to an observer right before it is made, so that a
// record kept outside the move (a journal) knows after a kill what the move left and that it is
// the move's own.
enum class MoveStep {
    Aside,          // the file steps aside to Path (a change of letter case where case is ignored)
    Reservation,    // Path is reserved by an exclusive create, to be renamed onto
    CopyTemporary,  // the copy to another file system is created under the temporary name Path
    NameCopy,       // the whole copy, flushed, gets the new name Path
};

// Told each step of a move before it is taken; nothing it does can stop or fail the move.
class IMoveSteps {
public:
    virtual ~IMoveSteps() = default;
    // copy is the finished copy's stamp for NameCopy, nullptr for the others.
    virtual void Before(MoveStep step, const std::string& path, const FileStamp* copy) noexcept = 0;
};

// What a move tells steps, when it has an observer, before its next step.
inline void TellStep(IMoveSteps* steps, MoveStep step, const std::string& path, const FileStamp* copy = nullptr)
{
    if (steps) {
        steps->Before(step, path, copy);
    }
}

// Moves a file without ever replacing an existing one and without creating a folder. A move onto
// the file's own path succeeds without touching it; a move that changes only the letter case of
// the name is performed (on a file system that ignores case through a temporary name beside it,
// "NAME.sonikor-move.mp3"). A file system without a rename that refuses to replace gets the new
// name reserved by an exclusive create first; a reservation that a killed move left there is taken
// over (platform/MoveLeftovers.h).
//
// Across file systems a taken new name fails at once; otherwise the file is copied to a file
// without a name in the target folder where its file system has them (POSIX: O_TMPFILE), else to
// a temporary name there ("NAME.sonikor-copy.mp3"), flushed, given its name without replacing, and
// only then is the source removed, if its name still is the file that was copied. A copy that the
// source changed under (written to during the copy) is never named, and a named one whose source
// changed in its place afterwards goes again: the source holds the newer bytes. On any failure
// before that the source stays as it was and no partial file remains. Only a regular file is
// copied, with its owner and group where the running user may give them (root always), its
// extended attributes, mode and times where the target file system can hold them; a copy that
// can't keep its owner loses the set-user-ID and set-group-ID bits. When the source can't be
// removed after the copy, both files stay (BothKept). A stop requested during the copy
// (platform/Interrupt.h) abandons it between two chunks; a move past its copy is finished.
// Each name the move makes is told to steps first, when there is one.
MoveResult MoveFileNoReplace(const std::string& from, const std::string& to, IMoveSteps* steps = nullptr) noexcept;

}  // namespace sonikor::platform
