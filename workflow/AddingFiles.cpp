#include "workflow/AddingFiles.h"

#include <algorithm>
#include <utility>

#include "platform/Ascii.h"
#include "platform/FileSystem.h"
#include "platform/Mask.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "workflow/FolderWalk.h"
#include "workflow/OrderedPool.h"

namespace sonikor {
namespace {

constexpr std::string_view Mp3Extension = ".mp3";
constexpr std::string_view Mp3Mask = "*.mp3";
constexpr std::string_view EveryName = "*.*";
// Folders with any of these are never searched, nor are their files listed by the subfolder walk.
constexpr std::uint32_t SkippedInWalk = platform::AttrHidden | platform::AttrSystem | platform::AttrVolumeLabel;

bool EndsWithIgnoreAsciiCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           platform::EqualsAsciiIgnoreCase(text.substr(text.size() - ending.size()), ending);
}

// The last folder lower-cased: the rows of one folder follow one another, so each folder is
// lower-cased once and copied to its rows.
struct FolderCase {
    std::string Folder;
    std::string Lower;
};

TFileRow MakeRow(std::string path, FolderCase& lastFolder)
{
    std::string_view name = platform::NamePart(path);
    if (EndsWithIgnoreAsciiCase(name, Mp3Extension)) {
        name.remove_suffix(Mp3Extension.size());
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

TFileRow MakeRow(std::string path)
{
    FolderCase lastFolder;
    return MakeRow(std::move(path), lastFolder);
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
    FindFiles(folder, Mp3Mask, options.Podkatalogi, paths, jobs);
    ReserveFor(rows, paths.size());
    FolderCase lastFolder;
    for (auto& path : paths) {
        rows.push_back(MakeRow(std::move(path), lastFolder));
    }
}

// One listing of every name serves both the files and the subfolders; the files matching the
// mask keep the order a listing by the mask would give them.
TFolderListing ListForSearch(const std::string& prefix, const platform::TMask& mask)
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

void AddFileToList(TFileList& list, const std::string& path)
{
    if (!platform::IsMoveLeftover(path)) {
        list.Append(MakeRow(path));
    }
}

void AddFilesToList(TFileList& list, std::vector<std::string> paths)
{
    std::vector<TFileRow> rows;
    rows.reserve(paths.size());
    FolderCase lastFolder;
    for (auto& path : paths) {
        if (!platform::IsMoveLeftover(path)) {
            rows.push_back(MakeRow(std::move(path), lastFolder));
        }
    }
    list.Append(std::move(rows));
}

void FindFiles(const std::string& folder, std::string_view mask, bool recursive, std::vector<std::string>& result,
               unsigned jobs)
{
    // An empty folder name would become "/" and search the whole disk.
    if (folder.empty()) {
        return;
    }
    const std::string prefix = platform::WithSeparator(folder);
    if (!recursive) {
        for (auto& entry : platform::ListFolder(prefix, mask)) {
            if ((entry.Attributes & platform::AttrDirectory) == 0 && !platform::IsTemporaryMoveName(entry.Name)) {
                result.push_back(JoinPath(prefix, entry.Name));
            }
        }
        return;
    }
    const platform::TMask compiled(mask);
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
        } else if (platform::IsExistingFile(name) && platform::LowerCase(platform::Extension(name)) == Mp3Extension &&
                   !platform::IsMoveLeftover(name)) {
            rows.push_back(MakeRow(name));
        }
    }
    list.Append(std::move(rows));
}

}  // namespace sonikor
