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

// One move being foretold.
struct TDryRunMover::Pending {
    const std::string& From;
    const std::string& To;
    std::string FromFolder;
    std::string ToFolder;
    std::optional<NameKey> FromKey;
    std::optional<NameKey> ToKey;
    EntryInfo Source;
    const platform::VolumeInfo* Volume = nullptr;  // the target's file system
    const TMoveLookups* Ahead = nullptr;           // the look-ups made ahead, if any
};

TDryRunMover::Folder& TDryRunMover::FolderOf(const std::string& folder)
{
    if (lastFolder && lastFolder->first == folder) {
        return lastFolder->second;
    }
    auto found = folders.find(folder);
    if (found == folders.end()) {
        Folder info;
        info.Info = platform::LookUpTarget(folder);
        if (info.Info.Type == EntryType::Folder) {
            const platform::VolumeInfo* volume = volumes.Of(folder);
            info.IgnoresCase = volume && volume->IgnoresCase;
        }
        found = folders.emplace(folder, std::move(info)).first;
    }
    lastFolder = &*found;
    return found->second;
}

std::optional<TDryRunMover::NameKey> TDryRunMover::KeyOf(const std::string& path)
{
    const Folder& folder = FolderOf(platform::ContainingFolder(path));
    if (folder.Info.Type != EntryType::Folder) {
        return std::nullopt;
    }
    const std::string_view name = platform::NamePart(path);
    return NameKey{folder.Info.Id, folder.IgnoresCase ? platform::UpperCase(name) : std::string(name)};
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

// How many of a filter's bits a name sets: with 16 bits a name, one name in about four hundred
// that no move asks for is kept all the same.
constexpr unsigned FilterProbes = 4;
constexpr std::size_t FilterBitsPerName = 16;

}  // namespace

void TDryRunMover::NameFilter::Size(std::size_t count)
{
    bits.assign(std::max<std::size_t>(1, count * FilterBitsPerName / 64 + 1), 0);
}

void TDryRunMover::NameFilter::Add(std::uint64_t hash)
{
    const std::size_t total = bits.size() * 64;
    for (unsigned probe = 0; probe < FilterProbes; ++probe) {
        const std::size_t bit = Mix(hash, probe) % total;
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool TDryRunMover::NameFilter::MayHold(std::uint64_t hash) const noexcept
{
    if (bits.empty()) {
        return true;
    }
    const std::size_t total = bits.size() * 64;
    for (unsigned probe = 0; probe < FilterProbes; ++probe) {
        const std::size_t bit = Mix(hash, probe) % total;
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
    for (std::size_t at = 0; at + marker.size() <= name.size(); ++at) {
        if (platform::EqualsAsciiIgnoreCase(name.substr(at, marker.size()), marker)) {
            return true;
        }
    }
    return false;
}

}  // namespace

unsigned TDryRunMover::LookAheadWorkers() const noexcept { return workers == 0 ? DefaultWorkerCount() : workers; }

void TDryRunMover::Foresee(std::size_t count, const TForeseenMove& move)
{
    for (NameFilter* filter : {&sources, &targets}) {
        filter->Size(count);
    }
    // Few names are shared: a filter of a sixteenth of the size still keeps its false yeses rare.
    for (NameFilter* filter : {&sharedSources, &sharedTargets}) {
        filter->Size(count / 16);
    }
    std::string from;
    std::string to;
    const auto add = [&](const std::string& path, NameFilter& once, NameFilter& twice) {
        if (const auto key = KeyOf(path)) {
            const std::uint64_t hash = HashOf(key->Folder, key->Name);
            if (once.MayHold(hash)) {
                twice.Add(hash);
            }
            once.Add(hash);
        }
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (move(k, from, to)) {
            add(from, sources, sharedSources);
            add(to, targets, sharedTargets);
        }
    }
    foreseen = true;
}

void TDryRunMover::Record(const std::optional<NameKey>& key, const EntryInfo& left, bool freed)
{
    if (!key) {
        return;
    }
    // A name like a copy's temporary one is asked for by a later copy's search for a free one,
    // which no filter foresees.
    if (foreseen && !LooksTemporary(key->Name)) {
        // A freed name matters to a move that goes to it or that starts from it too; a taken one
        // to a move that starts from it or that goes to it too.
        const std::uint64_t hash = HashOf(key->Folder, key->Name);
        const bool asked = freed ? targets.MayHold(hash) || sharedSources.MayHold(hash)
                                 : sources.MayHold(hash) || sharedTargets.MayHold(hash);
        if (!asked) {
            return;
        }
    }
    names[*key] = left;
}

TMoveLookups TDryRunMover::LookUp(const std::string& from, const std::string& to) const
{
    return {platform::LookUpEntry(from), platform::LookUpEntry(to)};
}

bool TDryRunMover::MayChange(const std::string& folder)
{
    Folder& info = FolderOf(folder);
    if (!info.MayChange) {
        info.MayChange = platform::MayChangeEntries(folder);
    }
    return *info.MayChange;
}

bool TDryRunMover::ListedExactly(const std::string& folder, const std::string& name)
{
    Folder& info = FolderOf(folder);
    if (!info.Names) {
        info.Names.emplace();
        for (platform::DirEntry& entry : platform::ListFolder(folder, "*")) {
            info.Names->insert(std::move(entry.Name));
        }
    }
    return info.Names->count(name) != 0;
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
    Record(move.FromKey, EntryInfo{}, true);
    Record(move.ToKey, move.Source, false);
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
    Record(move.ToKey, copy, false);
    if (!MayChange(move.FromFolder)) {
        return TStayKind::BothKept;
    }
    Record(move.FromKey, EntryInfo{}, true);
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
    Pending move{from, to, platform::ContainingFolder(from), platform::ContainingFolder(to), {}, {}, {}, nullptr, ahead};
    move.FromKey = KeyOf(from);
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
    move.ToKey = KeyOf(to);
    move.Volume = volumes.Of(move.ToFolder);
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
