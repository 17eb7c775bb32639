#pragma once

// Gives finance's flows what payables answers (the titles of a payment).
// Called once at start, before any flow runs.
void InstalaFluxoContasPagar();
