/*
 * Rewrites suggested names piece by piece: PortableName splits a suggestion at its separators,
 * PortablePart repairs each piece, and the separators go back unchanged. The last piece counts as
 * the file's name, the ones before it as folders. MakePortableNames runs this over a list and
 * writes back only the rows whose text changed.
 */
#include "workflow/PortableNames.h"

#include "platform/NameRules.h"
#include "platform/Path.h"
#include "platform/Utf8.h"

namespace sonikor {
namespace {

// What every file's name gets after its suggestion.
constexpr std::size_t ExtensionUnits = 4;  // ".mp3"

// One part of the path, fit to the rules; room is the UTF-16 units it may take.
std::string PortablePart(std::string_view part, bool isFolder, std::size_t room)
{
    if (isFolder && (part == "." || part == "..")) {
        return std::string(part);
    }
    std::string fit;
    fit.reserve(part.size());
    for (const char c : part) {
        fit += platform::IsRefusedOnWindows(c) ? '_' : c;
    }
    if (isFolder) {
        // A file's name isn't trimmed, since its extension still follows.
        while (!fit.empty() && (fit.back() == '.' || fit.back() == ' ')) {
            fit.pop_back();
        }
    }
    if (const std::size_t device = platform::DeviceNameLength(fit)) {
        fit.insert(device, "_");
    }
    // The cut comes after the device mark, which adds a unit. At room 251, 250 one-unit characters
    // followed by one above 0xFFFF stop at 250, since 250 + 2 exceeds the room.
    if (platform::Utf16Length(fit) > room) {
        std::size_t units = 0;
        std::size_t cut = 0;
        while (cut < fit.size()) {
            const platform::Utf8Char c = platform::DecodeUtf8(fit, cut);
            const std::size_t width = c.Valid && c.Code > 0xFFFF ? 2 : 1;
            if (units + width > room) {
                break;
            }
            units += width;
            cut += c.Length;
        }
        fit.resize(cut);
        // The cut can bare a dot or blank that stood inside the name.
        if (isFolder) {
            while (!fit.empty() && (fit.back() == '.' || fit.back() == ' ')) {
                fit.pop_back();
            }
        }
    }
    if (isFolder && fit.empty() && !part.empty()) {
        fit = "_";  // a folder part of dots and blanks only
    }
    return fit;
}

}  // namespace

std::string PortableName(std::string_view suggestion)
{
    std::string portable;
    portable.reserve(suggestion.size());
    std::size_t start = 0;
    // i runs one past the end so that the last part is handled too: "a/b" gives the folder "a" at
    // i = 1 and the file "b" at i = 3.
    for (std::size_t i = 0; i <= suggestion.size(); ++i) {
        if (i < suggestion.size() && !platform::IsPathSeparator(suggestion[i])) {
            continue;
        }
        const bool isFolder = i < suggestion.size();
        const std::size_t room =
            isFolder ? platform::WindowsNameMaxUnits : platform::WindowsNameMaxUnits - ExtensionUnits;
        portable += PortablePart(suggestion.substr(start, i - start), isFolder, room);
        if (isFolder) {
            portable += suggestion[i];
        }
        start = i + 1;
    }
    return portable;
}

void MakePortableNames(TFileList& list)
{
    TFileList::Batch batch(list);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const std::string& suggestion = list.Row(i).SuggestedName;
        std::string portable = PortableName(suggestion);
        if (portable != suggestion) {
            list.SetSuggestedName(i, std::move(portable));
        }
    }
}

}  // namespace sonikor
