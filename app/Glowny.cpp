#include "app/Glowny.h"

namespace sonikor {

TGlowna::TGlowna(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Sonikor"));
    resize(632, 343);
}

}  // namespace sonikor
