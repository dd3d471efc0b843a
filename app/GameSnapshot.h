#pragma once
// The game's own sections of the state snapshot.
namespace app {

// Fills "game" (and, as they exist, the floor's and the interface's sections).
void RegisterGameSnapshotSections();

}  // namespace app
