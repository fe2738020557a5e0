#include <QApplication>

#include "app/Glowny.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonikor"));
    sonikor::TGlowna glowna;
    glowna.show();
    return QApplication::exec();
}
