#pragma once

// The stock screens put into the screen registry and the stock data module
// made after login. Called at start-up, before the shell builds its actions.
// Safe to call more than once.
void RegisterStockScreens();
