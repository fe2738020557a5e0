#pragma once

#include <ostream>
#include <string>

#include "history/Recovery.h"

// The recovery of moves that a killed run or undo left begun, in the companion's words.
namespace sonikor::cli {

// One thing recovery did, or in a dry run would do: "a.mp3: keeps its old name, ...".
std::string RecoveryText(const TRecoveryEvent& event, bool dryRun);

// What rename and undo do before they move anything: recover (a dry run only says what recovery
// would do), each thing done a line on err. False when a move couldn't be recovered.
bool RecoverBeforeRun(std::ostream& err, bool dryRun);

}  // namespace sonikor::cli
