#pragma once

#include <optional>
#include <string>

#include "history/RunJournal.h"
#include "workflow/Renaming.h"

namespace sonikor {

// The real moves of a rename run, each recorded in the run's journal as soon as it is made, so
// that the run can be undone: what the window's and the companion's renames both move with.
// program is the front end, as the journal names it.
class TJournaledMoves : public IFileMover {
public:
    explicit TJournaledMoves(std::string program, std::string folder = JournalFolder())
        : journal(std::move(program), std::move(folder))
    {
    }
    TJournaledMoves(const TJournaledMoves&) = delete;
    TJournaledMoves& operator=(const TJournaledMoves&) = delete;

    std::optional<TStayReason> Move(const std::string& from, const std::string& to) override
    {
        return journaling.Move(from, to);
    }
    const TRunJournal& Journal() const noexcept { return journal; }

private:
    TSystemMover system;
    TRunJournal journal;
    TJournalingMover journaling{system, journal};
};

}  // namespace sonikor
