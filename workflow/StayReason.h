#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/NameRules.h"

namespace sonikor {

// Why a file keeps its name: in a rename run, why a row stays in the list; in an undo, why a file
// stays where the run put it. The core only says which; each front end has its words for every
// kind (and the companion a code for its JSON), so that a new kind is one entry here and one line
// in each table of words.
enum class TStayKind : std::uint8_t {
    NoSuggestion,
    InvalidName,         // a zero byte in a path, or a name the file system refuses
    SourceMissing,
    FolderMissing,       // the new path's folder doesn't exist
    TargetExists,
    NameTooLong,         // said by the system
    PermissionDenied,
    NoSpace,
    NotAFile,            // only a regular file is copied to another file system
    SourceChanged,       // during the copy to another file system
    BothKept,            // copied, but the source can't be removed
    Interrupted,
    UnderTemporaryName,  // Path: where the file is, whole
    NoTemporaryName,     // every temporary name of the move is taken (by other files)
    NameNotAllowed,      // FileSystem and Rule: a name the target's file system doesn't take
    NameTooLongFor,      // FileSystem and Rule: longer than the target's file system takes
    MoveFailed,          // Error: anything else the system said
    ProgramLeftover,     // the file is one the program left (a temporary name, a reservation)
    // An undo's own.
    ChangedSince,        // the file at the new name is not the one the run put there
    Gone,                // nothing at the new name
    OldNameTaken,
    Count  // not a kind: how many there are
};

inline constexpr std::size_t StayKindCount = static_cast<std::size_t>(TStayKind::Count);

struct TStayReason {
    TStayKind Kind = TStayKind::MoveFailed;
    int Error = 0;               // the system's error number behind it, 0 if none
    std::string Path;            // where the file is, when neither under its old nor its new name
    std::string FileSystem;      // the target's, as the system names it ("vfat", "ext4")
    platform::NameProblem Rule;  // the rule of FileSystem that the new name breaks

    bool operator==(const TStayReason&) const = default;
};

inline TStayReason StayReason(TStayKind kind, int error = 0) { return TStayReason{kind, error, {}, {}, {}}; }

// A name that the file system fileSystem refuses by rule (never tried).
inline TStayReason NameRefusal(platform::NameProblem rule, std::string fileSystem)
{
    using platform::NameProblemKind;
    const bool tooLong = rule.Kind == NameProblemKind::TooManyUtf16Units || rule.Kind == NameProblemKind::TooManyBytes;
    return TStayReason{tooLong ? TStayKind::NameTooLongFor : TStayKind::NameNotAllowed, 0, {}, std::move(fileSystem),
                       std::move(rule)};
}

// A stay reason or none, in the room of one pointer: in a long list nearly every row has none.
class TOptionalStayReason {
public:
    TOptionalStayReason() = default;
    TOptionalStayReason(TStayReason reason) : value(std::make_unique<TStayReason>(std::move(reason))) {}
    TOptionalStayReason(const TOptionalStayReason& other)
        : value(other.value ? std::make_unique<TStayReason>(*other.value) : nullptr)
    {
    }
    TOptionalStayReason(TOptionalStayReason&&) noexcept = default;
    TOptionalStayReason& operator=(const TOptionalStayReason& other)
    {
        if (this != &other) {
            value = other.value ? std::make_unique<TStayReason>(*other.value) : nullptr;
        }
        return *this;
    }
    TOptionalStayReason& operator=(TOptionalStayReason&&) noexcept = default;

    explicit operator bool() const noexcept { return value != nullptr; }
    const TStayReason& operator*() const noexcept { return *value; }
    const TStayReason* operator->() const noexcept { return value.get(); }
    void Reset() noexcept { value.reset(); }

    bool operator==(const TOptionalStayReason& other) const
    {
        return value && other.value ? *value == *other.value : value == other.value;
    }

private:
    std::unique_ptr<TStayReason> value;
};

static_assert(sizeof(TOptionalStayReason) == sizeof(void*), "a row without a reason holds one pointer for it");

// A front end's words for the reasons, in its language.
class IReasonWords {
public:
    virtual ~IReasonWords() = default;
    // The kind's own words: "target exists", "not allowed on".
    virtual std::string_view Kind(TStayKind kind) const = 0;
    // The rule a name breaks: "':'", "301 UTF-16 units" (RuleValue gives what the rule names).
    virtual std::string Rule(const platform::NameProblem& rule) const = 0;
    // Before the system's error number: "error".
    virtual std::string_view ErrorNumber() const = 0;
    // A path as the front end shows it.
    virtual std::string Path(const std::string& path) const { return path; }
};

// A reason in a front end's words, joined alike in every language: the kind's words, then
// " FILESYSTEM: RULE" for a name the file system refuses, ": PATH" where the file is, and for a
// failure of another kind ": SYSTEM'S TEXT (error N)". A reason without a rule (a group of
// TRunSummary) says its kind and file system alone: "name too long for ext4".
std::string WordedReason(const TStayReason& reason, const IReasonWords& words);

// What a rule names, the same in every language: the refused character, the control character
// in hex ("0A"), the device name, the character beyond ASCII, or the length; empty for the rules
// of a final dot or blank.
std::string RuleValue(const platform::NameProblem& rule);

}  // namespace sonikor
