#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Translation.h"

// The companion's words in the user's language. Each text of a message is written in English
// inside Tr() (a count's inside TrCount()), with {1}, {2} ... where its values go, which Fill()
// puts in, so that a catalogue (cli/po/LANG.po) may give the words in another order;
// tools/update-po.sh gathers the texts into the catalogues. A text left out of a catalogue stays
// English.
namespace sonikor::cli {

// The texts from now on in the language the user's locale names, from the installed catalogue or
// the build's (MessageCatalogueFolder). Called once by main, before any thread; without it (the
// tests of the commands) every text stays English.
void UseUsersLanguage();

inline const char* Tr(const char* english) { return platform::TranslatedText(english); }
// english as the words of a value of context ("reason", "rule"), set apart from messages.
inline const char* TrIn(const char* context, const char* english) { return platform::TranslatedText(context, english); }

// pattern with {1} replaced by the first value, {2} by the second, and so on.
std::string FillValues(std::string_view pattern, std::initializer_list<std::string_view> values);
template <class... Values>
std::string Fill(std::string_view pattern, const Values&... values)
{
    return FillValues(pattern, {std::string_view(values)...});
}

// The words for a count, {1} being the count: "49 renamed".
std::string TrCount(const char* one, const char* many, std::size_t count);

}  // namespace sonikor::cli
