#pragma once

// The finance screens put into the screen registry and the finance data
// modules made after login. Called at start-up, before the shell builds its
// actions. Safe to call more than once.
void RegisterFinanceScreens();
