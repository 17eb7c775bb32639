#pragma once

// The workflow and administration screens put into the screen registry, and
// the authorisation screens into the authorisation checker's hooks. Called at
// start-up, before the shell builds its actions: a static library drops
// registrations made by objects nobody references. Safe to call more than once.
void RegisterWorkflowScreens();
