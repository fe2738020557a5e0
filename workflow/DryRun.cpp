#include "workflow/DryRun.h"

#include <algorithm>

#include "platform/Ascii.h"
#include "platform/FileSystem.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "workflow/OrderedPool.h"

namespace sonikor {

using platform::EntryInfo;
using platform::EntryType;

namespace {

// A name as a key holds it: upper-cased where the folder's file system ignores case.
std::string KeyName(std::string_view name, bool ignoresCase)
{
    return ignoresCase ? platform::UpperCase(name) : std::string(name);
}

}  // namespace

// One move being foretold.
struct TDryRunMover::Pending {
    const std::string& From;
    const std::string& To;
    std::string_view FromFolder{};  // views into From and To
    std::string_view ToFolder{};
    std::optional<NameKey> FromKey{};
    std::optional<NameKey> ToKey{};
    EntryInfo Source{};
    const platform::VolumeInfo* Volume = nullptr;  // the target's file system
    const TMoveLookups* Ahead = nullptr;           // the look-ups made ahead, if any
    const TKeyFound* FromFound = nullptr;          // what was found of the keys then
    const TKeyFound* ToFound = nullptr;
};

TDryRunMover::Folder& TDryRunMover::FolderOf(std::string_view folder)
{
    if (lastFolder && lastFolder->first == folder) {
        return lastFolder->second;
    }
    auto found = folders.find(folder);
    if (found == folders.end()) {
        Folder info;
        std::string spelling(folder);
        info.Info = platform::LookUpTarget(spelling);
        info.Volume = volumes.OfLookedUp(spelling, info.Info);
        info.IgnoresCase = info.Volume && info.Volume->IgnoresCase;
        found = folders.emplace(std::move(spelling), std::move(info)).first;
    }
    lastFolder = &*found;
    return found->second;
}

std::optional<TDryRunMover::NameKey> TDryRunMover::KeyOf(const std::string& path)
{
    const Folder& folder = FolderOf(platform::ContainingFolderView(path));
    if (folder.Info.Type != EntryType::Folder) {
        return std::nullopt;
    }
    const std::string_view name = platform::NamePart(path);
    return NameKey{folder.Info.Id, KeyName(name, folder.IgnoresCase)};
}

EntryInfo TDryRunMover::Resolve(const std::string& path, const std::optional<NameKey>& key,
                                const EntryInfo* lookedUp) const
{
    if (key) {
        const auto known = names.find(*key);
        if (known != names.end()) {
            return known->second;
        }
    }
    return lookedUp ? *lookedUp : platform::LookUpEntry(path);
}

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t value) noexcept
{
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// The folders the forecaster keeps what it looked up of: the rows of one folder follow one
// another, and a run's folders are many (one for every album).
constexpr std::size_t FolderCacheLimit = 1024;

// How many of a filter's bits a name sets: with 16 bits a name, one name in about four hundred
// that no move asks for is kept all the same.
constexpr unsigned FilterProbes = 4;
constexpr std::size_t FilterBitsPerName = 16;

// A 64-bit finaliser: every bit of the input moves about half the bits of the output.
std::uint64_t Scramble(std::uint64_t x) noexcept
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The bits of a name's probes, each of two hashes that don't depend on each other (h1 + k h2):
// probes drawn from one hash by small changes of its input lay its bits at the same distances
// for every name; over 100 000 names like a collection's, the filter then said yes to one name
// in twenty that it didn't hold, against one in about four hundred now.
class Probes {
public:
    explicit Probes(std::uint64_t hash) noexcept : first(Scramble(hash)), step(Scramble(~hash) | 1) {}
    std::size_t Bit(unsigned probe, std::size_t total) const noexcept
    {
        return static_cast<std::size_t>((first + probe * step) % total);
    }

private:
    std::uint64_t first;
    std::uint64_t step;
};

}  // namespace

void TDryRunMover::NameFilter::Size(std::size_t count)
{
    bits.assign(std::max<std::size_t>(1, count * FilterBitsPerName / 64 + 1), 0);
}

