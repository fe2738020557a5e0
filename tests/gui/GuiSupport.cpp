#include "tests/gui/GuiSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace sonikor::test {

TFakeDesktop::TFakeDesktop()
{
    Desktop.RunPicker = [this](QFileDialog& picker) { return Picker(picker); };
    Desktop.ShowMessage = [this](QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
        Messages.push_back({owner, icon, caption, text});
    };
    Desktop.OpenAddress = [this](const QString& address) { Opened.push_back(address); };
}

QStringList TFakeDesktop::Texts() const
{
    QStringList texts;
    for (const TShownMessage& message : Messages)
        texts << message.Text;
    return texts;
}

TForms::TForms(const std::function<void(const std::string& iniPath)>& prepare) : Ini(Dir / "Sonikor.ini")
{
    if (prepare)
        prepare(Ini);
    Glowna = std::make_unique<TGlowna>(Ini, Fake.Desktop);
    Opcjonalna = std::make_unique<TOpcjonalna>(Ini, *Glowna, *Glowna, Fake.Desktop);
    Informacyjna = std::make_unique<TInformacyjna>(Fake.Desktop, Glowna.get());
    Edycyjna = std::make_unique<TEdycyjna>(Glowna->FileList(), Glowna.get());
    Glowna->SetDialogs(*Opcjonalna, *Informacyjna, *Edycyjna);
}

TForms::~TForms()
{
    End();
}

void TForms::End()
{
    Edycyjna.reset();
    Informacyjna.reset();
    Opcjonalna.reset();
    Glowna.reset();
}

WhenModal::WhenModal(std::function<void(QWidget* dialog)> action_) : action(std::move(action_)), timer(new QTimer)
{
    QObject::connect(timer, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        ran = true;
        action(dialog);
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    timer->start(10);
}

WhenModal::~WhenModal()
{
    delete timer;
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace sonikor::test
