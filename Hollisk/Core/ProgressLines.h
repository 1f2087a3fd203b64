#pragma once

// The opening words of the progress lines a command prints that the window turns into its
// working label: the command writes its lines from them, the window looks for them in each
// chunk it reads.
namespace hollisk::progress {

inline constexpr char downloadingPackage[] = "Downloading the validated";
inline constexpr char preparingWindows[] = "Preparing a fresh";
inline constexpr char downloadingSteam[] = "Downloading the official";
inline constexpr char checkingGame[] = "Checking the installed";
inline constexpr char keepingGame[] = "Keeping your game";
inline constexpr char reinstallingWindows[] = "Reinstalling Windows";
inline constexpr char puttingGameBack[] = "Putting your game";

} // namespace hollisk::progress
