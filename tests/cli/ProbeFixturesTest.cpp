#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// Real files made by Debian's encoders and taggers (tests/audio/data/make-fixtures.sh), with the
// results the probe is expected to give for them. The program runs with LC_ALL=C.UTF-8, so 8-bit
// tag text is read as code page 1252, and as a copy in a folder of its own, so that it reads its
// own settings (none, the defaults), never a Sonikor.ini left beside the build's programs.
const std::string FixtureFolder = SONIKOR_AUDIO_FIXTURES;

std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string RunProbe(const std::string& program, const std::vector<std::string>& paths, int& status)
{
    std::string command = "LC_ALL=C.UTF-8 " + ShellQuoted(program) + " probe --json";
    for (const std::string& path : paths) {
        command += " " + ShellQuoted(path);
    }
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    status = ::pclose(pipe);
    return out;
}

#ifndef _WIN32  // runs the program through a POSIX shell (Windows: the probe comparison of tools/windows-test.sh)
TEST(ProbeFixtures, RealFilesGiveTheExpectedResults)
{
    std::ifstream expectedFile(FixtureFolder + "/expected-probe.jsonl");
    ASSERT_TRUE(expectedFile) << "missing expected-probe.jsonl";
    std::vector<std::string> expected;
    std::vector<std::string> names;
    const std::string prefix = "{\"Path\": \"";
    for (std::string line; std::getline(expectedFile, line);) {
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        names.push_back(line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size()));
        expected.push_back(line);
    }
    ASSERT_GE(names.size(), 5u);

    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(FixtureFolder + "/" + name);
    }
    sonikor::test::TempDir dir;
    const std::string program = dir / "sonikor-cli";
    std::filesystem::copy_file(SONIKOR_CLI_PATH, program);
    int status = -1;
    const std::string out = RunProbe(program, paths, status);
    EXPECT_EQ(status, 0);

    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(out.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), expected.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Paths aside: the expected lines name the files without their folder.
        std::string line = lines[i];
        const std::string fullPrefix = prefix + FixtureFolder + "/";
        ASSERT_EQ(line.rfind(fullPrefix, 0), 0u) << line;
        line.replace(0, fullPrefix.size(), prefix);
        EXPECT_EQ(line, expected[i]);
    }
}

// The program finds its settings beside itself (a portable copy), and the probe reads the tags by
// them as the suggestion would.
TEST(ProbeFixtures, TheProgramReadsTheTagsByItsOwnSettings)
{
    sonikor::test::TempDir dir;
    const std::string program = dir / "sonikor-cli";
    std::filesystem::copy_file(SONIKOR_CLI_PATH, program);
    sonikor::test::WriteFile(dir / "Sonikor.ini", "[Opcje]\nWszystkieWersje=0\n");
    int status = -1;
    const std::string out = RunProbe(program, {FixtureFolder + "/mpeg2-v24.mp3"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\"ID3v2Tag\": {\"Found\": true, \"Version\": 4, \"TagSize\": 1095, \"Title\": \"\", "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"WithAllVersions\": {\"Title\": \"Version Four\""), std::string::npos) << out;
}
#endif

}  // namespace
