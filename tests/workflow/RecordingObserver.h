#pragma once

#include <string>
#include <vector>

#include "workflow/FileList.h"

namespace sonikor::test {

// Writes each notification as a short line ("append 0-2", "reset", ...) and checks that the list
// is in its new state by the time an End call arrives.
class RecordingObserver : public IFileListObserver {
public:
    explicit RecordingObserver(const TFileList& observed) : list(observed) {}

    std::vector<std::string> Events;

    void BeginAppend(std::size_t first, std::size_t last) override { Add("append", first, last); }
    void EndAppend() override { Events.push_back("end append " + std::to_string(list.Count())); }
    void BeginRemove(std::size_t first, std::size_t last) override { Add("remove", first, last); }
    void EndRemove() override { Events.push_back("end remove " + std::to_string(list.Count())); }
    void BeginReset() override { Events.push_back("reset"); }
    void EndReset() override { Events.push_back("end reset " + std::to_string(list.Count())); }
    void RowsChanged(std::size_t first, std::size_t last) override { Add("names", first, last); }
    void SelectionChanged(std::size_t first, std::size_t last) override { Add("selection", first, last); }

private:
    void Add(const char* what, std::size_t first, std::size_t last)
    {
        Events.push_back(std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last));
    }
    const TFileList& list;
};

}  // namespace sonikor::test
