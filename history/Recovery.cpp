#include "history/Recovery.h"

#include <algorithm>

#include "history/JournalWriter.h"
#include "history/SettledJournals.h"
#include "platform/AppendFile.h"
#include "platform/FileInfo.h"
#include "platform/FileSystem.h"
#include "platform/Move.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace sonikor {
namespace {

using platform::FileIdentity;
using platform::FileStamp;

FileIdentity IdentityOf(const FileStamp& stamp) { return {stamp.Device, stamp.Inode}; }

// Whether path is now the entry of the file stamp names: the same device and inode, and the same
// size (a copy's inode is not given again while the copy holds it, but a size tells it apart
// from a file that came later under a number given again).
bool IsEntryOf(const std::string& path, const FileStamp& stamp)
{
    FileStamp now;
    return stamp.Inode != 0 && platform::ReadFileStamp(path, now) && IdentityOf(now) == IdentityOf(stamp) &&
           now.Size == stamp.Size;
}

// A change of letter case only, within one folder: where case is ignored both names are one entry.
bool IsCaseChange(const std::string& from, const std::string& to)
{
    return platform::FolderPart(from) == platform::FolderPart(to) &&
           platform::NamePart(from) != platform::NamePart(to) &&
           platform::EqualsIgnoreCase(platform::NamePart(from), platform::NamePart(to));
}

// Whether the folder of path lists an entry of exactly its name, letter case and all.
bool ListedExactly(const std::string& path)
{
    const std::string_view name = platform::NamePart(path);
    const std::vector<platform::DirEntry> entries = platform::ListFolder(platform::ContainingFolder(path), "*");
    return std::any_of(entries.begin(), entries.end(), [&](const platform::DirEntry& e) { return e.Name == name; });
}

// One move begun and never ended, brought to an end.
class TMoveRecovery {
public:
    TMoveRecovery(const TMoveIntent& intent, bool dry, TJournalWriter& journal,
                  const std::function<void(const TRecoveryEvent&)>& reportTo)
        : move(intent), dryRun(dry), writer(journal), report(reportTo)
    {
    }

    // False when something stays to be done by a later recovery.
    bool Run()
    {
        writer.Resume(move.Writer.Pid, move.Number);
        const bool caseOnly = IsCaseChange(move.From, move.To);
        const bool atFrom = IsTheFile(move.From) && (!caseOnly || ListedExactly(move.From));
        const bool atTo = IsTheFile(move.To) && (!caseOnly || ListedExactly(move.To));
        const bool aside = !move.Aside.empty() && IsTheFile(move.Aside);
        const bool copyAtTo = move.Copy && IsEntryOf(move.To, *move.Copy);
        if (atFrom) {
            // Cut off before the file left its old name: everything else the move made goes.
            FileStamp now;
            const bool whole = platform::ReadFileStamp(move.From, now) && now == move.Stamp;
            if (atTo) {
                Remove(move.To, TLeftover::SecondName);
            }
            if (aside) {
                Remove(move.Aside, TLeftover::SecondName);
            }
            if (copyAtTo) {
                Remove(move.To, whole ? TLeftover::Copy : TLeftover::StaleCopy);
            }
            RemoveTemporary(whole);
            RemoveReservations();
            return End(TRecoveryKind::KeptOldName, move.From);
        }
        if (atTo) {
            if (aside) {
                Remove(move.Aside, TLeftover::SecondName);
            }
            RemoveReservations();
            return Finish();
        }
        if (copyAtTo) {
            // The copy has its name and the source is not the file that was copied any more.
            RemoveReservations();
            if (platform::LookUpEntry(move.From).Type == platform::EntryType::Missing) {
                return Finish();  // removed: the move's last step
            }
            return End(TRecoveryKind::CopyKept, move.To);
        }
        if (aside) {
            // Between the two steps of a change of letter case: back under the old name, after the
            // reservation of the new one, which where case is ignored holds the old name too.
            RemoveReservations();
            return PutBack();
        }
        if (!move.Temporary.empty() && platform::LookUpEntry(move.Temporary).Exists()) {
            // A copy whose source is gone or is another file now may be all that is left of it.
            RemoveReservations();
            return End(TRecoveryKind::CopyKept, move.Temporary);
        }
        RemoveReservations();
        return End(TRecoveryKind::Missing, move.From);
    }

private:
    // Whether path is the file the move took: its device and inode, whatever it holds now. An
    // inode of 0 is none (FUSE's FAT driver gives it to every empty file).
    bool IsTheFile(const std::string& path) const
    {
        FileStamp now;
        return move.Stamp.Inode != 0 && platform::ReadFileStamp(path, now) && IdentityOf(now) == IdentityOf(move.Stamp);
    }

    TRecoveryEvent Event(TRecoveryKind kind, const std::string& path, TLeftover leftover = TLeftover::None,
                         int error = 0) const
    {
        return {kind, leftover, path, move.From, move.To, error};
    }

    void Tell(const TRecoveryEvent& event) const
    {
        if (report) {
            report(event);
        }
    }

    void Remove(const std::string& path, TLeftover leftover)
    {
        if (dryRun || platform::RemoveFile(path)) {
            Tell(Event(TRecoveryKind::Removed, path, leftover));
        } else {
            failed = true;
            Tell(Event(TRecoveryKind::Failed, path, leftover));
        }
    }