void TDryRunMover::NameFilter::Add(std::uint64_t hash)
{
    const std::size_t total = bits.size() * 64;
    const Probes probes(hash);
    for (unsigned probe = 0; probe < FilterProbes; ++probe) {
        const std::size_t bit = probes.Bit(probe, total);
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool TDryRunMover::NameFilter::MayHold(std::uint64_t hash) const noexcept
{
    if (bits.empty()) {
        return true;
    }
    const std::size_t total = bits.size() * 64;
    const Probes probes(hash);
    for (unsigned probe = 0; probe < FilterProbes; ++probe) {
        const std::size_t bit = probes.Bit(probe, total);
        if ((bits[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
            return false;
        }
    }
    return true;
}

namespace {

std::uint64_t HashOf(const platform::FileIdentity& folder, std::string_view name) noexcept
{
    std::uint64_t h = Mix(Mix(0, folder.Device), folder.Inode);
    for (const char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return Mix(h, name.size());
}

bool LooksTemporary(std::string_view name) noexcept
{
    const std::string_view marker = ".sonikor-";
    // The marker starts with a dot: only the dots are candidates (asked for every move).
    for (std::size_t at = name.find('.'); at != std::string_view::npos && at + marker.size() <= name.size();
         at = name.find('.', at + 1)) {
        if (platform::EqualsAsciiIgnoreCase(name.substr(at, marker.size()), marker)) {
            return true;
        }
    }
    return false;
}

}  // namespace

unsigned TDryRunMover::LookAheadWorkers() const noexcept { return workers == 0 ? DefaultWorkerCount() : workers; }

namespace {

// Where the folder of path ends in it, as ContainingFolderView spells it (npos for ".", which is
// not part of the path), and that folder again from it.
std::size_t FolderEnd(const std::string& path) noexcept
{
    const std::string_view folder = platform::ContainingFolderView(path);
    return folder.data() == path.data() ? folder.size() : std::string::npos;
}

std::string_view FolderIn(const std::string& path, std::size_t end) noexcept
{
    return end == std::string::npos ? std::string_view(".") : std::string_view(path).substr(0, end);
}

// A name's key in a folder looked up, as KeyOf makes it, without the name.
std::optional<TKeyFound> FoundKey(const TFolderLookup& folder, std::string_view name)
{
    if (folder.Info.Type != EntryType::Folder) {
        return std::nullopt;
    }
    TKeyFound key;
    key.Folder = folder.Info.Id;
    key.IgnoresCase = folder.IgnoresCase;
    // Of the name as the key holds it (KeyName's spelling, made here without a copy where it can).
    const auto mark = [&key](std::string_view keyName) {
        key.Hash = HashOf(key.Folder, keyName);
        key.Temporary = LooksTemporary(keyName);
    };
    if (folder.IgnoresCase) {
        mark(platform::UpperCase(name));
    } else {
        mark(name);
    }
    return key;
}

// The key of path's name from what a look-ahead found of it.
std::optional<TNameKey> MadeKey(const std::string& path, const std::optional<TKeyFound>& found)
{
    if (!found) {
        return std::nullopt;
    }
    const std::string_view name = platform::NamePart(path);
    return TNameKey{found->Folder, KeyName(name, found->IgnoresCase)};
}

// The folder spelled folder, as a look-ahead thread sees it: the one it looked up last, or looked
// up now (then also given in found).
const TFolderLookup& FolderSeen(std::string_view folder, TFolderLookup& last, TLookAheadMemory& memory,
                                std::unique_ptr<TFolderLookup>& found)
{
    if (!last.Spelling.empty() && last.Spelling == folder) {
        return last;
    }
    TFolderLookup look;
    look.Spelling = std::string(folder);
    look.Info = platform::LookUpTarget(look.Spelling);
    if (look.Info.Type == EntryType::Folder) {
        // As the forecaster's own table tells it: a file system's rule asked once, where it can be.
        const std::uint64_t device = look.Info.Id.Device;
        const auto known = std::find_if(memory.IgnoresCaseByDevice.begin(), memory.IgnoresCaseByDevice.end(),
                                        [&](const auto& entry) { return entry.first == device; });
        if (known != memory.IgnoresCaseByDevice.end()) {
            look.IgnoresCase = known->second;
        } else if (platform::VolumeInfo volume; platform::LookUpVolume(look.Spelling, volume)) {
            memory.IgnoresCaseByDevice.emplace_back(device, volume.IgnoresCase);
            look.IgnoresCase = volume.IgnoresCase;
        }
        look.MayChange = platform::MayChangeEntries(look.Spelling);
    }
    found = std::make_unique<TFolderLookup>(look);
    last = std::move(look);
    return last;
}

// The folders and keys of one move, as a look-ahead thread finds them.
void FindKeys(const std::string& from, const std::string& to, TLookAheadMemory& memory, TMoveLookups& found)
{
    found.FromKey = FoundKey(FolderSeen(platform::ContainingFolderView(from), memory.LastFrom, memory, found.FromFolderFound),
                             platform::NamePart(from));
    found.ToKey = FoundKey(FolderSeen(platform::ContainingFolderView(to), memory.LastTo, memory, found.ToFolderFound),
                           platform::NamePart(to));
    found.FromFolderEnd = FolderEnd(from);
    found.ToFolderEnd = FolderEnd(to);
}

// One move of the pre-pass: what a worker found of it, for the filters made on the calling thread.
struct TForeseen {
    std::optional<std::uint64_t> FromHash;
    std::optional<std::uint64_t> ToHash;
};

}  // namespace

void TDryRunMover::Learn(const std::unique_ptr<TFolderLookup>& found)
{
    if (!found || folders.count(found->Spelling) != 0) {
        return;
    }
    Folder known;
    known.Info = found->Info;
    known.Volume = volumes.OfLookedUp(found->Spelling, known.Info);
    known.IgnoresCase = known.Volume && known.Volume->IgnoresCase;
    known.MayChange = found->MayChange;
    folders.emplace(found->Spelling, std::move(known));
}

void TDryRunMover::Foresee(std::size_t count, const TForeseenMove& move)
{
    for (NameFilter* filter : {&sources, &targets}) {
        filter->Size(count);
    }
    // Few names are shared: a filter of a sixteenth of the size still keeps its false yeses rare.
    for (NameFilter* filter : {&sharedSources, &sharedTargets}) {
        filter->Size(count / 16);
    }
    const auto add = [](const std::optional<std::uint64_t>& hash, NameFilter& once, NameFilter& twice) {
        if (hash) {
            if (once.MayHold(*hash)) {
                twice.Add(*hash);
            }
            once.Add(*hash);
        }
    };
    // The paths, folders and keys are made on the workers (this thread would otherwise wait for
    // the system once a folder, and make every path twice); the filters are filled here. The
    // folders are learned again, as they come, by the moves' own look-ups.
    TPoolShape shape;
    shape.Workers = LookAheadWorkers();
    shape.Chunk = LookAheadChunk;
    shape.WindowChunks = LookAheadWindow;
    RunOrdered<std::size_t>(
        count, shape, [](std::size_t k) { return k; },
        [&move] {
            return [&move, memory = TLookAheadMemory(), from = std::string(), to = std::string()](std::size_t k) mutable {
                TForeseen item;
                if (move(k, from, to)) {
                    TMoveLookups found;
                    FindKeys(from, to, memory, found);
                    if (found.FromKey) {
                        item.FromHash = found.FromKey->Hash;
                    }
                    if (found.ToKey) {
                        item.ToHash = found.ToKey->Hash;
                    }
                }
                return item;
            };
        },
        [&](std::size_t, TForeseen&& item) {
            add(item.FromHash, sources, sharedSources);
            add(item.ToHash, targets, sharedTargets);
        },
        [] {});
    foreseen = true;
}

void TDryRunMover::Record(const std::optional<NameKey>& key, const EntryInfo& left, bool freed,
                          const TKeyFound* found)
{
    if (!key) {
        return;
    }
    // A name like a copy's temporary one is asked for by a later copy's search for a free one,
    // which no filter foresees.
    if (foreseen && !(found ? found->Temporary : LooksTemporary(key->Name))) {
        // A freed name matters to a move that goes to it or that starts from it too; a taken one
        // to a move that starts from it or that goes to it too.
        const std::uint64_t hash = found ? found->Hash : HashOf(key->Folder, key->Name);
        const bool asked = freed ? targets.MayHold(hash) || sharedSources.MayHold(hash)
                                 : sources.MayHold(hash) || sharedTargets.MayHold(hash);
        if (!asked) {
            return;
        }
    }
    names[*key] = left;
}

TMoveLookups TDryRunMover::LookUp(const std::string& from, const std::string& to, TLookAheadMemory& memory) const
{
    TMoveLookups found;
    found.From = platform::LookUpEntry(from);
    found.To = platform::LookUpEntry(to);
    FindKeys(from, to, memory, found);
    return found;
}

bool TDryRunMover::MayChange(std::string_view folder)
{
    Folder& info = FolderOf(folder);
    if (!info.MayChange) {
        info.MayChange = platform::MayChangeEntries(std::string(folder));
    }
    return *info.MayChange;
}

bool TDryRunMover::ListedExactly(std::string_view folder, const std::string& name)
{
    auto listed = listings.find(folder);
    if (listed == listings.end()) {
        std::set<std::string> entries;
        for (platform::DirEntry& entry : platform::ListFolder(std::string(folder), "*")) {
            entries.insert(std::move(entry.Name));
        }
        listed = listings.emplace(std::string(folder), std::move(entries)).first;
    }
    return listed->second.count(name) != 0;
}

// Whether the new name is taken by another file than the source (a reservation a killed move
// left there is taken over by the real move, so it counts as free).
bool TDryRunMover::TakenByAnother(const Pending& move)
{
    const EntryInfo target = Resolve(move.To, move.ToKey, move.Ahead ? &move.Ahead->To : nullptr);
    if (!target.Exists()) {
        return false;
    }
    if (target.Id == move.Source.Id && FolderOf(move.FromFolder).Info.Id == FolderOf(move.ToFolder).Info.Id &&
        platform::EqualsIgnoreCase(platform::NamePart(move.From), platform::NamePart(move.To))) {
        // The file itself under another spelling, where the file system ignores case: a change
        // of letter case, unless an entry of exactly the new name is there (a hard link).
        return ListedExactly(move.ToFolder, std::string(platform::NamePart(move.To)));
    }
    return Simulated(move.ToKey) || !platform::IsStaleReservation(move.To);
}

// Whether the copy would find every temporary name beside the new one taken.
bool TDryRunMover::EveryCopyNameTaken(const Pending& move)
{
    const std::string folder(platform::FolderPart(move.To));
    for (int attempt = 0; attempt < platform::TemporaryMoveNameAttempts; ++attempt) {
        const std::string path = folder + platform::TemporaryMoveName(platform::NamePart(move.From),
                                                                      platform::Extension(move.To),
                                                                      platform::CopyMarker, attempt);
        if (!Resolve(path, KeyOf(path), nullptr).Exists()) {
            return false;
        }
    }
    return true;
}

// Within one file system: a rename.
std::optional<TStayKind> TDryRunMover::ForetellRename(Pending& move)
{
    if (move.Volume && move.Volume->ReadOnly) {
        return TStayKind::PermissionDenied;
    }
    if (move.FromKey == move.ToKey) {
        // One name to the file system: the file's own path, or a change of its letter case.
        if (platform::NamePart(move.From) != platform::NamePart(move.To) && !MayChange(move.ToFolder)) {
            return TStayKind::PermissionDenied;
        }
        return std::nullopt;
    }
    if (TakenByAnother(move)) {
        return TStayKind::TargetExists;
    }
    if (!MayChange(move.FromFolder) || !MayChange(move.ToFolder)) {
        return TStayKind::PermissionDenied;
    }
    Record(move.FromKey, EntryInfo{}, true, move.FromFound);
    Record(move.ToKey, move.Source, false, move.ToFound);
    return std::nullopt;
}

// To another file system: a copy, named when complete, and the source removed.
std::optional<TStayKind> TDryRunMover::ForetellCopy(Pending& move)
{
    if (move.Source.Type != EntryType::File) {
        return TStayKind::NotAFile;
    }
    if (!Simulated(move.FromKey) && !platform::MayRead(move.From)) {
        return TStayKind::PermissionDenied;
    }
    if (TakenByAnother(move)) {
        return TStayKind::TargetExists;
    }
    if ((move.Volume && move.Volume->ReadOnly) || !MayChange(move.ToFolder)) {
        return TStayKind::PermissionDenied;
    }
    if (EveryCopyNameTaken(move)) {
        return TStayKind::NoTemporaryName;
    }
    EntryInfo copy = move.Source;
    const EntryInfo& folder = FolderOf(move.ToFolder).Info;
    copy.Id = {folder.Id.Device, ~copies++};  // a new file, known by no other name
    copy.Mount = folder.Mount;
    if (move.Volume) {
        const std::uint64_t block = move.Volume->BlockSize;
        const std::uint64_t room = (copy.Size + block - 1) / block * block;
        std::uint64_t& taken = used[move.Volume->Device];
        if (taken > move.Volume->FreeBytes || room > move.Volume->FreeBytes - taken) {
            return TStayKind::NoSpace;
        }
        taken += room;
    }
    Record(move.ToKey, copy, false, move.ToFound);
    if (!MayChange(move.FromFolder)) {
        return TStayKind::BothKept;
    }
    Record(move.FromKey, EntryInfo{}, true, move.FromFound);
    return std::nullopt;
}

std::optional<TStayReason> TDryRunMover::Move(const std::string& from, const std::string& to)
{
    return Foretell(from, to, nullptr);
}

std::optional<TStayReason> TDryRunMover::MoveLookedUp(const std::string& from, const std::string& to,
                                                      const TMoveLookups& ahead)
{
    return Foretell(from, to, &ahead);
}

std::optional<TStayReason> TDryRunMover::Foretell(const std::string& from, const std::string& to,
                                                  const TMoveLookups* ahead)
{
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos || to.empty()) {
        return StayReason(TStayKind::InvalidName);
    }
    if (folders.size() > FolderCacheLimit) {
        // Only what the disk says of the folders is kept there, which nothing foretold changes:
        // forgotten, a folder is looked up again. Here no entry is referred to yet.
        folders.clear();
        lastFolder = nullptr;
    }
    Pending move{from, to};
    move.Ahead = ahead;
    if (ahead) {
        Learn(ahead->FromFolderFound);
        Learn(ahead->ToFolderFound);
        move.FromKey = MadeKey(from, ahead->FromKey);
        move.FromFound = ahead->FromKey ? &*ahead->FromKey : nullptr;
        move.ToFound = ahead->ToKey ? &*ahead->ToKey : nullptr;
        move.FromFolder = FolderIn(from, ahead->FromFolderEnd);
        move.ToFolder = FolderIn(to, ahead->ToFolderEnd);
    } else {
        move.FromFolder = platform::ContainingFolderView(from);
        move.ToFolder = platform::ContainingFolderView(to);
        move.FromKey = KeyOf(from);
    }
    move.Source = Resolve(from, move.FromKey, ahead ? &ahead->From : nullptr);
    if (move.Source.Type == EntryType::Unreachable) {
        return StayReason(TStayKind::PermissionDenied);
    }
    if (!move.Source.Exists()) {
        return StayReason(TStayKind::SourceMissing);
    }
    const EntryInfo& toFolder = FolderOf(move.ToFolder).Info;
    if (toFolder.Type != EntryType::Folder) {
        return StayReason(toFolder.Type == EntryType::Unreachable ? TStayKind::PermissionDenied : TStayKind::FolderMissing);
    }
    move.ToKey = ahead ? MadeKey(to, ahead->ToKey) : KeyOf(to);
    move.Volume = FolderOf(move.ToFolder).Volume;
    // A rename between two mounts fails as one between two file systems, and the move copies.
    const bool across = move.Source.Id.Device != toFolder.Id.Device ||
                        (move.Source.Mount != 0 && toFolder.Mount != 0 && move.Source.Mount != toFolder.Mount);
    const std::optional<TStayKind> kind = across ? ForetellCopy(move) : ForetellRename(move);
    if (!kind) {
        return std::nullopt;
    }
    return StayReason(*kind);
}

}  // namespace sonikor
