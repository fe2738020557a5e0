#include "platform/Translation.h"

// Where the system has no message catalogues (Windows, or a build without gettext): every text as
// written.
namespace sonikor::platform {

bool UseMessageCatalogue(const std::string&, const std::string&) { return false; }

const char* TranslatedText(const char* english) noexcept { return english; }

const char* TranslatedText(const char*, const char* english) noexcept { return english; }

const char* TranslatedCount(const char*, const char* one, const char* many, std::size_t count) noexcept
{
    return count == 1 ? one : many;
}

}  // namespace sonikor::platform
