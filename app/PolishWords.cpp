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

// A count with its noun in the form Polish gives it: 1 bajt, 2 bajty, 5 bajtów, 22 bajty.
std::string Counted(std::size_t count, std::string_view one, std::string_view few, std::string_view many)
{
    const std::size_t units = count % 10;
    const std::size_t tens = count % 100;
    const bool isFew = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
    return std::to_string(count) + " " + std::string(count == 1 ? one : isFew ? few : many);
}

class TPolish : public IReasonWords {
public:
    std::string_view Kind(TStayKind kind) const override { return PolishReasonWords(kind); }
    std::string Rule(const platform::NameProblem& rule) const override
    {
        using platform::NameProblemKind;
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

}  // namespace sonikor
