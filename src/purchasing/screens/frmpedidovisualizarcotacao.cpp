#include "frmpedidovisualizarcotacao.h"

#include "cotacao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "pedidoentradadao.h"
#include "screenregistry.h"

TFrmPedidoVisualizarCotacao::TFrmPedidoVisualizarCotacao(qint64 cotacao, QWidget* parent)
    : TFrmPedidoDocumentoLigado(QString::fromUtf8("Visualizar Cotação"), TPedidoEntradaDAO::SqlCotacao(cotacao),
                                parent)
{
    setObjectName(QStringLiteral("FrmPedidoVisualizarCotacao"));
}

void TFrmPedidoVisualizarCotacao::Executa(qint64 cotacao)
{
    TFrmPedidoVisualizarCotacao form(cotacao);
    form.exec();
}

std::unique_ptr<TBusiness> TFrmPedidoVisualizarCotacao::Documento(QString& acao)
{
    // The quotation screen waits for its own area's work.
    if (!TScreenRegistry::IsRegistered(QStringLiteral("TFrmCotacaoCompra")))
        return nullptr;
    auto cotacao = std::make_unique<TCotacao>();
    if (!cotacao->LoadByPk(Dados()->FieldByName(QStringLiteral("PK_COTACAO"))->AsLargeInt()))
        return nullptr;
    cotacao->setProperty("Parametro", 1);
    acao = QStringLiteral("actCotacao");
    return cotacao;
}
