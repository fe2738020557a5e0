#pragma once

#include <string>
#include <vector>

#include "workflow/Feedback.h"

namespace sonikor::test {

// Records each call as "min 0", "max 3", "position 1" and reads back the last position.
class RecordingProgress : public IProgress {
public:
    std::vector<std::string> Calls;

    void SetMin(int value) override { Calls.push_back("min " + std::to_string(value)); }
    void SetMax(int value) override { Calls.push_back("max " + std::to_string(value)); }
    void SetPosition(int value) override
    {
        position = value;
        Calls.push_back("position " + std::to_string(value));
    }
    // Gives 0 until a position is set; SetMin and SetMax don't move it.
    int Position() const override { return position; }

private:
    int position = 0;
};

class RecordingMessages : public IMessages {
public:
    std::vector<TNotice> Notices;
    void Information(TNotice notice) override { Notices.push_back(notice); }
};

}  // namespace sonikor::test
