#pragma once

#include <climits>
#include <cstddef>

namespace sonikor {

// The progress bar of a run: set, and read back.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    virtual void SetPosition(int value) = 0;
    virtual int Position() const = 0;
    // Called between the applied steps of a long run, a few tens of milliseconds apart: a window
    // handles its pending events here (the user's input waits until the run ends).
    virtual void LetEventsRun() {}
};

// The last position of a progress bar over count steps: count - 1, at most INT_MAX; 0 for none.
inline int ProgressMax(std::size_t count)
{
    if (count == 0) {
        return 0;
    }
    return count - 1 > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count - 1);
}

// A run nobody watches (the command line, the benchmarks): the position is only kept.
class TUnwatchedProgress : public IProgress {
public:
    void SetMin(int) override {}
    void SetMax(int) override {}
    void SetPosition(int value) override { position = value; }
    int Position() const override { return position; }

private:
    int position = 0;
};

// What the workflow tells the user when a command can't run; each front end has its words.
enum class TNotice {
    NoKey,           // the rename key is empty
    NoTargetFolder,  // the target folder of the options doesn't exist
    NoSuggestions,   // the rename found the first row without a suggestion
    Count            // not a notice: how many there are
};

inline constexpr std::size_t NoticeCount = static_cast<std::size_t>(TNotice::Count);

// The window shows a notice in an information box. The core never shows anything itself.
class IMessages {
public:
    virtual ~IMessages() = default;
    virtual void Information(TNotice notice) = 0;
};

}  // namespace sonikor
