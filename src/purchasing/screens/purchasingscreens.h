#pragma once

// The purchasing screens put into the screen registry. Called at start-up,
// before the shell builds its actions. Safe to call more than once.
void RegisterPurchasingScreens();
