/*
 * Gives fault tests the means to set up awkward file systems and users, run programs against them,
 * and compare folder trees before and after. Listing turns a tree into sorted entries with
 * digests, and AfterMoves rewrites such a listing into the one expected once files have moved, so
 * both can be compared entry by entry. The mount functions return a guard that unmounts on
 * destruction, or null with the reason in why, so a caller can tell what the machine lacks.
 * External tools go through RunQuietly, while RunAs captures output and can switch user.
 */
#include "tests/faults/FaultSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/MoveLeftovers.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace sonikor::faults {
namespace {

// Files up to and including 64 MiB are hashed whole. Larger ones are sampled, which keeps huge
// sparse files cheap to list.
constexpr std::uint64_t WholeDigestLimit = 64ull << 20;
constexpr std::uint64_t SampleSize = 1ull << 20;

// Reads up to count bytes from offset without moving the descriptor's position. pread may return
// less than asked, so it loops; end of file or an error ends the loop, and the result is then
// shorter than count.
std::string ReadAt(int fd, std::uint64_t offset, std::uint64_t count)
{
    std::string bytes(count, '\0');
    std::uint64_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::string FileDigest(const std::string& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link instead of hashing its target, and
    // O_NONBLOCK keeps it from hanging on a FIFO that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string("unreadable: ") + std::strerror(errno);
    }
    struct stat info {};
    ::fstat(fd, &info);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::string digest;
    if (size <= WholeDigestLimit) {
        digest = test::Sha256(ReadAt(fd, 0, size));
    } else {
        // Hashes 1 MiB each from the start, the middle and the end. For a 100 MiB file the samples
        // begin at 0, 50 MiB and 99 MiB, so a change at 10 MiB leaves the digest the same. The
        // prefix keeps a sampled digest from ever equalling a whole one.
        digest = "sampled:" + test::Sha256(ReadAt(fd, 0, SampleSize) + ReadAt(fd, size / 2, SampleSize) +
                                           ReadAt(fd, size - SampleSize, SampleSize));
    }
    ::close(fd);
    return digest;
}

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.Type << " " << entry.RelativePath << " " << entry.Size << " " << entry.Digest;
}

// Walks the tree without descending through symbolic links. An iteration error ends the walk and
// what was gathered so far is returned, so a root that can't be opened gives an empty listing.
std::vector<Entry> Listing(const std::string& root)
{
    std::vector<Entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        Entry entry;
        entry.RelativePath = it->path().lexically_relative(root).string();
        const std::string path = it->path().string();
        struct stat info {};
        // lstat describes a link itself, so even a dangling link gets an entry with its target
        // text as the digest. An entry that disappears between the directory read and this call is
        // still recorded, as "vanished".
        if (::lstat(path.c_str(), &info) != 0) {
            entry.Digest = "vanished";
        } else if (S_ISREG(info.st_mode)) {
            entry.Type = 'f';
            entry.Size = static_cast<std::uint64_t>(info.st_size);
            entry.Digest = FileDigest(path);
        } else if (S_ISDIR(info.st_mode)) {
            entry.Type = 'd';
        } else if (S_ISLNK(info.st_mode)) {
            entry.Type = 'l';
            entry.Digest = fs::read_symlink(it->path(), ec).string();
        } else if (S_ISFIFO(info.st_mode)) {
            entry.Type = 'p';
        } else {
            entry.Type = 'o';
        }
        entries.push_back(entry);
    }
    // Directory order is unspecified, so sorting by path is what makes two listings comparable.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.RelativePath < b.RelativePath; });
    return entries;
}

bool IsTemporaryName(const std::string& name)
{
    // The prefix counts only at the start of the name, while the two markers count anywhere in it.
    return name.rfind(".sonikor-", 0) == 0 || name.find(platform::MoveMarker) != std::string::npos ||
           name.find(platform::CopyMarker) != std::string::npos;
}

std::vector<std::string> Temporaries(const std::vector<Entry>& listing)
{
    std::vector<std::string> found;
    for (const Entry& entry : listing) {
        // Judges the last path component alone: an ordinary file inside a temporary folder isn't
        // reported, though the folder is.
        const std::string name = fs::path(entry.RelativePath).filename().string();
        if (IsTemporaryName(name)) {
            found.push_back(entry.RelativePath);
        }
    }
    return found;
}