    // The copy's temporary file: unfinished, or whole and never named. Proved the move's own by
    // the stamp its naming recorded, or by holding the first bytes of the whole source.
    void RemoveTemporary(bool sourceWhole)
    {
        if (move.Temporary.empty() || !platform::LookUpEntry(move.Temporary).Exists()) {
            return;
        }
        if (move.Copy && IsEntryOf(move.Temporary, *move.Copy)) {
            Remove(move.Temporary, sourceWhole ? TLeftover::Copy : TLeftover::StaleCopy);
        } else if (sourceWhole && platform::IsPartialCopyOf(move.Temporary, move.From)) {
            Remove(move.Temporary, TLeftover::Copy);
        } else {
            Tell(Event(TRecoveryKind::CopyKept, move.Temporary));
        }
    }

    // Each reservation the move made that is still there: known by its text, whose maker is gone;
    // or still empty, killed between its exclusive create and its text (a file of the user's can't
    // have been there, or the create would have failed; nor is the file the move took empty).
    void RemoveReservations()
    {
        for (const std::string& reservation : move.Reservations) {
            const platform::EntryInfo entry = platform::LookUpEntry(reservation);
            const bool empty = entry.Type == platform::EntryType::File && entry.Size == 0 && move.Stamp.Size != 0;
            if (platform::IsStaleReservation(reservation) || empty) {
                Remove(reservation, TLeftover::Reservation);
            }
        }
    }

    bool PutBack()
    {
        if (!dryRun) {
            const platform::MoveResult back = platform::MoveFileNoReplace(move.Aside, move.From, &writer);
            if (!back.Moved()) {
                Tell(Event(TRecoveryKind::Failed, move.Aside, TLeftover::None, back.Error));
                return false;
            }
        }
        return End(TRecoveryKind::PutBack, move.Aside);
    }

    bool Finish()
    {
        Tell(Event(TRecoveryKind::Finished, move.From));
        if (failed) {
            return false;
        }
        if (!dryRun) {
            if (move.Undoing) {
                writer.Undone(*move.Undoing);
            } else {
                writer.Done(move.To);
            }
        }
        return true;
    }

    bool End(TRecoveryKind kind, const std::string& path)
    {
        Tell(Event(kind, path));
        if (failed) {
            return false;
        }
        if (!dryRun) {
            writer.Ended();
        }
        return true;
    }

    const TMoveIntent& move;
    bool dryRun;
    TJournalWriter& writer;
    const std::function<void(const TRecoveryEvent&)>& report;
    bool failed = false;
};

// A journal of a run that moved nothing, with nothing left to recover, whose processes have all
// ended, is of no use any more (as a run that ends so leaves none).
void RemoveIfNothing(const TRunRecord& run, bool dryRun)
{
    if (dryRun || !run.Moves.empty() || !run.Pending.empty() || run.Writers.empty() ||
        !std::all_of(run.Writers.begin(), run.Writers.end(), platform::HasEnded)) {
        return;
    }
    platform::RemoveFile(run.Journal);
}

// A journal read at stamp that recovery will never have to read again unless it is written to:
// no move begun and not ended, nor one of a run that moved nothing, which goes once its processes
// have ended. Only while the journal is still at that stamp, so that what was read is all it held.
void RememberIfSettled(TSettledJournals& settled, const TRunRecord& run, const FileStamp& stamp)
{
    FileStamp now;
    if (run.Pending.empty() && (!run.Moves.empty() || run.Writers.empty()) &&
        platform::ReadFileStamp(run.Journal, now) && now == stamp) {
        settled.Settled(run.Run, stamp);
    }
}

}  // namespace

TRecoveryResult RecoverMoves(const TRunHistory& history, bool dryRun,
                             const std::function<void(const TRecoveryEvent&)>& report)
{
    TRecoveryResult result;
    if (history.Folder().empty() || !history.Problem().empty()) {
        return result;
    }
    // Journals only grow: one whose stamp is the one it had when it was last found settled holds
    // nothing to recover, and isn't read again.
    TSettledJournals settled(history.Folder());
    for (const std::string& name : history.Runs()) {
        FileStamp stamp;
        if (!platform::ReadFileStamp(JournalPath(history.Folder(), name), stamp)) {
            continue;
        }
        if (settled.Unchanged(name, stamp)) {
            settled.Settled(name, stamp);
            continue;
        }
        TRunRecord run;
        if (!history.Read(name, run)) {
            continue;
        }
        if (run.Pending.empty()) {
            RemoveIfNothing(run, dryRun);
            if (!dryRun) {
                RememberIfSettled(settled, run, stamp);
            }
            continue;
        }
        TJournalWriter writer;
        if (!dryRun) {
            if (!writer.Open(run.Journal)) {
                if (result.Problem.empty()) {
                    result.Problem = "the journal " + run.Journal +
                                     " can't be written: " + platform::SystemErrorText(writer.Error());
                }
                continue;
            }
            // Another recovery at work on it finishes it; after the lock, the journal as it is now.
            if (!writer.TryLock() || !history.Read(name, run)) {
                continue;
            }
        }
        for (const TMoveIntent& move : run.Pending) {
            if (!platform::HasEnded(move.Writer)) {
                continue;  // still at work on it
            }
            if (TMoveRecovery(move, dryRun, writer, report).Run()) {
                ++result.Moves;
            } else {
                ++result.Failed;
            }
        }
        if (result.Problem.empty()) {
            result.Problem = writer.Problem();
        }
        writer.Close();
        if (!dryRun && platform::ReadFileStamp(run.Journal, stamp) && history.Read(name, run)) {
            RemoveIfNothing(run, dryRun);
            RememberIfSettled(settled, run, stamp);
        }
    }
    if (!dryRun) {
        settled.Save();
    }
    return result;
}

}  // namespace sonikor
