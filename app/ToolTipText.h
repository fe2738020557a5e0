#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QScreen;

namespace sonikor {

// The widest a tooltip's text may be on a screen: the screen's width less a margin on each side.
int ToolTipWidth(const QScreen& screen);

// Lines of a tooltip as rich text, each shown as it is (markup in a name too) and broken where it
// would be wider than width pixels in font: at a blank or a "/" where it can, anywhere else
// otherwise. Each line is a paragraph, and its broken parts are joined by line breaks.
QString WrappedToolTip(const QStringList& lines, const QFont& font, int width);

}  // namespace sonikor
