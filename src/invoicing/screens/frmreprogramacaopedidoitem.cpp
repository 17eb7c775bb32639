#include "frmreprogramacaopedidoitem.h"

#include "reprogramacaoentregaitem.h"

#include "itemprogramacaoentrega.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

TFrmReprogramacaoPedidoItem::TFrmReprogramacaoPedidoItem(QWidget* parent)
    : QDialog(parent), m_reprogramacao(std::make_unique<TReprogramacaoEntregaItem>()),
      m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmReprogramacaoPedidoItem"));
    setWindowTitle(QStringLiteral("Reprogramar Entrega"));
    resize(620, 400);
    auto* layout = new QVBoxLayout(this);
    ToolNavigator1 = new TKxToolNavigator(this);
    ToolNavigator1->setObjectName(QStringLiteral("ToolNavigator1"));
    layout->addWidget(ToolNavigator1);
    KxDbGrid1 = new TKxDbGrid(this);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    KxDbGrid1->Columns() = {coluna(QStringLiteral("DATAPREVENTREGA"), QString::fromUtf8("Previsão Entrega"), 110),
                            coluna(QStringLiteral("Quantidade"), QStringLiteral("Quantidade  "), 90),
                            coluna(QStringLiteral("QuantEntregue"), QStringLiteral("Entregue"), 90),
                            coluna(QStringLiteral("DataFinalizado"), QStringLiteral("Data Finalizado  "), 110),
                            coluna(QStringLiteral("excedente"), QStringLiteral("Excedente "), 70)};
    KxDbGrid1->ColumnsChanged();
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(KxDbGrid1, 1);
    pnlDados = new QWidget(this);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* painel = new QHBoxLayout(pnlDados);
    painel->setContentsMargins(8, 20, 8, 8);
    QtdPrevista = new TKxDBEdit(pnlDados);
    QtdPrevista->setObjectName(QStringLiteral("QtdPrevista"));
    QtdPrevista->SetCaption(QStringLiteral("Quantidade"));
    QtdPrevista->SetDataSource(m_ds);
    QtdPrevista->SetDataField(QStringLiteral("QUANTIDADE"));
    DataPrevisaoEntrega = new TKxDBEdit(pnlDados);
    DataPrevisaoEntrega->setObjectName(QStringLiteral("DataPrevisaoEntrega"));
    DataPrevisaoEntrega->SetCaption(QString::fromUtf8("Previsão Entrega"));
    DataPrevisaoEntrega->SetDataSource(m_ds);
    DataPrevisaoEntrega->SetDataField(QStringLiteral("DATAPREVENTREGA"));
    painel->addWidget(QtdPrevista);
    painel->addWidget(DataPrevisaoEntrega);
    painel->addStretch(1);
    layout->addWidget(pnlDados);

    ToolNavigator1->OnBeforeManagerRec = [this](int operacao, bool& trap) {
        switch (operacao) {
        case kxNavEditar:
            m_reprogramacao->VerificaEdicao();
            break;
        case kxNavDeletar:
            trap = false;
            break;
        case kxNavNovo:
            m_reprogramacao->AntesNova();
            break;
        default:
            break;
        }
    };
    ToolNavigator1->OnAfterManagerRec = [this](int operacao, bool) {
        if (operacao == kxNavNovo && m_reprogramacao->AposNova() && isVisible())
            DataPrevisaoEntrega->setFocus();
    };
    m_ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TFrmReprogramacaoPedidoItem::~TFrmReprogramacaoPedidoItem()
{
    m_ds->OnStateChange = nullptr;
    ToolNavigator1->OnBeforeManagerRec = nullptr;
    ToolNavigator1->OnAfterManagerRec = nullptr;
    ToolNavigator1->SetDataSet(nullptr);
    m_ds->SetDataSet(nullptr);
}

void TFrmReprogramacaoPedidoItem::Inicia()
{
    m_iniciado = true;
    m_reprogramacao->Inicia(CodigoPedido, CodigoItem);
    TItemProgramacaoEntrega* programacoes = m_reprogramacao->Programacoes();
    m_ds->SetDataSet(programacoes->GetInternalDataSet());
    ToolNavigator1->SetDataSet(m_ds->DataSet());
    KxDbGrid1->Rebind();
    dsStateChange();
}

bool TFrmReprogramacaoPedidoItem::Encerra()
{
    if (!m_reprogramacao->Ativa())
        return true;
    TItemProgramacaoEntrega* programacoes = m_reprogramacao->Programacoes();
    if (programacoes->IsEditing())
        programacoes->Post();
    if (m_reprogramacao->PossuiNovas()
        && Pergunta(QStringLiteral("Deseja aplicar as alterações nas Programações")) == IDYES)
        m_reprogramacao->Aplica();
    else
        m_reprogramacao->Descarta();
    ToolNavigator1->SetDataSet(nullptr);
    m_ds->SetDataSet(nullptr);
    return true;
}

void TFrmReprogramacaoPedidoItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_iniciado)
        return;
    try {
        Inicia();
    } catch (...) {
        KxShowError(std::current_exception());
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TFrmReprogramacaoPedidoItem::done(int result)
{
    try {
        Encerra();
    } catch (...) {
        // A failed save leaves the form open on the rows, to be tried again or dropped.
        KxShowError(std::current_exception());
        return;
    }
    QDialog::done(result);
}

void TFrmReprogramacaoPedidoItem::dsStateChange()
{
    const TDataSetState state = m_ds->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
