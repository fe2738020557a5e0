#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <new>

#include "app/Application.h"
#include "app/Desktop.h"
#include "app/Edycyjny.h"
#include "app/Glowny.h"
#include "app/Informacyjny.h"
#include "app/Opcjonalny.h"
#include "app/ProgramInfo.h"
#include "app/StartPaths.h"
#include "platform/FileSystem.h"
#include "settings/SettingsFile.h"

namespace {

// Ends the program for a reason that nothing else caught: on standard error and in a message box.
int EndWith(const char* reason) noexcept
{
    std::fprintf(stderr, "sonikor: %s\n", reason);
    try {
        QMessageBox::critical(nullptr, QString::fromUtf8(sonikor::ProgramTitle), QString::fromUtf8(reason));
    } catch (...) {
    }
    return 1;
}

}  // namespace

// Qt takes its own options (-platform, -style, ...) out of the arguments; the rest name files and
// folders to add.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::vector<std::string> arguments = sonikor::ProgramArguments(argc, argv);
    sonikor::SetUpApplication(application);
    // The installed desktop entry's id, so that Wayland desktops match the window to its entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.sonikor"));

    // Whatever escapes the forms ends the program with its reason, never with an abort.
    try {
        sonikor::TDesktop desktop = sonikor::SystemDesktop();
        const std::string iniPath = sonikor::SettingsFilePath();

        // The four forms, in this order, each once, living until the end.
        sonikor::TGlowna glowna(iniPath, desktop);
        sonikor::TOpcjonalna opcjonalna(iniPath, glowna, glowna, desktop);
        sonikor::TInformacyjna informacyjna(desktop, &glowna);
        sonikor::TEdycyjna edycyjna(glowna.FileList(), &glowna);
        glowna.SetDialogs(opcjonalna, informacyjna, edycyjna);

        glowna.show();
        // As if dropped on the window: folders are searched by the subfolder option.
        glowna.FormDropFiles(sonikor::StartPaths(arguments, sonikor::platform::CurrentFolder()));
        return QApplication::exec();
    } catch (const std::bad_alloc&) {
        return EndWith("Out of memory");
    } catch (const std::exception& error) {
        return EndWith(error.what());
    } catch (...) {
        return EndWith("Unexpected error");
    }
}
