// Other users' files and folders: root moving a user's files keeps them the user's, nobody's
// journal but the user's own is carried out or written into, and the moves of a user into folders
// shared with others. Each test needs root (to make a user of its own and to mount a tmpfs) and
// skips with a message otherwise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Move.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::RunOutput;

struct stat StatOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A tree in a temporary folder that another user may reach, a user of its own, and the
// companion run as root or as that user.
struct Scene {
    test::TempDir temp;
    faults::ThrowawayUser user;
    std::string Skip;
    std::vector<std::unique_ptr<faults::ScopedMount>> Mounts;

    Scene()
    {
        if (!user) {
            Skip = user.Why();
            return;
        }
        ::chmod(temp.Path().c_str(), 0755);
        test::WriteFile(temp / "Sonikor.ini", "[Opcje]\nKlucz=%1 - %2\n");
        // A copy the user may run: the build's own folder may lie where other users can't enter
        // (a home of mode 0700).
        fs::create_directories(temp / "bin");
        fs::copy_file(SONIKOR_CLI, Cli);
        ::chmod(Cli.c_str(), 0755);
    }
    const std::string Cli = temp / "bin/sonikor-cli";
    // A folder of the user's (mode 0755 unless told).
    std::string UserFolder(const std::string& relative, mode_t mode = 0755) const
    {
        fs::create_directories(temp / relative);
        ::chown((temp / relative).c_str(), user.Uid, user.Gid);
        ::chmod((temp / relative).c_str(), mode);
        return temp / relative;
    }
    std::string UserFile(const std::string& relative, const std::string& bytes, mode_t mode) const
    {
        test::WriteFile(temp / relative, bytes);
        ::chown((temp / relative).c_str(), user.Uid, user.Gid);
        ::chmod((temp / relative).c_str(), mode);
        return temp / relative;
    }
    bool Tmpfs(const std::string& relative)
    {
        fs::create_directories(temp / relative);
        auto mount = faults::MountTmpfs(temp / relative, 16 << 20, Skip);
        if (mount) {
            Mounts.push_back(std::move(mount));
        }
        return Skip.empty();
    }
    // The companion with the scene's settings (for rename), as root or as the user, its journals
    // in state.
    RunOutput Companion(bool asUser, std::vector<std::string> args, const std::string& state) const
    {
        if (args.front() == "rename") {
            args.insert(args.begin() + 1, {"--settings", temp / "Sonikor.ini"});
        }
        args.insert(args.begin(), Cli);
        return faults::RunAs(asUser ? user.Uid : 0, asUser ? user.Gid : 0, args,
                             {{"XDG_STATE_HOME", state}, {"HOME", temp / "nohome"}}, temp.Path());
    }
    // A command of the companion run by the user as a dry run, then for real.
    std::vector<RunOutput> ForetoldAndMade(std::vector<std::string> args) const
    {
        std::vector<std::string> dryRun = args;
        dryRun.insert(dryRun.begin() + 1, "--dry-run");
        RunOutput foretold = Companion(true, dryRun, temp / "u/state");
        return {std::move(foretold), Companion(true, args, temp / "u/state")};
    }
    RunOutput AsUser(const std::vector<std::string>& argv) const
    {
        return faults::RunAs(user.Uid, user.Gid, argv, {}, temp.Path());
    }
};

TEST(OtherUsers, RootMovingAUsersFilesToAnotherFileSystemAndBackKeepsThemTheUsers)
{
    Scene s;
    if (!s.Skip.empty() || !s.Tmpfs("lib")) {
        GTEST_SKIP() << s.Skip;
    }
    // An executable of the user's that runs as its owner, named like a song, and a song that
    // only its owner and group may read.
    s.UserFolder("src");
    s.UserFile("src/tool.mp3", test::ReadFile("/usr/bin/id"), 04755);
    const std::string song = test::TaggedMp3("Band", "Song");
    const std::string songPath = s.UserFile("src/song.mp3", song, 0640);
    const bool xattrs = ::setxattr(songPath.c_str(), "user.sonikor.test", "kept", 4, 0) == 0;

    const RunOutput renamed = s.Companion(false, {"rename", "--target", s.temp / "lib", s.temp / "src"},
                                          s.temp / "rootstate");
    ASSERT_EQ(renamed.Status, 0) << renamed.Err;
    const std::string tool = s.temp / "lib/tool.mp3";
    const std::string moved = s.temp / "lib/Band - Song.mp3";
    for (const auto& [path, mode] : {std::pair{tool, 04755u}, std::pair{moved, 0640u}}) {
        SCOPED_TRACE(path);
        const struct stat info = StatOf(path);
        EXPECT_EQ(info.st_uid, s.user.Uid);
        EXPECT_EQ(info.st_gid, s.user.Gid);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    // Run by the user it is the user's program, never root's; the song is theirs to read.
    EXPECT_EQ(s.AsUser({tool, "-u"}).Out, std::to_string(s.user.Uid) + "\n");
    EXPECT_EQ(s.AsUser({"/bin/cat", moved}).Out, song);
    if (xattrs) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(moved.c_str(), "user.sonikor.test", value, sizeof value), 4);
    }

    // Undone by root, the same way back.
    const RunOutput undone = s.Companion(false, {"undo"}, s.temp / "rootstate");
    ASSERT_EQ(undone.Status, 0) << undone.Err;
    for (const auto& [path, mode] : {std::pair{s.temp / "src/tool.mp3", 04755u}, std::pair{songPath, 0640u}}) {
        SCOPED_TRACE(path);
        const struct stat info = StatOf(path);
        EXPECT_EQ(info.st_uid, s.user.Uid);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(s.AsUser({"/bin/cat", songPath}).Out, song);
}

