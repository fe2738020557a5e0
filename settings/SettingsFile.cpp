#include "settings/SettingsFile.h"

#include <array>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolders.h"
#include "settings/IniFile.h"
#include "settings/InstallFolders.h"

namespace sonikor {
namespace {

constexpr const char* SettingsFileName = "Sonikor.ini";
constexpr std::string_view OptionsSection = "Opcje";
constexpr std::string_view GeometrySection = "GlowneOkno";

// Whether a save writes a key of section Opcje. A key that the options dialog doesn't show is
// read with the ten options but never written: a save leaves its line as the user wrote it.
enum class Saved { Always, Never };

// The keys of section Opcje in the order they are read and written; a key's default is its
// field's value in a default-constructed record. An unsigned field is a code page, read as
// --codepage takes one (platform::ParseCodePage); a list of formats is read as --formats takes
// one, but for the words it doesn't know, which are passed over.
struct OptionKey {
    std::string_view Key;
    std::variant<std::string TRenameOptions::*, bool TRenameOptions::*, unsigned TRenameOptions::*,
                 TFileFormats TRenameOptions::*>
        Field;
    Saved Written = Saved::Always;
};

constexpr std::array<OptionKey, 13> OptionKeys = {{
    {"Klucz", &TRenameOptions::Klucz},
    {"Katalog", &TRenameOptions::Katalog},
    {"Artysta", &TRenameOptions::Artysta},
    {"Tytul", &TRenameOptions::Tytul},
    {"Album", &TRenameOptions::Album},
    {"NrSciezki", &TRenameOptions::NrSciezki},
    {"Rok", &TRenameOptions::Rok},
    {"Gatunek", &TRenameOptions::Gatunek},
    {"Podkatalogi", &TRenameOptions::Podkatalogi},
    {"TenSam", &TRenameOptions::TenSam},
    {"WszystkieWersje", &TRenameOptions::WszystkieWersje, Saved::Never},
    {"StronaKodowa", &TRenameOptions::StronaKodowa, Saved::Never},
    {"Formaty", &TRenameOptions::Formaty, Saved::Never},
}};

// A key's value as read, or the default when the file lacks it or holds no value of its kind.
std::string ReadValue(const TIniFile& ini, std::string_view key, const std::string& fallback)
{
    return ini.ReadString(OptionsSection, key, fallback);
}
bool ReadValue(const TIniFile& ini, std::string_view key, bool fallback)
{
    return ini.ReadBool(OptionsSection, key, fallback);
}
unsigned ReadValue(const TIniFile& ini, std::string_view key, unsigned fallback)
{
    return platform::ParseCodePage(ini.ReadString(OptionsSection, key, "")).value_or(fallback);
}

TFileFormats ReadValue(const TIniFile& ini, std::string_view key, TFileFormats fallback)
{
    return ParseFormats(ini.ReadString(OptionsSection, key, ""), TUnknownFormat::PassedOver).value_or(fallback);
}

std::string ValueText(const std::string& value) { return value; }
std::string ValueText(bool value) { return TIniFile::BoolText(value); }
std::string ValueText(unsigned codePage) { return std::to_string(codePage); }
std::string ValueText(TFileFormats formats) { return formats.Text(); }

// The keys of section GlowneOkno in their order. A missing key takes its field's value at that
// moment: X2 and Y2 are first set from the X1 and Y1 just read plus Extra.
struct GeometryKey {
    std::string_view Key;
    std::int32_t TWindowGeometry::*Field;
    std::int32_t TWindowGeometry::*Base = nullptr;
    std::int32_t Extra = 0;
};

constexpr std::array<GeometryKey, 8> GeometryKeys = {{
    {"X1", &TWindowGeometry::X1},
    {"X2", &TWindowGeometry::X2, &TWindowGeometry::X1, 640},
    {"Y1", &TWindowGeometry::Y1},
    {"Y2", &TWindowGeometry::Y2, &TWindowGeometry::Y1, 370},
    {"Max", &TWindowGeometry::Max},
    {"Kolumna1", &TWindowGeometry::Kolumna1},
    {"Kolumna2", &TWindowGeometry::Kolumna2},
    {"Kolumna3", &TWindowGeometry::Kolumna3},
}};

// 32-bit wrap-around, as the window system's integers behave, instead of signed overflow.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The user's own folder of this program's settings; empty where the system has none.
std::string UserSettingsFolder()
{
    const std::string configFolder = platform::UserConfigFolder();
    return configFolder.empty() ? std::string() : configFolder + "/sonikor";
}

// The per-user folder is the program's own to make, on the first save as the user expects of a
// desktop program. Any other folder was chosen by the user, and a missing one stays a write error.
void CreateUserSettingsFolder(const std::string& iniPath)
{
    const std::string folder = UserSettingsFolder();
    if (!folder.empty() && iniPath == folder + "/" + SettingsFileName) {
        platform::CreatePrivateFolders(folder);
    }
}

// Writes one section's keys as one update. The file is read afresh under the update's lock; a
// save that finds no memory for the file is a failed save, never an escaping exception (the
// window saves its geometry while it is destroyed).
void WriteSection(const std::string& iniPath, std::string_view section, const std::vector<TIniFile::TKeyValue>& values)
{
    try {
        TIniFile(iniPath).WriteValues(section, values);
    } catch (const std::bad_alloc&) {
        throw EIniFileException(iniPath);
    }
}

}  // namespace

std::string SettingsFilePath()
{
    return SettingsFilePathOf(platform::ExecutablePath(), InstalledProgramFolder());
}

std::string SettingsFilePathOf(const std::string& programPath, const std::string& installedFolder)
{
    const std::string folder(platform::FolderPart(programPath));
    const std::string beside = folder + SettingsFileName;
    if (platform::IsExistingFile(beside)) {
        return beside;
    }
    const std::string userFolder = UserSettingsFolder();
    // An installed program's folder belongs to the system, even when root could write into it.
    if (userFolder.empty() || (platform::IsWritableFolder(folder) && !platform::IsSameFolder(folder, installedFolder))) {
        return beside;
    }
    return userFolder + "/" + SettingsFileName;
}

void LoadOptions(const std::string& iniPath, TRenameOptions& options)
{
    const TIniFile ini(iniPath);
    const TRenameOptions defaults;
    for (const OptionKey& entry : OptionKeys) {
        std::visit([&](auto field) { options.*field = ReadValue(ini, entry.Key, defaults.*field); }, entry.Field);
    }
}

void SaveOptions(const std::string& iniPath, const TRenameOptions& options)
{
    CreateUserSettingsFolder(iniPath);
    std::vector<TIniFile::TKeyValue> values;
    for (const OptionKey& entry : OptionKeys) {
        if (entry.Written == Saved::Always) {
            std::visit([&](auto field) { values.push_back({entry.Key, ValueText(options.*field)}); }, entry.Field);
        }
    }
    WriteSection(iniPath, OptionsSection, values);
}

TWindowGeometry LoadWindowGeometry(const std::string& iniPath, std::int32_t defaultX1, std::int32_t defaultY1)
{
    const TIniFile ini(iniPath);
    TWindowGeometry geometry;
    geometry.X1 = defaultX1;
    geometry.Y1 = defaultY1;
    for (const GeometryKey& entry : GeometryKeys) {
        if (entry.Base) {
            geometry.*entry.Field = WrappingAdd(geometry.*entry.Base, entry.Extra);
        }
        geometry.*entry.Field = ini.ReadInteger(GeometrySection, entry.Key, geometry.*entry.Field);
    }
    return geometry;
}

void SaveWindowGeometry(const std::string& iniPath, const TWindowGeometry& geometry)
{
    CreateUserSettingsFolder(iniPath);
    std::vector<TIniFile::TKeyValue> values;
    for (const GeometryKey& entry : GeometryKeys) {
        values.push_back({entry.Key, TIniFile::IntegerText(geometry.*entry.Field)});
    }
    WriteSection(iniPath, GeometrySection, values);
}

}  // namespace sonikor
