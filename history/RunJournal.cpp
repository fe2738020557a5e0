/*
 * Writes the journal of one rename run and finds, names and prunes the journals of earlier ones. A
 * TJournalingMover wraps another mover and tells a TRunJournal of each change of name before it is
 * made and how it ended. The first intent makes Begin check the folder, create the file, write its
 * first line and prune old journals; a run that never gets that far writes nothing. Names come
 * from the run's start time, and the same fixed layout is taken apart again to list journals and
 * judge their age.
 */
#include "history/RunJournal.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "history/JournalLines.h"
#include "platform/AppendFile.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

using namespace std::chrono;

// The pattern in JournalRuns spells this extension out again, so the two must change together.
constexpr std::string_view JournalExtension = ".jsonl";
// "20250131-142233-123": date, time and milliseconds.
constexpr std::size_t RunStampLength = 19;
// The last name tried ends in "-100"; IsRunName takes suffixes of up to three digits, so a limit
// above 999 would make journals that no list finds.
constexpr int NameAttempts = 100;

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and few enough for an int; RunTime passes at most four, after IsRunName has
// checked them.
int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

struct TCivilTime {
    int Year = 0;
    unsigned Month = 0, Day = 0;
    long Hours = 0, Minutes = 0, Seconds = 0, Milliseconds = 0;
};

TCivilTime CivilTime(TJournalClock::time_point time)
{
    // Rounding down, not towards zero, keeps a time before 1970 in its own day with a clock that
    // isn't negative.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    return {int(date.year()), unsigned(date.month()), unsigned(date.day()),
            static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
            static_cast<long>(clock.seconds().count()), static_cast<long>(clock.subseconds().count())};
}

// Zero-filled fields of fixed width make the order of the text the order of the times, and
// IsRunName and RunTime read them by position.
std::string RunStamp(TJournalClock::time_point time)
{
    const TCivilTime t = CivilTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02ld%02ld%02ld-%03ld", t.Year, t.Month, t.Day, t.Hours, t.Minutes,
                  t.Seconds, t.Milliseconds);
    return text;
}

// When the run of a journal name began; nothing for a name that isn't one.
std::optional<TJournalClock::time_point> RunTime(std::string_view run)
{
    if (!IsRunName(run)) {
        return std::nullopt;
    }
    const year_month_day date{year{Number(run.substr(0, 4))}, month{static_cast<unsigned>(Number(run.substr(4, 2)))},
                              day{static_cast<unsigned>(Number(run.substr(6, 2)))}};
    // IsRunName looks at digits alone, so "20250231-..." comes this far and is refused here.
    if (!date.ok()) {
        return std::nullopt;
    }
    return TJournalClock::time_point(sys_days(date) + hours(Number(run.substr(9, 2))) +
                                     minutes(Number(run.substr(11, 2))) + seconds(Number(run.substr(13, 2))) +
                                     milliseconds(Number(run.substr(16, 3))));
}

}  // namespace

std::string JournalFolder()
{
    const std::string state = platform::UserStateFolder();
    // Joining onto an empty folder would give a path that is no longer empty, and Begin tells a
    // missing home folder by the empty string.
    if (state.empty()) {
        return {};
    }
    return platform::WithSeparator(platform::WithSeparator(state) + "sonikor") + "runs";
}

