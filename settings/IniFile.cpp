#include "settings/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <new>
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

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// A piece of content by offsets.
struct TSpan {
    std::size_t Begin = 0;
    std::size_t Size = 0;
};

// One line of content and what it holds.
struct TLine {
    std::size_t Begin = 0;  // its text is [Begin, End), its line ending [End, Next)
    std::size_t End = 0;
    std::size_t Next = 0;
    bool Blank = false;    // nothing but blanks and tabs before its end or a zero byte
    bool Section = false;  // "[name]"
    bool Key = false;      // "name=value"
    TSpan Name;   // section or key name, trimmed
    TSpan Value;  // a key's value, trimmed, quotes still on
};

std::string_view Text(std::string_view all, TSpan span) { return all.substr(span.Begin, span.Size); }

// The lines of all[from, to) that hold anything but blanks, tabs and line endings, one at a time;
// from must be where a line begins, and so must to unless it is the end. Blank lines and the
// blanks that begin a line are passed over in one sweep, so a file of blank lines costs one look
// at each byte and nothing else.
class TLineCursor {
public:
    TLineCursor(std::string_view content, std::size_t from, std::size_t end) : all(content), pos(from), to(end) {}

    bool Next(TLine& line)
    {
        std::size_t begin = pos;
        std::size_t first = pos;
        while (first < to && (IsBlank(all[first]) || IsLineEnd(all[first]))) {
            if (IsLineEnd(all[first++])) {
                begin = first;
            }
        }
        if (first >= to) {
            pos = to;
            return false;
        }
        std::size_t end = first;
        while (end < all.size() && !IsLineEnd(all[end])) {
            ++end;
        }
        line = TLine{};
        line.Begin = begin;
        line.End = end;
        line.Next = end;
        if (end < all.size()) {
            line.Next += (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2U : 1U;
        }
        pos = line.Next;

        // The classic functions see C strings: a zero byte ends the line.
        std::string_view text = all.substr(first, end - first);
        text = Trim(text.substr(0, text.find('\0')));
        const auto span = [this](std::string_view part) {
            return TSpan{static_cast<std::size_t>(part.data() - all.data()), part.size()};
        };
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
        return true;
    }

private:
    std::string_view all;
    std::size_t pos;
    std::size_t to;
};

std::size_t ContentStart(std::string_view all) { return all.starts_with(Bom) ? Bom.size() : 0; }

// The line ending of the file's first line; LF for a file without one.
std::string LineEnding(std::string_view all)
{
    const std::size_t end = all.find_first_of("\r\n", ContentStart(all));
    if (end == std::string_view::npos) {
        return "\n";
    }
    return all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? "\r\n" : std::string(1, all[end]);
}

// A change of the content: [Begin, End) becomes Text.
struct TEdit {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string Text;
};

// Sets the keys of one section in all, as writing them one after another would; false when that
// changes nothing. One pass finds the section's first header, the first line of each key in it
// and its last non-blank line (or, without the section, the last line of the file).
bool WithValues(std::string_view all, std::string_view section, std::span<const TIniFile::TKeyValue> values,
                std::string& updated)
{
    // Of keys named twice the later value counts, under the earlier one's spelling and at its place.
    struct TWrite {
        std::string_view Key;
        std::string_view Value;
    };
    std::vector<TWrite> writes;
    for (const TIniFile::TKeyValue& value : values) {
        const auto same = std::find_if(writes.begin(), writes.end(), [&](const TWrite& write) {
            return platform::EqualsAsciiIgnoreCase(write.Key, value.Key);
        });
        if (same != writes.end()) {
            same->Value = value.Value;
        } else {
            writes.push_back({value.Key, value.Value});
        }
    }

    std::vector<std::optional<TLine>> keyLines(writes.size());
    std::optional<TLine> header;
    TLine lastFilled;  // of the section: its header at least
    std::optional<TLine> lastSeen;
    TLineCursor cursor(all, ContentStart(all), all.size());
    TLine line;
    while (cursor.Next(line)) {
        lastSeen = line;
        if (line.Section) {
            if (header) {
                break;
            }
            if (platform::EqualsAsciiIgnoreCase(Text(all, line.Name), section)) {
                header = line;
                lastFilled = line;
            }
            continue;
        }
        if (!header || line.Blank) {
            continue;
        }
        lastFilled = line;
        if (!line.Key) {
            continue;
        }
        for (std::size_t k = 0; k < writes.size(); ++k) {
            if (!keyLines[k] && platform::EqualsAsciiIgnoreCase(Text(all, line.Name), writes[k].Key)) {
                keyLines[k] = line;
                break;
            }
        }
    }

    const std::string eol = LineEnding(all);
    // New key lines go after the section's last non-blank line, a new section at the end. A line
    // that ends in a lone CR right before an LF would take that LF into its own ending, and the
    // line the LF ended would be lost: such a new line ends in CRLF.
    const std::size_t insertAt = header ? lastFilled.Next : all.size();
    const std::string addedEol = eol == "\r" && insertAt < all.size() && all[insertAt] == '\n' ? "\r\n" : eol;
    std::vector<TEdit> edits;
    std::string added;  // the lines of the keys the section doesn't have yet
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const TWrite& write = writes[k];
        if (keyLines[k]) {
            const TLine& old = *keyLines[k];
            std::string text = std::string(Text(all, old.Name)) + "=" + Encode(write.Value);
            if (text != all.substr(old.Begin, old.End - old.Begin)) {
                edits.push_back({old.Begin, old.End, std::move(text)});
            }
        } else {
            added += write.Key;
            added += '=';
            added += Encode(write.Value);
            added += addedEol;
        }
    }
    if (!added.empty()) {
        TEdit insert;
        insert.Begin = insertAt;
        if (header) {
            insert.Text = (lastFilled.Next == lastFilled.End ? eol : std::string()) + added;
        } else {
            if (all.size() > ContentStart(all)) {
                // The file's last line: the last one seen, or blank lines after it.
                const bool lastIsSeen = lastSeen && lastSeen->Next == all.size();
                if (!IsLineEnd(all.back())) {
                    insert.Text += eol;
                }
                if (lastIsSeen && !lastSeen->Blank) {
                    insert.Text += eol;
                }
            }
            insert.Text += "[" + std::string(section) + "]" + eol + added;
        }
        insert.End = insert.Begin;
        edits.push_back(std::move(insert));
    }
    if (edits.empty()) {
        return false;
    }
    // In the order of the file: the keys come in the caller's order, the new lines go after the
    // section's last non-blank line, behind every key line of it.
    std::stable_sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Begin < b.Begin; });
    std::size_t growth = 0;
    for (const TEdit& edit : edits) {
        growth += edit.Text.size();
    }
    updated.clear();
    updated.reserve(all.size() + growth);
    std::size_t at = 0;
    for (const TEdit& edit : edits) {
        updated.append(all.substr(at, edit.Begin - at));
        updated += edit.Text;
        at = edit.End;
    }
    updated.append(all.substr(at));
    return true;
}

}  // namespace

