#include "workflow/AddingFiles.h"

#include <algorithm>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Mask.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "workflow/FolderWalk.h"
#include "workflow/OrderedPool.h"

namespace sonikor {
namespace {

constexpr std::string_view Mp3Mask = "*.mp3";
constexpr std::string_view EveryName = "*.*";
// Folders with any of these are never searched, nor are their files listed by the subfolder walk.
constexpr std::uint32_t SkippedInWalk = platform::AttrHidden | platform::AttrSystem | platform::AttrVolumeLabel;

// The formats whose extension a named file's name loses: those of the list, and ".mp3" always.
TFileFormats StrippedFormats(TFileFormats formats)
{
    formats.Add(TFileFormat::Mp3);
    return formats;
}

// "*.mp3", "*.flac", ... for the formats of the list.
std::vector<std::string> FormatMasks(TFileFormats formats)
{
    std::vector<std::string> masks;
    for (const TFileFormat format : AllFileFormats) {
        if (formats.Has(format)) {
            masks.push_back("*" + std::string(FormatExtension(format)));
        }
    }
    return masks;
}

// Masks prepared once; a name matches when one of them matches it.
class TMasks {
public:
    explicit TMasks(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts) {
            masks.emplace_back(text);
        }
    }
    bool Matches(std::string_view name) const
    {
        return std::any_of(masks.begin(), masks.end(), [&](const platform::TMask& mask) { return mask.Matches(name); });
    }

private:
    std::vector<platform::TMask> masks;
};

// The last folder lower-cased: the rows of one folder follow one another, so each folder is
// lower-cased once and copied to its rows.
struct FolderCase {
    std::string Folder;
    std::string Lower;
};

TFileRow MakeRow(std::string path, FolderCase& lastFolder, TFileFormats stripped)
{
    std::string_view name = platform::NamePart(path);
    if (const auto format = stripped.OfName(name)) {
        name.remove_suffix(FormatExtension(*format).size());
    }
    const std::string_view folder = platform::FolderPart(path);
    if (folder != lastFolder.Folder || lastFolder.Lower.empty()) {
        lastFolder.Folder = folder;
        // A bare name lies in the current folder; the path itself stays as it was given.
        const std::string current = folder.empty() ? platform::CurrentFolder() : std::string();
        lastFolder.Lower = platform::WithSeparator(platform::LowerCase(folder.empty() ? current : folder));
    }
    TFileRow row;
    row.BaseFolder = lastFolder.Lower;
    row.OriginalName = std::string(name);
    row.Path = std::move(path);
    return row;
}

TFileRow MakeRow(std::string path, TFileFormats stripped)
{
    FolderCase lastFolder;
    return MakeRow(std::move(path), lastFolder, stripped);
}

// A path of exactly its length: appending a name to a copy of the prefix would leave up to the
// prefix's length unused in every listed path.
std::string JoinPath(const std::string& prefix, const std::string& name)
{
    std::string path;
    path.reserve(prefix.size() + name.size());
    path += prefix;
    path += name;
    return path;
}

// Room for more rows: exactly for one batch, geometrically when batches follow one another.
void ReserveFor(std::vector<TFileRow>& rows, std::size_t more)
{
    const std::size_t needed = rows.size() + more;
    if (rows.capacity() < needed) {
        rows.reserve(std::max(needed, rows.capacity() + rows.capacity() / 2));
    }
}

void AppendFolderRows(std::vector<TFileRow>& rows, const std::string& folder, const TRenameOptions& options,
                      unsigned jobs)
{
    std::vector<std::string> paths;
    if (options.Formaty.Mp3Only()) {
        FindFiles(folder, Mp3Mask, options.Podkatalogi, paths, jobs);
    } else {
        FindFiles(folder, FormatMasks(options.Formaty), options.Podkatalogi, paths, jobs);
    }
    ReserveFor(rows, paths.size());
    FolderCase lastFolder;
    const TFileFormats stripped = StrippedFormats(options.Formaty);
    for (auto& path : paths) {
        rows.push_back(MakeRow(std::move(path), lastFolder, stripped));
    }
}

// One listing of every name serves both the files and the subfolders; the files matching the
// mask keep the order a listing by the mask would give them.
TFolderListing ListForSearch(const std::string& prefix, const TMasks& mask)
{
    TFolderListing listing;
    const std::vector<platform::DirEntry> entries = platform::ListFolder(prefix, EveryName);
    for (const auto& entry : entries) {
        if ((entry.Attributes & platform::AttrDirectory) == 0 && mask.Matches(entry.Name) &&
            !platform::IsTemporaryMoveName(entry.Name)) {
            listing.Files.push_back(JoinPath(prefix, entry.Name));
        }
    }
    for (const auto& entry : entries) {
        if ((entry.Attributes & SkippedInWalk) != 0) {
            continue;
        }
        // Exactly the folder bit: read-only folders and links to folders are not searched, so a
        // link can never lead the search in a loop.
        if (entry.Attributes == platform::AttrDirectory && entry.Name != "." && entry.Name != "..") {
            listing.Subfolders.push_back(platform::WithSeparator(prefix + entry.Name));
        }
    }
    return listing;
}

}  // namespace

