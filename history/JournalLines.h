#pragma once

#include <map>
#include <string>

#include "platform/FileStamp.h"
#include "workflow/Json.h"

// The keys of the journal's lines that more than one place writes or reads (RunJournal.h shows
// the lines), and the stamp of a file as four of them.
namespace sonikor::journal {

// A move, its steps and its end (the moves of the first journals, without intent, are lines of
// From, To and the stamp).
inline constexpr const char* Intent = "Intent";
inline constexpr const char* Step = "Step";
inline constexpr const char* Done = "Done";
inline constexpr const char* Ended = "Ended";
inline constexpr const char* Undone = "Undone";
inline constexpr const char* Source = "Source";
inline constexpr const char* Target = "Target";
inline constexpr const char* Undoing = "Undoing";
inline constexpr const char* Pid = "Pid";
inline constexpr const char* Boot = "Boot";
// The names a step makes.
inline constexpr const char* Aside = "Aside";
inline constexpr const char* Reservation = "Reservation";
inline constexpr const char* Temporary = "Temporary";
inline constexpr const char* Naming = "Naming";

inline void AddStamp(TJsonObject& object, const platform::FileStamp& stamp)
{
    object.Unsigned("Size", stamp.Size)
        .Number("Modified", static_cast<long long>(stamp.ModifiedNs))
        .Unsigned("Device", stamp.Device)
        .Unsigned("Inode", stamp.Inode);
}

// The stamp of a line; false when it has none.
inline bool ReadStamp(const std::map<std::string, TJsonValue>& object, platform::FileStamp& stamp)
{
    const auto number = [&](const char* key) -> const TJsonValue* {
        const auto found = object.find(key);
        return found != object.end() && found->second.Type == TJsonValue::Kind::Number ? &found->second : nullptr;
    };
    const TJsonValue* size = number("Size");
    const TJsonValue* modified = number("Modified");
    const TJsonValue* device = number("Device");
    const TJsonValue* inode = number("Inode");
    if (!size || !modified || !device || !inode) {
        return false;
    }
    stamp = {device->Unsigned, inode->Unsigned, size->Unsigned, modified->Number};
    return true;
}

}  // namespace sonikor::journal
