#include "frmnotaentradaconsultapedidoorigem.h"

#include "notaentradafacade.h"

#include "dm.h"
#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "notaentrada.h"
#include "pedidoentrada.h"
#include "sqlcomando.h"

#include <QAction>
#include <QPushButton>

namespace frmnotaentradaconsultapedidoorigem {

// The purchase-order screen, modal, on the order; hint and data put back
// however it ends.
void AbrePedido(TPedidoEntrada* pedido)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actPedidoCompra")) : nullptr;
    if (!acao)
        return;
    struct TRestaura {
        QAction* acao;
        ~TRestaura()
        {
            acao->setToolTip(QString());
            acao->setData(QVariant());
        }
    } restaura{acao};
    acao->setData(QVariant::fromValue(static_cast<QObject*>(pedido)));
    acao->setToolTip(QStringLiteral("MODAL"));
    acao->trigger();
}

} // namespace frmnotaentradaconsultapedidoorigem

std::function<void(TPedidoEntrada*)> TFrmNotaEntradaConsultaPedidoOrigem::AbrePedido;

TFrmNotaEntradaConsultaPedidoOrigem::TFrmNotaEntradaConsultaPedidoOrigem(TNotaEntrada* nota, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_nota(nota)
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmNotaEntradaConsultaPedidoOrigem"));
    setWindowTitle(QStringLiteral("Consulta Pedido Origem"));
    m_dsPedidos = new TKxDataSource(this);
    tsPedidos = NovaPagina(Pages, QStringLiteral("Pedidos de Origem"), "tsPedidos");
    dbgPedidos = Grade(tsPedidos, "dbgPedidos", m_dsPedidos,
                       {Coluna("ID", "ID", 70), Coluna("Número", "NÚMERO", 100), Coluna("Dt.Geração", "DT.GERAÇÃO", 100),
                        Coluna("Valor Total", "VALOR TOTAL", 120)});
    Layout(tsPedidos)->addWidget(dbgPedidos, 1);
    connect(dbgPedidos, &QAbstractItemView::doubleClicked, this,
            [this] { KxProtege([this] { dbgPedidosDblClick(); }); });
}

TFrmNotaEntradaConsultaPedidoOrigem::~TFrmNotaEntradaConsultaPedidoOrigem()
{
    m_dsPedidos->SetDataSet(nullptr);
}

void TFrmNotaEntradaConsultaPedidoOrigem::Executa(TNotaEntrada* nota, QWidget* parent)
{
    TFrmNotaEntradaConsultaPedidoOrigem consulta(nota, parent);
    consulta.CreateForm();
    KxExecModal(&consulta);
}

void TFrmNotaEntradaConsultaPedidoOrigem::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    SetPaginas({tsPedidos});
    HabilitaBotoes({bwFinalizar});
}

void TFrmNotaEntradaConsultaPedidoOrigem::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    KxProtege([this] { Abre(); });
}

void TFrmNotaEntradaConsultaPedidoOrigem::Abre()
{
    m_dsPedidos->SetDataSet(nullptr);
    m_pedidos = TNotaEntradaFacade::SQLPedidosDaNota(m_nota ? m_nota->PKValue().toInt() : 0).CriaQuery();
    m_pedidos->SetConnection(TKxConnection::GetDefault());
    m_pedidos->Open();
    if (TKxField* valor = m_pedidos->FindField(QStringLiteral("Valor Total")))
        valor->DisplayFormat = TDM::GetMascaraValor();
    m_dsPedidos->SetDataSet(m_pedidos.get());
    dbgPedidos->Rebind();
}

void TFrmNotaEntradaConsultaPedidoOrigem::dbgPedidosDblClick()
{
    if (!m_pedidos || !m_pedidos->Active() || m_pedidos->IsEmpty())
        return;
    TKxField* id = m_pedidos->FindField(QStringLiteral("ID"));
    if (!id || id->IsNull() || id->AsLargeInt() == 0)
        return;
    TPedidoEntrada pedido;
    pedido.LoadByPk(id->AsLargeInt());
    if (AbrePedido)
        AbrePedido(&pedido);
    else
        frmnotaentradaconsultapedidoorigem::AbrePedido(&pedido);
}
