#pragma once

// The register screens (fiscal, parties, geography, products, prices) put into
// the screen registry. Called at start-up, before the shell builds its actions:
// a static library drops registrations made by objects nobody references.
// Safe to call more than once.
void RegisterRegistersScreens();
