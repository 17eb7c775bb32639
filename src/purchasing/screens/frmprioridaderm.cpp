#include "frmprioridaderm.h"

#include "rmdao.h"
#include "rmhandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "sqlcomando.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

TFrmPrioridadeRM::TFrmPrioridadeRM(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrioridadeRM"));
    setWindowTitle(QStringLiteral("Prioridade de RM"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 420);
    m_ds = new TKxDataSource(this);

    auto* layout = new QHBoxLayout(this);
    grid = new TKxDbGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->SetDataSource(m_ds);
    TKxDbGridColumn prioridade = TKxDbGridColumn::SomenteLeitura(QStringLiteral("Prioridade"),
                                                                 QStringLiteral("Prioridade"), 70);
    prioridade.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grid->Columns() = {prioridade,
                       coluna(QStringLiteral("FK_RM"), QStringLiteral("RM"), 70),
                       coluna(QStringLiteral("Data RM"), QStringLiteral("Data RM"), 90),
                       coluna(QStringLiteral("Solicitante"), QStringLiteral("Solicitante"), 160),
                       coluna(QStringLiteral("Num. Pedido"), QStringLiteral("Num. Pedido"), 90),
                       coluna(QStringLiteral("Cod. Cliente"), QStringLiteral("Cod. Cliente"), 80),
                       coluna(QStringLiteral("Cliente"), QStringLiteral("Cliente"), 220)};
    grid->ColumnsChanged();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid, 1);

    auto* setas = new QVBoxLayout;
    BtnUp = new QToolButton(this);
    BtnUp->setObjectName(QStringLiteral("BtnUp"));
    BtnUp->setArrowType(Qt::UpArrow);
    BtnDow = new QToolButton(this);
    BtnDow->setObjectName(QStringLiteral("BtnDow"));
    BtnDow->setArrowType(Qt::DownArrow);
    setas->addStretch(1);
    setas->addWidget(BtnUp);
    setas->addWidget(BtnDow);
    setas->addStretch(1);
    layout->addLayout(setas);

    const auto move = [this](const QString& direcao) {
        KxProtege([&] {
            MovePrioridade(direcao);
        });
    };
    connect(BtnUp, &QToolButton::clicked, this, [move] { move(QStringLiteral("UP")); });
    connect(BtnDow, &QToolButton::clicked, this, [move] { move(QStringLiteral("Down")); });
    Abre();
}

TFrmPrioridadeRM::~TFrmPrioridadeRM()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmPrioridadeRM::Abre()
{
    TSqlComando comando;
    comando.Sql = TRMDAO::SQLPrioridades();
    m_ds->SetDataSet(nullptr);
    m_lista = comando.CriaQuery();
    m_lista->Open();
    m_ds->SetDataSet(m_lista.get());
    grid->Rebind();
}

void TFrmPrioridadeRM::MovePrioridade(const QString& direcao)
{
    TKxDataSet& lista = *m_lista;
    if (!lista.Active() || lista.IsEmpty())
        return;
    TKxField* prioridade = lista.FieldByName(QStringLiteral("Prioridade"));
    TKxField* rm = lista.FieldByName(QStringLiteral("FK_RM"));
    const int p1 = prioridade->AsInteger();
    const qint64 r1 = rm->AsLargeInt();
    if (direcao == QLatin1String("UP"))
        lista.Prior();
    else
        lista.Next();
    const int p2 = prioridade->AsInteger();
    const qint64 r2 = rm->AsLargeInt();
    const int posicao = lista.RecNo();
    // Both rows or neither, with the values bound.
    TRMHandle::TrocaPrioridade(p1, r1, p2, r2);
    Abre();
    if (!m_lista->IsEmpty())
        m_lista->SetRecNo(qMin(posicao, m_lista->RecordCount()));
}
