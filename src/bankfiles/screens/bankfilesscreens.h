#pragma once

// The bank files' screens put into the screen registry: the layout editor and
// the collection and supplier-payment profiles. Called at start-up, before the
// shell builds its actions. Safe to call more than once.
void RegisterBankfilesScreens();