std::string Describe(const std::vector<Entry>& listing)
{
    std::ostringstream out;
    for (const Entry& entry : listing) {
        out << "  " << entry.Type << " " << entry.RelativePath;
        if (entry.Type == 'f') {
            // Twelve characters are enough to tell digests apart in a message; for a sampled file
            // that is the prefix and four characters of the hash.
            out << " " << entry.Size << " " << entry.Digest.substr(0, 12);
        } else if (entry.Type == 'l') {
            out << " -> " << entry.Digest;
        }
        out << "\n";
    }
    return out.str();
}

// Keys must match whole relative paths: moving a folder doesn't rename the entries below it, so
// each of those needs its own pair in the map. Every entry is looked up once under its old path,
// so a swap of a and b works.
std::vector<Entry> AfterMoves(std::vector<Entry> listing, const std::map<std::string, std::string>& moves)
{
    for (Entry& entry : listing) {
        if (const auto move = moves.find(entry.RelativePath); move != moves.end()) {
            entry.RelativePath = move->second;
        }
    }
    // New names can break the order, and the result must be sorted as Listing sorts to compare
    // equal.
    std::sort(listing.begin(), listing.end(),
              [](const Entry& a, const Entry& b) { return a.RelativePath < b.RelativePath; });
    return listing;
}

void WriteSparseFile(const std::string& path, std::uint64_t size, const std::vector<Piece>& pieces)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate sets the length without writing data, so ranges outside the pieces read as zeros
    // and take no space where the file system supports holes. A piece reaching past size makes the
    // file longer.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const Piece& piece : pieces) {
        if (::pwrite(fd, piece.Bytes.data(), piece.Bytes.size(), static_cast<off_t>(piece.Offset)) !=
            static_cast<ssize_t>(piece.Bytes.size())) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
    }
    ::close(fd);
}

