#pragma once

// Puts the issue of the notes the billing of orders saved in place: each goes
// through the outgoing-note facade, which numbers, prints and bills it in a
// transaction of its own.
void InstalaEmissaoAtendimento();
