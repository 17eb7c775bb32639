#include "frapedidonotarastreabilidade.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "pedidosaidadao.h"
#include "sqlcomando.h"

#include <QLabel>
#include <QVBoxLayout>

TFraPedidoNotaRastreabilidade::TFraPedidoNotaRastreabilidade(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("FraPedidoNotaRastreabilidade"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblInfo = new QLabel(QStringLiteral("Clique no Item acima para carregar."), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(lblInfo);
    m_ds = new TKxDataSource(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("ORDEM"), QStringLiteral("Ordem "), 50),
                      coluna(QStringLiteral("TIPO"), QStringLiteral("Tipo "), 80),
                      coluna(QStringLiteral("NUMERO"), QString::fromUtf8("Número"), 80),
                      coluna(QStringLiteral("ID"), QStringLiteral("ID"), 60),
                      coluna(QStringLiteral("DATA"), QStringLiteral("Data "), 90),
                      coluna(QStringLiteral("STATUS"), QStringLiteral("Status "), 120),
                      coluna(QStringLiteral("DOCORIGEM"), QStringLiteral("Doc. Origem"), 90),
                      coluna(QStringLiteral("IDORIGEM"), QStringLiteral("ID Origem"), 70)};
    dbg->ColumnsChanged();
    layout->addWidget(dbg, 1);
}

TFraPedidoNotaRastreabilidade::~TFraPedidoNotaRastreabilidade()
{
    m_ds->SetDataSet(nullptr);
}

void TFraPedidoNotaRastreabilidade::CarregaPedido(qint64 pedido)
{
    m_ds->SetDataSet(nullptr);
    m_dados = TPedidoSaidaDAO::SqlRastreabilidade(pedido).CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    dbg->Rebind();
}
