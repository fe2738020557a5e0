#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

namespace sonikor {

struct TDesktop;

enum class TUrlType { Http, Mail, Ftp, Custom };

// The address a link opens: its kind's prefix joined to url as it stands, nothing encoded or
// trimmed; a mail link always carries "?Subject=", also with an empty subject.
QString LinkAddress(TUrlType type, const QString& url, const QString& mailSubject, const QString& customUrlType);

// A label that looks like a hyperlink, changes colour under the mouse and opens its address when
// clicked.
class TRUrllabel : public QLabel {
    Q_OBJECT
public:
    using TNotify = std::function<void(TRUrllabel* sender)>;

    static inline const QColor LinkColor{0, 0, 255};
    static inline const QColor DefaultActiveColor{255, 0, 0};

    TRUrllabel(TDesktop& desktop, QWidget* parent = nullptr);

    // Called after the colour change, if any, when the mouse has entered or left the label.
    TNotify OnMouseEnter;
    TNotify OnMouseLeave;

    bool DetectMouse() const { return detectMouse; }
    void SetDetectMouse(bool value) { detectMouse = value; }
    TUrlType UrlType() const { return urlType; }
    void SetUrlType(TUrlType value) { urlType = value; }
    const QString& URL() const { return url; }
    void SetURL(const QString& value);
    const QString& CustomUrlType() const { return customUrlType; }
    void SetCustomUrlType(const QString& value) { customUrlType = value; }
    const QColor& ActiveColor() const { return activeColor; }
    void SetActiveColor(const QColor& value) { activeColor = value; }
    const QString& MailSubject() const { return mailSubject; }
    // Only a mail link has a subject; on any other kind this says so and keeps the old subject.
    void SetMailSubject(const QString& value);

    QColor FontColor() const;
    void SetFontColor(const QColor& colour);
    QString Address() const;
    // Opens the address with the desktop's handler.
    void Click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDesktop& desktop;
    bool detectMouse = true;
    TUrlType urlType = TUrlType::Http;
    QString url;
    QString customUrlType;
    QColor activeColor = DefaultActiveColor;
    QString mailSubject;
    bool pressed = false;
};

}  // namespace sonikor
