#pragma once

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStyle>

#include <string>

class QWidget;

namespace sonikor {

// The forms are designed for an 8-point sans-serif font, 11 pixels high.
inline constexpr int DesignFontPixels = 11;

// The program's own 32 x 32 icon.
QPixmap ProgramPicture();

QFont FormFont(int pixelHeight = DesignFontPixels);
// Places a control at its designed coordinates.
void Place(QWidget& control, int left, int top, int width, int height);
// A label or check box whose text needs more room than designed in the system font grows to fit
// it, so that no text is cut. True when it grew.
bool GrowToFit(QWidget& control);
// An edit box's background in one of the palette's colours (window or button face).
void SetBackground(QWidget& control, QPalette::ColorRole role);
QIcon StandardIcon(QStyle::StandardPixmap picture);
// Controls without a caption of their own are found by their name.
void NameForAccessibility(QWidget& control);

// The frame around a top-level window's client area; empty while the window isn't shown.
QMargins FrameMargins(const QWidget& window);
// A dialog placed over the centre of its owner: top first, then left, from the outer rectangles,
// every half dropping its remainder.
QPoint CentreOver(const QRect& ownerOuter, const QSize& dialogOuter);

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A path as the core keeps it, from the text Qt gives: the file system's own bytes on POSIX (a
// name that isn't UTF-8 keeps them); on Windows UTF-8 with the system's separators.
std::string PathFromQt(const QString& path);
QString PathToQt(const std::string& path);

}  // namespace sonikor
