#pragma once

// Helpers shared by the purchase fulfilment screens (requests by order,
// requests by quotation, quotations).

#include "kxdataset.h"
#include "kxfield.h"

#include <QString>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;
class TKxLocateCode;
class TPedidoEntrada;

namespace atendimentotelas {

inline TKxField* F(TKxDataSet* dados, const char* campo)
{
    return dados->FieldByName(QString::fromLatin1(campo));
}

inline bool TemLinha(TKxDataSet* dados)
{
    return dados && dados->Active() && !dados->IsEmpty();
}

// The purchase-order screen through its action, as the menu opens it.
int AbrePedidoNaTela(TPedidoEntrada* pedido);

// The request filters on the wizard's first page: the company, one request
// (among those in the given statuses) and the delivery schedule's period.
struct TFiltrosSC {
    QGridLayout* Layout = nullptr;
    QLineEdit* Empresa = nullptr;
    TKxLocateCode* Sc = nullptr;
    QDateEdit* Inicial = nullptr;
    QDateEdit* Final = nullptr;
};
TFiltrosSC FiltrosSC(QWidget* pagina, const QString& situacoes, const char* nomeInicial, const char* nomeFinal);

} // namespace atendimentotelas
