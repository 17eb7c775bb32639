#pragma once

// Puts the invoicing services that lower areas call through their own small
// interfaces in place: the income tax an outgoing note accumulates when its
// taxes are computed. Called at start-up and by the tests that need them.
// Safe to call more than once.
void InstalaFaturamento();
