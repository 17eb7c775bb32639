#pragma once

// The payables screens put into the screen registry and the payables data
// module made after login. Called at start-up, before the shell builds its
// actions. Safe to call more than once.
void RegisterPayablesScreens();
