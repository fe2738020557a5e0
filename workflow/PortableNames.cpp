#include "workflow/PortableNames.h"

#include "platform/NameRules.h"
#include "platform/Path.h"
#include "platform/Utf8.h"
#include "workflow/AsciiSpelling.h"
#include "workflow/Renaming.h"
#include "workflow/TargetNames.h"

namespace sonikor {
namespace {

// One part of the path, fit to the rules; room is the UTF-16 units it may take.
std::string PortablePart(std::string_view part, bool isFolder, std::size_t room, bool asciiOnly)
{
    if (isFolder && (part == "." || part == "..")) {
        return std::string(part);
    }
    // Spelt in ASCII first: a spelling may hold a refused character or end a folder part in a dot.
    const std::string spelt = asciiOnly ? AsciiSpelt(part) : std::string();
    const std::string_view text = asciiOnly ? std::string_view(spelt) : part;
    std::string fit;
    fit.reserve(text.size());
    for (const char c : text) {
        fit += platform::IsRefusedOnWindows(c) ? '_' : c;
    }
    if (isFolder) {
        while (!fit.empty() && (fit.back() == '.' || fit.back() == ' ')) {
            fit.pop_back();
        }
    }
    if (const std::size_t device = platform::DeviceNameLength(fit)) {
        fit.insert(device, "_");
    }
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
        if (isFolder) {
            while (!fit.empty() && (fit.back() == '.' || fit.back() == ' ')) {
                fit.pop_back();
            }
        }
    }
    if (fit.empty() && !part.empty()) {
        fit = "_";  // a folder part of dots and blanks only, a name of combining marks only
    }
    return fit;
}

// The file system the folder lies on, or that of the nearest folder above it that exists (the
// folders of a suggestion need not be there yet: the run then says which is missing).
const platform::VolumeInfo* VolumeAbove(TVolumes& volumes, std::string folder)
{
    for (;;) {
        if (const platform::VolumeInfo* volume = volumes.Of(folder)) {
            return volume;
        }
        std::string above = platform::ContainingFolder(folder);
        if (above == folder) {
            return nullptr;
        }
        folder = std::move(above);
    }
}

}  // namespace

std::string PortableName(std::string_view suggestion, bool asciiOnly, std::string_view extension)
{
    // What the file's name gets after its suggestion.
    const std::size_t extensionUnits = platform::Utf16Length(extension);
    std::string portable;
    portable.reserve(suggestion.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= suggestion.size(); ++i) {
        if (i < suggestion.size() && !platform::IsPathSeparator(suggestion[i])) {
            continue;
        }
        const bool isFolder = i < suggestion.size();
        const std::size_t room =
            isFolder ? platform::WindowsNameMaxUnits : platform::WindowsNameMaxUnits - extensionUnits;
        portable += PortablePart(suggestion.substr(start, i - start), isFolder, room, asciiOnly);
        if (isFolder) {
            portable += suggestion[i];
        }
        start = i + 1;
    }
    return portable;
}

void MakePortableNames(TFileList& list, const TRenameOptions& options)
{
    TFileList::Batch batch(list);
    TVolumes volumes;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TFileRow& row = list.Row(i);
        const std::string& suggestion = row.SuggestedName;
        if (suggestion.empty()) {
            continue;
        }
        const platform::VolumeInfo* volume = VolumeAbove(volumes, platform::ContainingFolder(NewPath(row, options)));
        std::string portable = PortableName(suggestion, volume && volume->AsciiOnly, RowExtension(row));
        if (portable != suggestion) {
            list.SetSuggestedName(i, std::move(portable));
        }
    }
}

}  // namespace sonikor
