/*
 * Decides before a move whether the target folder's file system takes the new name. Refusal asks
 * TVolumes for the folder's volume and checks the last part of the path against it. TVolumes
 * answers from the last folder, then by spelling, then by device, and asks the system only when
 * these fail.
 */
#include "workflow/TargetNames.h"

#include "platform/FileInfo.h"
#include "platform/Path.h"

namespace sonikor {

const platform::VolumeInfo* TVolumes::Of(std::string_view folder, const platform::EntryInfo* lookedUp)
{
    if (last && last->first == folder) {
        return last->second;
    }
    if (lookedUp) {
        // Nothing kept by the folder's spelling: the caller keeps what it looked up.
        return OfLookedUp(folder, *lookedUp);
    }
    // A null volume is kept as well, so a folder that couldn't be told is not looked up again
    // under that spelling.
    const auto found = byFolder.find(folder);
    if (found != byFolder.end()) {
        last = &*found;
        return found->second;
    }
    // A look at the folder is cheap; the file system's own look-up is made once per file system.
    std::string spelling(folder);
    const platform::VolumeInfo* volume = OfLookedUp(spelling, platform::LookUpTarget(spelling));
    // Map nodes don't move on later insertions, so last stays valid, as do the pointers into
    // byDevice that byFolder holds.
    last = &*byFolder.emplace(std::move(spelling), volume).first;
    return volume;
}

const platform::VolumeInfo* TVolumes::OfLookedUp(std::string_view folder, const platform::EntryInfo& info)
{
    if (info.Type != platform::EntryType::Folder) {
        return nullptr;
    }
    const auto known = byDevice.find(info.Id.Device);
    if (known != byDevice.end()) {
        return &known->second;
    }
    if (platform::VolumeInfo looked; platform::LookUpVolume(std::string(folder), looked)) {
        return &byDevice.emplace(looked.Device, std::move(looked)).first->second;
    }
    return nullptr;
}

std::optional<TStayReason> TTargetNames::Refusal(const std::string& to, const platform::EntryInfo* folderLookedUp)
{
    const platform::VolumeInfo* volume = volumes.Of(platform::ContainingFolderView(to), folderLookedUp);
    if (!volume) {
        return std::nullopt;
    }
    platform::NameProblem problem = platform::NameProblemOn(platform::NamePart(to), *volume);
    if (!problem) {
        return std::nullopt;
    }
    return NameRefusal(std::move(problem), volume->Name);
}

}  // namespace sonikor
