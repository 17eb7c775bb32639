#pragma once

// Puts the sales services that lower areas call through their own small
// interfaces in place: the order's automatic messages, number check and
// first delivery-schedule row, the credit check of a release (which
// receivables answers), the commissions of an order or note before it is
// written, and the commission forecasts a settled receivable clears.
// Called at start-up and by the tests that need them.
// Safe to call more than once.
void InstalaVendas();
