/*
 * Checks which settings file is chosen: the one beside the program or the one in the user's
 * configuration folder. The fixture builds a program folder in a temporary directory, redirects
 * the environment, and undoes both afterwards. The tests pass the program path and the installed
 * folder to SettingsFilePathOf and compare the path it returns, then save through such a path to
 * see the user's folder created with private permissions or the failure reported.
 */
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "settings/IniFile.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace sonikor {
namespace {

// A program folder "bin" with the program "bin/sonikor", and the user's configuration folder
// "config" named by XDG_CONFIG_HOME (not created: the first save makes it).
class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values are copied because a later setenv may invalidate what getenv returned. A
        // variable that wasn't set is kept as nullopt, so that TearDown removes it instead of
        // leaving it empty.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        fs::create_directory(bin);
    }
    void TearDown() override
    {
        // The mount has to go before the chmod, since a read-only mount refuses a change of mode.
        // Both are needed before the temporary folder can be deleted.
        readOnly.reset();
        ::chmod(bin.c_str(), 0755);
        for (const auto& [name, value] : saved) {
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    }

    // The program folder made read-only for the running user; false, with why, when it can't be.
    bool MakeProgramFolderReadOnly(std::string& why)
    {
        if (::geteuid() != 0) {
            return ::chmod(bin.c_str(), 0555) == 0;
        }
        // Root may write into any folder whatever its mode: only a read-only mount stops it.
        readOnly = faults::MountReadOnlyBind(bin, bin, why);
        return readOnly != nullptr;
    }

    // The order of these members matters: each path is built from one declared above it.
    test::TempDir dir;
    std::string bin = dir / "bin";
    std::string program = bin + "/sonikor";
    std::string beside = bin + "/Sonikor.ini";
    std::string config = dir / "config";
    std::string inUserFolder = config + "/sonikor/Sonikor.ini";
    std::unique_ptr<faults::ScopedMount> readOnly;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// FileBeside and ReadOnly describe the state of the program folder, Installed says how the
// installed folder relates to it, and Beside is the expected choice.
struct LocationCase {
    const char* Name;
    bool FileBeside;
    bool ReadOnly;
    enum { Elsewhere, ProgramFolder, ProgramFolderByLink } Installed;
    bool Beside;
};

TEST_F(SettingsLocationTest, EachBranchOfTheRule)
{
    // An existing file beside the program wins, even in a read-only or installed folder. Without
    // one, the program folder is used only if it is writable and isn't the installed folder, also
    // when that is reached through a link.
    const LocationCase cases[] = {
        {"writable folder of a build or a portable copy", false, false, LocationCase::Elsewhere, true},
        {"writable folder that is the installed one (root)", false, false, LocationCase::ProgramFolder, false},
        {"installed folder spelt through a link", false, false, LocationCase::ProgramFolderByLink, false},
        {"file beside the installed program", true, false, LocationCase::ProgramFolder, true},
        {"read-only folder without a file", false, true, LocationCase::Elsewhere, false},
        {"file beside a read-only program", true, true, LocationCase::Elsewhere, true},
    };
    fs::create_directory_symlink(bin, dir / "link");
    std::string skipped;
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(beside);
        if (c.FileBeside) {
            // Written before the folder becomes read-only, when it could no longer be created.
            test::WriteFile(beside, "[Opcje]\n");
        }
        if (c.ReadOnly && !MakeProgramFolderReadOnly(skipped)) {
            // Only this case is dropped; the others still run, and the reason is reported at the
            // end.
            continue;
        }
        const std::string installed = c.Installed == LocationCase::Elsewhere ? dir / "usr/bin"
            : c.Installed == LocationCase::ProgramFolder                   ? bin
                                                                           : dir / "link";
        EXPECT_EQ(SettingsFilePathOf(program, installed), c.Beside ? beside : inUserFolder);
        readOnly.reset();
        ::chmod(bin.c_str(), 0755);
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "the read-only cases: " << skipped;
    }
}

TEST_F(SettingsLocationTest, UserFolderWithAndWithoutXdgConfigHome)
{
    // Passing bin as the installed folder, with no file in it, rules out the place beside the
    // program.
    EXPECT_EQ(SettingsFilePathOf(program, bin), inUserFolder);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", (dir / "dom").c_str(), 1);
    EXPECT_EQ(SettingsFilePathOf(program, bin), dir / "dom/.config/sonikor/Sonikor.ini");
    ::setenv("XDG_CONFIG_HOME", "wzgledny", 1);
    // XDG_CONFIG_HOME is relative here and therefore ignored, so the path comes from HOME as if it
    // were unset.
    EXPECT_EQ(SettingsFilePathOf(program, bin), dir / "dom/.config/sonikor/Sonikor.ini");
}

TEST_F(SettingsLocationTest, FirstSaveCreatesThePrivateFolder)
{
    const std::string path = SettingsFilePathOf(program, bin);
    ASSERT_EQ(path, inUserFolder);
    SaveWindowGeometry(path, TWindowGeometry{1, 2, 3, 4, 0, 5, 6, 7});
    struct stat info{};
    ASSERT_EQ(::stat((config + "/sonikor").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(LoadWindowGeometry(path, 0, 0), (TWindowGeometry{1, 2, 3, 4, 0, 5, 6, 7}));

    // With the folder gone again, the options save has to create it as well.
    fs::remove_all(config);
    SaveOptions(path, TRenameOptions{});
    TRenameOptions loaded;
    loaded.Klucz = "inny";
    LoadOptions(path, loaded);
    EXPECT_EQ(loaded, TRenameOptions{});
}

TEST_F(SettingsLocationTest, UserFolderThatCantBeMadeIsAWriteError)
{
    // A regular file holds the folder's name, so no folder can be made below it. The error names
    // the settings file, not the folder.
    test::WriteFile(config, "a file where the folder should be");
    try {
        SaveWindowGeometry(inUserFolder, TWindowGeometry{});
        ADD_FAILURE() << "the save succeeded";
    } catch (const EIniFileException& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + inUserFolder).c_str());
    }
}

}  // namespace
}  // namespace sonikor