// Runs a program found through PATH, with its output discarded, and waits for it. Returns its exit
// code, or -1 if it couldn't be spawned or was ended by a signal. argv must hold at least the
// program's name.
int RunQuietly(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The pointers borrow from argv, which outlives the call; exec-style functions want char*
        // but don't modify the strings.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedMount::~ScopedMount()
{
    // MNT_DETACH takes the mount out of the tree even while something still has files open there.
    // An ordinary user may not call umount2, so a FUSE mount falls back to fusermount, with -z as
    // its lazy counterpart.
    if (::umount2(point.c_str(), MNT_DETACH) != 0 && viaFuse) {
        RunQuietly({"fusermount", "-u", "-z", point});
    }
}

std::unique_ptr<ScopedMount> MountTmpfs(const std::string& mountPoint, std::uint64_t bytes, std::string& why)
{
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = "can't mount a tmpfs here (needs root): " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::make_unique<ScopedMount>(mountPoint, false);
}

std::unique_ptr<ScopedMount> MountReadOnlyBind(const std::string& source, const std::string& mountPoint,
                                               std::string& why)
{
    if (::mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = "can't bind-mount a folder here (needs root): " + std::string(std::strerror(errno));
        return nullptr;
    }
    // The guard exists before the remount, so a failure there still undoes the bind mount on
    // return.
    auto guard = std::make_unique<ScopedMount>(mountPoint, false);
    // Linux ignores MS_RDONLY when a bind mount is first made, so it takes this second call to
    // make it read-only.
    if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        why = "can't make a bind mount read-only: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return guard;
}

std::unique_ptr<ScopedMount> MountBind(const std::string& source, const std::string& mountPoint, std::string& why)
{
    if (::mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why = "can't bind-mount a folder here (needs root): " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::make_unique<ScopedMount>(mountPoint, false);
}

ThrowawayUser::ThrowawayUser()
{
    if (::geteuid() != 0) {
        why = "only root can make a user of its own";
        return;
    }
    static int counter = 0;
    // The process id separates test processes running side by side, and the counter separates
    // users made within one process.
    name = "sonikor-t" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // useradd waits for no lock: tests and builds beside this one may hold it for a moment.
    for (int attempt = 0; attempt < 50 && !made; ++attempt) {
        const int status = RunQuietly({"useradd", "--system", "--no-create-home", "--user-group", "--shell",
                                       "/usr/sbin/nologin", name});
        // Without the tool, retrying is pointless: -1 means it couldn't be started, and 127 is the
        // usual code for a command not found.
        if (status == -1 || status == 127) {
            why = "no useradd to make a user of its own";
            return;
        }
        // useradd exits with 9 when the name is taken. The next attempt uses a longer one, so a
        // name ending in -1 becomes -1x.
        if (status == 9) {
            name += "x";  // the name is someone else's
        }
        made = status == 0;
        if (!made) {
            ::usleep(100 * 1000);
        }
    }
    const passwd* entry = made ? ::getpwnam(name.c_str()) : nullptr;
    if (!entry) {
        why = "useradd made no user " + name;
        return;
    }
    // getpwnam returns storage that later calls may overwrite, so the ids are copied out at once.
    Uid = entry->pw_uid;
    Gid = entry->pw_gid;
}

ThrowawayUser::~ThrowawayUser()
{
    // made doubles as the loop condition: nothing runs if no user was created, and a failed
    // userdel is retried up to 50 times, 100 ms apart.
    for (int attempt = 0; attempt < 50 && made; ++attempt) {
        made = RunQuietly({"userdel", name}) != 0;
        if (made) {
            ::usleep(100 * 1000);
        }
    }
}

// Runs argv[0], which must be a path because execv doesn't search PATH, and collects its exit code
// and both output streams. The variables are added to the inherited environment. The capture files
// have fixed names, so runs at the same time need different folders.
RunOutput RunAs(unsigned uid, unsigned gid, const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& environment, const std::string& folder)
{
    const std::string out = folder + "/run-out";
    const std::string err = folder + "/run-err";
    // The caller opens these before the fork, so the target user needs no write access to the
    // folder. Files also can't fill up and stall the child as unread pipes would.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    RunOutput result;
    const pid_t pid = outFd >= 0 && errFd >= 0 ? ::fork() : -1;
    if (pid == 0) {
        for (const auto& [variable, value] : environment) {
            ::setenv(variable.c_str(), value.c_str(), 1);
        }
        // Order matters: groups and gid must change while the process is still privileged, since
        // after setresuid it could no longer do so. A uid of 0 skips the switch and keeps the
        // caller's identity. Exit code 126 means this setup failed, and 127 that the program
        // couldn't be executed.
        if (::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
            (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                          ::setresuid(uid, uid, uid) != 0))) {
            ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(outFd);
    ::close(errFd);
    std::ifstream outFile(out, std::ios::binary);
    std::ifstream errFile(err, std::ios::binary);
    result.Out.assign(std::istreambuf_iterator<char>(outFile), {});
    result.Err.assign(std::istreambuf_iterator<char>(errFile), {});
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    return result;
}

std::unique_ptr<ScopedMount> MountFatImage(const std::string& image, const std::string& mountPoint,
                                           std::string& why, bool fuseOnly)
{
    if (RunQuietly({"truncate", "-s", "16M", image}) != 0 || RunQuietly({"mkfs.vfat", image}) != 0) {
        why = "can't make a FAT image (mkfs.vfat of dosfstools missing?)";
        return nullptr;
    }
    // The kernel's own driver is tried first, as root and unless fuseOnly is set; if it fails,
    // control falls through to FUSE.
    if (!fuseOnly && ::geteuid() == 0 && RunQuietly({"mount", "-t", "vfat", "-o", "loop", image, mountPoint}) == 0) {
        return std::make_unique<ScopedMount>(mountPoint, false);
    }
    // use_ino: one file seen under two spellings of its name must show one inode number.
    if (RunQuietly({"fusefat", "-o", "rw+,use_ino", image, mountPoint}) == 0) {
        struct stat inside {};
        struct stat outside {};
        // A zero exit code from fusefat isn't taken as proof of a mount. A mounted folder has a
        // different device number from its parent, so equal numbers mean nothing was mounted.
        if (::stat(mountPoint.c_str(), &inside) == 0 &&
            ::stat(fs::path(mountPoint).parent_path().c_str(), &outside) == 0 && inside.st_dev != outside.st_dev) {
            return std::make_unique<ScopedMount>(mountPoint, true);
        }
    }
    why = fuseOnly ? "can't mount a FAT image through FUSE (fusefat)"
                   : "can't mount a FAT image: no loop mount with FAT in the kernel, and no FUSE (fusefat)";
    return nullptr;
}

// Finds out by trying a real rename, because that is the operation whose EXDEV failure matters.
// Bind mounts of one file system also count as crossing, which comparing device numbers would
// miss. False also covers a probe that couldn't be created in a.
bool CrossesFileSystems(const std::string& a, const std::string& b)
{
    const std::string from = a + "/.sonikor-cross-probe";
    const std::string to = b + "/.sonikor-cross-probe";
    // O_EXCL refuses to reuse an existing file of that name.
    const int fd = ::open(from.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    const bool crosses = ::rename(from.c_str(), to.c_str()) != 0 && errno == EXDEV;
    ::unlink(from.c_str());
    // After EXDEV nothing was created in b, so there is nothing to remove there.
    if (!crosses) {
        ::unlink(to.c_str());
    }
    return crosses;
}

}  // namespace sonikor::faults
