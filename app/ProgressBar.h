#pragma once

#include <QProgressBar>

#include "workflow/Feedback.h"

namespace sonikor {

// The progress bar of a run. It keeps the range and position as the run sets them, the position
// held inside the range as the platform's bar does; an empty range (0..0, a run of one row) is
// drawn full rather than as a busy bar.
class TProgressBar : public QProgressBar, public IProgress {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetPosition(int value) override;
    int Position() const override { return position; }
    // The window repaints and handles its other events; input waits until the run ends.
    void LetEventsRun() override;
    int Min() const { return min; }
    int Max() const { return max; }

private:
    void Show();

    int min = 0;
    int max = 100;
    int position = 0;
};

}  // namespace sonikor
