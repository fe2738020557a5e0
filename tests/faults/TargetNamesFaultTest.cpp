// The companion onto a FAT image: a name FAT refuses is reported, by the dry run and the real
// run alike, with the file system's name; with --portable-names the file moves onto it whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/Mp3Builder.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

using faults::Entry;

TEST(TargetNames, OntoAFatImageTheRefusedNameIsReportedAndPortableNamesMoveTheFileWhole)
{
    test::TempDir work;  // the settings and the output, outside the tree that is checked
    test::TempDir images;
    test::TempDir tree;
    fs::create_directories(tree / "fat");
    std::string why;
    const auto mount = faults::MountFatImage(images / "fat.img", tree / "fat", why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    const std::string fileSystem = mount->ViaFuse() ? "fuse.fusefat" : "vfat";
    test::WriteFile(tree / "music/a.mp3", test::TaggedMp3("Band", "What: Why?"));
    test::WriteFile(work / "Sonikor.ini", "[Opcje]\nKlucz=%1 - %2\nTenSam=0\nKatalog=" + tree / "fat" + "\n");
    const std::vector<std::string> rename = {"rename", "--settings", work / "Sonikor.ini", tree / "music/a.mp3"};
    const std::string reason = "not allowed on " + fileSystem + ": ':'";
    const std::vector<Entry> before = faults::Listing(tree.Path());

    std::vector<std::string> dryRun = rename;
    dryRun.insert(dryRun.begin() + 1, "--dry-run");
    const faults::Run foretold = faults::RunProgram(SONIKOR_CLI, dryRun, work.Path());
    const faults::Run refused = faults::RunProgram(SONIKOR_CLI, rename, work.Path());
    EXPECT_EQ(foretold.Status, 1) << foretold.Err;
    EXPECT_EQ(refused.Status, 1) << refused.Err;
    EXPECT_NE(refused.Out.find(reason), std::string::npos) << refused.Out;
    EXPECT_EQ(foretold.Out, refused.Out);
    EXPECT_EQ(faults::Listing(tree.Path()), before);

    std::vector<std::string> portable = rename;
    portable.insert(portable.begin() + 1, "--portable-names");
    const faults::Run moved = faults::RunProgram(SONIKOR_CLI, portable, work.Path());
    EXPECT_EQ(moved.Status, 0) << moved.Out << moved.Err;
    EXPECT_EQ(faults::Listing(tree.Path()), faults::AfterMoves(before, {{"music/a.mp3", "fat/Band - What_ Why_.mp3"}}));
}

}  // namespace
}  // namespace sonikor
