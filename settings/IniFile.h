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
// compared without regard to ASCII letter case, blanks and tabs around names and values dropped,
// a value wholly in matching double or single quotes loses them, the first of duplicate sections
// or keys counts, a value ends at a zero byte, and at most 2047 bytes of it come back (never half
// a UTF-8 character). Lines end in LF, CRLF or a lone CR; a leading UTF-8 byte-order mark is
// skipped; a line whose first non-blank character is ";" is a comment.
//
// Writing keeps every other line, byte for byte, where it was: a key's value is replaced in place
// under the key's existing spelling, a new key goes after the last non-blank line of its section,
// a new section at the end of the file after a blank line. New lines take the file's line ending
// (LF for a new file). A value that reading would change (blanks at its ends, or wholly quoted) is
// written inside double quotes, so it reads back exactly.
class TIniFile {
public:
    static constexpr std::size_t MaxValueLength = 2047;

    // Reads the file once; a missing or unreadable file reads as empty.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Each write reads the file afresh (another copy of the program may have written it) and
    // replaces its whole content at once (see platform::ReplaceFileContents). Throws
    // EIniFileException, leaving the file unchanged, when that fails, when the file exists but
    // can't be read, or when the names or the value can't be written as one line that reads back
    // (CR, LF or a zero byte anywhere; "=" in the key; "]" in the section; an empty name; blanks
    // at the ends of a name; a key beginning with "[" or ";"). A write that changes nothing
    // leaves the file untouched.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    // Reads the file into content; false when it exists but can't be read.
    bool Load();

    std::string fileName;
    std::string content;  // the file as last read or written
};

}  // namespace sonikor
