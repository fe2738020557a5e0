/*
 * Keeps the range and position in its own fields and passes them to the Qt bar through Show()
 * after each change.
 */
#include "app/ProgressBar.h"

#include <QCoreApplication>

#include <algorithm>

namespace sonikor {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    Show();
}

void TProgressBar::SetMin(int value)
{
    min = value;
    Show();
}

void TProgressBar::SetMax(int value)
{
    max = value;
    Show();
}

void TProgressBar::SetPosition(int value)
{
    position = value;
    Show();
}

void TProgressBar::LetEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressBar::Show()
{
    // Between SetMin(200) and SetMax(300) the old maximum of 100 is below the minimum, a range
    // std::clamp must not be given.
    if (min <= max)
        position = std::clamp(position, min, max);
    if (max > min) {
        setRange(min, max);
        setValue(position);
    } else {
        setRange(0, 1);
        setValue(1);
    }
}

}  // namespace sonikor