// A journal of the user's that would move the user's file into a folder only root may write.
void WriteUsersJournal(const Scene& s, const std::string& runs)
{
    const std::string file = s.UserFile("home/m/mine.mp3", "the user's", 0644);
    struct stat info = StatOf(file);
    const long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    fs::create_directories(s.temp / "rootonly");
    ::chmod((s.temp / "rootonly").c_str(), 0700);
    s.UserFile(runs.substr(s.temp.Path().size() + 1) + "/20250131-142233-123.jsonl",
               "{\"Run\": \"20250131-142233-123\", \"Program\": \"sonikor\", \"Started\": \"2025-01-31T14:22:33.123Z\"}\n"
               "{\"From\": \"" + s.temp / "rootonly/mine.mp3" + "\", \"To\": \"" + file +
                   "\", \"Size\": " + std::to_string(info.st_size) + ", \"Modified\": " + std::to_string(modified) +
                   ", \"Device\": " + std::to_string(info.st_dev) + ", \"Inode\": " + std::to_string(info.st_ino) +
                   "}\n",
               0600);
}

std::vector<std::string> EntriesUnder(const std::string& root)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.push_back(entry.path().string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(OtherUsers, RootWithAUsersStateFolderNeitherCarriesOutTheirJournalNorWritesItsOwnThere)
{
    Scene s;
    if (!s.Skip.empty()) {
        GTEST_SKIP() << s.Skip;
    }
    s.UserFolder("home");
    s.UserFolder("home/m");
    s.UserFolder("home/.local");
    const std::string state = s.UserFolder("home/.local/state");
    s.UserFolder("home/.local/state/sonikor", 0700);
    const std::string runs = s.UserFolder("home/.local/state/sonikor/runs", 0700);
    WriteUsersJournal(s, runs);
    test::WriteFile(s.temp / "r/a.mp3", test::TaggedMp3("Band", "Root"));
    const std::vector<std::string> before = EntriesUnder(s.temp / "home");

    const std::string refusal = "the journal folder " + runs + " is owned by another user";
    const RunOutput undo = s.Companion(false, {"undo"}, state);
    EXPECT_EQ(undo.Status, 2);
    EXPECT_EQ(undo.Err, "sonikor-cli: " + refusal + ": nothing is undone\n");
    const RunOutput listed = s.Companion(false, {"runs"}, state);
    EXPECT_EQ(listed.Status, 2);
    EXPECT_EQ(listed.Err, "sonikor-cli: " + refusal + ": its runs are not read\n");
    const RunOutput renamed = s.Companion(false, {"rename", "-q", s.temp / "r/a.mp3"}, state);
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(renamed.Err, "sonikor-cli: warning: " + refusal + ": this run can't be undone\n");
    EXPECT_TRUE(test::Exists(s.temp / "r/Band - Root.mp3"));
    EXPECT_EQ(EntriesUnder(s.temp / "home"), before);

    // Where the user has no journal folder yet, root makes none among the user's folders.
    fs::remove_all(s.temp / "home/.local/state/sonikor");
    test::WriteFile(s.temp / "r/b.mp3", test::TaggedMp3("Band", "Root too"));
    const RunOutput again = s.Companion(false, {"rename", "-q", s.temp / "r/b.mp3"}, state);
    EXPECT_EQ(again.Err, "sonikor-cli: warning: the journal folder " + runs + " can't be used: " + state +
                             " is owned by another user: this run can't be undone\n");
    EXPECT_TRUE(fs::is_empty(state));
}

TEST(OtherUsers, AJournalFolderRootMadeInAUsersHomeIsSaidToBeAnotherUsers)
{
    Scene s;
    if (!s.Skip.empty()) {
        GTEST_SKIP() << s.Skip;
    }
    s.UserFolder("home");
    s.UserFolder("home/.local");
    const std::string state = s.UserFolder("home/.local/state");
    // As an earlier root run left it: root's own private folders.
    fs::create_directories(state + "/sonikor/runs");
    ::chmod((state + "/sonikor").c_str(), 0700);
    ::chmod((state + "/sonikor/runs").c_str(), 0700);
    const std::string runs = state + "/sonikor/runs";
    s.UserFolder("home/m");
    s.UserFile("home/m/a.mp3", test::TaggedMp3("Band", "Mine"), 0644);

    const std::string refusal =
        "the journal folder " + runs + " can't be used: " + state + "/sonikor is owned by another user";
    const RunOutput renamed = s.Companion(true, {"rename", "-q", s.temp / "home/m/a.mp3"}, state);
    EXPECT_EQ(renamed.Status, 0) << renamed.Err;
    EXPECT_EQ(renamed.Err, "sonikor-cli: warning: " + refusal + ": this run can't be undone\n");
    const RunOutput listed = s.Companion(true, {"runs"}, state);
    EXPECT_EQ(listed.Status, 2);
    EXPECT_EQ(listed.Err, "sonikor-cli: " + refusal + ": its runs are not read\n");
    const RunOutput undo = s.Companion(true, {"undo"}, state);
    EXPECT_EQ(undo.Status, 2);
    EXPECT_EQ(undo.Err, "sonikor-cli: " + refusal + ": nothing is undone\n");
}

TEST(OtherUsers, AUsersMoveIntoASharedDropBoxOnAnotherFileSystemIsMadeAndForetold)
{
    Scene s;
    if (!s.Skip.empty() || !s.Tmpfs("shared")) {
        GTEST_SKIP() << s.Skip;
    }
    // Anyone may put files in, nobody but root may list them.
    const std::string box = s.temp / "shared/box";
    fs::create_directory(box);
    ::chmod(box.c_str(), 01733);
    s.UserFolder("u");
    const std::string song = test::TaggedMp3("Band", "Drop");
    s.UserFile("u/a.mp3", song, 0644);
    const std::string row = s.temp / "u/a.mp3 -> " + box + "/Band - Drop.mp3\n";

    for (const RunOutput& run : s.ForetoldAndMade({"rename", "--target", box, s.temp / "u/a.mp3"})) {
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, row);
    }
    EXPECT_FALSE(test::Exists(s.temp / "u/a.mp3"));
    EXPECT_EQ(test::ReadFile(box + "/Band - Drop.mp3"), song);
    EXPECT_EQ(StatOf(box + "/Band - Drop.mp3").st_uid, s.user.Uid);
}

