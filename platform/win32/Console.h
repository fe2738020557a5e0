#pragma once

#include <streambuf>
#include <string>
#include <vector>

// The companion's standard streams and arguments on Windows.
namespace sonikor::platform::win32 {

// The command-line arguments (without the program's name) as UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

enum class StdStream { Output, Error };

// Writes UTF-8 to a standard handle: as the bytes themselves to a pipe or a file, and through
// WriteConsoleW to a console, which shows the characters whatever its code page.
class StdHandleBuffer : public std::streambuf {
public:
    explicit StdHandleBuffer(StdStream which) noexcept;
    ~StdHandleBuffer() override;
    StdHandleBuffer(const StdHandleBuffer&) = delete;
    StdHandleBuffer& operator=(const StdHandleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Flush(bool whole);

    void* handle;  // the system's HANDLE
    bool console;
    char buffer[4096];
};

}  // namespace sonikor::platform::win32
