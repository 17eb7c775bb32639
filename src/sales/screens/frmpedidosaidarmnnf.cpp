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
#include "telasdocumento.h"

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
    dbg = telasdocumento::GradeConsulta(tsBegin, m_ds, [this] { dbgDblClick(); });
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
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actRM"));
    // The requisition screen opens only once it is part of the program.
    if (chave == 0 || !acao)
        return;
    TRm rm;
    if (!rm.LoadByPk(chave))
        return;
    telasdocumento::AbreNaAcao(acao, &rm);
}