TEST(OtherUsers, AnUnreadableSourceOnAnotherFileSystemStaysAndTheDryRunSaysSo)
{
    Scene s;
    if (!s.Skip.empty() || !s.Tmpfs("other")) {
        GTEST_SKIP() << s.Skip;
    }
    const std::string out = s.temp / "other/out";
    fs::create_directory(out);
    ::chown(out.c_str(), s.user.Uid, s.user.Gid);
    s.UserFolder("u");
    s.UserFile("u/a.mp3", test::TaggedMp3("Band", "Locked"), 0644);
    // Unreadable for its owner (so it keeps its name as the suggestion): a rename in its folder
    // would need no read right, a copy does.
    ::chmod((s.temp / "u/a.mp3").c_str(), 0200);
    const std::string row = s.temp / "u/a.mp3 -> " + out + "/a.mp3 (stays: permission denied)\n";
    for (const RunOutput& run : s.ForetoldAndMade({"rename", "--target", out, s.temp / "u/a.mp3"})) {
        EXPECT_EQ(run.Status, 1) << run.Err;
        EXPECT_EQ(run.Out, row);
    }
    EXPECT_TRUE(test::Exists(s.temp / "u/a.mp3"));
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(OtherUsers, AnotherUsersFileThatReadsAsAStaleReservationIsNeverReplaced)
{
    Scene s;
    if (!s.Skip.empty()) {
        GTEST_SKIP() << s.Skip;
    }
    // A folder open to all, not sticky: anyone may put a file under any name there.
    const std::string open = s.temp / "open";
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    const std::string bait = "sonikor reservation\nboot x\npid 1\n";
    s.UserFile("open/b.mp3", bait, 0644);
    test::WriteFile(open + "/a.mp3", "root's song");
    EXPECT_EQ(platform::MoveFileNoReplace(open + "/a.mp3", open + "/b.mp3").Outcome,
              platform::MoveOutcome::TargetExists);
    EXPECT_EQ(test::ReadFile(open + "/b.mp3"), bait);
    EXPECT_EQ(test::ReadFile(open + "/a.mp3"), "root's song");
}

}  // namespace
}  // namespace sonikor
