#pragma once

// The NF-e screens put into the screen registry (sending, return, voiding,
// settings, certificates). Called at start-up, before the shell builds its
// actions. Safe to call more than once.
void RegisterNfeScreens();
