/*
 * Builds the JSON lines that record a move in a journal and appends each through Line, which adds
 * the line end. Intend sets the process number and move number that the move's later lines repeat,
 * Before adds its steps, and Done, Undone or Ended closes it. The three ends clear inMove, so a
 * step or a second end outside a move writes nothing. Resume sets the same fields for a move begun
 * by another writer. Once an append fails, the file is closed and later lines are dropped.
 */
#include "history/JournalWriter.h"

#include "history/JournalLines.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace sonikor {

bool TJournalWriter::Create(const std::string& journal) noexcept
{
    path = journal;
    return file.Create(journal);
}

bool TJournalWriter::Open(const std::string& journal) noexcept
{
    path = journal;
    return file.Open(journal);
}

void TJournalWriter::Fail(const std::string& why)
{
    if (problem.empty()) {
        problem = why;
    }
    file.Close();
}

bool TJournalWriter::Line(std::string line)
{
    // A journal that was never opened also gives false here, but sets no problem, so Problem()
    // stays empty.
    if (!problem.empty() || !file.IsOpen()) {
        return false;
    }
    line += '\n';
    if (file.Append(line)) {
        return true;
    }
    Fail("the journal " + path + " can't be written: " + platform::SystemErrorText(file.Error()));
    return false;
}

TJsonObject& TJournalWriter::MoveFields(TJsonObject& object, const char* kind) const
{
    return object.Unsigned(kind, moveNumber).Unsigned(journal::Pid, movePid);
}

void TJournalWriter::Intend(const std::string& from, const std::string& to, std::optional<std::size_t> undoing)
{
    // Set anew for each intent, since Resume may have left another writer's process number here.
    movePid = platform::ThisProcess().Pid;
    // After NumberFrom(5) the first intent is number 5 and the next one 6.
    moveNumber = next++;
    inMove = true;
    platform::FileStamp stamp;
    platform::ReadFileStamp(from, stamp);  // none: the move fails, and its end says so
    std::string line;
    TJsonObject object(line);
    MoveFields(object, journal::Intent).Text(journal::Source, from).Text(journal::Target, to);
    if (undoing) {
        object.Unsigned(journal::Undoing, *undoing);
    }
    journal::AddStamp(object, stamp);
    object.End();
    Line(std::move(line));
}

void TJournalWriter::Before(platform::MoveStep step, const std::string& name, const platform::FileStamp* copy) noexcept
{
    if (!inMove) {
        return;
    }
    const char* key = journal::Naming;
    switch (step) {
    case platform::MoveStep::Aside:
        key = journal::Aside;
        break;
    case platform::MoveStep::Reservation:
        key = journal::Reservation;
        break;
    case platform::MoveStep::CopyTemporary:
        key = journal::Temporary;
        break;
    case platform::MoveStep::NameCopy:
        break;
    }
    // Building the line can throw, and an exception must not leave a noexcept function.
    try {
        std::string line;
        TJsonObject object(line);
        MoveFields(object, journal::Step).Text(key, name);
        if (copy) {
            journal::AddStamp(object, *copy);
        }
        object.End();
        Line(std::move(line));
    } catch (...) {
        Fail("the journal " + path + " can't be written: out of memory");
    }
}

void TJournalWriter::Done(const std::string& to)
{
    if (!inMove) {
        return;
    }
    // Cleared before the line is written, so the move counts as ended here even when the append
    // fails.
    inMove = false;
    platform::FileStamp stamp;
    platform::ReadFileStamp(to, stamp);  // an empty stamp, should the file be gone already, undoes nothing
    std::string line;
    TJsonObject object(line);
    journal::AddStamp(MoveFields(object, journal::Done), stamp);
    object.End();
    Line(std::move(line));
}

void TJournalWriter::Undone(std::size_t move)
{
    if (!inMove) {
        return;
    }
    inMove = false;
    std::string line;
    TJsonObject object(line);
    // This line carries an Intent number too, so a reader has to look for Undone before it takes a
    // line for a new intent.
    object.Unsigned(journal::Undone, move);
    object.Unsigned(journal::Intent, moveNumber).Unsigned(journal::Pid, movePid).End();
    Line(std::move(line));
}

void TJournalWriter::Ended()
{
    if (!inMove) {
        return;
    }
    inMove = false;
    std::string line;
    TJsonObject object(line);
    MoveFields(object, journal::Ended).End();
    Line(std::move(line));
}

void TJournalWriter::Resume(std::uint64_t pid, std::uint64_t number) noexcept
{
    movePid = pid;
    moveNumber = number;
    inMove = true;
}

}  // namespace sonikor
