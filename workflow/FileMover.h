#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/Move.h"
#include "workflow/MoveLookups.h"
#include "workflow/StayReason.h"

namespace sonikor {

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
    virtual std::optional<TStayReason> MoveLookedUp(const std::string& from, const std::string& to, const TMoveLookups&)
    {
        return Move(from, to);
    }
};

}  // namespace sonikor
