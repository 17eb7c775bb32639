#pragma once

#include <QString>

class TPrintCheque;

namespace chequebaixa {

// The bank of an account, empty when it has none.
QString BancoDaConta(qint64 conta);

// Runs a cheque process prepared for a payable write-off in one transaction
// of the default connection: a run that prints nothing rolls back, a failure
// rolls back and is reported as the cheque being ignored. When the user asked
// for a copy it is printed afterwards. True when the cheque was recorded.
bool Executa(TPrintCheque& processo);

// Prints the cheque process again as its copy; the copy mark is cleared
// afterwards, also when the printing fails.
void ImprimeCopia(TPrintCheque& processo);

} // namespace chequebaixa
