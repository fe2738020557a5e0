#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// JSON as the companion prints it and the run journals keep it: objects of one line.
namespace sonikor {

// A JSON string literal of UTF-8 text; a byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte ("\udcXX"), so odd bytes of a path survive the trip.
std::string JsonString(std::string_view text);
// Lowercase hex of the bytes, as a JSON string.
std::string JsonHex(std::string_view bytes);
inline const char* JsonBool(bool value) { return value ? "true" : "false"; }

// Writes `"key": value` pairs with ", " between them into text.
class TJsonObject {
public:
    explicit TJsonObject(std::string& text) : out(text) { out += '{'; }
    TJsonObject& Raw(std::string_view key, std::string_view value);
    TJsonObject& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
    TJsonObject& Hex(std::string_view key, std::string_view value) { return Raw(key, JsonHex(value)); }
    TJsonObject& Bool(std::string_view key, bool value) { return Raw(key, JsonBool(value)); }
    TJsonObject& Number(std::string_view key, long long value) { return Raw(key, std::to_string(value)); }
    TJsonObject& Unsigned(std::string_view key, std::uint64_t value) { return Raw(key, std::to_string(value)); }
    void End() { out += '}'; }

private:
    std::string& out;
    bool first = true;
};

// One value of a flat object.
struct TJsonValue {
    enum class Kind { String, Number, Bool, Null };
    Kind Type = Kind::Null;
    std::string Text;         // String: the bytes, with "\udcXX" back as the byte XX
    // Number (whole numbers only): the value as signed when it fits, and as unsigned when it isn't
    // negative.
    std::int64_t Number = 0;
    std::uint64_t Unsigned = 0;
    bool Bool = false;
};

// A line of one object whose values are strings, whole numbers, booleans or null, as JsonString
// and TJsonObject write them; nothing for any other text (a line cut off by a crash included).
std::optional<std::map<std::string, TJsonValue>> ParseFlatJsonObject(std::string_view line);

}  // namespace sonikor
