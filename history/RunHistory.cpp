/*
 * Rebuilds from a journal what its run did: the moves made, which of them were undone, the
 * writers, and the moves begun but not ended. ReadRun checks the name and the file's owner, reads
 * the file whole and hands its lines in order to a TJournalReader. The reader holds each begun
 * move in a map until a line ends it, and Finish turns what remains into Pending. Order counts: a
 * writer's opening line supplies the Boot text for its later intents, and an intent has to come
 * before its steps and its end.
 */
#include "history/RunHistory.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "history/JournalLines.h"
#include "history/RunJournal.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

using TObject = std::map<std::string, TJsonValue>;

// A value of another kind counts as absent, so callers need only one null check. The pointer leads
// into object and is good only while that lives.
const TJsonValue* Field(const TObject& object, const char* key, TJsonValue::Kind kind)
{
    const auto found = object.find(key);
    return found != object.end() && found->second.Type == kind ? &found->second : nullptr;
}

// The lines of one journal into its record, line by line; lines of no known kind are passed over.
class TJournalReader {
public:
    explicit TJournalReader(TRunRecord& run) : record(run) {}

    void Line(std::string_view text)
    {
        // A line that doesn't parse, such as a last one cut short by a kill, is passed over
        // without giving up the rest.
        const auto object = ParseFlatJsonObject(text);
        if (object) {
            Read(*object);
        }
    }

    // The moves begun and not ended, in the journal's order.
    void Finish()
    {
        // The map is sorted by process number, not by time. If writer 900 begins a move and then
        // writer 400 does, the map gives 400 first; sorting by the place each intent got puts 900
        // first again.
        std::vector<std::pair<std::size_t, TMoveIntent*>> order;
        for (auto& [key, entry] : open) {
            order.emplace_back(entry.first, &entry.second);
        }
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [place, intent] : order) {
            record.Pending.push_back(std::move(*intent));
        }
        // The intents were moved from, so the emptied entries must not stay to be found.
        open.clear();
    }

