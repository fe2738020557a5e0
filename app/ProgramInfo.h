#pragma once

namespace sonikor {

// The program's own name and the author's details, shown by the About dialog and its links.
inline constexpr const char* ProgramTitle = "Sonikor";
inline constexpr const char* ProgramNameAndVersion = "Sonikor 1.00";
inline constexpr const char* AuthorLine = "© 2026 Sonikor";
inline constexpr const char* AuthorMail = "sonikor@example.org";
inline constexpr const char* AuthorPage = "example.org/sonikor";

}  // namespace sonikor
