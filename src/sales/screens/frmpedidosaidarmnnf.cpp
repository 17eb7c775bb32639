#include "frmpedidosaidarmnnf.h"

#include "pedidosaidafacade.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "pedidosaida.h"
#include "rm.h"
#include "sqlcomando.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmPedidoSaidaRMNNF::TFrmPedidoSaidaRMNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmPedidoSaidaRMNNF"));
    setWindowTitle(QStringLiteral("Consulta de RM Geradas"));
    resize(720, 420);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("RM Geradas"));
    m_ds = new TKxDataSource(this);
    dbg = new TKxDbGrid(tsBegin);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->SetDataSource(m_ds);
    (new QVBoxLayout(tsBegin))->addWidget(dbg);
    dbg->OnDblClick = [this](TKxDbGrid*) {
        try {
            dbgDblClick();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    };
}

TFrmPedidoSaidaRMNNF::~TFrmPedidoSaidaRMNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmPedidoSaidaRMNNF::Executa(TPedidoSaida* pedido)
{
    TFrmPedidoSaidaRMNNF form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.SetPedido(pedido);
    form.CreateForm();
    KxExecModal(&form);
}

void TFrmPedidoSaidaRMNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    FormActivate();
}

void TFrmPedidoSaidaRMNNF::FormActivate()
{
    if (!m_pedido)
        return;
    TSqlComando sql;
    TPedidoSaidaFacade::SqlRMsDoPedido(m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), sql);
    m_ds->SetDataSet(nullptr);
    m_rms = sql.CriaQuery();
    m_rms->Open();
    m_ds->SetDataSet(m_rms.get());
}

void TFrmPedidoSaidaRMNNF::dbgDblClick()
{
    if (!m_rms || !m_rms->Active() || m_rms->IsEmpty())
        return;
    TKxField* id = m_rms->FindField(QStringLiteral("id"));
    const qint64 chave = id ? id->AsLargeInt() : 0;
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actRM")) : nullptr;
    // The requisition screen opens only once it is part of the program.
    if (chave == 0 || !acao || !acao->isEnabled())
        return;
    TRm rm;
    if (!rm.LoadByPk(chave))
        return;
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(&rm)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        acao->setToolTip(dica);
        throw;
    }
    acao->setData(tag);
    acao->setToolTip(dica);
}
