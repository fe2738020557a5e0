#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sonikor {

// A front end's words for a value the core reports (a kind of stay reason, a notice, a rule of a
// file system): one line a value, so that a new value is one line in each front end's table.
template <class Key>
struct TWords {
    Key Of;
    std::string_view Words;
};

// The line of table for key (any table whose lines name their value in Of), or nothing.
template <class Entry, std::size_t Count, class Key>
constexpr const Entry* EntryOf(const Entry (&table)[Count], Key key)
{
    for (const Entry& entry : table) {
        if (entry.Of == key) {
            return &entry;
        }
    }
    return nullptr;
}

// The words of key in table; empty when it has none (each front end's tests walk every value).
template <class Key, std::size_t Count>
constexpr std::string_view WordsOf(const TWords<Key> (&table)[Count], Key key)
{
    const TWords<Key>* entry = EntryOf(table, key);
    return entry ? entry->Words : std::string_view();
}

// words with its "%" replaced by value: "control character 0x%".
inline std::string Filled(std::string_view words, std::string_view value)
{
    const std::size_t at = words.find('%');
    if (at == std::string_view::npos) {
        return std::string(words);
    }
    return std::string(words.substr(0, at)).append(value).append(words.substr(at + 1));
}

}  // namespace sonikor