std::string JournalFolderProblem(const std::string& folder)
{
    std::string path = folder;
    // Drops trailing separators but stops one character past the root, so "/" stays whole and
    // "/a/runs/" becomes "/a/runs".
    while (path.size() > platform::RootLength(path) + 1 && platform::IsPathSeparator(path.back())) {
        path.pop_back();
    }
    // Having no folder at all is not a problem here; Begin reports it in its own words first.
    if (path.empty()) {
        return {};
    }
    // Holds path by reference, so the message names whichever folder the checks below have climbed
    // to, and the journal folder too when they differ.
    const auto problem = [&](const char* what) {
        return "the journal folder " + folder + (path == folder ? " " : " can't be used: " + path + " ") + what;
    };
    const platform::EntryOwner own = platform::OwnerOf(path);
    if (own.Type == platform::EntryType::Unreachable) {
        // A folder above that the user may not search: whose it is says why (root once ran with
        // the user's HOME and made the program's folder its own).
        std::string above = platform::ContainingFolder(path);
        // With /a/b/c where /a may not be searched, c and b are both unreachable and the climb
        // ends at /a, the folder to blame. At the top ContainingFolder gives the path itself,
        // which ends the loop.
        while (above != path && platform::OwnerOf(above).Type == platform::EntryType::Unreachable) {
            path = above;
            above = platform::ContainingFolder(path);
        }
        path = above;
        return problem(platform::OwnerOf(path).ByUser ? "may not be searched" : "is owned by another user");
    }
    // A missing folder passes, as Begin will make it, but the folders above it are still checked.
    if (own.Type != platform::EntryType::Missing) {
        if (own.Type != platform::EntryType::Folder) {
            return problem("is not a folder");
        }
        if (!own.ByUser) {
            return problem("is owned by another user");
        }
        if (own.OthersMayWrite) {
            return problem("may be written by other users");
        }
    }
    // Whoever owns a folder above may put another in its place.
    for (std::string above = platform::ContainingFolder(path); above != path; above = platform::ContainingFolder(path)) {
        path = above;
        const platform::EntryOwner owner = platform::OwnerOf(path);
        // The system's folders are allowed because the upper levels, such as the root, normally
        // belong to it.
        if (owner.Type != platform::EntryType::Missing && !owner.ByUser && !owner.BySystem) {
            return problem("is owned by another user");
        }
    }
    return {};
}

std::string JournalPath(const std::string& folder, std::string_view run)
{
    return platform::WithSeparator(folder) + std::string(run) + std::string(JournalExtension);
}

bool IsRunName(std::string_view run)
{
    // The length is tested first, since the fixed positions after it would otherwise read past the
    // end of a short name.
    if (run.size() < RunStampLength || run[8] != '-' || run[15] != '-' || !AllDigits(run.substr(0, 8)) ||
        !AllDigits(run.substr(9, 6)) || !AllDigits(run.substr(16, 3))) {
        return false;
    }
    const std::string_view suffix = run.substr(RunStampLength);
    return suffix.empty() || (suffix.size() >= 2 && suffix.size() <= 4 && suffix[0] == '-' && AllDigits(suffix.substr(1)));
}

std::vector<std::string> JournalRuns(const std::string& folder)
{
    std::vector<std::string> runs;
    if (folder.empty()) {
        return runs;
    }
    for (const platform::DirEntry& entry : platform::ListFolder(folder, "*.jsonl")) {
        // A folder or a link is never listed, so pruning, which works from this list, doesn't
        // touch one whatever its name.
        if ((entry.Attributes & (platform::AttrDirectory | platform::AttrLink)) != 0 ||
            !entry.Name.ends_with(JournalExtension)) {
            continue;
        }
        const std::string_view run = std::string_view(entry.Name).substr(0, entry.Name.size() - JournalExtension.size());
        if (IsRunName(run)) {
            runs.emplace_back(run);
        }
    }
    // PruneJournals takes an index in this order as the journal's rank.
    std::sort(runs.begin(), runs.end(), std::greater<>());
    return runs;
}

std::string JournalTime(TJournalClock::time_point time)
{
    const TCivilTime t = CivilTime(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", t.Year, t.Month, t.Day, t.Hours,
                  t.Minutes, t.Seconds, t.Milliseconds);
    return text;
}

TRunJournal::TRunJournal(std::string programName, std::string journalFolder, TJournalClock::time_point start)
    : program(std::move(programName)), folder(std::move(journalFolder)), started(start)
{
}

TRunJournal::~TRunJournal()
{
    // Nothing to undo and nothing to recover: every move it began ended without moving.
    if (!run.empty() && made == 0 && leftOpen == 0 && !writer.InMove() && Problem().empty()) {
        // Closed first because some systems, such as Windows, may refuse to remove a file that is
        // still open.
        writer.Close();
        platform::RemoveFile(JournalPath(folder, run));
    }
}

