#pragma once

// Points the sales handle's order copies at "kova.ini" (the company of
// INTEGRACAO/CP1) and opens generated orders through the main data module's
// order action, modally, when the program has that action.
void InstalaPedidoGerado();
