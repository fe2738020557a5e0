#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonikor::test {

// A fresh folder per test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // Path() + "/" + relative.
    std::string operator/(std::string_view relative) const;

private:
    std::string path;
};

// Writes bytes to a file, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Every regular file under root: relative path -> its bytes. Compared before and after a rename
// to show that nothing was lost, changed or duplicated, only renamed.
struct FileManifestEntry {
    std::string RelativePath;
    std::uint64_t Size = 0;
    std::string Sha256;
    bool operator==(const FileManifestEntry&) const = default;
};
std::vector<FileManifestEntry> Manifest(const std::string& root);
// The multiset of contents (size and digest) without names: equal before and after a run that
// only renames.
std::vector<std::string> ContentSet(const std::string& root);
std::string Sha256(std::string_view bytes);

}  // namespace sonikor::test
