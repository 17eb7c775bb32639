#pragma once

// Puts the questions the outgoing-note processes ask (the cancelling reason,
// the NF-e cancelling justification) in place as input boxes.
void InstalaDialogosNotaSaida();
