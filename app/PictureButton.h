#pragma once

#include <QPushButton>

namespace sonikor {

// A push button with a small picture left of its caption, 2 pixels between them, the two centred
// together. The style's own label layout keeps wide margins that would cut the captions of the
// designed 96-pixel buttons in the system font.
class TPictureButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int PictureSize = 16;
    static constexpr int Spacing = 2;

    TPictureButton(const QIcon& picture, const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int ContentWidth() const;
};

}  // namespace sonikor
