#include "workflow/TargetNames.h"

#include "platform/FileInfo.h"
#include "platform/Path.h"

namespace sonikor {

const platform::VolumeInfo* TVolumes::Of(const std::string& folder)
{
    if (last && last->first == folder) {
        return last->second;
    }
    const auto found = byFolder.find(folder);
    if (found != byFolder.end()) {
        last = &*found;
        return found->second;
    }
    // A look at the folder is cheap; the file system's own look-up is made once per file system.
    const platform::VolumeInfo* volume = nullptr;
    const platform::EntryInfo info = platform::LookUpTarget(folder);
    if (info.Type == platform::EntryType::Folder) {
        const auto known = byDevice.find(info.Id.Device);
        if (known != byDevice.end()) {
            volume = &known->second;
        } else if (platform::VolumeInfo looked; platform::LookUpVolume(folder, looked)) {
            volume = &byDevice.emplace(looked.Device, std::move(looked)).first->second;
        }
    }
    last = &*byFolder.emplace(folder, volume).first;
    return volume;
}

std::optional<TStayReason> TTargetNames::Refusal(const std::string& to)
{
    const platform::VolumeInfo* volume = volumes.Of(platform::ContainingFolder(to));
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
