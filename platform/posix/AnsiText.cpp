#include "platform/AnsiText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>

namespace sonikor::platform {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// glibc's iconv knows each ANSI code page as "CP" and its number.
std::string IconvName(unsigned codePage)
{
    return "CP" + std::to_string(IsAnsiCodePage(codePage) ? codePage : 1252);
}

// Opening and closing a converter loads and unloads glibc's module of its code page under the
// loader's own lock, which the thread sanitizer doesn't see: with runs in two code pages at once it
// takes one thread's unload for a race with another's load. Every thread opens and closes its
// converters under this lock too (once a thread and code page, never for a value).
std::mutex converterLock;

class Iconv {
public:
    explicit Iconv(const std::string& from) noexcept
    {
        const std::lock_guard lock(converterLock);
        handle = ::iconv_open("UTF-8", from.c_str());
    }
    ~Iconv()
    {
        if (IsOpen()) {
            const std::lock_guard lock(converterLock);
            ::iconv_close(handle);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool IsOpen() const noexcept { return handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const noexcept { return handle; }

private:
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
};

// Opening a converter costs more than converting a tag's few bytes: each thread keeps the last
// one it opened. Every conversion ends with the converter back in its initial state.
const Iconv& ConverterFor(unsigned codePage)
{
    thread_local unsigned openCodePage = 0;
    thread_local std::unique_ptr<Iconv> converter;
    if (!converter || openCodePage != codePage) {
        converter.reset();
        converter = std::make_unique<Iconv>(IconvName(codePage));
        openCodePage = codePage;
    }
    return *converter;
}

// A code page of one byte a character, none combining with the next: the converter gives each
// byte its character on its own, so its 256 characters are converted once and then looked up.
// (1255 and 1258 combine marks; the East Asian code pages take two bytes.)
constexpr std::array<unsigned, 8> SingleByteCodePages{874, 1250, 1251, 1252, 1253, 1254, 1256, 1257};

struct ByteTable {
    unsigned CodePage = 0;
    std::array<std::array<char, 4>, 256> Utf8{};
    std::array<std::uint8_t, 256> Length{};  // 0: no character
};

bool ConvertOneByte(iconv_t handle, unsigned char byte, std::array<char, 4>& utf8, std::uint8_t& length)
{
    char in = static_cast<char>(byte);
    char* inPointer = &in;
    std::size_t inLeft = 1;
    char* outPointer = utf8.data();
    std::size_t outLeft = utf8.size();
    const std::size_t result = ::iconv(handle, &inPointer, &inLeft, &outPointer, &outLeft);
    ::iconv(handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return false;
    }
    length = static_cast<std::uint8_t>(utf8.size() - outLeft);
    return true;
}

// The table of a single-byte code page, or null (another code page, or no converter).
const ByteTable* ByteTableFor(unsigned codePage)
{
    if (std::find(SingleByteCodePages.begin(), SingleByteCodePages.end(), codePage) == SingleByteCodePages.end()) {
        return nullptr;
    }
    thread_local std::unique_ptr<ByteTable> table;
    if (!table || table->CodePage != codePage) {
        const Iconv& converter = ConverterFor(codePage);
        if (!converter.IsOpen()) {
            return nullptr;
        }
        auto made = std::make_unique<ByteTable>();
        made->CodePage = codePage;
        for (unsigned byte = 0; byte <= 0xFF; ++byte) {
            std::uint8_t length = 0;
            if (ConvertOneByte(converter.Handle(), static_cast<unsigned char>(byte), made->Utf8[byte], length)) {
                made->Length[byte] = length;
            }
        }
        table = std::move(made);
    }
    return table.get();
}

}  // namespace

unsigned AnsiCodePage()
{
    static const unsigned codePage = [] {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                return AnsiCodePageForLocale(value);
            }
        }
        return AnsiCodePageForLocale("");  // the default code page
    }();
    return codePage;
}

std::string ConvertCodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    if (const ByteTable* table = ByteTableFor(codePage)) {
        // Written in place, all four bytes of an entry at a time (no character takes more), and
        // cut to its length.
        std::string out(bytes.size() * 4, '\0');
        char* written = out.data();
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (const std::uint8_t length = table->Length[byte]; length != 0) {
                std::memcpy(written, table->Utf8[byte].data(), table->Utf8[byte].size());
                written += length;
            } else {
                std::memcpy(written, ReplacementCharacter.data(), ReplacementCharacter.size());
                written += ReplacementCharacter.size();
            }
        }
        out.resize(static_cast<std::size_t>(written - out.data()));
        return out;
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    const Iconv& converter = ConverterFor(codePage);
    if (!converter.IsOpen()) {
        // Without the converter only ASCII is known.
        for (const char c : bytes) {
            if (static_cast<std::uint8_t>(c) < 0x80) {
                out += c;
            } else {
                out += ReplacementCharacter;
            }
        }
        return out;
    }
    // iconv's interface takes a non-const input pointer; it doesn't write through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char chunk[256];
    const auto flush = [&] {
        char* outPointer = chunk;
        std::size_t outLeft = sizeof chunk;
        ::iconv(converter.Handle(), nullptr, nullptr, &outPointer, &outLeft);
        out.append(chunk, sizeof chunk - outLeft);
    };
    while (inLeft > 0) {
        char* outPointer = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = ::iconv(converter.Handle(), &in, &inLeft, &outPointer, &outLeft);
        out.append(chunk, sizeof chunk - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ: a byte of no character; EINVAL: a sequence cut off by the end. A character
            // held back for a combining mark that may follow (1255, 1258) comes first.
            flush();
            out += ReplacementCharacter;
            ++in;
            --inLeft;
        }
    }
    flush();
    return out;
}

}  // namespace sonikor::platform
