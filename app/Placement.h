#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace sonikor {

// The frame the window manager puts around a top-level window, as far as it is known now; empty
// while the window isn't framed (not shown yet, no window manager, an offscreen platform).
QMargins FrameMargins(const QWidget& window);
// A dialog placed over the centre of its owner: top first, then left, from the outer rectangles,
// every half dropping its remainder.
QPoint CentreOver(const QRect& ownerOuter, const QSize& dialogOuter);
// Whether a top-level window is in the normal state: neither maximised, minimised nor full screen,
// the one state whose rectangle is its own placement.
bool InNormalState(const QWidget& window);
// Whether the compositor places every window and a program can't (Wayland): a window then only
// gets its size, and where it stands on the screen is not known to the program.
bool CompositorPlacesWindows();

// Brings a top-level window to an outer rectangle, frame included. An X11 window manager frames a
// window only after it is shown, and tells the frame when it likes, also after the window is on
// the screen; so the place is worked out again for every new frame until the window stands there,
// framed and mapped. Where the compositor places the windows, only the size is given.
class TOuterPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    // The outer rectangle for a frame: a centred window's place depends on its outer size.
    using TOuterFor = std::function<QRect(const QMargins& frame)>;

    explicit TOuterPlacement(QWidget& window);
    ~TOuterPlacement() override;
    TOuterPlacement(const TOuterPlacement&) = delete;
    TOuterPlacement& operator=(const TOuterPlacement&) = delete;

    // Places the window now with the frame known so far, and again whenever it changes, until
    // the window stands there framed, or (without a frame) until it is moved by someone else.
    void Place(TOuterFor outerFor);
    bool Placing() const { return placing; }
    // Where the window is being brought; only while Placing().
    QRect Wanted() const;
    // The window's frame in the normal state as last seen; empty until it is known.
    QMargins Frame() const { return frame; }

    // Runs when Frame() has changed, before the window is placed again.
    std::function<void()> OnFrameChanged;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Looks at the frame and the place again, after the events now waiting have been handled
    // (the toolkit's own handling of a native event comes after the filter sees it).
    void CheckLater();
    void Check();
    // The client rectangle for the outer one at the frame known now.
    QRect Target() const;
    void Apply();
    void WatchWindow();

    QWidget& window;
    QPointer<QObject> watchedHandle;
    TOuterFor outerFor;
    QMargins frame;
    QRect requested;        // the client rectangle last asked for
    bool placing = false;
    bool checkQueued = false;
    int attempts = 0;
};

}  // namespace sonikor
