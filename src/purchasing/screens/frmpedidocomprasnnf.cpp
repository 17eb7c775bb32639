#include "frmpedidocomprasnnf.h"

#include "pedidoentradafacade.h"

#include "notaentrada.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "screenregistry.h"

TFrmPedidoComprasNNF::TFrmPedidoComprasNNF(qint64 pedido, QWidget* parent)
    : TFrmPedidoDocumentoLigado(QStringLiteral("Consulta Notas Geradas"), TPedidoEntradaFacade::SqlNotasDoPedido(pedido),
                                parent)
{
    setObjectName(QStringLiteral("FrmPedidoComprasNNF"));
    if (TKxField* total = Dados()->FindField(QStringLiteral("Valor Total")))
        total->DisplayFormat = QStringLiteral("#,##0.00");
}

void TFrmPedidoComprasNNF::Executa(qint64 pedido)
{
    TFrmPedidoComprasNNF form(pedido);
    form.exec();
}

std::unique_ptr<TBusiness> TFrmPedidoComprasNNF::Documento(QString& acao)
{
    // The incoming-note screen is another area's: until it is part of the
    // program a double click opens nothing.
    if (!TScreenRegistry::IsRegistered(QStringLiteral("TfrmNotaEntrada")))
        return nullptr;
    auto nota = std::make_unique<TNotaEntrada>();
    if (!nota->LoadByPk(Dados()->FieldByName(QStringLiteral("ID"))->AsLargeInt()))
        return nullptr;
    acao = QStringLiteral("actNotaEntrada");
    return nota;
}
