#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

using namespace sonikor;

namespace {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

void CheckValue(const std::string& value, bool contentIsUtf8)
{
    fuzz::Require(value.size() <= TIniFile::MaxValueLength, "a value is at most 2047 bytes");
    fuzz::Require(value.find('\0') == std::string::npos, "a value ends at a zero byte");
    fuzz::Require(!contentIsUtf8 || platform::IsValidUtf8(value), "a value of UTF-8 content is UTF-8");
}

// A real file on a RAM disk for the writes: a write replaces the file through a temporary
// beside it, which a memory file can't have. Plain arrays, so that the clean-up at exit never
// meets an object already destroyed.
char WritableFolder[] = "/dev/shm/sonikor-fuzz-ini-XXXXXX";
char WritableFile[sizeof WritableFolder + 16] = {};
char SecondFile[sizeof WritableFolder + 16] = {};

void RemoveWritable()
{
    ::unlink(WritableFile);
    ::unlink(SecondFile);
    ::rmdir(WritableFolder);
}

// Two files in the folder: "Sonikor.ini", and "Second.ini" for a write to compare with.
const char* WritablePath(bool second = false)
{
    if (WritableFile[0] == '\0') {
        if (!::mkdtemp(WritableFolder)) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::snprintf(WritableFile, sizeof WritableFile, "%s/Sonikor.ini", WritableFolder);
        std::snprintf(SecondFile, sizeof SecondFile, "%s/Second.ini", WritableFolder);
        std::atexit(RemoveWritable);
    }
    return second ? SecondFile : WritableFile;
}

std::string ReadContent(const std::string& path)
{
    std::string content;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        return content;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        content.append(buffer, got);
    }
    std::fclose(in);
    return content;
}

void WriteContent(const std::string& path, const std::string& content)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(content.data(), 1, content.size(), out) != content.size() || std::fclose(out) != 0) {
        std::abort();
    }
}

}  // namespace

// The input: a section, a key and a value to write, then the file's content. Every read call on
// the content, the options and geometry loads, keys written together and one by one, and a write
// that must read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(4096);
    const std::string content = input.ConsumeRemainingBytesAsString();
    const bool utf8 = platform::IsValidUtf8(content);
    file.Fill(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());

    const TIniFile ini(file.Path());
    CheckValue(ini.ReadString(section, key, ""), utf8);
    const std::int32_t number = ini.ReadInteger(section, key, 7);
    fuzz::Require(ini.ReadBool(section, key, true) == (ini.ReadInteger(section, key, 1) != 0),
                  "a bool reads as an integer");
    fuzz::Require(ini.ReadInteger(section, key, 7) == number, "reads repeat");
    (void)ini.ReadBool(section, key, false);

    TRenameOptions options;
    LoadOptions(file.Path(), options);
    for (const std::string* text : {&options.Klucz, &options.Katalog, &options.Artysta, &options.Tytul,
                                    &options.Album, &options.NrSciezki, &options.Rok, &options.Gatunek}) {
        CheckValue(*text, utf8);
    }
    (void)LoadWindowGeometry(file.Path(), 10, 20);

    // Keys written together give what writing them one after another gives; a refused key stops
    // the whole write before anything is written.
    const std::string path = WritablePath();
    const std::string together = WritablePath(true);
    WriteContent(path, content);
    WriteContent(together, content);
    const std::vector<TIniFile::TKeyValue> values = {{key, value}, {"Klucz", "%2"}, {key, "again"}};
    bool oneByOne = true;
    try {
        TIniFile ini(path);
        for (const TIniFile::TKeyValue& write : values) {
            ini.WriteString(section, write.Key, write.Value);
        }
    } catch (const EIniFileException&) {
        oneByOne = false;
    }
    bool atOnce = true;
    try {
        TIniFile(together).WriteValues(section, values);
    } catch (const EIniFileException&) {
        atOnce = false;
    }
    fuzz::Require(atOnce == oneByOne, "the same keys are refused together and one by one");
    fuzz::Require(atOnce ? ReadContent(together) == ReadContent(path) : ReadContent(together) == content,
                  "keys written together give what they give one by one, a refused write changes nothing");

    WriteContent(path, content);
    TIniFile target(path);
    const std::string otherBefore = target.ReadString("Opcje", "Klucz", "-");
    try {
        target.WriteString(section, key, value);
    } catch (const EIniFileException&) {
        fuzz::Require(TIniFile(path).ReadString("Opcje", "Klucz", "-") == otherBefore,
                      "a refused write changes nothing");
        return 0;
    }
    const TIniFile reread(path);
    if (value.size() <= TIniFile::MaxValueLength) {
        fuzz::Require(reread.ReadString(section, key, "-") == value, "a written value reads back");
    }
    if (!EqualsIgnoreAsciiCase(section, "Opcje") || !EqualsIgnoreAsciiCase(key, "Klucz")) {
        fuzz::Require(reread.ReadString("Opcje", "Klucz", "-") == otherBefore, "a write changes only its key");
    }
    return 0;
}
