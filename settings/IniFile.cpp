#include "settings/IniFile.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace sonikor {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file: its text [Begin, End) and its line ending [End, Next).
struct Line {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Next = 0;
};

enum class LineKind { Other, Section, Key };

// What a line means. Name and Value point into the content.
struct ParsedLine {
    LineKind Kind = LineKind::Other;
    std::string_view Name;   // section or key name, trimmed
    std::string_view Value;  // the key's value, trimmed, quotes still on
    bool Blank = false;      // nothing but blanks and tabs
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = content.starts_with(Bom) ? Bom.size() : 0;
    while (pos < content.size()) {
        Line line;
        line.Begin = pos;
        while (pos < content.size() && content[pos] != '\n' && content[pos] != '\r') {
            ++pos;
        }
        line.End = pos;
        if (pos < content.size()) {
            pos += (content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n') ? 2U : 1U;
        }
        line.Next = pos;
        lines.push_back(line);
    }
    return lines;
}

ParsedLine Parse(std::string_view content, const Line& line)
{
    std::string_view text = content.substr(line.Begin, line.End - line.Begin);
    // The classic functions see C strings: a zero byte ends the line.
    text = text.substr(0, text.find('\0'));
    text = Trim(text);
    ParsedLine parsed;
    parsed.Blank = text.empty();
    if (text.starts_with('[')) {
        text.remove_prefix(1);
        parsed.Kind = LineKind::Section;
        parsed.Name = Trim(text.substr(0, text.find(']')));
        return parsed;
    }
    if (text.starts_with(';')) {
        return parsed;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return parsed;
    }
    parsed.Name = Trim(text.substr(0, equals));
    parsed.Value = Trim(text.substr(equals + 1));
    if (!parsed.Name.empty()) {
        parsed.Kind = LineKind::Key;
    }
    return parsed;
}

// Where a section and a key lie in the file. Only the first section of that name counts, and in
// it only the first key of that name.
struct Location {
    std::optional<std::size_t> SectionLine;
    std::optional<std::size_t> KeyLine;
    std::size_t LastFilledLine = 0;  // the section's last non-blank line (its header at least)
    ParsedLine Key;
};

Location Find(std::string_view content, const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Location found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = Parse(content, lines[i]);
        if (parsed.Kind == LineKind::Section) {
            if (found.SectionLine) {
                break;
            }
            if (SameName(parsed.Name, section)) {
                found.SectionLine = i;
                found.LastFilledLine = i;
            }
            continue;
        }
        if (!found.SectionLine) {
            continue;
        }
        if (!parsed.Blank) {
            found.LastFilledLine = i;
        }
        if (!found.KeyLine && parsed.Kind == LineKind::Key && SameName(parsed.Name, key)) {
            found.KeyLine = i;
            found.Key = parsed;
        }
    }
    return found;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most MaxValueLength bytes; a UTF-8 character that the limit would cut is dropped whole.
std::string_view Limit(std::string_view value)
{
    const std::size_t limit = TIniFile::MaxValueLength;
    if (value.size() <= limit) {
        return value;
    }
    std::size_t cut = limit;
    while (cut > limit - 3 && IsContinuationByte(value[cut])) {
        --cut;
    }
    const bool leadByte = (static_cast<unsigned char>(value[cut]) & 0xC0) == 0xC0;
    return value.substr(0, leadByte ? cut : limit);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "$1F", "0x1F" (more than two characters) or a decimal with an optional sign. Hexadecimal takes
// all 32 bits, so "$FFFFFFFF" is -1, as the classic conversion gives; decimal must lie within the
// signed 32-bit range.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::string_view digits;
    if (text.starts_with('$')) {
        digits = text.substr(1);
    } else if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        digits = text.substr(2);
    } else {
        bool negative = false;
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty()) {
            return std::nullopt;
        }
        const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
        std::int64_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
            if (value > limit) {
                return std::nullopt;
            }
        }
        return static_cast<std::int32_t>(negative ? -value : value);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool HasLineBreakOrZero(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool IsWritableName(std::string_view name)
{
    return !name.empty() && !HasLineBreakOrZero(name) && Trim(name).size() == name.size();
}

bool IsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    return IsWritableName(section) && section.find(']') == std::string_view::npos && IsWritableName(key)
        && key.find('=') == std::string_view::npos && !key.starts_with('[') && !key.starts_with(';')
        && !HasLineBreakOrZero(value);
}

// The value as it must stand in the file to read back exactly.
std::string Encode(std::string_view value)
{
    const bool blankAtEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    if (blankAtEnd || Unquote(value).size() != value.size()) {
        return "\"" + std::string(value) + "\"";
    }
    return std::string(value);
}

// The file's own line ending (that of its first line), LF for a file that has none yet.
std::string_view LineEnding(std::string_view content, const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        if (line.Next > line.End) {
            return content.substr(line.End, line.Next - line.End);
        }
    }
    return "\n";
}

}  // namespace

EIniFileException::EIniFileException(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

TIniFile::TIniFile(std::string path) : fileName(std::move(path)) { Load(); }

bool TIniFile::Load()
{
    bool exists = false;
    return platform::ReadWholeFile(fileName, content, exists);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const Location found = Find(content, SplitLines(content), section, key);
    if (!found.KeyLine) {
        return std::string(defaultValue);
    }
    return std::string(Limit(Unquote(found.Key.Value)));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const Location found = Find(content, SplitLines(content), section, key);
    if (!found.KeyLine) {
        return defaultValue;
    }
    return ParseInteger(Limit(Unquote(found.Key.Value))).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IsWritable(section, key, value) || !Load()) {
        throw EIniFileException(fileName);
    }
    const std::vector<Line> lines = SplitLines(content);
    const Location found = Find(content, lines, section, key);
    const std::string_view eol = LineEnding(content, lines);
    std::string updated = content;
    if (found.KeyLine) {
        const Line& line = lines[*found.KeyLine];
        const std::string text = std::string(found.Key.Name) + "=" + Encode(value);
        updated.replace(line.Begin, line.End - line.Begin, text);
    } else if (found.SectionLine) {
        const Line& last = lines[found.LastFilledLine];
        std::string text = last.Next == last.End ? std::string(eol) : std::string();
        text += std::string(key) + "=" + Encode(value) + std::string(eol);
        updated.insert(last.Next, text);
    } else {
        std::string text;
        if (!lines.empty()) {
            const Line& last = lines.back();
            if (last.Next == last.End) {
                text += eol;
            }
            if (!Parse(content, last).Blank) {
                text += eol;
            }
        }
        text += "[" + std::string(section) + "]" + std::string(eol);
        text += std::string(key) + "=" + Encode(value) + std::string(eol);
        updated += text;
    }
    if (updated == content) {
        return;
    }
    if (!platform::ReplaceFileContents(fileName, updated)) {
        throw EIniFileException(fileName);
    }
    content = std::move(updated);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace sonikor
