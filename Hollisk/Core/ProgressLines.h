#pragma once

// Progress lines a command prints that the window turns into its working label: the command
// says them, the window looks for them in what it reads.
namespace hollisk::progress {

inline constexpr char downloadingPackage[] =
    "Downloading the validated graphics and dependency package (about 87 MB)…";
inline constexpr char preparingWindows[] =
    "Preparing a fresh Windows environment; no existing Steam accounts are imported…";
inline constexpr char downloadingSteam[] = "Downloading the official Windows Steam installer…";
inline constexpr char checkingGame[] = "Checking the installed game version…";
inline constexpr char keepingGame[] = "Keeping your game and saves…";
inline constexpr char reinstallingWindows[] = "Reinstalling Windows and Steam…";
inline constexpr char puttingGameBack[] = "Putting your game and saves back…";

} // namespace hollisk::progress
