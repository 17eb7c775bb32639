#include "frmpedidoconsultasc.h"

#include "sc.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "pedidoentradadao.h"

TFrmPedidoConsultaSc::TFrmPedidoConsultaSc(qint64 pedido, QWidget* parent)
    : TFrmPedidoDocumentoLigado(QString::fromUtf8("Consulta Solicitação do Pedido"),
                                TPedidoEntradaDAO::SqlSolicitacoesDoPedido(pedido), parent)
{
    setObjectName(QStringLiteral("FrmPedidoConsultaSc"));
}

void TFrmPedidoConsultaSc::Executa(qint64 pedido)
{
    TFrmPedidoConsultaSc form(pedido);
    form.exec();
}

std::unique_ptr<TBusiness> TFrmPedidoConsultaSc::Documento(QString& acao)
{
    auto sc = std::make_unique<TSC>();
    if (!sc->LoadByPk(Dados()->FieldByName(QString::fromUtf8("Número"))->AsLargeInt()))
        return nullptr;
    // Read-only on the request screen.
    sc->setProperty("Parametro", 1);
    acao = QStringLiteral("actSC");
    return sc;
}
