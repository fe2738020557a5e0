#pragma once

#include <string>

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
    SourceChanged,        // another file took the source's name during the copy, or the file was
                          // changed: the copy has the new name, and the source's name is kept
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

// Moves a file without ever replacing an existing one and without creating a folder. A move onto
// the file's own path succeeds without touching it; a move that changes only the letter case of
// the name is performed (on a file system that ignores case through a temporary name beside it,
// "NAME.sonikor-move.mp3"). A file system without a rename that refuses to replace gets the new
// name reserved by an exclusive create first; a reservation that a killed move left there is taken
// over (platform/MoveLeftovers.h).
//
// Across file systems a taken new name fails at once; otherwise the file is copied to a temporary
// name in the target folder ("NAME.sonikor-copy.mp3"), flushed, given its name without replacing,
// and only then is the source removed, if its name still is the file that was copied. On any
// failure before that the source stays as it was and no partial file remains. Only a regular file
// is copied, with its owner and group where the running user may give them (root always), its
// extended attributes, mode and times where the target file system can hold them; a copy that
// can't keep its owner loses the set-user-ID and set-group-ID bits. When the source can't be
// removed after the copy, both files stay (BothKept). A stop requested during the copy
// (platform/Interrupt.h) abandons it between two chunks; a move past its copy is finished.
MoveResult MoveFileNoReplace(const std::string& from, const std::string& to) noexcept;

}  // namespace sonikor::platform
