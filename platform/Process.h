#pragma once

#include <cstdint>
#include <string>

// Which process of which start of the machine wrote something that a later run must judge: is
// its writer still at work, or gone (a reservation of a name, a journal's moves).
namespace sonikor::platform {

struct ProcessMark {
    std::string Boot;  // this start of the machine; empty where the system doesn't say
    std::uint64_t Pid = 0;

    bool operator==(const ProcessMark&) const = default;
};

ProcessMark ThisProcess() noexcept;

// Whether the process of mark has ended: it ran before the machine last started, or no process of
// this start has its number. Never this very process; a number that is in use again counts as
// not ended (so nothing of a running process is ever taken for a leftover).
bool HasEnded(const ProcessMark& mark) noexcept;

}  // namespace sonikor::platform