private:
    using Kind = TJsonValue::Kind;

    void Read(const TObject& object)
    {
        const TJsonValue* pid = Field(object, journal::Pid, Kind::Number);
        if (Field(object, "Run", Kind::String)) {
            if (const TJsonValue* program = Field(object, "Program", Kind::String)) {
                record.Program = program->Text;
            }
            if (const TJsonValue* started = Field(object, "Started", Kind::String)) {
                record.Started = started->Text;
            }
            Writer(object, pid);
            return;
        }
        if (Field(object, "Undo", Kind::String)) {
            record.UndoBegun = true;
            Writer(object, pid);
            return;
        }
        // The line of an undone move has an Intent number as well; without the test for Undone it
        // would be taken for a new intent.
        if (const TJsonValue* number = Field(object, journal::Intent, Kind::Number); number && pid &&
            !Field(object, journal::Undone, Kind::Number)) {
            Intent(object, pid->Unsigned, number->Unsigned);
            return;
        }
        if (const TJsonValue* undone = Field(object, journal::Undone, Kind::Number)) {
            // The number is a place in Moves, which only grows while reading, so places stay
            // valid: Undone 2 marks the third move recorded. A number past the end marks nothing.
            if (undone->Unsigned < record.Moves.size()) {
                record.Moves[undone->Unsigned].Undone = true;
            }
            const TJsonValue* number = Field(object, journal::Intent, Kind::Number);
            // The intent closed here is the undo's own move, not the one it took back. A line
            // without its number or process still marks the move above.
            if (TMoveIntent* intent = number && pid ? Find(pid->Unsigned, number->Unsigned) : nullptr) {
                Close(*intent);
            }
            return;
        }
        if (const TJsonValue* number = Field(object, journal::Step, Kind::Number); number && pid) {
            if (TMoveIntent* intent = Find(pid->Unsigned, number->Unsigned)) {
                Step(object, *intent);
            }
            return;
        }
        if (const TJsonValue* number = Field(object, journal::Done, Kind::Number); number && pid) {
            TMoveIntent* intent = Find(pid->Unsigned, number->Unsigned);
            TJournalMove move;
            // Without an open intent or a full stamp no move is recorded, and an open intent then
            // stays pending. The stamp kept is the one on this line, taken at the new name, not
            // the intent's.
            if (intent && journal::ReadStamp(object, move.Stamp)) {
                move.From = intent->From;
                move.To = intent->To;
                record.Moves.push_back(std::move(move));
                // Last, because it erases the entry intent points to; From and To have been copied
                // by now.
                Close(*intent);
            }
            return;
        }
        if (const TJsonValue* number = Field(object, journal::Ended, Kind::Number); number && pid) {
            if (TMoveIntent* intent = Find(pid->Unsigned, number->Unsigned)) {
                Close(*intent);
            }
            return;
        }
        // A move of the first journals, recorded after it was made.
        const TJsonValue* from = Field(object, "From", Kind::String);
        const TJsonValue* to = Field(object, "To", Kind::String);
        TJournalMove move;
        if (from && to && journal::ReadStamp(object, move.Stamp)) {
            move.From = from->Text;
            move.To = to->Text;
            record.Moves.push_back(std::move(move));
        }
    }

    // A line that begins a writer's lines: the machine's start it ran in.
    void Writer(const TObject& object, const TJsonValue* pid)
    {
        if (pid) {
            const TJsonValue* boot = Field(object, journal::Boot, Kind::String);
            // A process number can come again after a restart of the machine: the latest line
            // wins, and intents read after it take its Boot text. Without one the text is empty.
            boots[pid->Unsigned] = boot ? boot->Text : std::string();
            record.Writers.push_back({boots[pid->Unsigned], pid->Unsigned});
        }
    }

    void Intent(const TObject& object, std::uint64_t pid, std::uint64_t number)
    {
        const TJsonValue* source = Field(object, journal::Source, Kind::String);
        const TJsonValue* target = Field(object, journal::Target, Kind::String);
        TMoveIntent intent;
        // An intent without names or stamp is dropped, so its later steps and end find nothing
        // open and are passed over.
        if (!source || !target || !journal::ReadStamp(object, intent.Stamp)) {
            return;
        }
        const auto boot = boots.find(pid);
        intent.Writer = {boot != boots.end() ? boot->second : std::string(), pid};
        intent.Number = number;
        intent.From = source->Text;
        intent.To = target->Text;
        if (const TJsonValue* undoing = Field(object, journal::Undoing, Kind::Number)) {
            intent.Undoing = static_cast<std::size_t>(undoing->Unsigned);
        }
        // One past the highest number seen, over all writers: intents 0, 1 and 4 give 5, so
        // numbering on from here repeats none of them.
        record.NextIntent = std::max(record.NextIntent, number + 1);
        // The same writer and number again replaces an intent still open, and takes a new place in
        // the order.
        open[{pid, number}] = {begun++, std::move(intent)};
    }

    void Step(const TObject& object, TMoveIntent& intent)
    {
        // A later Aside or Temporary replaces the earlier one, while reservations add up, since a
        // move may leave several behind.
        if (const TJsonValue* aside = Field(object, journal::Aside, Kind::String)) {
            intent.Aside = aside->Text;
        } else if (const TJsonValue* reservation = Field(object, journal::Reservation, Kind::String)) {
            intent.Reservations.push_back(reservation->Text);
        } else if (const TJsonValue* temporary = Field(object, journal::Temporary, Kind::String)) {
            intent.Temporary = temporary->Text;
        } else if (Field(object, journal::Naming, Kind::String)) {
            platform::FileStamp copy;
            // Without a full stamp Copy stays unset, and the copy can't be recognised by it later.
            if (journal::ReadStamp(object, copy)) {
                intent.Copy = copy;
            }
        }
    }

    // The open intent of that writer and number.
    TMoveIntent* Find(std::uint64_t pid, std::uint64_t number)
    {
        // The pointer stays good while other intents are added or closed, as a std::map doesn't
        // move its entries; closing this one ends it.
        const auto found = open.find({pid, number});
        return found == open.end() ? nullptr : &found->second.second;
    }

    // Only the open ones are kept: a writer has one open at a time, seldom more.
    void Close(const TMoveIntent& intent) { open.erase({intent.Writer.Pid, intent.Number}); }

    TRunRecord& record;
    // The open intents by writer and number, each with its place among the intents.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::size_t, TMoveIntent>> open;
    std::size_t begun = 0;
    std::map<std::uint64_t, std::string> boots;  // each writer's start of the machine
};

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
        // Cleared so that what an earlier read left isn't taken for this run.
        record = {};
        return false;
    }
    return ReadRun(folder, run, record);
}

bool TRunHistory::NewestUndoable(TRunRecord& record) const
{
    // Takes the first fit in the order Runs gives. On false, record holds whatever the last read
    // left in it, perhaps a run already fully undone.
    for (const std::string& run : Runs()) {
        if (Read(run, record) && !record.FullyUndone()) {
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
    // Set before the file is looked at, so a read that fails from here on still leaves the name
    // and path in record.
    record.Run = run;
    record.Journal = JournalPath(folder, run);
    const platform::EntryOwner owner = platform::OwnerOf(record.Journal);
    // Recovery moves and removes files by the names a journal holds, so only a regular file that
    // belongs to the user and that others can't write is read.
    if (owner.Type != platform::EntryType::File || !owner.ByUser || owner.OthersMayWrite) {
        return false;
    }
    std::string content;
    bool exists = false;
    if (!platform::ReadWholeFile(record.Journal, content, exists) || !exists) {
        return false;
    }
    TJournalReader reader(record);
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Without a line end, end is npos and substr takes all that is left: "a\nb" gives the
        // lines a and b, and then rest is empty.
        reader.Line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    reader.Finish();
    return true;
}

}  // namespace sonikor
