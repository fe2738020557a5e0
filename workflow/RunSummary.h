#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "workflow/Renaming.h"
#include "workflow/StayReason.h"

namespace sonikor {

// What a run of moves came to, counted, for the one sentence each front end ends it with: the
// files that got their new names, those that had them already, and those that stayed, grouped
// by reason. Reasons of one kind make one group; a name refused by a file system's rules groups by
// that file system too ("name too long for ext4"), a failure the system reported by its error.
class TRunSummary {
public:
    struct TGroup {
        TStayReason Reason;  // its kind, with the file system or error that sets the group apart
        std::size_t Count = 0;
    };

    void AddMoved() { ++moved; }
    void AddUnchanged() { ++unchanged; }
    void AddStayed(const TStayReason& reason);
    // A row of a rename run: moved, already at its name (moved onto itself), or stayed.
    void Add(const TRenameOutcome& outcome);

    std::size_t Moved() const noexcept { return moved; }
    std::size_t Unchanged() const noexcept { return unchanged; }
    std::size_t Stayed() const noexcept { return stayed; }
    // The groups of the stayed, the largest first; groups of one size in the order of their kinds.
    std::vector<TGroup> Groups() const;

private:
    std::size_t moved = 0;
    std::size_t unchanged = 0;
    std::size_t stayed = 0;
    std::vector<TGroup> groups;  // in the order first met
};

}  // namespace sonikor
