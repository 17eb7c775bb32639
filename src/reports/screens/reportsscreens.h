#pragma once

// The report generator's screens, registered by class name (none yet: its
// calculator controls and variable dialog are used by other screens).
void RegisterReportsScreens();
