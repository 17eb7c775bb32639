#pragma once

class TKxEdit;

// Under the edit's mask, the first position the user has still to fill (the
// end when every position holds a character); -1 without a mask.
int KxPrimeiraPosicaoVazia(const TKxEdit* edit);
// A focused masked edit without a selection whose cursor lies past its first
// blank position gets the cursor there, so that nothing typed is dropped.
// Every captioned edit does it when entered and after a click.
void KxCursorNoPrimeiroVazio(TKxEdit* edit);
