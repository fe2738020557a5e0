/*
 * Creates and removes the throwaway folders of the tests, and writes, reads and fingerprints the
 * files in them. Paths travel as UTF-8 strings; FsPath turns them into filesystem paths for a call
 * and Utf8 turns results back. Manifest walks a tree, reads each regular file through ReadFile and
 * digests it with Sha256, and ContentSet reduces that to contents without names, so a test can
 * compare a tree before and after a run. Failing to make a folder or write a file throws, while
 * the cleanup drops its errors.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace sonikor::test {

namespace {

#ifdef _WIN32
// Paths are UTF-8: a std::filesystem::path made from a plain std::string would read it in the
// ANSI code page.
fs::path FsPath(const std::string& path)
{
    // The bytes are relabelled, not converted: char8_t tells the path that they are UTF-8. Passing
    // the length keeps an embedded zero byte in the path.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
#else
// A POSIX path holds plain bytes, so both directions leave a name as it is, valid UTF-8 or not.
fs::path FsPath(const std::string& path) { return fs::path(path); }
std::string Utf8(const fs::path& path) { return path.string(); }
#endif

}  // namespace

#ifdef _WIN32
TempDir::TempDir()
{
    // Shared by all TempDirs of the process and raised on each attempt, so no number is tried
    // twice; the process id keeps test programs running side by side apart.
    static unsigned counter = 0;
    const fs::path base = fs::temp_directory_path();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            base / ("sonikor-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter));
        std::error_code ec;
        // An existing folder gives false, so a leftover of an earlier process with the same id is
        // passed over rather than shared.
        if (fs::create_directory(candidate, ec)) {
            path = Utf8(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
TempDir::TempDir()
{
    // An empty TMPDIR counts as unset; taken literally it would put the folder directly under "/".
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonikor-test-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in place, so it needs a writable buffer
    // ending in a null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = buffer.data();
}
#endif

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave folders without write or search permission behind.
    for (auto it = fs::recursive_directory_iterator(FsPath(path), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so links are ruled out separately: changing permissions
        // through one would reach a folder outside the tree. The permissions are added before
        // increment steps into the folder, which it could not open otherwise.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    // The walk yields what lies below the root, not the root itself, and remove_all needs write
    // permission there too.
    fs::permissions(FsPath(path), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FsPath(path), ec);
}

std::string TempDir::operator/(std::string_view relative) const
{
#ifdef _WIN32
    std::string result = path + "\\" + std::string(relative);
    // Just the part after the folder is rewritten: "sub/x.mp3" becomes "sub\x.mp3", while the
    // folder keeps its spelling.
    std::replace(result.begin() + static_cast<std::ptrdiff_t>(path.size()), result.end(), '/', '\\');
    return result;
#else
    return path + "/" + std::string(relative);
#endif
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::error_code ec;
    // The result is not looked at: if the folder is still missing, the open below fails and the
    // stream check throws.
    fs::create_directories(FsPath(path).parent_path(), ec);
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string; use Exists where the difference
    // matters.
    std::ifstream in(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link still counts as a taken
    // name.
    return fs::exists(fs::symlink_status(FsPath(path), ec));
}

std::vector<FileManifestEntry> Manifest(const std::string& root)
{
    std::vector<FileManifestEntry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(FsPath(root), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            const std::string bytes = ReadFile(Utf8(it->path()));
            entries.push_back({Utf8(fs::relative(it->path(), FsPath(root))), bytes.size(), Sha256(bytes)});
        }
    }
    // Directory order is unspecified; sorting by path lets two manifests be compared with ==.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.RelativePath < b.RelativePath; });
    return entries;
}

std::vector<std::string> ContentSet(const std::string& root)
{
    std::vector<std::string> contents;
    for (const auto& entry : Manifest(root)) {
        contents.push_back(std::to_string(entry.Size) + ":" + entry.Sha256);
    }
    // Manifest's order follows the names, which a rename changes, so the contents need an order of
    // their own. Equal files stay as equal entries, so a lost copy shows.
    std::sort(contents.begin(), contents.end());
    return contents;
}

namespace {

constexpr std::array<std::uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, since a shift by 32 is undefined; the calls below use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

std::string Sha256(std::string_view bytes)
{
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string message(bytes);
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    // Stops at 56 so that the 8 length bytes complete a block of 64. Three bytes of input become 4
    // with the marker, 56 with 52 zeros and 64 with the length; 56 bytes of input no longer fit
    // and grow to 128.
    while (message.size() % 64 != 56) {
        message.push_back('\0');
    }
    for (int i = 7; i >= 0; --i) {
        message.push_back(static_cast<char>((bitLength >> (i * 8)) & 0xff));
    }
    for (std::size_t chunk = 0; chunk < message.size(); chunk += 64) {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            for (std::size_t b = 0; b < 4; ++b) {
                // The cast matters where char is signed: a byte from 0x80 up would otherwise be
                // sign-extended and overwrite the bytes already shifted in.
                w[i] = (w[i] << 8) | static_cast<std::uint8_t>(message[chunk + i * 4 + b]);
            }
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto v = h;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + K[i] + w[i];
            const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + maj;
            // The new array is built in full before it is assigned, so each element on the right
            // is still the old value.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (std::size_t i = 0; i < 8; ++i) {
            h[i] += v[i];
        }
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string digest;
    for (std::uint32_t word : h) {
        // Goes from the highest four bits down and keeps leading zeros, so the digest has 64
        // characters for any input.
        for (int shift = 28; shift >= 0; shift -= 4) {
            digest.push_back(hex[(word >> shift) & 0xf]);
        }
    }
    return digest;
}

}  // namespace sonikor::test
