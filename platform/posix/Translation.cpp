#include "platform/Translation.h"

#include <libintl.h>
#include <locale.h>

namespace sonikor::platform {

namespace {

std::string domainName;
// The user's language for the messages only; the process's locale stays "C".
locale_t messagesLocale = nullptr;

// gettext looks a text of a context up as "CONTEXT\004TEXT".
constexpr char ContextEnd = '\004';

// What the catalogue has for key, looked up in the user's language; nullptr when it has nothing.
const char* LookUp(const char* key, const char* plural, unsigned long count) noexcept
{
    if (!messagesLocale) {
        return nullptr;
    }
    const locale_t saved = ::uselocale(messagesLocale);
    const char* found = plural ? ::dngettext(domainName.c_str(), key, plural, count) : ::dgettext(domainName.c_str(), key);
    ::uselocale(saved);
    return found == key || found == plural ? nullptr : found;
}

const char* LookUpIn(const char* context, const char* english, const char* many, std::size_t count) noexcept
{
    if (!context) {
        return LookUp(english, many, count);
    }
    try {
        const std::string key = std::string(context) + ContextEnd + english;
        return LookUp(key.c_str(), many, count);
    } catch (...) {
        return nullptr;  // no memory for the key: the English text
    }
}

}  // namespace

bool UseMessageCatalogue(const std::string& domain, const std::string& folder)
{
    const locale_t locale = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) {
        return false;  // the locale the variables name is not installed: English
    }
    domainName = domain;
    ::bindtextdomain(domainName.c_str(), folder.c_str());
    ::bind_textdomain_codeset(domainName.c_str(), "UTF-8");
    if (messagesLocale) {
        ::freelocale(messagesLocale);
    }
    messagesLocale = locale;
    return true;
}

const char* TranslatedText(const char* english) noexcept
{
    const char* found = LookUp(english, nullptr, 0);
    return found ? found : english;
}

const char* TranslatedText(const char* context, const char* english) noexcept
{
    const char* found = LookUpIn(context, english, nullptr, 0);
    return found ? found : english;
}

const char* TranslatedCount(const char* context, const char* one, const char* many, std::size_t count) noexcept
{
    const char* found = LookUpIn(context, one, many, count);
    return found ? found : count == 1 ? one : many;
}

}  // namespace sonikor::platform
