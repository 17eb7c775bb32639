#pragma once

// The calendar pop-up of a date edit that holds no date of the user's (the
// toolkit's default, 01/01/2000) opens on the current month instead of
// January 2000; a date the edit holds keeps its own month. Installed once in
// the application.
void KxInstalaSeletorDeDatas();
