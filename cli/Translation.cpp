/*
 * Ties the program to its message catalogue and puts values into texts that are already
 * translated. A count's wording is picked by the platform layer first and filled through
 * FillValues afterwards.
 */
#include "cli/Translation.h"

#include "cli/Messages.h"
#include "platform/FileSystem.h"
#include "settings/InstallFolders.h"

namespace sonikor::cli {

void UseUsersLanguage()
{
    platform::UseMessageCatalogue(ProgramName, MessageCatalogueFolder(platform::ExecutablePath()));
}

std::string FillValues(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        // One digit from 1 to 9 between braces marks a place: given two values, "{2}" becomes the
        // second, while "{3}" and "{10}" stay as written.
        if (c == '{' && at + 2 < pattern.size() && pattern[at + 1] >= '1' && pattern[at + 1] <= '9' &&
            pattern[at + 2] == '}') {
            const auto index = static_cast<std::size_t>(pattern[at + 1] - '1');
            if (index < values.size()) {
                text += values.begin()[index];
                at += 2;
                continue;
            }
        }
        text += c;
    }
    return text;
}

std::string TrCount(const char* one, const char* many, std::size_t count)
{
    const std::string number = std::to_string(count);
    return Fill(platform::TranslatedCount(nullptr, one, many, count), number);
}

}  // namespace sonikor::cli
