#include <QApplication>

#include "app/Application.h"
#include "app/Desktop.h"
#include "app/Edycyjny.h"
#include "app/Glowny.h"
#include "app/Informacyjny.h"
#include "app/Opcjonalny.h"
#include "settings/SettingsFile.h"

// The program takes no arguments of its own; Qt's platform arguments pass through to Qt.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    sonikor::SetUpApplication(application);
    // The installed desktop entry's id, so that Wayland desktops match the window to its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.sonikor"));

    sonikor::TDesktop desktop = sonikor::SystemDesktop();
    const std::string iniPath = sonikor::SettingsFilePath();

    // The four forms, in this order, each once, living until the end.
    sonikor::TGlowna glowna(iniPath, desktop);
    sonikor::TOpcjonalna opcjonalna(iniPath, glowna, glowna, desktop);
    sonikor::TInformacyjna informacyjna(desktop, &glowna);
    sonikor::TEdycyjna edycyjna(glowna.FileList(), &glowna);
    glowna.SetDialogs(opcjonalna, informacyjna, edycyjna);

    glowna.show();
    return QApplication::exec();
}
