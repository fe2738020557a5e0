#pragma once

#include <map>
#include <string>

#include "platform/FileStamp.h"

// The journals that recovery found settled (no move begun and not ended), each with its stamp at
// that moment, kept in a file of the journal folder so that the next recovery need not read them
// again. Journals only grow (RunJournal.h), so a journal whose stamp is still the same has not
// been written to since; any other is read. The file is only a shortcut: when it is missing, can't
// be read, is damaged, or is not the running user's own file that nobody else may write, nothing
// is taken for settled and every journal is read. Its lines are one JSON object each:
//   {"Settled": 1}                                   what the file is, in the first line
//   {"Run": "20250131-142233-123", STAMP}            that run's journal, settled at STAMP
namespace sonikor {

// "settled-journals" in folder: no journal's name, so pruning and the lists of runs pass it over.
std::string SettledJournalsPath(const std::string& folder);

class TSettledJournals {
public:
    // What the file of the journal folder remembers.
    explicit TSettledJournals(std::string journalFolder);

    // Whether the journal of run is as it was when it was found settled: now is its stamp now.
    bool Unchanged(const std::string& run, const platform::FileStamp& now) const;
    // This recovery found the journal of run settled at stamp (read before the journal was read,
    // and the same after). The journals it doesn't name are not remembered any more.
    void Settled(const std::string& run, const platform::FileStamp& stamp);
    // Replaces the file with what this recovery found, unless that is what it held. Nothing is
    // written where the file's name is taken by anything but the user's own file; a failure costs
    // the next recovery its shortcut and nothing else.
    void Save() const;

private:
    std::string path;
    bool trusted = false;  // the file was the user's own and read whole
    bool missing = false;  // no file has the name
    bool ours = false;     // the name is free, or the user's own file nobody else may write
    std::map<std::string, platform::FileStamp> remembered;  // as the file held it
    std::map<std::string, platform::FileStamp> found;       // as this recovery found it
};

}  // namespace sonikor
