#pragma once

#include <string>

namespace sonikor {

// Performs (or, for a dry run, foretells) one move of a rename run.
class IFileMover {
public:
    virtual ~IFileMover() = default;
    // True when the file got its new name; otherwise reason says why, in the user's words.
    virtual bool Move(const std::string& from, const std::string& to, std::string& reason) = 0;
};

// The reasons a row stays in the list, as the companion prints them.
inline constexpr const char* ReasonNoSuggestion = "no suggestion";
inline constexpr const char* ReasonInvalidName = "invalid name";
inline constexpr const char* ReasonSourceMissing = "source missing";
inline constexpr const char* ReasonFolderMissing = "folder missing";
inline constexpr const char* ReasonTargetExists = "target exists";
inline constexpr const char* ReasonNameTooLong = "name too long";
inline constexpr const char* ReasonPermissionDenied = "permission denied";
inline constexpr const char* ReasonNoSpace = "no space on the target";
inline constexpr const char* ReasonNotAFile = "not a regular file";
inline constexpr const char* ReasonSourceChanged = "source changed during the move";
inline constexpr const char* ReasonBothKept = "source can't be removed: both files kept";
inline constexpr const char* ReasonInterrupted = "interrupted";
// Followed by the path: a two-step rename could neither finish nor go back.
inline constexpr const char* ReasonUnderTemporaryName = "left under a temporary name: ";
// A name the target file system doesn't take, with the file system's name and the rule:
// "not allowed on vfat: ':'", "name too long for exfat: 301 UTF-16 units".
inline constexpr const char* ReasonNotAllowedOn = "not allowed on ";
inline constexpr const char* ReasonNameTooLongFor = "name too long for ";
// Followed by the system's own words and its error number: "move failed: Input/output error (error 5)".
inline constexpr const char* ReasonMoveFailed = "move failed";

}  // namespace sonikor
