#pragma once

// The contract screens in the registry, the reason dialog in the facades that
// ask a reason (contracts, outgoing notes, sales orders) and the adjustment
// notices over the program's mail client.
void RegisterContractsScreens();
