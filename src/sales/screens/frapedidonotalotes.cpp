#include "frapedidonotalotes.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "sqlcomando.h"

#include <QVBoxLayout>

TFraPedidoNotaLotes::TFraPedidoNotaLotes(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FraPedidoNotaLotes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ds = new TKxDataSource(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 120),
                      coluna(QStringLiteral("NUMEROLOTE"), QString::fromUtf8("Número Lote"), 160),
                      coluna(QStringLiteral("QTDE"), QStringLiteral("Quantidade"), 90)};
    dbg->ColumnsChanged();
    layout->addWidget(dbg);
}

TFraPedidoNotaLotes::~TFraPedidoNotaLotes()
{
    m_ds->SetDataSet(nullptr);
}

void TFraPedidoNotaLotes::CarregaLotes(qint64 documento, const QString& produto)
{
    m_ds->SetDataSet(nullptr);
    m_lotes.reset();
    try {
        m_lotes = TSqlComando{QStringLiteral("SELECT L.FK_PRODUTO, L.NUMEROLOTE, M.QTDE FROM FATMOVCTRLLOTE M "
                                             "INNER JOIN FATPRODCTRLLOTE L ON L.PK_PRODCTRLLOTE = M.FK_PRODCTRLLOTE "
                                             "WHERE M.ID = :DOCUMENTO AND L.FK_PRODUTO = :PRODUTO "
                                             "ORDER BY L.NUMEROLOTE, M.PK_MOVCTRLLOTE"),
                              {{QStringLiteral("DOCUMENTO"), documento}, {QStringLiteral("PRODUTO"), produto}}}
                      .CriaQuery();
        m_lotes->Open();
        m_ds->SetDataSet(m_lotes.get());
        dbg->Rebind();
    } catch (const std::exception&) {
        m_lotes.reset();
        Mensagem(QStringLiteral("Erro ao tentar carregar os lotes"));
    }
}
