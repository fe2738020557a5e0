#pragma once

// What a forecast of a rename run asks the disk ahead of each move, on worker threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileInfo.h"

namespace sonikor {

// A name as its folder's file system tells names apart: the folder's identity and the name,
// upper-cased where the file system ignores case.
struct TNameKey {
    platform::FileIdentity Folder;
    std::string Name;
    auto operator<=>(const TNameKey&) const = default;
};

// What a look-ahead found of a name's key (TNameKey): its folder's identity and whether that
// folder's file system ignores case (the name is the path's own), the key's hash, and whether
// the name looks like a temporary one of a move. The name isn't copied: the forecaster makes the
// key on its own thread, where freeing it is cheap.
struct TKeyFound {
    platform::FileIdentity Folder;
    bool IgnoresCase = false;
    std::uint64_t Hash = 0;
    bool Temporary = false;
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
    std::optional<TKeyFound> FromKey;  // none where the folder is not a folder
    std::optional<TKeyFound> ToKey;
    // Where the names' folders end in the paths (npos: a bare name, in the current folder).
    std::size_t FromFolderEnd = 0;
    std::size_t ToFolderEnd = 0;
    std::unique_ptr<TFolderLookup> FromFolderFound;  // rare: a pointer keeps the rest small
    std::unique_ptr<TFolderLookup> ToFolderFound;
};

// What one look-ahead thread remembers from move to move: the rows of one folder follow one
// another, and a file system's case rule is asked once.
struct TLookAheadMemory {
    TFolderLookup LastFrom;
    TFolderLookup LastTo;
    std::vector<std::pair<std::uint64_t, bool>> IgnoresCaseByDevice;
};

// The moves a look-ahead worker takes at once: each hand-over costs the calling thread a wake-up.
inline constexpr std::size_t LookAheadChunk = 128;
// The chunks in flight ahead of the move in turn: enough for the workers to keep ahead of the
// calling thread (fewer left it waiting for them over 100 000 moves; more only took memory).
inline constexpr std::size_t LookAheadWindow = 16;

}  // namespace sonikor
