#include "history/SettledJournals.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "history/JournalLines.h"
#include "history/RunJournal.h"
#include "platform/AppendFile.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

constexpr const char* Header = "Settled";
constexpr std::uint64_t Version = 1;

// The user's own file that nobody else may write: a file of this program's that it may read and
// replace. A link, a folder or anybody else's file is left alone.
bool IsOwnFile(const platform::EntryOwner& owner)
{
    return owner.Type == platform::EntryType::File && owner.ByUser && !owner.OthersMayWrite;
}

// The journals content names, each with its stamp; false for anything but the whole file as Save
// writes it (a line cut off, a line of no known kind, a run named twice).
bool Parse(std::string_view content, std::map<std::string, platform::FileStamp>& runs)
{
    if (content.empty() || content.back() != '\n') {
        return false;
    }
    bool first = true;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const auto object = ParseFlatJsonObject(content.substr(0, end));
        content.remove_prefix(end + 1);
        if (!object) {
            return false;
        }
        const auto field = [&](const char* key, TJsonValue::Kind kind) -> const TJsonValue* {
            const auto found = object->find(key);
            return found != object->end() && found->second.Type == kind ? &found->second : nullptr;
        };
        if (first) {
            const TJsonValue* version = field(Header, TJsonValue::Kind::Number);
            if (!version || version->Unsigned != Version || object->size() != 1) {
                return false;
            }
            first = false;
            continue;
        }
        const TJsonValue* run = field("Run", TJsonValue::Kind::String);
        platform::FileStamp stamp;
        if (!run || !IsRunName(run->Text) || !journal::ReadStamp(*object, stamp) ||
            !runs.emplace(run->Text, stamp).second) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SettledJournalsPath(const std::string& folder)
{
    return platform::WithSeparator(folder) + "settled-journals";
}

TSettledJournals::TSettledJournals(std::string journalFolder) : path(SettledJournalsPath(journalFolder))
{
    const platform::EntryOwner owner = platform::OwnerOf(path);
    missing = owner.Type == platform::EntryType::Missing;
    ours = missing || IsOwnFile(owner);
    if (!ours || missing) {
        return;
    }
    std::string content;
    bool exists = false;
    try {
        trusted = platform::ReadWholeFile(path, content, exists) && exists && Parse(content, remembered);
    } catch (const std::bad_alloc&) {
        trusted = false;  // a list too large for memory is no list of this program's
    }
    if (!trusted) {
        remembered.clear();
    }
}

bool TSettledJournals::Unchanged(const std::string& run, const platform::FileStamp& now) const
{
    const auto entry = remembered.find(run);
    return entry != remembered.end() && entry->second == now;
}

void TSettledJournals::Settled(const std::string& run, const platform::FileStamp& stamp)
{
    // An inode of 0 tells no file apart from another (FUSE's FAT driver gives it to many).
    if (stamp.Inode != 0) {
        found[run] = stamp;
    }
}

void TSettledJournals::Save() const
{
    if (!ours || (trusted && found == remembered) || (!trusted && found.empty())) {
        return;
    }
    try {
        std::string text;
        TJsonObject(text).Unsigned(Header, Version).End();
        text += '\n';
        for (const auto& [run, stamp] : found) {
            TJsonObject line(text);
            line.Text("Run", run);
            journal::AddStamp(line, stamp);
            line.End();
            text += '\n';
        }
        // Made first, when it is missing, as the journals are: readable and writable by its owner
        // alone, whatever the umask (the whole-file update keeps the mode of the file it replaces).
        if (missing) {
            platform::AppendFile made;
            made.Create(path);
        }
        if (IsOwnFile(platform::OwnerOf(path))) {
            platform::ReplaceFileContents(path, text);
        }
    } catch (const std::bad_alloc&) {
        // The next recovery reads every journal.
    }
}

}  // namespace sonikor
