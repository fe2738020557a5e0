// A Qt plugin that the test loads into the installed program (QT_QPA_GENERIC_PLUGINS): once the
// main window is on the screen it reports how many rows its list holds and closes it the way the
// window system does when the user closes it, and it reports every message box that comes up
// instead of waiting for a click on it.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Report(const QString& line)
{
    std::fprintf(stderr, "window-closer: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

class TWindowCloser : public QObject {
public:
    TWindowCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] { Look(); });
        timer.start(50);
    }

private:
    void Look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                Report("message: " + box->windowTitle() + ": " + box->text());
                box->done(0);
            }
        }
        if (closed) {
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QMainWindow*>(widget);
            if (window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
                Report("desktop file name: " + QGuiApplication::desktopFileName());
                if (const auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("Lista")))
                    Report("rows: " + QString::number(list->model()->rowCount()));
                Report("closing the main window");
                closed = true;
                // Through the platform window, as a close from the window manager arrives; queued,
                // so that a message box shown while closing finds this timer free to look at it.
                QWindow* handle = window->windowHandle();
                QMetaObject::invokeMethod(handle, [handle] { handle->close(); }, Qt::QueuedConnection);
                return;
            }
        }
    }

    QTimer timer;
    bool closed = false;
};

}  // namespace

class TWindowCloserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowCloser.json")

public:
    QObject* create(const QString&, const QString&) override { return new TWindowCloser; }
};

#include "WindowCloser.moc"