void AddFileToList(TFileList& list, const std::string& path, TFileFormats formats)
{
    if (!platform::IsMoveLeftover(path)) {
        list.Append(MakeRow(path, StrippedFormats(formats)));
    }
}

void AddFilesToList(TFileList& list, std::vector<std::string> paths, TFileFormats formats)
{
    std::vector<TFileRow> rows;
    rows.reserve(paths.size());
    FolderCase lastFolder;
    const TFileFormats stripped = StrippedFormats(formats);
    for (auto& path : paths) {
        if (!platform::IsMoveLeftover(path)) {
            rows.push_back(MakeRow(std::move(path), lastFolder, stripped));
        }
    }
    list.Append(std::move(rows));
}

void FindFiles(const std::string& folder, std::string_view mask, bool recursive, std::vector<std::string>& result,
               unsigned jobs)
{
    FindFiles(folder, std::vector<std::string>{std::string(mask)}, recursive, result, jobs);
}

void FindFiles(const std::string& folder, const std::vector<std::string>& masks, bool recursive,
               std::vector<std::string>& result, unsigned jobs)
{
    // An empty folder name would become "/" and search the whole disk.
    if (folder.empty() || masks.empty()) {
        return;
    }
    const std::string prefix = platform::WithSeparator(folder);
    const TMasks compiled(masks);
    if (!recursive) {
        // One mask is the system's own listing by it; several, one listing of every name.
        const bool one = masks.size() == 1;
        for (auto& entry : platform::ListFolder(prefix, one ? std::string_view(masks.front()) : EveryName)) {
            if ((entry.Attributes & platform::AttrDirectory) == 0 && (one || compiled.Matches(entry.Name)) &&
                !platform::IsTemporaryMoveName(entry.Name)) {
                result.push_back(JoinPath(prefix, entry.Name));
            }
        }
        return;
    }
    WalkFolders(prefix, jobs == 0 ? DefaultWorkerCount() : jobs,
                [&compiled](const std::string& below) { return ListForSearch(below, compiled); }, result);
}

void AddFolderToList(TFileList& list, const std::string& folder, const TRenameOptions& options, unsigned jobs)
{
    std::vector<TFileRow> rows;
    AppendFolderRows(rows, folder, options, jobs);
    list.Append(std::move(rows));
}

void AddDroppedNames(TFileList& list, const std::vector<std::string>& names, const TRenameOptions& options,
                     unsigned jobs)
{
    std::vector<TFileRow> rows;
    for (const auto& name : names) {
        if (platform::IsExistingFolder(name)) {
            AppendFolderRows(rows, name, options, jobs);
        } else if (platform::IsExistingFile(name) && options.Formaty.OfName(platform::NamePart(name)) &&
                   !platform::IsMoveLeftover(name)) {
            rows.push_back(MakeRow(name, StrippedFormats(options.Formaty)));
        }
    }
    list.Append(std::move(rows));
}

}  // namespace sonikor
