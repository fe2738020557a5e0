#pragma once

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyle>

#include <string>

class QLineEdit;
class QWidget;

namespace sonikor {

// The forms are designed for an 8-point sans-serif font, 11 pixels high.
inline constexpr int DesignFontPixels = 11;

// The program's own 32 x 32 icon.
QPixmap ProgramPicture();

QFont FormFont(int pixelHeight = DesignFontPixels);
// Places a control at its designed coordinates.
void Place(QWidget& control, int left, int top, int width, int height);
// A label or check box whose caption, as the style draws it, needs more room than designed grows
// by what it lacks, so that no text is cut. True when it grew.
bool GrowToFit(QWidget& control);
// An edit box's background in one of the palette's colours (window or button face).
void SetBackground(QWidget& control, QPalette::ColorRole role);
QIcon StandardIcon(QStyle::StandardPixmap picture);
// Controls without a caption of their own are found by their name.
void NameForAccessibility(QWidget& control);

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A path as the core keeps it, from the text Qt gives: the file system's own bytes on POSIX (a
// name that isn't UTF-8 keeps them); on Windows UTF-8 with the system's separators.
std::string PathFromQt(const QString& path);
QString PathToQt(const std::string& path);

// The bytes behind an edit box's text. Bytes that aren't UTF-8 can only be shown replaced, so
// they come back as they were put in for as long as the user leaves the text as shown; a text the
// user changed is taken as UTF-8.
class TExactText {
public:
    // Puts the bytes into the edit box.
    void Show(QLineEdit& edit, const std::string& bytes);
    // The bytes for the edit box's text now.
    std::string Bytes(const QString& text) const;

private:
    std::string bytes;
    QString shown;
};

}  // namespace sonikor