bool TRunJournal::Begin()
{
    if (folder.empty()) {
        writer.Fail("there is no folder for the journal (no home folder)");
        return false;
    }
    // Has to come before the folders are made, or they could be made inside another user's folder.
    if (const std::string unsafe = JournalFolderProblem(folder); !unsafe.empty()) {
        writer.Fail(unsafe);
        return false;
    }
    if (!platform::CreatePrivateFolders(folder)) {
        writer.Fail("the journal folder " + folder + " can't be made");
        return false;
    }
    const std::string stamp = RunStamp(started);
    for (int attempt = 1; attempt <= NameAttempts; ++attempt) {
        const std::string name = attempt == 1 ? stamp : stamp + "-" + std::to_string(attempt);
        const std::string path = JournalPath(folder, name);
        platform::FileStamp existing;
        if (platform::ReadFileStamp(path, existing)) {
            continue;  // a run of another program began in the same millisecond
        }
        if (!writer.Create(path)) {
            // The name may have been taken between the look above and the create; then the next
            // suffix is tried. With no file there, the failure is a real one and ends the
            // attempts.
            if (platform::ReadFileStamp(path, existing)) {
                continue;
            }
            writer.Fail("the journal " + path + " can't be made: " + platform::SystemErrorText(writer.Error()));
            return false;
        }
        const platform::ProcessMark self = platform::ThisProcess();
        std::string line;
        TJsonObject(line)
            .Text("Run", name)
            .Text("Program", program)
            .Text("Started", JournalTime(started))
            .Unsigned(journal::Pid, self.Pid)
            .Text(journal::Boot, self.Boot)
            .End();
        if (!writer.Line(std::move(line))) {
            return false;
        }
        // Set only once the first line is written, so Run() never names a journal without one.
        run = name;
        // The new name is passed as the one to keep: if the clock was set back, a hundred later
        // names could rank ahead of it.
        PruneJournals(folder, started, name);
        return true;
    }
    writer.Fail("no free name for a journal in " + folder);
    return false;
}

bool TRunJournal::Intend(const std::string& from, const std::string& to)
{
    // Makes the first failure final: later moves don't try to begin another journal.
    if (!Problem().empty()) {
        return false;
    }
    try {
        if (!writer.IsOpen() && !Begin()) {
            return false;
        }
        writer.Intend(Absolute(from), Absolute(to));
        return Problem().empty();
    } catch (...) {
        // An exception let out here would stop the rename itself, so it becomes the journal's
        // problem instead.
        writer.Fail("the journal can't be written: out of memory");
        return false;
    }
}

std::string TRunJournal::Absolute(const std::string& path)
{
    // The undo may be run from any folder.
    if (platform::RootLength(path) != 0) {
        return path;
    }
    // Read once and kept, so the process must not change its current folder during a run that uses
    // relative paths. Nothing is simplified: "../a" is joined on as it stands.
    if (currentFolder.empty()) {
        currentFolder = platform::WithSeparator(platform::CurrentFolder());
    }
    return currentFolder + path;
}

// The inner mover keeps a pointer into the journal from here until the destructor clears it, so
// both must outlive this object.
TJournalingMover::TJournalingMover(IFileMover& inner, TRunJournal& journal) : mover(inner), runJournal(journal)
{
    mover.TellStepsTo(&runJournal.Steps());
}

TJournalingMover::~TJournalingMover() { mover.TellStepsTo(nullptr); }

std::optional<TStayReason> TJournalingMover::Move(const std::string& from, const std::string& to)
{
    // A row already at its name changes nothing, so there is nothing to record.
    if (from == to) {
        return mover.Move(from, to);
    }
    // The result isn't looked at: the move goes ahead without a journal too, and Problem() holds
    // the reason.
    runJournal.Intend(from, to);
    std::optional<TStayReason> reason = mover.Move(from, to);
    // No reason means the file was moved. For a file left under a temporary name neither end is
    // written, which is how recovery sees the move as open.
    if (!reason) {
        runJournal.Done(to);
    } else if (reason->Kind == TStayKind::UnderTemporaryName) {
        runJournal.LeftOpen();
    } else {
        runJournal.Ended();
    }
    return reason;
}

void PruneJournals(const std::string& folder, TJournalClock::time_point now, std::string_view keep,
                   std::chrono::hours maxAge, std::size_t kept)
{
    try {
        const std::vector<std::string> runs = JournalRuns(folder);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto time = RunTime(runs[i]);
            // With kept at 100 the indexes 0 to 99 survive by rank, and a journal exactly maxAge
            // old still stays. A name with an impossible date has no time and goes by rank alone.
            if (runs[i] != keep && (i >= kept || (time && *time < now - maxAge))) {
                platform::RemoveFile(JournalPath(folder, runs[i]));
            }
        }
    } catch (...) {
        // Old journals stay; the new one is written all the same.
    }
}

}  // namespace sonikor
