#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "platform/FileInfo.h"
#include "workflow/FileMover.h"
#include "workflow/TargetNames.h"

namespace sonikor {

// Foretells the moves of a rename run without touching a file, in the order and with the reasons
// of the real move. The file system is seen through the moves foretold so far: a name taken by an
// earlier move counts as taken, a name freed by one as free, a copy's room as used. Names are
// compared as the file system compares them: two spellings of one folder are one folder, and
// where the file system ignores letter case, so does the forecast. What the disk says of a folder
// is kept for the folders of the latest moves; a folder is listed at most once a run.
//
// In a run it looks its moves up on `jobs` worker threads ahead of their turn (0: as many as suit
// the machine), and keeps the names its moves freed or took only where another move of the run
// may ask for them, so that its memory doesn't grow with the run.
class TDryRunMover : public IFileMover {
public:
    explicit TDryRunMover(unsigned jobs = 0) noexcept : workers(jobs) {}

    std::optional<TStayReason> Move(const std::string& from, const std::string& to) override;
    unsigned LookAheadWorkers() const noexcept override;
    void Foresee(std::size_t count, const TForeseenMove& move) override;
    TMoveLookups LookUp(const std::string& from, const std::string& to, TLookAheadMemory& memory) const override;
    std::optional<TStayReason> MoveLookedUp(const std::string& from, const std::string& to, const TMoveLookups& ahead) override;

private:
    using NameKey = TNameKey;
    struct Folder {
        platform::EntryInfo Info;  // links followed
        const platform::VolumeInfo* Volume = nullptr;  // its file system, when it is a folder and that can be told
        bool IgnoresCase = false;
        std::optional<bool> MayChange;
    };
    struct Pending;

    // A set of names that may give a false yes, never a false no: which names the moves of a run
    // ask for, in a few bits a name.
    class NameFilter {
    public:
        void Size(std::size_t names);
        void Add(std::uint64_t hash);
        bool MayHold(std::uint64_t hash) const noexcept;

    private:
        std::vector<std::uint64_t> bits;
    };

    Folder& FolderOf(std::string_view folder);
    // What a worker looked up of a folder not yet known here (its rights when it is a folder).
    void Learn(const std::unique_ptr<TFolderLookup>& found);
    std::optional<NameKey> KeyOf(const std::string& path);
    platform::EntryInfo Resolve(const std::string& path, const std::optional<NameKey>& key,
                                const platform::EntryInfo* lookedUp) const;
    // Keeps what a move left under a name, where a later move may ask for it.
    // found: the key's hash and whether it looks like a temporary name, when found ahead.
    void Record(const std::optional<NameKey>& key, const platform::EntryInfo& left, bool freed, const TKeyFound* found);
    std::optional<TStayReason> Foretell(const std::string& from, const std::string& to, const TMoveLookups* ahead);
    bool Simulated(const std::optional<NameKey>& key) const { return key && names.count(*key) != 0; }
    bool MayChange(std::string_view folder);
    bool ListedExactly(std::string_view folder, const std::string& name);
    bool TakenByAnother(const Pending& move);
    bool EveryCopyNameTaken(const Pending& move);
    // Why the move would fail, or nothing.
    std::optional<TStayKind> ForetellRename(Pending& move);
    std::optional<TStayKind> ForetellCopy(Pending& move);

    // What the disk says of the folders of the latest moves, by the folder's spelling.
    std::map<std::string, Folder, std::less<>> folders;
    // The names listed in a folder, for the few moves that need them: kept for the whole run.
    std::map<std::string, std::set<std::string>, std::less<>> listings;
    // The rows of one folder follow one another: the folder asked for last, without a search.
    std::pair<const std::string, Folder>* lastFolder = nullptr;
    TVolumes volumes;
    std::map<NameKey, platform::EntryInfo> names;  // what the moves so far left under a name
    std::map<std::uint64_t, std::uint64_t> used;   // bytes the copies so far took on each file system
    std::uint64_t copies = 0;
    unsigned workers = 0;
    // The names the run's moves start from and go to, and those that more than one move starts
    // from or goes to (after Foresee).
    bool foreseen = false;
    NameFilter sources, targets, sharedSources, sharedTargets;
};

}  // namespace sonikor
