#pragma once

#include <cstdint>
#include <span>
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
// (LF for a new file); where that is a lone CR and an LF follows, CRLF, so that the line the LF
// ends stays a line of its own. A value that reading would change (blanks at its ends, or wholly quoted) is
// written inside double quotes, so it reads back exactly.
//
// The object holds the file's bytes and nothing per line: a file costs its own size in memory to
// read, and twice that to write.
class TIniFile {
public:
    static constexpr std::size_t MaxValueLength = 2047;

    // One key and the value to write into it.
    struct TKeyValue {
        std::string_view Key;
        std::string Value;
    };

    // Reads the file; a missing or unreadable file reads as empty. Throws std::bad_alloc when
    // there is no memory to hold the file: that gives no defaults in its place.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Decimal with an optional sign within the 32-bit range, or hexadecimal after "$" or after
    // "0x"/"0X" (more than two characters) taking all 32 bits ("$FFFFFFFF" is -1); else the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // Read as an integer with the default 1 or 0; anything but 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Writes the keys of one section, in their order, as one update of the file (see
    // platform::FileUpdate): holding the lock that every other write of the file takes, it reads
    // the file afresh (another copy of the program may have written it), sets every key, and
    // replaces the whole content once; a write that changes nothing leaves the file untouched. Of
    // keys named twice the later value counts. Throws EIniFileException, with no key written and
    // the file unchanged: before anything is read, when a name or a value can't be written as one
    // line that reads back (CR, LF or a zero byte anywhere; "=" in the key; "]" in the section; an
    // empty name; blanks at the ends of a name; a key beginning with "[" or ";"); and when the
    // update fails: the file may not be written (also when nothing would change), exists but
    // can't be read, has no folder, doesn't fit on the disk or in memory.
    void WriteValues(std::string_view section, std::span<const TKeyValue> values);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The texts WriteInteger and WriteBool write: decimal, and "1" or "0".
    static std::string IntegerText(std::int32_t value);
    static std::string BoolText(bool value);

private:
    // Where a section's first header and its lines (up to the next header) lie in content.
    struct TSection {
        bool Found = false;
        std::size_t BodyBegin = 0;
        std::size_t BodyEnd = 0;
    };

    void Load();
    // The section's place, remembered for the reads of one section after another.
    const TSection& Locate(std::string_view section) const;

    std::string fileName;
    std::string content;  // the file as last read or written
    mutable std::string locatedName;
    mutable TSection located;
    mutable bool locatedValid = false;
};

}  // namespace sonikor
