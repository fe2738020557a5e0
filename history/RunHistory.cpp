#include "history/RunHistory.h"

#include <algorithm>
#include <string_view>

#include "history/RunJournal.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

const TJsonValue* Field(const std::map<std::string, TJsonValue>& object, const char* key, TJsonValue::Kind kind)
{
    const auto found = object.find(key);
    return found != object.end() && found->second.Type == kind ? &found->second : nullptr;
}

// One line into the record; lines of no known kind are passed over.
void ReadLine(std::string_view line, TRunRecord& record)
{
    const auto object = ParseFlatJsonObject(line);
    if (!object) {
        return;
    }
    using Kind = TJsonValue::Kind;
    if (Field(*object, "Run", Kind::String)) {
        if (const TJsonValue* program = Field(*object, "Program", Kind::String)) {
            record.Program = program->Text;
        }
        if (const TJsonValue* started = Field(*object, "Started", Kind::String)) {
            record.Started = started->Text;
        }
        return;
    }
    const TJsonValue* from = Field(*object, "From", Kind::String);
    const TJsonValue* to = Field(*object, "To", Kind::String);
    const TJsonValue* size = Field(*object, "Size", Kind::Number);
    const TJsonValue* modified = Field(*object, "Modified", Kind::Number);
    const TJsonValue* device = Field(*object, "Device", Kind::Number);
    const TJsonValue* inode = Field(*object, "Inode", Kind::Number);
    if (from && to && size && modified && device && inode) {
        TJournalMove move;
        move.From = from->Text;
        move.To = to->Text;
        move.Stamp = {device->Unsigned, inode->Unsigned, size->Unsigned, modified->Number};
        record.Moves.push_back(std::move(move));
        return;
    }
    if (Field(*object, "Undo", Kind::String)) {
        record.UndoBegun = true;
        return;
    }
    if (const TJsonValue* undone = Field(*object, "Undone", Kind::Number)) {
        if (undone->Unsigned < record.Moves.size()) {
            record.Moves[undone->Unsigned].Undone = true;
        }
    }
}

}  // namespace

std::size_t TRunRecord::UndoneCount() const
{
    return static_cast<std::size_t>(std::count_if(Moves.begin(), Moves.end(), [](const TJournalMove& m) { return m.Undone; }));
}

std::vector<std::string> TRunHistory::Runs() const
{
    return problem.empty() ? JournalRuns(folder) : std::vector<std::string>();
}

bool TRunHistory::Read(const std::string& run, TRunRecord& record) const
{
    if (!problem.empty()) {
        record = {};
        return false;
    }
    return ReadRun(folder, run, record);
}

bool TRunHistory::NewestUndoable(TRunRecord& record) const
{
    for (const std::string& run : Runs()) {
        if (Read(run, record) && !record.UndoBegun) {
            return true;
        }
    }
    return false;
}

bool ReadRun(const std::string& folder, const std::string& run, TRunRecord& record)
{
    record = {};
    if (folder.empty() || !IsRunName(run)) {
        return false;
    }
    record.Run = run;
    record.Journal = JournalPath(folder, run);
    const platform::EntryOwner owner = platform::OwnerOf(record.Journal);
    if (owner.Type != platform::EntryType::File || !owner.ByUser || owner.OthersMayWrite) {
        return false;
    }
    std::string content;
    bool exists = false;
    if (!platform::ReadWholeFile(record.Journal, content, exists) || !exists) {
        return false;
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        ReadLine(rest.substr(0, end), record);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return true;
}

}  // namespace sonikor
