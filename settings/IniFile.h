#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

    // Reads the file; a missing or unreadable file reads as empty.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal with an optional sign within the 32-bit range, or hexadecimal after "$" or after
    // "0x"/"0X" (more than two characters) taking all 32 bits ("$FFFFFFFF" is -1); else the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // Read as an integer with the default 1 or 0; anything but 0 is true.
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
    // A piece of content by offsets, so that copies of the object stay valid.
    struct TSpan {
        std::size_t Begin = 0;
        std::size_t Size = 0;
    };
    // One line of content and what it holds.
    struct TLine {
        std::size_t Begin = 0;  // its text is [Begin, End), its line ending [End, Next)
        std::size_t End = 0;
        std::size_t Next = 0;
        bool Blank = false;    // nothing but blanks and tabs
        bool Section = false;  // "[name]"
        bool Key = false;      // "name=value"
        TSpan Name;   // section or key name, trimmed
        TSpan Value;  // a key's value, trimmed, quotes still on
    };
    // Where a section and a key lie: only the first section of that name counts, and in it only
    // the first key of that name.
    struct TLocation {
        const TLine* SectionLine = nullptr;
        const TLine* KeyLine = nullptr;
        const TLine* LastFilledLine = nullptr;  // the section's last non-blank line (its header at least)
    };

    // Reads the file into content; false when it exists but can't be read.
    bool Load();
    void SetContent(std::string newContent);
    TLocation Find(std::string_view section, std::string_view key) const;
    std::string_view Text(TSpan span) const { return std::string_view(content).substr(span.Begin, span.Size); }

    std::string fileName;
    std::string content;       // the file as last read or written
    std::vector<TLine> lines;  // content split into lines
};

}  // namespace sonikor
