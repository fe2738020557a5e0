#include "app/Application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/FormTools.h"
#include "app/ProgramInfo.h"

namespace sonikor {

void SetUpApplication(QApplication& application)
{
    // No display name: Qt would add it to every window title ("Opcjonalna — Sonikor").
    QApplication::setApplicationName(QString::fromUtf8(ProgramTitle));
    QApplication::setWindowIcon(QIcon(ProgramPicture()));

    // The interface is Polish whatever the system's language, Qt's file dialog included.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    auto* translator = new QTranslator(&application);
    if (translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace sonikor
