#include "frapedidoitemprazoentrega.h"

#include "colunacalculadadelegate.h"

#include "itemprogramacaoentrega.h"
#include "itempedidosaida.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "pedidosaidahandle.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>

namespace frapedidoitemprazoentrega {

// The balance with three decimals and thousands, as ",0.000" writes it.
QString Saldo(const TKxDecimal& quantidade, const TKxDecimal& entregue)
{
    return KxFormatDecimal((quantidade - entregue).Rescaled(3));
}

} // namespace frapedidoitemprazoentrega

TFraPedidoItemPrazoEntrega::TFraPedidoItemPrazoEntrega(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraPedidoItemPrazoEntrega"));
    kxdbgItens->setObjectName(QStringLiteral("dbg"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DATAPREVENTREGA"), QString::fromUtf8("Previsão Entrega"), 100),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade  "), 90),
                             coluna(QStringLiteral("QUANTENTREGUE"), QStringLiteral("Entregue"), 90),
                             coluna(QStringLiteral("QUANTENTREGUE"), QStringLiteral("Saldo"), 90),
                             coluna(QStringLiteral("DATAFINALIZADO"), QStringLiteral("Data Finalizado  "), 110),
                             coluna(QStringLiteral("EXCEDENTE"), QStringLiteral("Excedente "), 70)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->setItemDelegateForColumn(
        3, new TColunaCalculadaDelegate(kxdbgItens, [](TKxClientDataSet* dados, int linha) {
            const auto decimal = [dados, linha](const char* campo) {
                TKxDecimal valor;
                TKxDecimal::TryParse(TColunaCalculadaDelegate::Valor(dados, linha, QString::fromLatin1(campo)), &valor);
                return valor;
            };
            return frapedidoitemprazoentrega::Saldo(decimal("QUANTIDADE"), decimal("QUANTENTREGUE"));
        }));
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        if (column.Title == QLatin1String("Excedente "))
            text = text.trimmed() == QLatin1String("1") ? QStringLiteral("Sim") : QString();
    };

    auto* acao = new QAction(QString::fromUtf8("Liquidar Programação"), ToolNavigator);
    acao->setVisible(false);
    btnLiqProgramacao = new QPushButton(QString::fromUtf8("Liquidar Programação"), this);
    btnLiqProgramacao->setObjectName(QStringLiteral("btnLiqProgramacao"));
    btnLiqProgramacao->setEnabled(false);
    ToolNavigator->addWidget(btnLiqProgramacao);
    connect(btnLiqProgramacao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnLiqProgramacaoClick();
        });
    });

    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    DATAPREVENTREGA = new TKxDBEdit(pnlEdit);
    DATAPREVENTREGA->setObjectName(QStringLiteral("DATAPREVENTREGA"));
    DATAPREVENTREGA->SetCaption(QString::fromUtf8("Previsão Entrega"));
    DATAPREVENTREGA->SetDataSource(ds);
    DATAPREVENTREGA->SetDataField(QStringLiteral("DATAPREVENTREGA"));
    QUANTIDADE = new TKxDBEdit(pnlEdit);
    QUANTIDADE->setObjectName(QStringLiteral("QUANTIDADE"));
    QUANTIDADE->SetCaption(QStringLiteral("Quantidade"));
    QUANTIDADE->SetDataSource(ds);
    QUANTIDADE->SetDataField(QStringLiteral("QUANTIDADE"));
    painel->addWidget(DATAPREVENTREGA);
    painel->addWidget(QUANTIDADE);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);

    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { dsDataChange(); };
}

TFraPedidoItemPrazoEntrega::~TFraPedidoItemPrazoEntrega()
{
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraPedidoItemPrazoEntrega::SetProgramacao(TItemProgramacaoEntrega* programacao)
{
    m_programacao = programacao;
    SetBusiness(programacao, ToolNavigator->DataSetDBMestre());
    dsDataChange();
}

void TFraPedidoItemPrazoEntrega::SetDataSetMestre(TKxDataSet* dataSet)
{
    ToolNavigator->SetDataSetDBMestre(dataSet);
}

QString TFraPedidoItemPrazoEntrega::TextoExcedente() const
{
    if (!m_programacao || !m_programacao->Active() || m_programacao->IsEmpty())
        return {};
    return m_programacao->GetFieldAsString(TItemProgramacaoEntrega::excedente).trimmed() == QLatin1String("1")
               ? QStringLiteral("Sim")
               : QString();
}

QString TFraPedidoItemPrazoEntrega::TextoSaldo() const
{
    if (!m_programacao || !m_programacao->Active() || m_programacao->IsEmpty())
        return {};
    return frapedidoitemprazoentrega::Saldo(m_programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade),
                                            m_programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue));
}

void TFraPedidoItemPrazoEntrega::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    if (!trap || operation != kxNavGravar || !m_programacao)
        return;
    if (m_programacao->IsFieldNull(TItemProgramacaoEntrega::dataPrevEntrega) ||
        !m_programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega).isValid())
        m_programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                          QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void TFraPedidoItemPrazoEntrega::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && DATAPREVENTREGA->isVisible())
        DATAPREVENTREGA->setFocus();
    dsDataChange();
}

void TFraPedidoItemPrazoEntrega::dsDataChange()
{
    const bool navegando = ds->State() == dsBrowse;
    btnLiqProgramacao->setEnabled(navegando && m_programacao && m_programacao->Active() && !m_programacao->IsEmpty() &&
                                  m_programacao->GetFieldAsString(TItemProgramacaoEntrega::finalizado).trimmed() !=
                                      QLatin1String("1"));
}

void TFraPedidoItemPrazoEntrega::btnLiqProgramacaoClick()
{
    if (!m_programacao)
        return;
    auto* item = qobject_cast<TItemPedidoSaida*>(m_programacao->GetItemPedido());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    TPedidoSaidaHandle::FinalizaProgramacao(*item);
    dsDataChange();
}
