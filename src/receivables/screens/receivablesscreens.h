#pragma once

// The receivables screens put into the screen registry and the receivables
// data module made after login. Called at start-up, before the shell builds
// its actions. Safe to call more than once.
void RegisterReceivablesScreens();
