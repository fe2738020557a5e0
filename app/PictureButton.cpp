/*
 * Draws a push button by hand: the style paints the bevel and focus frame, while the picture and
 * caption are placed here as one centred group. ContentWidth measures that group for both the size
 * hint and the painting, so a change to the layout must keep the two in step.
 */
#include "app/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace sonikor {

namespace {

// The bevel's own border on each side.
constexpr int Border = 2;

}  // namespace

TPictureButton::TPictureButton(const QIcon& picture, const QString& caption, QWidget* parent)
    : QPushButton(picture, caption, parent)
{
    setIconSize({PictureSize, PictureSize});
    // Enter presses the focused button, as Space does.
    setAutoDefault(true);
}

int TPictureButton::ContentWidth() const
{
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    if (icon().isNull())
        return textWidth;
    return PictureSize + (textWidth > 0 ? Spacing + textWidth : 0);
}

QSize TPictureButton::sizeHint() const
{
    // The bevel's border on each side and one pixel of air.
    const int height = std::max(PictureSize, fontMetrics().height()) + 2 * Border + 1;
    return {ContentWidth() + 2 * Border + 1, height};
}

void TPictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With text and picture emptied in the option, the style is left with nothing but the bevel to
    // draw.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const bool enabled = isEnabled();
    const int shift = isDown() ? 1 : 0;
    // A 96-pixel button with a 50-pixel caption holds 16 + 2 + 50 = 68 pixels, so the picture
    // starts at (96 - 68) / 2 = 14 and the caption at 32; pressing moves both by one.
    int left = (width() - ContentWidth()) / 2 + shift;
    const int middle = height() / 2 + shift;
    if (!icon().isNull()) {
        const QPixmap picture =
            icon().pixmap(iconSize(), devicePixelRatio(), enabled ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(left, middle - PictureSize / 2, picture);
        left += PictureSize + Spacing;
    }
    if (!text().isEmpty()) {
        // Two more pixels of height lower the vertical centre by one, in step with the picture.
        const QRect textRect(left, 0, width() - left, height() + 2 * shift);
        painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.palette,
                             enabled, text(), QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(Border + 1, Border + 1, -(Border + 1), -(Border + 1));
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace sonikor
