#pragma once

// The printing screens put into the screen registry (print dialog, preview).
// Called at start-up, before the shell builds its actions. Safe to call more
// than once.
void RegisterPrintingScreens();
