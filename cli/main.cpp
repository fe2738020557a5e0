#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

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
    using sonikor::cli::Message;
    using sonikor::cli::Tr;
    int status = 2;
    try {
        sonikor::cli::UseUsersLanguage();
        status = sonikor::cli::RunCli(sonikor::platform::win32::Utf8Arguments(argc, argv), out, err);
    } catch (const std::bad_alloc&) {
        err << sonikor::cli::ProgramName << ": " << Tr("out of memory") << "\n";  // nothing more to allocate
    } catch (const std::exception& error) {
        err << Message(error.what()) << "\n";
    } catch (...) {
        err << Message(Tr("an unexpected error ended the run")) << "\n";
    }
    out.flush();
    err.flush();
    return status;
}
#else
int main(int argc, char** argv)
{
    using sonikor::platform::StandardStream;
    // A closed standard output would hand its number to the next file opened (a journal, the copy
    // of a moved song), and the rows would be written into it; it gets the null device instead,
    // and the stream counts as failed, as a write to it would.
    const unsigned closed = sonikor::platform::ReserveStandardStreams();
    std::ios::sync_with_stdio(false);
    if (sonikor::platform::WasClosed(closed, StandardStream::Output)) {
        std::cout.setstate(std::ios::badbit);
    }
    if (sonikor::platform::WasClosed(closed, StandardStream::Error)) {
        std::cerr.setstate(std::ios::badbit);
    }
    using sonikor::cli::Message;
    using sonikor::cli::Tr;
    try {
        sonikor::cli::UseUsersLanguage();
        const std::vector<std::string> args(argv + 1, argv + argc);
        const int status = sonikor::cli::RunCli(args, std::cout, std::cerr);
        std::cout.flush();
        if (status == sonikor::cli::StatusReaderGone) {
            sonikor::platform::EndAsBrokenPipe();
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << sonikor::cli::ProgramName << ": " << Tr("out of memory") << "\n";  // nothing more to allocate
    } catch (const std::exception& error) {
        std::cerr << Message(error.what()) << "\n";
    } catch (...) {
        std::cerr << Message(Tr("an unexpected error ended the run")) << "\n";
    }
    return 2;
}
#endif
