// Registers every scene of the game with eng::Scenes (the start-up scene "Splash" at
// index 0, the park scene "SoloPark" at index 1) and the content the scenes use, and
// installs the desktop host unless a host is already set.
#pragma once

void registerGameScenes();

// The park scene's builder: camera, sun, "Attach" with the shared sound, the park
// editor, the screens and the scene bootstrap.
void buildSoloParkScene();

// A plain floor tagged "Ground" (used when no park floor was deployed).
void makePlainGround();
