/*
 * Checks appending to a file and telling files apart by their stamp, using real files, links and a
 * FIFO in a temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/AppendFile.h"
#include "platform/FileStamp.h"
#include "tests/support/TempDir.h"

namespace sonikor::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(AppendFile, GrowsAtTheEndAndNeverTakesSomeoneElsesFile)
{
    TempDir dir;
    AppendFile file;
    // Create makes a new file only, while Open continues an existing one at its end. The same
    // object serves both in turn.
    ASSERT_TRUE(file.Create(dir / "journal"));
    EXPECT_TRUE(file.Append("one\n"));
    EXPECT_TRUE(file.Close());
    // After Close an append is refused, and the final contents prove that nothing of it reached
    // the file.
    EXPECT_FALSE(file.Append("lost\n"));
    ASSERT_TRUE(file.Open(dir / "journal"));
    EXPECT_TRUE(file.Append("two\n"));
    file.Close();
    EXPECT_EQ(ReadFile(dir / "journal"), "one\ntwo\n");

    WriteFile(dir / "theirs", "theirs");
    std::filesystem::create_symlink(dir / "theirs", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(file.Create(dir / "theirs")) << "an existing file is never opened to be made";
    EXPECT_EQ(file.Error(), EEXIST);
    EXPECT_FALSE(file.Create(dir / "link"));
    EXPECT_FALSE(file.Open(dir / "link")) << "a link is not followed";
    EXPECT_FALSE(file.Open(dir / "fifo")) << "only a regular file, and without waiting for a reader";
    EXPECT_FALSE(file.Open(dir / "missing"));
    // None of the refused calls may have emptied or changed the target, not even through the link.
    EXPECT_EQ(ReadFile(dir / "theirs"), "theirs");
}

TEST(FileStamp, TellsTheFileApartNotItsName)
{
    TempDir dir;
    WriteFile(dir / "a", "12345");
    FileStamp before;
    ASSERT_TRUE(ReadFileStamp(dir / "a", before));
    EXPECT_EQ(before.Size, 5u);
    std::filesystem::rename(dir / "a", dir / "b");
    FileStamp moved;
    ASSERT_TRUE(ReadFileStamp(dir / "b", moved));
    EXPECT_EQ(moved, before) << "a rename keeps the file's stamp";
    // Six bytes instead of five, so the stamp differs by size even if both writes fall on the same
    // clock tick.
    WriteFile(dir / "b", "123456");
    FileStamp changed;
    ASSERT_TRUE(ReadFileStamp(dir / "b", changed));
    EXPECT_NE(changed, before);
    std::filesystem::create_symlink(dir / "b", dir / "link");
    FileStamp link;
    ASSERT_TRUE(ReadFileStamp(dir / "link", link));
    EXPECT_NE(link.Inode, changed.Inode) << "the link itself";
    EXPECT_FALSE(ReadFileStamp(dir / "missing", link));
    EXPECT_TRUE(RemoveFile(dir / "link"));
    // The second removal fails because the link is gone. Its target must survive both.
    EXPECT_FALSE(RemoveFile(dir / "link"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b"));
}

}  // namespace
}  // namespace sonikor::platform
