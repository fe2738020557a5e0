#pragma once

namespace sonikor {

// The program's own name and the author's details, shown by the About dialog and its links.
inline constexpr const char* ProgramTitle = "Sonikor";
// The name the program is started by, as the run journals name it.
inline constexpr const char* ProgramCommand = "sonikor";
inline constexpr const char* ProgramNameAndVersion = "Sonikor 1.00";
inline constexpr const char* AuthorLine = "© 2026 Sonikor";
inline constexpr const char* AuthorMail = "sonikor@example.org";
inline constexpr const char* AuthorPage = "example.org/sonikor";

}  // namespace sonikor
