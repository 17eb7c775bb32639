#pragma once

#include <QtGlobal>

// How many explicit transactions this program has committed: it moves when
// any window saves. A code an open document looked up and found no row for
// is looked up again once this has moved, so that a register saved in
// another window is seen without closing the document.
quint64 KxGravacoesConfirmadas();
// Counted by the connection at each commit of an explicit transaction.
void KxConfirmouGravacao();
