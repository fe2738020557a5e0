/*
 * Builds the text of a stay reason from a front end's words and the facts in the reason itself.
 * WordedReason appends the parts in a fixed order, skipping empty ones, while RuleValue supplies
 * the language-free value that a front end can put into its rule wording.
 */
#include "workflow/StayReason.h"

#include "platform/Ascii.h"
#include "platform/FileSystem.h"

namespace sonikor {

std::string WordedReason(const TStayReason& reason, const IReasonWords& words)
{
    std::string text(words.Kind(reason.Kind));
    if (!reason.FileSystem.empty()) {
        text += " " + reason.FileSystem;
        if (reason.Rule) {
            text += ": " + words.Rule(reason.Rule);
        }
    }
    if (!reason.Path.empty()) {
        text += ": " + words.Path(reason.Path);
    }
    // The kind decides, not the number: another kind may carry an Error too, and it is left out of
    // the text.
    if (reason.Kind == TStayKind::MoveFailed) {
        text += ": " + platform::SystemErrorText(reason.Error) + " (" + std::string(words.ErrorNumber()) + " " +
                std::to_string(reason.Error) + ")";
    }
    return text;
}

std::string RuleValue(const platform::NameProblem& rule)
{
    using platform::NameProblemKind;
    switch (rule.Kind) {
    case NameProblemKind::RefusedCharacter:
        return std::string(1, rule.Character);
    case NameProblemKind::ControlCharacter:
        // Where char is signed, a byte from 0x80 up would be negative without the cast.
        return platform::HexByte(static_cast<unsigned char>(rule.Character));
    case NameProblemKind::DeviceName:
    case NameProblemKind::NotAscii:
        return rule.Text;
    case NameProblemKind::TooManyUtf16Units:
    case NameProblemKind::TooManyBytes:
        return std::to_string(rule.Length);
    case NameProblemKind::None:
    case NameProblemKind::EndsInDot:
    case NameProblemKind::EndsInBlank:
        break;
    }
    return {};
}

}  // namespace sonikor
