#pragma once

// The fiscal screens (series, ISS rates per municipality) put into the screen
// registry, and the tax engine installed for the order and note items. Called at
// start-up, before the shell builds its actions. Safe to call more than once.
void RegisterTaxScreens();
