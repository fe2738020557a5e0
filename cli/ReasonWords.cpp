#include "cli/ReasonWords.h"

#include "cli/DisplayText.h"
#include "cli/Translation.h"
#include "workflow/WordTables.h"

namespace sonikor::cli {
namespace {

struct TKindWords {
    TStayKind Of;
    std::string_view Code;
    std::string_view Words;
};

// One line a kind: its code in the JSON and its words (WordedReason adds the details). A
// catalogue gives the words of each kind in context "reason", of each rule in context "rule": the
// build takes them from the window's tables (cli/po/ReasonEntries.cmake).
constexpr TKindWords Kinds[] = {
    {TStayKind::NoSuggestion, "no-suggestion", "no suggestion"},
    {TStayKind::InvalidName, "invalid-name", "invalid name"},
    {TStayKind::SourceMissing, "source-missing", "source missing"},
    {TStayKind::FolderMissing, "folder-missing", "folder missing"},
    {TStayKind::TargetExists, "target-exists", "target exists"},
    {TStayKind::NameTooLong, "name-too-long", "name too long"},
    {TStayKind::PermissionDenied, "permission-denied", "permission denied"},
    {TStayKind::NoSpace, "no-space", "no space on the target"},
    {TStayKind::NotAFile, "not-a-file", "not a regular file"},
    {TStayKind::SourceChanged, "source-changed", "source changed during the move"},
    {TStayKind::BothKept, "both-kept", "source can't be removed: both files kept"},
    {TStayKind::Interrupted, "interrupted", "interrupted"},
    {TStayKind::UnderTemporaryName, "under-temporary-name", "left under a temporary name"},
    {TStayKind::NoTemporaryName, "no-temporary-name", "every temporary name is taken"},
    {TStayKind::NameNotAllowed, "not-allowed-on-file-system", "not allowed on"},
    {TStayKind::NameTooLongFor, "too-long-for-file-system", "name too long for"},
    {TStayKind::MoveFailed, "move-failed", "move failed"},
    {TStayKind::ProgramLeftover, "program-leftover", "a leftover of an interrupted move, not a song"},
    {TStayKind::ChangedSince, "changed-since", "changed since"},
    {TStayKind::Gone, "gone", "gone"},
    {TStayKind::OldNameTaken, "old-name-taken", "old name taken"},
};

// "%" is what the rule names (RuleValue).
constexpr TWords<platform::NameProblemKind> Rules[] = {
    {platform::NameProblemKind::RefusedCharacter, "'%'"},
    {platform::NameProblemKind::ControlCharacter, "control character 0x%"},
    {platform::NameProblemKind::EndsInDot, "a name ending in '.'"},
    {platform::NameProblemKind::EndsInBlank, "a name ending in a blank"},
    {platform::NameProblemKind::DeviceName, "the device name '%'"},
    {platform::NameProblemKind::NotAscii, "'%' (it takes ASCII characters only)"},
    {platform::NameProblemKind::TooManyUtf16Units, "% UTF-16 units"},
    {platform::NameProblemKind::TooManyBytes, "% bytes"},
};

class TEnglish : public IReasonWords {
public:
    std::string_view Kind(TStayKind kind) const override { return ReasonWords(kind); }
    std::string Rule(const platform::NameProblem& rule) const override
    {
        return Filled(WordsOf(Rules, rule.Kind), RuleValue(rule));
    }
    std::string_view ErrorNumber() const override { return "error"; }
};

// The words of a table (literals, so ending in a zero byte) in the user's language.
const char* Translated(const char* context, std::string_view words)
{
    return words.empty() ? "" : TrIn(context, words.data());
}

// The text lines: in the user's language, and a path quoted where it holds what a terminal would
// act on.
class TShown : public IReasonWords {
public:
    std::string_view Kind(TStayKind kind) const override { return Translated("reason", ReasonWords(kind)); }
    std::string Rule(const platform::NameProblem& rule) const override
    {
        using platform::NameProblemKind;
        const std::string_view words = WordsOf(Rules, rule.Kind);
        if (!words.empty() &&
            (rule.Kind == NameProblemKind::TooManyUtf16Units || rule.Kind == NameProblemKind::TooManyBytes)) {
            // English says "% bytes" for any length; a catalogue has each form its language has.
            return Filled(platform::TranslatedCount("rule", words.data(), words.data(), rule.Length), RuleValue(rule));
        }
        return Filled(Translated("rule", words), RuleValue(rule));
    }
    std::string_view ErrorNumber() const override { return TrIn("reason", "error"); }
    std::string Path(const std::string& path) const override { return ShownPath(path); }
};

}  // namespace

std::string ReasonText(const TStayReason& reason) { return WordedReason(reason, TEnglish()); }

std::string ShownReason(const TStayReason& reason) { return WordedReason(reason, TShown()); }

std::string_view ReasonCode(TStayKind kind)
{
    const TKindWords* entry = EntryOf(Kinds, kind);
    return entry ? entry->Code : std::string_view();
}

std::string_view ReasonWords(TStayKind kind)
{
    const TKindWords* entry = EntryOf(Kinds, kind);
    return entry ? entry->Words : std::string_view();
}

void AddReason(TJsonObject& object, const TStayReason& reason)
{
    object.Text("Reason", ReasonText(reason)).Text("Code", ReasonCode(reason.Kind));
}

std::string StaysText(const TStayReason& reason) { return " (" + Fill(Tr("stays: {1}"), ShownReason(reason)) + ")"; }

std::string UnchangedText() { return std::string(" (") + Tr("unchanged") + ")"; }

}  // namespace sonikor::cli
