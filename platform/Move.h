#pragma once

#include <string>

namespace sonikor::platform {

// What became of one move. Every outcome but Moved and BothKept leaves both paths as they were.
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
    SourceChanged,        // the source was changed while it was being copied
    BothKept,             // the copy has the new name, but the source can't be removed
    Interrupted,          // a stop was requested during the copy; its temporary file is removed
    Failed,               // anything else; Error says what
};

struct MoveResult {
    MoveOutcome Outcome = MoveOutcome::Failed;
    // The system's error number behind a failure (errno; GetLastError on Windows), 0 if none.
    int Error = 0;

    bool Moved() const noexcept { return Outcome == MoveOutcome::Moved; }
};

// Moves a file without ever replacing an existing one and without creating a folder. A move onto
// the file's own path succeeds without touching it; a move that changes only the letter case of
// the name is performed. Across file systems the file is copied to a temporary name in the target
// folder, flushed, given its name without replacing, and only then is the source removed; on any
// failure before that the source stays as it was and no partial file remains. Only a regular file
// is copied (its mode and times kept where the target file system can hold them); when the source
// can't be removed after the copy, both files stay (BothKept). A stop requested during the copy
// (platform/Interrupt.h) abandons it between two chunks; a move past its copy is finished.
MoveResult MoveFileNoReplace(const std::string& from, const std::string& to) noexcept;

}  // namespace sonikor::platform
