/*
 * Turns the core's notices, stay reasons and run totals into Polish text. Fixed phrases sit in
 * tables keyed by enum value and are looked up with WordsOf; phrases built on a count go through
 * TForms, which picks the grammatical form. PolishReason hands a TPolish to WordedReason, which
 * takes its words through that interface, and PolishRunSummary calls PolishReason for each group's
 * line. A new kind needs a row in its table or, like the two length rules, a branch in
 * TPolish::Rule.
 */
#include "app/PolishWords.h"

#include "workflow/WordTables.h"

namespace sonikor {
namespace {

constexpr TWords<TNotice> Notices[] = {
    {TNotice::NoKey, "Zdefiniuj najpierw poprawny Klucz zmiany nazwy używając dialogu Opcje."},
    {TNotice::NoTargetFolder, "Wskazany w dialogu Opcje katalog docelowy nie istnieje."},
    {TNotice::NoSuggestions, "Użyj najpierw opcji Sugeruj nazwy."},
};

// One line a kind (WordedReason adds the details).
constexpr TWords<TStayKind> Kinds[] = {
    {TStayKind::NoSuggestion, "brak sugerowanej nazwy"},
    {TStayKind::InvalidName, "niepoprawna nazwa"},
    {TStayKind::SourceMissing, "plik nie istnieje"},
    {TStayKind::FolderMissing, "katalog docelowy nie istnieje"},
    {TStayKind::TargetExists, "plik o nowej nazwie już istnieje"},
    {TStayKind::NameTooLong, "nazwa jest za długa"},
    {TStayKind::PermissionDenied, "brak uprawnień"},
    {TStayKind::NoSpace, "brak miejsca na dysku docelowym"},
    {TStayKind::NotAFile, "to nie jest zwykły plik"},
    {TStayKind::SourceChanged, "plik zmienił się podczas przenoszenia"},
    {TStayKind::BothKept, "nie można usunąć pliku źródłowego: zostały oba pliki"},
    {TStayKind::Interrupted, "przerwano"},
    {TStayKind::UnderTemporaryName, "plik został pod nazwą tymczasową"},
    {TStayKind::NoTemporaryName, "wszystkie nazwy tymczasowe są zajęte"},
    {TStayKind::NameNotAllowed, "niedozwolone w systemie plików"},
    {TStayKind::NameTooLongFor, "nazwa za długa dla systemu plików"},
    {TStayKind::MoveFailed, "nie udało się przenieść pliku"},
    {TStayKind::ProgramLeftover, "to pozostałość przerwanego przenoszenia, nie utwór"},
    {TStayKind::ChangedSince, "plik zmienił się od tamtej pory"},
    {TStayKind::Gone, "pliku już nie ma"},
    {TStayKind::OldNameTaken, "poprzednia nazwa jest zajęta"},
};

// "%" is what the rule names (RuleValue); the lengths are counted (Counted).
constexpr TWords<platform::NameProblemKind> Rules[] = {
    {platform::NameProblemKind::RefusedCharacter, "znak '%'"},
    {platform::NameProblemKind::ControlCharacter, "znak sterujący 0x%"},
    {platform::NameProblemKind::EndsInDot, "kropka na końcu nazwy"},
    {platform::NameProblemKind::EndsInBlank, "odstęp na końcu nazwy"},
    {platform::NameProblemKind::DeviceName, "nazwa urządzenia '%'"},
    {platform::NameProblemKind::NotAscii, "znak '%' (dozwolone są tylko znaki ASCII)"},
};

// The three forms a Polish word takes after a number: 1 bajt, 2 bajty (22, 104), 5 bajtów (12, 25).
struct TForms {
    // These are views, so the text must outlive the object, as string literals do.
    std::string_view One;
    std::string_view Few;
    std::string_view Many;

    std::string_view For(std::size_t count) const
    {
        // The last digit picks the few form unless the last two digits are 12 to 14: 22 and 104
        // take it, 112 does not. Only exactly 1 is singular, so 21 and 101 take the many form, and
        // so does 0.
        const std::size_t units = count % 10;
        const std::size_t tens = count % 100;
        const bool isFew = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
        return count == 1 ? One : isFew ? Few : Many;
    }
};

// A count with its noun in the form Polish gives it. (The companion's catalogue takes the rules'
// forms from the calls as written here: cli/po/ReasonEntries.cmake.)
std::string Counted(std::size_t count, const TForms& noun)
{
    return std::to_string(count) + " " + std::string(noun.For(count));
}
std::string Counted(std::size_t count, std::string_view one, std::string_view few, std::string_view many)
{
    // The forms are needed only during this call, since the result is a string with its own copy
    // of the noun.
    return Counted(count, TForms{one, few, many});
}

constexpr TForms Files{"plik", "pliki", "plików"};
// The verb agrees with the number: "otrzymał 1 plik", "otrzymały 2 pliki", "otrzymało 5 plików".
constexpr TForms GotNewNames{"Nową nazwę otrzymał", "Nowe nazwy otrzymały", "Nowe nazwy otrzymało"};
constexpr TForms Stayed{"na liście został", "na liście zostały", "na liście zostało"};

class TPolish : public IReasonWords {
public:
    std::string_view Kind(TStayKind kind) const override { return PolishReasonWords(kind); }
    std::string Rule(const platform::NameProblem& rule) const override
    {
        using platform::NameProblemKind;
        // The two length rules have no row in Rules because their noun changes with the number, so
        // they must be handled before the lookup below. A Length of 255 bytes gives "255 bajtów".
        if (rule.Kind == NameProblemKind::TooManyUtf16Units) {
            return Counted(rule.Length, "jednostka UTF-16", "jednostki UTF-16", "jednostek UTF-16");
        }
        if (rule.Kind == NameProblemKind::TooManyBytes) {
            return Counted(rule.Length, "bajt", "bajty", "bajtów");
        }
        return Filled(WordsOf(Rules, rule.Kind), RuleValue(rule));
    }
    std::string_view ErrorNumber() const override { return "błąd"; }
};

}  // namespace

std::string_view NoticeText(TNotice notice) { return WordsOf(Notices, notice); }

std::string_view PolishReasonWords(TStayKind kind) { return WordsOf(Kinds, kind); }

std::string PolishReason(const TStayReason& reason) { return WordedReason(reason, TPolish()); }

std::string PolishRunSummary(const TRunSummary& summary)
{
    // A file that had its new name already is as done as one that got it.
    const std::size_t done = summary.Moved() + summary.Unchanged();
    // Zero has a sentence of its own. Otherwise the same count picks both verb and noun, which
    // keeps them in agreement: 2 gives "Nowe nazwy otrzymały 2 pliki", 5 gives "Nowe nazwy
    // otrzymało 5 plików".
    std::string text = done == 0 ? std::string("Żaden plik nie otrzymał nowej nazwy")
                                 : std::string(GotNewNames.For(done)) + " " + Counted(done, Files);
    // Zero is not singled out here and would read "na liście zostało 0 plików:". The colon leads
    // into the group lines.
    text += ", " + std::string(Stayed.For(summary.Stayed())) + " " + Counted(summary.Stayed(), Files) + ":";
    // The lines keep the order of Groups(), each with its count after the reason.
    for (const TRunSummary::TGroup& group : summary.Groups())
        text += "\n• " + PolishReason(group.Reason) + " – " + std::to_string(group.Count);
    return text;
}

}  // namespace sonikor
