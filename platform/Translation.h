#pragma once

#include <cstddef>
#include <string>

// A program's texts in the user's language, from its message catalogue (a gettext .mo file),
// chosen by the locale's variables as every program on the system chooses (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). The process's own locale stays as it is: the system's error texts, number
// formats and 8-bit conversions don't change with the language of the messages.
namespace sonikor::platform {

// From now on the texts come from the catalogue DOMAIN.mo in folder (FOLDER/LANG/LC_MESSAGES/),
// in UTF-8. False when the locale names no language or the system has no catalogues (Windows,
// or a build without gettext): every text stays as written. Called once, before any thread.
bool UseMessageCatalogue(const std::string& domain, const std::string& folder);

// english in the user's language, or english itself. A context sets apart texts that are spelt
// alike in English but not in every language.
const char* TranslatedText(const char* english) noexcept;
const char* TranslatedText(const char* context, const char* english) noexcept;
// The form for count: English has one and many, the catalogue as many as its language has
// (context may be nullptr).
const char* TranslatedCount(const char* context, const char* one, const char* many, std::size_t count) noexcept;

}  // namespace sonikor::platform
