#pragma once

#include <string>

#include "settings/FileFormats.h"

namespace sonikor {

// The ten options of a rename run, with their defaults, and two that the options dialog doesn't
// show, for the settings file and the companion's command line. The program holds exactly one current record (owned by the
// options dialog); every operation gets it at the moment it needs it.
struct TRenameOptions {
    std::string Klucz = "%1 - %2";  // rename key, placeholders %1..%7
    std::string Katalog;            // target folder when TenSam is off
    bool TenSam = true;             // rename in each file's own folder
    bool Podkatalogi = false;       // folder searches include subfolders
    std::string Artysta = "Nieznany";
    std::string Tytul = "Bez tytułu";
    std::string Album = "Bez tytułu";
    std::string NrSciezki = "0";
    std::string Rok = "0000";
    std::string Gatunek = "Nieznany";
    // Tags of versions 4 and 2 give their frames' values too; off, only version 3 tags do (the
    // others give the defaults). Read from the settings file, never written to it: the options
    // dialog doesn't show it.
    bool WszystkieWersje = true;
    // The code page of 8-bit tag text (874, 1250, ...; platform::AnsiToSystemText); 0: the
    // locale's. Read from the settings file like WszystkieWersje, never written to it; the
    // companion's --codepage overrides it.
    unsigned StronaKodowa = 0;
    // The formats a folder search, a drop and the file dialog list (FLAC, Ogg, Opus, M4A beside
    // MP3): MP3 alone by default. Read from the settings file like WszystkieWersje, never written
    // to it; the companion's --formats and --all-formats override it.
    TFileFormats Formaty;

    bool operator==(const TRenameOptions&) const = default;
};

}  // namespace sonikor
