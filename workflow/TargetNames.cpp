/*
 * Foretells whether the file system of a target folder would refuse a name, and puts the refusal
 * into words. Refusal gets the folder's volume from TVolumes, which remembers its answers by
 * folder and by device, checks the last part of the path against that volume and passes a problem
 * on to RefusalText. An empty text means that no objection is known.
 */
#include "workflow/TargetNames.h"

#include "platform/FileInfo.h"
#include "platform/Path.h"
#include "workflow/FileMover.h"

namespace sonikor {

const platform::VolumeInfo* TVolumes::Of(const std::string& folder)
{
    const auto found = byFolder.find(folder);
    if (found != byFolder.end()) {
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
            // byFolder keeps pointers to these entries, so byDevice must not move them as it
            // grows.
            volume = &byDevice.emplace(looked.Device, std::move(looked)).first->second;
        }
    }
    // A null answer is kept too, so a folder that is missing or can't be looked up isn't asked
    // about again.
    byFolder.emplace(folder, volume);
    return volume;
}

std::string TTargetNames::Refusal(const std::string& to)
{
    const platform::VolumeInfo* volume = volumes.Of(platform::ContainingFolder(to));
    // With no volume known the name isn't refused here, and it is left to the move to show what
    // goes wrong.
    if (!volume) {
        return {};
    }
    const platform::NameProblem problem = platform::NameProblemOn(platform::NamePart(to), *volume);
    return problem ? RefusalText(problem, volume->Name) : std::string();
}

std::string RefusalText(const platform::NameProblem& problem, const std::string& fileSystem)
{
    using platform::NameProblemKind;
    const std::string notAllowed = ReasonNotAllowedOn + fileSystem + ": ";
    const std::string tooLong = ReasonNameTooLongFor + fileSystem + ": ";
    switch (problem.Kind) {
    case NameProblemKind::None:
        break;
    case NameProblemKind::RefusedCharacter:
        return notAllowed + "'" + problem.Character + "'";
    case NameProblemKind::ControlCharacter: {
        static constexpr char hex[] = "0123456789ABCDEF";
        // A signed char could give a negative index below. Byte 0x1F picks hex[1] and hex[15],
        // which makes "0x1F".
        const auto byte = static_cast<unsigned char>(problem.Character);
        return notAllowed + "control character 0x" + hex[byte >> 4] + hex[byte & 0xF];
    }
    case NameProblemKind::EndsInDot:
        return notAllowed + "a name ending in '.'";
    case NameProblemKind::EndsInBlank:
        return notAllowed + "a name ending in a blank";
    case NameProblemKind::DeviceName:
        return notAllowed + "the device name '" + problem.Text + "'";
    case NameProblemKind::NotAscii:
        return notAllowed + "'" + problem.Text + "' (it takes ASCII characters only)";
    case NameProblemKind::TooManyUtf16Units:
        return tooLong + std::to_string(problem.Length) + " UTF-16 units";
    case NameProblemKind::TooManyBytes:
        return tooLong + std::to_string(problem.Length) + " bytes";
    }
    return {};
}

}  // namespace sonikor
