#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/AppendFile.h"
#include "platform/Move.h"
#include "workflow/Json.h"

namespace sonikor {

// What one writer of a journal (a rename run, an undo, a recovery) appends, each line handed to
// the system at once. A move is told before its first step (its intent: from where to where, and
// the stamp of the file), each name it makes before it is made, and how it ended: so that after a
// kill, recovery knows what was begun, what it may have left, and that the leftovers are the
// program's own. A writer's intents are numbered; with the writer's process number they name
// the move on its later lines, also when two writers append to one journal at once.
class TJournalWriter : public platform::IMoveSteps {
public:
    bool Create(const std::string& path) noexcept;  // a new journal, never an existing file
    bool Open(const std::string& path) noexcept;    // an existing one, to append to
    bool IsOpen() const noexcept { return file.IsOpen(); }
    // Closes the journal (what was appended is with the system already).
    void Close() noexcept { file.Close(); }
    bool TryLock() noexcept { return file.TryLock(); }
    // The system's error number of the last failure to create or open.
    int Error() const noexcept { return file.Error(); }

    // Appends one line (and its end). False when it can't be written: then the journal is closed,
    // the problem kept and nothing more written.
    bool Line(std::string line);
    // Why the journal can't be written, in the user's words; empty while it can. The first
    // problem is kept.
    const std::string& Problem() const noexcept { return problem; }
    void Fail(const std::string& why);

    // This writer's intents are numbered from first on.
    void NumberFrom(std::uint64_t first) noexcept { next = first; }
    // Before a move's first step: the steps and the end that follow are that move's. undoing is
    // the place in the journal of the move an undo takes back.
    void Intend(const std::string& from, const std::string& to, std::optional<std::size_t> undoing = {});
    void Before(platform::MoveStep step, const std::string& path, const platform::FileStamp* copy) noexcept override;
    // How the move ended: made (the file is at to), an undo's move made, or not made (nothing of
    // it is left that is the program's).
    void Done(const std::string& to);
    void Undone(std::size_t move);
    void Ended();
    // Writes on for a move that another writer began (its process number and its number).
    void Resume(std::uint64_t pid, std::uint64_t number) noexcept;
    // A move's intent is written and its end not yet.
    bool InMove() const noexcept { return inMove; }

private:
    // The move's own fields, first on each of its lines: the kind of line with the move's number,
    // and the process of the writer that began it.
    TJsonObject& MoveFields(TJsonObject& object, const char* kind) const;

    platform::AppendFile file;
    std::string path;
    std::string problem;
    std::uint64_t next = 0;
    std::uint64_t movePid = 0;
    std::uint64_t moveNumber = 0;
    bool inMove = false;  // an intent was written whose end wasn't yet
};

}  // namespace sonikor
