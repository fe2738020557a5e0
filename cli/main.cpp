#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"

#ifdef _WIN32
#include <ostream>

#include "platform/win32/Console.h"

// Windows hands the arguments over as UTF-16 (wmain, linked with -municode); inside they are
// UTF-8 like everywhere else, and so is the output.
int wmain(int argc, wchar_t** argv)
{
    using sonikor::platform::win32::StdStream;
    sonikor::platform::win32::StdHandleBuffer outBuffer(StdStream::Output);
    sonikor::platform::win32::StdHandleBuffer errBuffer(StdStream::Error);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const int status = sonikor::cli::RunCli(sonikor::platform::win32::Utf8Arguments(argc, argv), out, err);
    out.flush();
    err.flush();
    return status;
}
#else
int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = sonikor::cli::RunCli(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
#endif
