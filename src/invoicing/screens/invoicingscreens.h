#pragma once

// The billing screens put into the screen registry, and the dialogs the billing
// processes reach through their hooks. Called at start-up, before the shell
// builds its actions. Safe to call more than once.
void RegisterInvoicingScreens();
