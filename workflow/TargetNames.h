#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/NameRules.h"
#include "platform/Volume.h"

namespace sonikor {

// The file systems of the folders a run moves into, each looked up once per run.
class TVolumes {
public:
    // The file system of folder (as a system call takes it), or nothing when it can't be told.
    const platform::VolumeInfo* Of(const std::string& folder);

private:
    std::map<std::string, const platform::VolumeInfo*> byFolder;
    std::map<std::uint64_t, platform::VolumeInfo> byDevice;  // the folders of one file system share it
};

// What the rename run checks before it moves a row, the same for the real run and the dry run:
// a new name that the target folder's file system doesn't take is never tried.
class TTargetNames {
public:
    // Why the file system of the new path's folder refuses its name, in the user's words, or
    // empty (also when the folder can't be looked up: the move then says what it meets).
    std::string Refusal(const std::string& to);

private:
    TVolumes volumes;
};

// "not allowed on vfat: ':'", "name too long for exfat: 301 UTF-16 units".
std::string RefusalText(const platform::NameProblem& problem, const std::string& fileSystem);

}  // namespace sonikor
