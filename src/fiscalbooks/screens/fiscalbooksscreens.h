#pragma once

// The fiscal books screens put into the screen registry. Called at start-up,
// before the shell builds its actions. Safe to call more than once.
void RegisterFiscalbooksScreens();
