#pragma once

#include <cstdint>
#include <string>

#include "settings/RenameOptions.h"

namespace sonikor {

// The settings file of the running program: SettingsFilePathOf its own executable file and the
// folder the build installs the programs into.
std::string SettingsFilePath();

// Where the settings of the program at programPath lie. "Sonikor.ini" beside the program when
// that file exists, or when the program's folder is writable by the running user and is not
// installedFolder (a build folder, a portable copy). Otherwise "sonikor/Sonikor.ini" in the
// user's configuration folder (platform::UserConfigFolder), which the first save creates; on a
// system without one (Windows), beside the program.
std::string SettingsFilePathOf(const std::string& programPath, const std::string& installedFolder);

// Reads section Opcje into options (the ten keys, then WszystkieWersje, StronaKodowa and Formaty);
// what the file doesn't hold gets its default. Throws std::bad_alloc when there is no memory to
// hold the file (as does LoadWindowGeometry), rather than give defaults in its place.
void LoadOptions(const std::string& iniPath, TRenameOptions& options);
// Writes all ten keys of section Opcje in their order, never WszystkieWersje, StronaKodowa or
// Formaty, as one update of the file; throws EIniFileException when that fails, with none of the
// keys written. This save and SaveWindowGeometry first create the user's settings folder when
// iniPath is the file in it (SettingsFilePathOf).
void SaveOptions(const std::string& iniPath, const TRenameOptions& options);

// The main window's geometry in section GlowneOkno. X2 and Y2 are the right and bottom edges:
// left + width and top + height.
struct TWindowGeometry {
    std::int32_t X1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y1 = 0;
    std::int32_t Y2 = 0;
    std::int32_t Max = 0;  // 0 normal, 1 minimised, 2 maximised
    std::int32_t Kolumna1 = 197;
    std::int32_t Kolumna2 = 197;
    std::int32_t Kolumna3 = 197;
    bool operator==(const TWindowGeometry&) const = default;
};

// Reads GlowneOkno; defaultX1 and defaultY1 are used when X1 or Y1 is missing, X2 defaults to the
// X1 read + 640 and Y2 to the Y1 read + 370.
TWindowGeometry LoadWindowGeometry(const std::string& iniPath, std::int32_t defaultX1, std::int32_t defaultY1);
// Writes GlowneOkno in its key order as one update; throws EIniFileException, with none of the
// keys written, when that fails.
void SaveWindowGeometry(const std::string& iniPath, const TWindowGeometry& geometry);

}  // namespace sonikor
