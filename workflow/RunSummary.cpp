/*
 * Puts each outcome of a run into one of three counters and gathers the stayed ones into groups
 * under a reduced copy of their reason. Every stayed file raises both the total and one group's
 * count, so the two agree.
 */
#include "workflow/RunSummary.h"

#include <algorithm>

namespace sonikor {
namespace {

// The reason as its group knows it: what sets it apart from others of its kind, nothing more.
TStayReason GroupReason(const TStayReason& reason)
{
    // Path and Rule stay empty, so names of 260 and 300 bytes refused by one file system land in
    // the same group.
    TStayReason group = StayReason(reason.Kind);
    switch (reason.Kind) {
    case TStayKind::NameNotAllowed:
    case TStayKind::NameTooLongFor:
        group.FileSystem = reason.FileSystem;
        break;
    case TStayKind::MoveFailed:
        group.Error = reason.Error;
        break;
    default:
        break;
    }
    return group;
}

}  // namespace

void TRunSummary::AddStayed(const TStayReason& reason)
{
    ++stayed;
    const TStayReason key = GroupReason(reason);
    const auto found = std::find_if(groups.begin(), groups.end(), [&key](const TGroup& g) { return g.Reason == key; });
    if (found != groups.end()) {
        ++found->Count;
    } else {
        groups.push_back({key, 1});
    }
}

void TRunSummary::Add(const TRenameOutcome& outcome)
{
    // The reason is tested first: a row with one counts as stayed even if From equals To.
    if (outcome.Reason) {
        AddStayed(*outcome.Reason);
    } else if (outcome.From == outcome.To) {
        AddUnchanged();
    } else {
        AddMoved();
    }
}

std::vector<TRunSummary::TGroup> TRunSummary::Groups() const
{
    std::vector<TGroup> sorted = groups;
    // Two MoveFailed groups with different errors can tie on count and kind; the stable sort then
    // leaves them in the order first met.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TGroup& a, const TGroup& b) {
        if (a.Count != b.Count) {
            return a.Count > b.Count;
        }
        return a.Reason.Kind < b.Reason.Kind;
    });
    return sorted;
}

}  // namespace sonikor
