#pragma once

#include <QMainWindow>

namespace sonikor {

// The main window.
class TGlowna : public QMainWindow {
    Q_OBJECT
public:
    explicit TGlowna(QWidget* parent = nullptr);
};

}  // namespace sonikor
