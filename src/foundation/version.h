// The program's identity: generation digit, version fields and build date, printed
// by the banner and written into the headers of output files.
#pragma once

inline constexpr const char* kGenerationDigit = "1";
inline constexpr const char* kVersionMajor = "1";
inline constexpr const char* kVersionMinor = "0";
inline constexpr const char* kVersionPatch = "0";
inline constexpr const char* kBuildDate = "12.12.2026";
