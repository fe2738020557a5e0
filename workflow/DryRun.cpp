#include "workflow/DryRun.h"

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace sonikor {

bool TDryRunMover::FileExists(const std::string& path) const
{
    const auto known = present.find(path);
    return known != present.end() ? known->second : platform::IsExistingFile(path);
}

bool TDryRunMover::NameTaken(const std::string& from, const std::string& to) const
{
    const auto known = present.find(to);
    if (known != present.end()) {
        return known->second;
    }
    if (from != to && platform::EqualsIgnoreCase(from, to)) {
        // A change of letter case only: on a file system that ignores case the target "exists" as
        // the source itself. It is taken only when an entry of exactly that name is listed.
        const std::string name(platform::NamePart(to));
        for (const auto& entry : platform::ListFolder(platform::ContainingFolder(to), name)) {
            if (entry.Name == name) {
                return true;
            }
        }
        return false;
    }
    return platform::IsExistingFile(to) || platform::IsExistingFolder(to);
}

std::string TDryRunMover::Check(const std::string& from, const std::string& to) const
{
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos || to.empty()) {
        return ReasonInvalidName;
    }
    if (!FileExists(from)) {
        return ReasonSourceMissing;
    }
    if (from == to) {
        return {};
    }
    const std::string folder(platform::FolderPart(to));
    if (!folder.empty() && !platform::IsExistingFolder(folder)) {
        return ReasonFolderMissing;
    }
    if (NameTaken(from, to)) {
        return ReasonTargetExists;
    }
    return {};
}

bool TDryRunMover::Move(const std::string& from, const std::string& to, std::string& reason)
{
    reason = Check(from, to);
    if (!reason.empty()) {
        return false;
    }
    if (from != to) {
        present[from] = false;
        present[to] = true;
    }
    return true;
}

}  // namespace sonikor
