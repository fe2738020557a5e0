#pragma once

#include <optional>
#include <string>

#include "platform/Move.h"
#include "workflow/StayReason.h"

namespace sonikor {

// Performs (or, for a dry run, foretells) one move of a rename run.
class IFileMover {
public:
    virtual ~IFileMover() = default;
    // Nothing when the file got its new name; otherwise why it keeps its old one.
    virtual std::optional<TStayReason> Move(const std::string& from, const std::string& to) = 0;
    // Each step of the moves from now on is told to steps as well (nullptr: to nobody), by a
    // mover that makes steps; a forecast makes none.
    virtual void TellStepsTo(platform::IMoveSteps* /*steps*/) {}
};

}  // namespace sonikor
