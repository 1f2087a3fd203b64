#pragma once

// Words within a command's failure texts that the window recognises to choose what it shows:
// the command writes its sentences around them, the window looks for them.
namespace hollisk::phrases {

// Failures that already tell the user what to do, with figures or names of their own.
inline constexpr char freeOnThisDisk[] = "free on this disk";              // needed and free
inline constexpr char unusableDataFolder[] = "can't use the data folder";  // which, and why
inline constexpr char notStopped[] = "could not be stopped";               // what still runs
inline constexpr char wineTemporaryFolder[] = "Wine's temporary files in"; // who can remove it
inline constexpr char unreachableSession[] = "can no longer reach it";     // server cut off
inline constexpr char gameAndSaves[] = "Your game and saves"; // where a reset keeps them
inline constexpr char updatingComponents[] = "before updating game components"; // what to close
inline constexpr char restartsForOptimizations[] = "before Steam restarts";     // what to wait for
// Also the words of ProcessTableUnreadable's own text.
inline constexpr char unreadableProcesses[] = "can't read the list of running processes";

// Failures the window words in its own terms.
inline constexpr char oldMacOS[] = "macOS 26";
inline constexpr char noRosetta[] = "Rosetta is required";
inline constexpr char incompatibleRosetta[] = "not compatible";
inline constexpr char unvalidatedGame[] = "not been validated";
inline constexpr char changedDownload[] = "differs from";
inline constexpr char busy[] = "another";
inline constexpr char alreadyInProgress[] = "already in progress";
inline constexpr char saveAndClose[] = "Save and close";

} // namespace hollisk::phrases
