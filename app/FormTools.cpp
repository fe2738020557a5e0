#include "app/FormTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

// The forms live in a static library, whose resource registration the linker would drop.
static void InitResources()
{
    Q_INIT_RESOURCE(sonikor);
}

namespace sonikor {

QPixmap ProgramPicture()
{
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QPixmap(QStringLiteral(":/sonikor/sonikor-32.png"));
}

QFont FormFont(int pixelHeight)
{
    // The forms were measured for a font of Arial's widths; a metric-compatible face keeps every
    // caption inside its designed control. Without it, the system's sans-serif is used.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void Place(QWidget& control, int left, int top, int width, int height)
{
    control.setGeometry(left, top, width, height);
}

namespace {

// What a label's or check box's caption covers as the style draws it: a check box's indicator,
// the gap and the text, as high as the taller of the two.
QSize CaptionSize(const QWidget& control)
{
    if (const auto* box = qobject_cast<const QCheckBox*>(&control)) {
        // The style's size hint adds padding around the focus frame that nothing is drawn in.
        QStyleOptionButton option;
        option.initFrom(box);
        const QStyle& style = *box->style();
        const QSize text = box->fontMetrics().size(Qt::TextShowMnemonic, box->text());
        return {style.pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                    style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box) + text.width(),
                std::max(style.pixelMetric(QStyle::PM_IndicatorHeight, &option, box), text.height())};
    }
    if (const auto* label = qobject_cast<const QLabel*>(&control); label && !label->wordWrap()) {
        // A label's size hint includes no margin of its own; measure the lines themselves.
        return label->sizeHint().expandedTo(label->fontMetrics().size(0, label->text()));
    }
    return control.sizeHint();
}

}  // namespace

bool GrowToFit(QWidget& control)
{
    const QSize grown = control.size().expandedTo(CaptionSize(control));
    if (grown == control.size())
        return false;
    control.resize(grown);
    return true;
}

void SetBackground(QWidget& control, QPalette::ColorRole role)
{
    QPalette palette = control.palette();
    const QColor colour = QApplication::palette().color(QPalette::Active, role);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control.setPalette(palette);
}

QIcon StandardIcon(QStyle::StandardPixmap picture)
{
    return QApplication::style()->standardIcon(picture);
}

void NameForAccessibility(QWidget& control)
{
    control.setAccessibleName(control.objectName());
}

QString ToQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text)
{
    return text.toStdString();
}

std::string PathFromQt(const QString& path)
{
#ifdef Q_OS_WIN
    // Qt's 8-bit file names are the ANSI code page there; the core's are UTF-8.
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

void TExactText::Show(QLineEdit& edit, const std::string& bytes_)
{
    bytes = bytes_;
    shown = ToQt(bytes);
    edit.setText(shown);
}

std::string TExactText::Bytes(const QString& text) const
{
    return text == shown ? bytes : FromQt(text);
}

QString PathToQt(const std::string& path)
{
#ifdef Q_OS_WIN
    return ToQt(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

}  // namespace sonikor
