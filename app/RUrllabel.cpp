/*
 * Turns mouse events on a label into colour changes and an opened address. A left press followed
 * by a left release inside the label calls Click(), which builds the address from the current
 * fields through LinkAddress() and hands it to the desktop. The address isn't stored, so a changed
 * URL or kind counts from the next click.
 */
#include "app/RUrllabel.h"

#include <QMouseEvent>

#include "app/Desktop.h"
#include "app/ProgramInfo.h"

namespace sonikor {

QString LinkAddress(TUrlType type, const QString& url, const QString& mailSubject, const QString& customUrlType)
{
    switch (type) {
    case TUrlType::Http:
        return QStringLiteral("http://") + url;
    case TUrlType::Mail:
        return QStringLiteral("mailto:") + url + QStringLiteral("?Subject=") + mailSubject;
    case TUrlType::Ftp:
        return QStringLiteral("ftp://") + url;
    case TUrlType::Custom:
        return customUrlType + url;
    }
    return url;
}

TRUrllabel::TRUrllabel(TDesktop& desktop_, QWidget* parent) : QLabel(parent), desktop(desktop_)
{
    SetFontColor(LinkColor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

void TRUrllabel::SetURL(const QString& value)
{
    if (value != url)
        url = value;
}

void TRUrllabel::SetMailSubject(const QString& value)
{
    // The kind has to be set to Mail before the subject; a subject already stored survives a later
    // change of kind, but LinkAddress() uses it for mail links alone.
    if (urlType != TUrlType::Mail) {
        desktop.ShowMessage(this, QMessageBox::NoIcon, QString::fromUtf8(ProgramTitle),
                            QStringLiteral("Must be only on MAIL type"));
        return;
    }
    mailSubject = value;
}

QColor TRUrllabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TRUrllabel::SetFontColor(const QColor& colour)
{
    QPalette changed = palette();
    // A palette keeps a colour per state; setting one group alone would let the link change colour
    // when its window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        changed.setColor(group, QPalette::WindowText, colour);
    setPalette(changed);
}

QString TRUrllabel::Address() const
{
    return LinkAddress(urlType, url, mailSubject, customUrlType);
}

void TRUrllabel::Click()
{
    desktop.OpenAddress(Address());
}

void TRUrllabel::enterEvent(QEnterEvent* event)
{
    if (detectMouse)
        SetFontColor(activeColor);
    QLabel::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRUrllabel::leaveEvent(QEvent* event)
{
    // Back to the link colour, whatever the colour was before the mouse came.
    if (detectMouse)
        SetFontColor(LinkColor);
    QLabel::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRUrllabel::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TRUrllabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the label before letting go cancels the click. The flag is cleared on any
    // release, so one press gives at most one click.
    const bool click = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (click)
        Click();
}

}  // namespace sonikor
