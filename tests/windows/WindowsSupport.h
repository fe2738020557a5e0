#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"

namespace sonikor::test {

// The names of a folder exactly as the system lists them.
inline std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const platform::DirEntry& entry : platform::ListFolder(folder, "*")) {
        names.push_back(entry.Name);
    }
    return names;
}

inline DWORD AttributesOf(const std::string& path)
{
    return ::GetFileAttributesW(platform::win32::Widen(path).c_str());
}

}  // namespace sonikor::test
