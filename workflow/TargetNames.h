#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/NameRules.h"
#include "platform/Volume.h"
#include "workflow/StayReason.h"

namespace sonikor {

// The file systems of the folders a run moves into, each looked up once per run.
class TVolumes {
public:
    // The file system of folder (as a system call takes it), or nothing when it can't be told.
    const platform::VolumeInfo* Of(const std::string& folder);

private:
    std::map<std::string, const platform::VolumeInfo*> byFolder;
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
    std::optional<TStayReason> Refusal(const std::string& to);

private:
    TVolumes volumes;
};

}  // namespace sonikor