EIniFileException::EIniFileException(const std::string& path) : std::runtime_error("Unable to write to " + path) {}

TIniFile::TIniFile(std::string path) : fileName(std::move(path)) { Load(); }

void TIniFile::Load()
{
    std::string text;
    bool exists = false;
    platform::ReadWholeFile(fileName, text, exists);
    content = std::move(text);
    locatedValid = false;
}

const TIniFile::TSection& TIniFile::Locate(std::string_view section) const
{
    if (locatedValid && locatedName == section) {
        return located;
    }
    located = TSection{};
    TLineCursor cursor(content, ContentStart(content), content.size());
    TLine line;
    while (cursor.Next(line)) {
        if (!line.Section) {
            continue;
        }
        if (located.Found) {
            located.BodyEnd = line.Begin;
            break;
        }
        if (platform::EqualsAsciiIgnoreCase(Text(content, line.Name), section)) {
            located.Found = true;
            located.BodyBegin = line.Next;
            located.BodyEnd = content.size();
        }
    }
    locatedName.assign(section);
    locatedValid = true;
    return located;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const TSection& found = Locate(section);
    if (found.Found) {
        TLineCursor cursor(content, found.BodyBegin, found.BodyEnd);
        TLine line;
        while (cursor.Next(line)) {
            if (line.Key && platform::EqualsAsciiIgnoreCase(Text(content, line.Name), key)) {
                return std::string(Limit(Unquote(Text(content, line.Value))));
            }
        }
    }
    return std::string(defaultValue);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    // An empty text is no number, so the marker default never parses.
    const std::string text = ReadString(section, key, "");
    return ParseInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteValues(std::string_view section, std::span<const TKeyValue> values)
{
    for (const TKeyValue& value : values) {
        if (!IsWritable(section, value.Key, value.Value)) {
            throw EIniFileException(fileName);
        }
    }
    if (values.empty()) {
        return;
    }
    // The update reads the file afresh: this copy goes first, so that a write never holds more
    // than the file as read and the file as written.
    std::string().swap(content);  // an assignment may keep the old room
    locatedValid = false;
    std::string current;
    std::string updated;
    platform::FileUpdate file;
    bool written = false;
    try {
        if (file.Open(fileName, current)) {
            written = !WithValues(current, section, values, updated) || file.Replace(updated);
        }
    } catch (const std::bad_alloc&) {
        written = false;  // no room for the new content: the file stays as it was
    }
    if (!written) {
        std::string().swap(current);
        std::string().swap(updated);
        try {
            Load();
        } catch (const std::bad_alloc&) {
            // This object reads as empty; the write error is what the caller must learn.
        }
        throw EIniFileException(fileName);
    }
    content = updated.empty() ? std::move(current) : std::move(updated);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const TKeyValue one[] = {{key, std::string(value)}};
    WriteValues(section, one);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, IntegerText(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, BoolText(value));
}

std::string TIniFile::IntegerText(std::int32_t value) { return std::to_string(value); }

std::string TIniFile::BoolText(bool value) { return value ? "1" : "0"; }

}  // namespace sonikor
