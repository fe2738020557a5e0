#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sonikor {

// The settings store's write error; what() is "Unable to write to <path>".
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const std::string& path);
};

// An INI file with the rules of the classic private-profile functions: section and key names
// compared without regard to case, blanks around names and values dropped, a value wholly in
// matching quotes loses them, the first of duplicate sections or keys counts, at most 2047 bytes
// of a value come back. Writing keeps every other line where it was.
class TIniFile {
public:
    static constexpr std::size_t MaxValueLength = 2047;

    // Reads the file once; a missing or unreadable file reads as empty.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Each write replaces the whole file at once (see platform::ReplaceFileContents); throws
    // EIniFileException when that fails or when the text would inject lines (CR, LF or a zero
    // byte anywhere, "=" in the key, "]" in the section). The file is then unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    std::string fileName;
    std::string content;  // the file as last read or written
};

}  // namespace sonikor
