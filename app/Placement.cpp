#include "app/Placement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <utility>

namespace sonikor {

namespace {

// A window manager that keeps the window elsewhere (on the screen, say) has its way after this
// many tries.
constexpr int MaxAttempts = 4;

// The X11 events that tell of a window's frame or place: Expose, MapNotify, ReparentNotify,
// ConfigureNotify and PropertyNotify (the window manager's _NET_FRAME_EXTENTS). The high bit of
// the type marks an event sent by another client; bytes 4 to 7 name the window that receives it.
bool ConcernsWindow(const std::uint8_t* event, WId window)
{
    switch (event[0] & 0x7F) {
    case 12:
    case 19:
    case 21:
    case 22:
    case 28: {
        std::uint32_t receiver = 0;
        std::memcpy(&receiver, event + 4, sizeof receiver);
        return receiver == window;
    }
    default:
        return false;
    }
}

}  // namespace

QMargins FrameMargins(const QWidget& window)
{
    // The window's own record: the widget's copy is refreshed only when the window moves or is
    // resized, and a new frame may come with neither.
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QPoint CentreOver(const QRect& ownerOuter, const QSize& dialogOuter)
{
    const int top = ownerOuter.top() + ownerOuter.height() / 2 - dialogOuter.height() / 2;
    const int left = ownerOuter.left() + ownerOuter.width() / 2 - dialogOuter.width() / 2;
    return {left, top};
}

bool InNormalState(const QWidget& window)
{
    return !(window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

TOuterPlacement::TOuterPlacement(QWidget& window_) : window(window_)
{
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TOuterPlacement::~TOuterPlacement()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void TOuterPlacement::Place(TOuterFor outerFor_)
{
    outerFor = std::move(outerFor_);
    placing = true;
    attempts = 0;
    WatchWindow();
    // Until the window manager frames the window again, its last frame is the best guess.
    if (const QMargins now = FrameMargins(window); !now.isNull() && now != frame) {
        frame = now;
        if (OnFrameChanged)
            OnFrameChanged();
    }
    if (CompositorPlacesWindows()) {
        // Nothing would ever tell that the window stands where it was asked to.
        window.resize(Target().size());
        placing = false;
        return;
    }
    Apply();
}

QRect TOuterPlacement::Wanted() const
{
    return placing ? outerFor(frame) : QRect();
}

QRect TOuterPlacement::Target() const
{
    // A size the window can't take would never be reached.
    QRect client = outerFor(frame).marginsRemoved(frame);
    client.setSize(client.size().expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    return client;
}

void TOuterPlacement::Apply()
{
    requested = Target();
    window.setGeometry(requested);
}

void TOuterPlacement::CheckLater()
{
    WatchWindow();
    if (checkQueued)
        return;
    checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            checkQueued = false;
            Check();
        },
        Qt::QueuedConnection);
}

void TOuterPlacement::Check()
{
    if (!window.isVisible() || !InNormalState(window))
        return;
    // Before the window is on the screen, no frame only means none has been told yet.
    const bool mapped = window.testAttribute(Qt::WA_Mapped);
    QMargins now = FrameMargins(window);
    if (now.isNull() && !mapped)
        now = frame;
    if (now != frame) {
        const QRect outer = window.geometry().marginsAdded(frame);
        const bool firstFrame = frame.isNull();
        frame = now;
        if (OnFrameChanged)
            OnFrameChanged();
        if (placing)
            Apply();
        else if (firstFrame)
            // A frame told after the window was placed: its outer rectangle stays where it is.
            window.setGeometry(outer.marginsRemoved(frame));
        return;
    }
    if (!placing)
        return;
    const QRect geometry = window.geometry();
    if (frame.isNull() && mapped && geometry != requested) {
        // Moved or resized by someone else, and no frame is coming: nothing more to do.
        placing = false;
        return;
    }
    if (geometry != Target()) {
        if (++attempts > MaxAttempts)
            placing = false;
        else
            Apply();
        return;
    }
    if (mapped)
        placing = false;
}

void TOuterPlacement::WatchWindow()
{
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle == watchedHandle)
        return;
    handle->installEventFilter(this);
    watchedHandle = handle;
}

bool TOuterPlacement::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (watched == &window || watched == watchedHandle)
            CheckLater();
        break;
    default:
        break;
    }
    return false;
}

bool TOuterPlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    const WId id = window.internalWinId();
    if (id != 0 && eventType == "xcb_generic_event_t" && ConcernsWindow(static_cast<const std::uint8_t*>(message), id))
        CheckLater();
    return false;
}

}  // namespace sonikor
