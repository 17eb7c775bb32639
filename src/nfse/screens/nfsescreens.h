#pragma once

// The service e-invoice screens put into the screen registry: the RPS file,
// its return and the consultation. Called at start-up, before the shell builds
// its actions. Safe to call more than once.
void RegisterNfseScreens();
