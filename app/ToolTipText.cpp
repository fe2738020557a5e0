#include "app/ToolTipText.h"

#include <QScreen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace sonikor {

namespace {

// On each side of a tooltip: room for the tip's own frame and a little air.
constexpr int ScreenMargin = 24;

QStringList BrokenLine(const QString& line, const QFont& font, int width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList parts;
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
        part.setLineWidth(width);
        parts << line.mid(part.textStart(), part.textLength());
    }
    layout.endLayout();
    if (parts.isEmpty())
        parts << QString();
    return parts;
}

}  // namespace

int ToolTipWidth(const QScreen& screen)
{
    return std::max(1, screen.availableGeometry().width() - 2 * ScreenMargin);
}

QString WrappedToolTip(const QStringList& lines, const QFont& font, int width)
{
    // Preformatted, so that the tooltip keeps the breaks made here and makes none of its own.
    QString html;
    for (const QString& line : lines) {
        QStringList parts = BrokenLine(line, font, width);
        for (QString& part : parts)
            part = part.toHtmlEscaped();
        html += QStringLiteral("<p style=\"white-space:pre; margin-top:0; margin-bottom:0\">") +
                parts.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    return html;
}

}  // namespace sonikor
