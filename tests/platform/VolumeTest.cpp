/*
 * Checks what a volume lookup reports about the file system behind a folder: its name, naming
 * rules, case handling, room and whether it is read-only. Three tests mount a small file system of
 * a known kind and compare the answers with what that kind must give; where the mount can't be
 * made they skip with the helper's reason. The last one needs no mount and covers paths that
 * aren't folders.
 */
#include "platform/Volume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace sonikor::platform {
namespace {

using test::TempDir;

TEST(Volume, ATmpfsOfItsOwnByItsNameRulesAndRoom)
{
    TempDir temp;
    fs::create_directories(temp / "tmpfs");
    std::string why;
    // The size is 1 MiB, 1048576 bytes. A mount of the test's own has no other writers, so the
    // free space can be compared to the byte.
    const auto mount = faults::MountTmpfs(temp / "tmpfs", 1 << 20, why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    fs::create_directory(temp / "tmpfs/sub");
    VolumeInfo volume;
    // Asks through a subfolder, so the volume must be found from below its mount point.
    ASSERT_TRUE(LookUpVolume(temp / "tmpfs/sub", volume));
    EXPECT_EQ(volume.Name, "tmpfs");
    EXPECT_EQ(volume.Rules, NameRules::Posix);
    EXPECT_FALSE(volume.IgnoresCase);
    EXPECT_EQ(volume.NameMax, 255u);
    EXPECT_FALSE(volume.ReadOnly);
    EXPECT_EQ(volume.FreeBytes, 1u << 20);
    EXPECT_GT(volume.BlockSize, 1u);
    struct stat info {};
    ASSERT_EQ(::stat((temp / "tmpfs").c_str(), &info), 0);
    // The device number taken from the mount point must match the one found through the subfolder.
    EXPECT_EQ(volume.Device, static_cast<std::uint64_t>(info.st_dev));

    // Three full blocks of 4096 bytes take 12288, so rounding up to blocks adds nothing and
    // 1036288 bytes stay free.
    test::WriteFile(temp / "tmpfs/sub/file", std::string(4096 * 3, 'x'));
    ASSERT_TRUE(LookUpVolume(temp / "tmpfs", volume));
    EXPECT_EQ(volume.FreeBytes, (1u << 20) - 4096 * 3);
}

TEST(Volume, AReadOnlyMount)
{
    TempDir temp;
    fs::create_directories(temp / "folder");
    fs::create_directories(temp / "readonly");
    std::string why;
    const auto mount = faults::MountReadOnlyBind(temp / "folder", temp / "readonly", why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    VolumeInfo volume;
    ASSERT_TRUE(LookUpVolume(temp / "readonly", volume));
    EXPECT_TRUE(volume.ReadOnly);
    // Both paths lead to the same folder, so the flag must follow the mount, not the storage below
    // it. The structure is used again, so the lookup must also clear the flag set before.
    ASSERT_TRUE(LookUpVolume(temp / "folder", volume));
    EXPECT_FALSE(volume.ReadOnly);
}

TEST(Volume, AFatImageHasTheWindowsRulesAndIgnoresCase)
{
    TempDir temp;
    TempDir images;
    fs::create_directories(temp / "fat");
    std::string why;
    const auto mount = faults::MountFatImage(images / "fat.img", temp / "fat", why);
    if (!mount) {
        GTEST_SKIP() << why;
    }
    VolumeInfo volume;
    ASSERT_TRUE(LookUpVolume(temp / "fat", volume));
    // Through FUSE the type names the driver, as the mount table shows it.
    EXPECT_EQ(volume.Name, mount->ViaFuse() ? "fuse.fusefat" : "vfat");
    EXPECT_EQ(volume.Rules, NameRules::Windows);
    EXPECT_TRUE(volume.IgnoresCase);
    EXPECT_GT(volume.FreeBytes, 0u);
}

TEST(Volume, NothingForWhatIsNoFolder)
{
    TempDir temp;
    test::WriteFile(temp / "file", "x");
    VolumeInfo volume;
    EXPECT_FALSE(LookUpVolume(temp / "missing", volume));
    // The file exists, yet the lookup must refuse it as it does a missing path.
    EXPECT_FALSE(LookUpVolume(temp / "file", volume));
    ASSERT_TRUE(LookUpVolume(temp.Path(), volume));
    EXPECT_FALSE(volume.Name.empty());
}

}  // namespace
}  // namespace sonikor::platform
