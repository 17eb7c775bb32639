#pragma once

// Gives finance's flows what receivables answers (the titles of a receipt).
// Called once at start, before any flow runs.
void InstalaFluxoContasReceber();
