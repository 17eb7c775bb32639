#pragma once

// The NF-e screens put into the screen registry (sending, return, voiding,
// settings, certificates, DANFE printing, XML e-mail and backup, correction
// letters and their occurrence codes, NF-e information, service e-invoice).
// Called at start-up, before the shell builds its actions. Safe to call more
// than once.
void RegisterNfeScreens();
