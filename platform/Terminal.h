#pragma once

// The standard streams of a command-line program.
namespace sonikor::platform {

enum class StandardStream { Input = 0, Output = 1, Error = 2 };

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(StandardStream stream) noexcept;

// Whether the stream is a pipe or socket whose reader has gone (as after `| head -1`): no write
// to it can succeed again. False on Windows, where a write there only fails.
bool IsReaderGone(StandardStream stream) noexcept;

// Gives each closed standard stream the null device, so that no file the program opens later
// takes its number (text meant for the screen would be written into it). Returns the closed
// ones as bits, 1 << stream.
unsigned ReserveStandardStreams() noexcept;

inline bool WasClosed(unsigned closedStreams, StandardStream stream) noexcept
{
    return (closedStreams & (1u << static_cast<unsigned>(stream))) != 0;
}

}  // namespace sonikor::platform
