#pragma once

// The sales screens put into the screen registry and the sales data modules
// made after login. Called at start-up, before the shell builds its actions.
// Safe to call more than once.
void RegisterSalesScreens();
