#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <functional>

#include "platform/FileInfo.h"
#include "platform/NameRules.h"
#include "platform/Volume.h"
#include "workflow/StayReason.h"

namespace sonikor {

// The file systems of the folders a run moves into, each looked up once per run.
class TVolumes {
public:
    // The file system of folder (as a system call takes it), or nothing when it can't be told;
    // lookedUp: what the folder leads to, when the caller asked that already (and keeps it: then
    // nothing is kept here by the folder's spelling).
    const platform::VolumeInfo* Of(std::string_view folder, const platform::EntryInfo* lookedUp = nullptr);
    // The same of a folder whose entry (links followed) the caller looked up and keeps: nothing is
    // kept by the folder's spelling here.
    const platform::VolumeInfo* OfLookedUp(std::string_view folder, const platform::EntryInfo& info);

private:
    std::map<std::string, const platform::VolumeInfo*, std::less<>> byFolder;
    std::map<std::uint64_t, platform::VolumeInfo> byDevice;  // the folders of one file system share it
    // The rows of one folder follow one another: the folder asked for last, without a search.
    const std::pair<const std::string, const platform::VolumeInfo*>* last = nullptr;
};

// What the rename run checks before it moves a row, the same for the real run and the dry run:
// a new name that the target folder's file system doesn't take is never tried.
class TTargetNames {
public:
    // Why the file system of the new path's folder refuses its name, or nothing (also when the
    // folder can't be looked up: the move then says what it meets).
    // folderLookedUp: what the folder leads to, when the caller asked that already.
    std::optional<TStayReason> Refusal(const std::string& to, const platform::EntryInfo* folderLookedUp = nullptr);

private:
    TVolumes volumes;
};

}  // namespace sonikor
