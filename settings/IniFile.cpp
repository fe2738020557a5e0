#include "settings/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Ascii.h"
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
        const int digit = platform::HexDigit(c);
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
        std::string quoted;
        quoted.reserve(value.size() + 2);
        quoted += '"';
        quoted += value;
        quoted += '"';
        return quoted;
    }
    return std::string(value);
}

}  // namespace

EIniFileException::EIniFileException(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

TIniFile::TIniFile(std::string path) : fileName(std::move(path)) { Load(); }

bool TIniFile::Load()
{
    std::string text;
    bool exists = false;
    const bool ok = platform::ReadWholeFile(fileName, text, exists);
    SetContent(std::move(text));
    return ok;
}

void TIniFile::SetContent(std::string newContent)
{
    content = std::move(newContent);
    lines.clear();
    const std::string_view all(content);
    std::size_t pos = all.starts_with(Bom) ? Bom.size() : 0;
    // The next LF and CR, each searched again only once passed, so a huge file is split in one go.
    std::size_t nextLf = all.find('\n', pos);
    std::size_t nextCr = all.find('\r', pos);
    while (pos < all.size()) {
        TLine line;
        line.Begin = pos;
        if (nextLf < pos) {
            nextLf = all.find('\n', pos);
        }
        if (nextCr < pos) {
            nextCr = all.find('\r', pos);
        }
        pos = std::min({nextLf, nextCr, all.size()});
        line.End = pos;
        if (pos < all.size()) {
            pos += (all[pos] == '\r' && pos + 1 < all.size() && all[pos + 1] == '\n') ? 2U : 1U;
        }
        line.Next = pos;

        // The classic functions see C strings: a zero byte ends the line.
        std::string_view text = all.substr(line.Begin, line.End - line.Begin);
        text = Trim(text.substr(0, text.find('\0')));
        const auto span = [&all](std::string_view part) { return TSpan{static_cast<std::size_t>(part.data() - all.data()), part.size()}; };
        line.Blank = text.empty();
        if (text.starts_with('[')) {
            text.remove_prefix(1);
            line.Section = true;
            line.Name = span(Trim(text.substr(0, text.find(']'))));
        } else if (!text.starts_with(';')) {
            const std::size_t equals = text.find('=');
            if (equals != std::string_view::npos) {
                const std::string_view name = Trim(text.substr(0, equals));
                line.Key = !name.empty();
                line.Name = span(name);
                line.Value = span(Trim(text.substr(equals + 1)));
            }
        }
        lines.push_back(line);
    }
}

TIniFile::TLocation TIniFile::Find(std::string_view section, std::string_view key) const
{
    TLocation found;
    for (const TLine& line : lines) {
        if (line.Section) {
            if (found.SectionLine) {
                break;
            }
            if (platform::EqualsAsciiIgnoreCase(Text(line.Name), section)) {
                found.SectionLine = &line;
                found.LastFilledLine = &line;
            }
            continue;
        }
        if (!found.SectionLine) {
            continue;
        }
        if (!line.Blank) {
            found.LastFilledLine = &line;
        }
        if (!found.KeyLine && line.Key && platform::EqualsAsciiIgnoreCase(Text(line.Name), key)) {
            found.KeyLine = &line;
        }
    }
    return found;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const TLocation found = Find(section, key);
    if (!found.KeyLine) {
        return std::string(defaultValue);
    }
    return std::string(Limit(Unquote(Text(found.KeyLine->Value))));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const TLocation found = Find(section, key);
    if (!found.KeyLine) {
        return defaultValue;
    }
    return ParseInteger(Limit(Unquote(Text(found.KeyLine->Value)))).value_or(defaultValue);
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
    const TLocation found = Find(section, key);
    // New lines take the file's own line ending (that of its first line), LF in a file without one.
    std::string eol = "\n";
    for (const TLine& line : lines) {
        if (line.Next > line.End) {
            eol = content.substr(line.End, line.Next - line.End);
            break;
        }
    }
    const std::string keyLine = std::string(key) + "=" + Encode(value);
    std::string updated = content;
    if (found.KeyLine) {
        const TLine& line = *found.KeyLine;
        updated.replace(line.Begin, line.End - line.Begin, std::string(Text(line.Name)) + "=" + Encode(value));
    } else if (found.SectionLine) {
        const TLine& last = *found.LastFilledLine;
        updated.insert(last.Next, (last.Next == last.End ? eol : std::string()) + keyLine + eol);
    } else {
        if (!lines.empty()) {
            const TLine& last = lines.back();
            if (last.Next == last.End) {
                updated += eol;
            }
            if (!last.Blank) {
                updated += eol;
            }
        }
        updated += '[';
        updated += section;
        updated += ']';
        updated += eol;
        updated += keyLine;
        updated += eol;
    }
    if (updated == content) {
        return;
    }
    if (!platform::ReplaceFileContents(fileName, updated)) {
        throw EIniFileException(fileName);
    }
    SetContent(std::move(updated));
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
