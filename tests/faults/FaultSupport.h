#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sonikor::faults {

// One entry under a root, of any type, hidden ones too. A regular file carries its size and the
// SHA-256 of its bytes (of three 1 MiB samples, marked so, when it is over 64 MiB); a link its
// target text; a folder nothing.
struct Entry {
    std::string RelativePath;
    char Type = '?';  // 'f' file, 'd' folder, 'l' link, 'p' FIFO, 'o' other
    std::uint64_t Size = 0;
    std::string Digest;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out);

// Every entry under root (not following links), sorted by path.
std::vector<Entry> Listing(const std::string& root);
// The digest that Listing gives a regular file.
std::string FileDigest(const std::string& path);
// Whether a name marks a temporary file: of a move ("NAME.sonikor-move.mp3", "NAME.sonikor-copy-2.mp3")
// or of a whole-file replacement (".sonikor-" and hex digits).
bool IsTemporaryName(const std::string& name);
// Paths of entries whose name marks a temporary file.
std::vector<std::string> Temporaries(const std::vector<Entry>& listing);
std::string Describe(const std::vector<Entry>& listing);
// The listing with each entry of moves (relative path -> relative path) under its new path.
std::vector<Entry> AfterMoves(std::vector<Entry> listing, const std::map<std::string, std::string>& moves);

// A sparse file of size bytes holding the given pieces at their offsets.
struct Piece {
    std::uint64_t Offset = 0;
    std::string Bytes;
};
void WriteSparseFile(const std::string& path, std::uint64_t size, const std::vector<Piece>& pieces);

// Runs a program (searched on PATH) with its output discarded; its exit status, or -1.
int RunQuietly(const std::vector<std::string>& argv);

// A file system mounted for one test, lazily unmounted when the guard goes, whatever happened
// in between, so that a failing test never leaves a mount behind.
class ScopedMount {
public:
    ScopedMount(std::string mountPoint, bool fuse) : point(std::move(mountPoint)), viaFuse(fuse) {}
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    const std::string& Path() const { return point; }
    bool ViaFuse() const { return viaFuse; }

private:
    std::string point;
    bool viaFuse;
};

// Each returns the guard, or nothing with why filled in. mountPoint must exist.
std::unique_ptr<ScopedMount> MountTmpfs(const std::string& mountPoint, std::uint64_t bytes, std::string& why);
// The folder source seen read-only at mountPoint.
std::unique_ptr<ScopedMount> MountReadOnlyBind(const std::string& source, const std::string& mountPoint,
                                               std::string& why);
// A new FAT image (at image, of the given size) mounted at mountPoint: through a loop device
// where the kernel has FAT, else through FUSE (fusefat, whose driver takes ASCII names only);
// through FUSE alone when fuseOnly.
std::unique_ptr<ScopedMount> MountFatImage(const std::string& image, const std::string& mountPoint,
                                           std::string& why, bool fuseOnly = false);

// The folder source seen (read and write) at mountPoint too: one file system, two mounts.
std::unique_ptr<ScopedMount> MountBind(const std::string& source, const std::string& mountPoint, std::string& why);

// A user of its own for one test, made with useradd (a system account without a home, with a
// group of its name) and removed with userdel when the guard goes, whatever happened in between.
class ThrowawayUser {
public:
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;
    explicit operator bool() const { return made; }
    const std::string& Why() const { return why; }  // why there is none (not root, no useradd)
    unsigned Uid = 0;
    unsigned Gid = 0;

private:
    std::string name;
    std::string why;
    bool made = false;
};

// What a program run as another user did.
struct RunOutput {
    int Status = -1;  // the exit status, -1 when it didn't exit
    std::string Out;
    std::string Err;
};

// Runs the program at argv[0] as uid and gid (without supplementary groups; 0 and 0 for root as
// it is) with the environment's variables changed as given, its output gathered in files of
// folder.
RunOutput RunAs(unsigned uid, unsigned gid, const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& environment, const std::string& folder);

// Whether a rename from folder a to folder b fails with EXDEV (two file systems).
bool CrossesFileSystems(const std::string& a, const std::string& b);

}  // namespace sonikor::faults
