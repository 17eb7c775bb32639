#pragma once

// The report generator's screens: installs the parameter form the processor
// shows before a report runs. Its calculator controls and variable dialog are
// used by other screens directly.
void RegisterReportsScreens();
