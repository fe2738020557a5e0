#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileInfo.h"
#include "platform/Move.h"
#include "workflow/StayReason.h"

namespace sonikor {

// A name as its folder's file system tells names apart: the folder's identity and the name,
// upper-cased where the file system ignores case.
struct TNameKey {
    platform::FileIdentity Folder;
    std::string Name;
    auto operator<=>(const TNameKey&) const = default;
};

// What a look-ahead found of the folder of a name.
struct TFolderLookup {
    std::string Spelling;           // as the name's path spells it
    platform::EntryInfo Info;       // links followed
    bool IgnoresCase = false;       // its file system's rule, when it is a folder
    std::optional<bool> MayChange;  // the user's rights on its entries, when it is a folder
};

// What a forecaster asks the disk about one move before it foretells it: the entries the two
// names lead to (links not followed), the names' keys, and each folder that the look-ahead
// thread looked up anew for this move, for the forecaster's own table.
struct TMoveLookups {
    platform::EntryInfo From;
    platform::EntryInfo To;
    std::optional<TNameKey> FromKey;  // none where the folder is not a folder
    std::optional<TNameKey> ToKey;
    std::uint64_t FromHash = 0;  // of the keys, for the forecaster's filters
    std::uint64_t ToHash = 0;
    std::optional<TFolderLookup> FromFolderFound;
    std::optional<TFolderLookup> ToFolderFound;
};

// What one look-ahead thread remembers from move to move: the rows of one folder follow one
// another, and a file system's case rule is asked once.
struct TLookAheadMemory {
    TFolderLookup LastFrom;
    TFolderLookup LastTo;
    std::vector<std::pair<std::uint64_t, bool>> IgnoresCaseByDevice;
};

// The moves a look-ahead worker takes at once: each hand-over costs the calling thread a wake-up.
inline constexpr std::size_t LookAheadChunk = 64;
// The chunks in flight ahead of the move in turn: the calling thread foretells a chunk in a few
// hundred microseconds, the workers look one up in less.
inline constexpr std::size_t LookAheadWindow = 8;

// The paths of one move of a run, or false for a row that makes none.
using TForeseenMove = std::function<bool(std::size_t, std::string& from, std::string& to)>;

// Performs (or, for a dry run, foretells) one move of a rename run.
class IFileMover {
public:
    virtual ~IFileMover() = default;
    // Nothing when the file got its new name; otherwise why it keeps its old one.
    virtual std::optional<TStayReason> Move(const std::string& from, const std::string& to) = 0;
    // Each step of the moves from now on is told to steps as well (nullptr: to nobody), by a
    // mover that makes steps; a forecast makes none.
    virtual void TellStepsTo(platform::IMoveSteps* /*steps*/) {}

    // A mover that only asks the disk (a dry run) may have its look-ups made on worker threads
    // ahead of each move's turn: how many (0, the real move: none, one move after another).
    virtual unsigned LookAheadWorkers() const noexcept { return 0; }
    // With look-ahead, before the first move: the count moves of the run (move may be called on
    // any thread, for any of them, and only reads).
    virtual void Foresee(std::size_t, const TForeseenMove&) {}
    // The look-ups of one move; on any thread (each with a memory of its own), and changes nothing.
    virtual TMoveLookups LookUp(const std::string&, const std::string&, TLookAheadMemory&) const { return {}; }
    // The move with its look-ups made ahead (the same as Move when those are of no use).
    virtual std::optional<TStayReason> MoveLookedUp(const std::string& from, const std::string& to, TMoveLookups&&)
    {
        return Move(from, to);
    }
};

}  // namespace sonikor
