#pragma once

#include <QGroupBox>

namespace sonikor {

// A group box drawn as the forms were designed: an etched frame whose top line runs through the
// middle of the caption. The style's own group box puts the caption above the frame, so the
// controls designed a few pixels below the line would touch it.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the frame's top line runs, from the top of the box.
    int FrameTop() const;
};

}  // namespace sonikor
