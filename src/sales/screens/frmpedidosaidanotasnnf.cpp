#include "frmpedidosaidanotasnnf.h"

#include "pedidosaidafacade.h"

#include "dm.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "notasaida.h"
#include "pedidosaida.h"
#include "sqlcomando.h"
#include "telasdocumento.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmPedidoSaidaNotasNNF::TFrmPedidoSaidaNotasNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmPedidoSaidaNotasNNF"));
    setWindowTitle(QStringLiteral("Consulta de Notas Geradas"));
    resize(720, 420);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Notas Geradas"));
    m_ds = new TKxDataSource(this);
    dbg = telasdocumento::GradeConsulta(tsBegin, m_ds, [this] { dbgDblClick(); });
}

TFrmPedidoSaidaNotasNNF::~TFrmPedidoSaidaNotasNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmPedidoSaidaNotasNNF::Executa(TPedidoSaida* pedido)
{
    TFrmPedidoSaidaNotasNNF form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.SetPedido(pedido);
    form.CreateForm();
    KxExecModal(&form);
}

void TFrmPedidoSaidaNotasNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    FormActivate();
}

void TFrmPedidoSaidaNotasNNF::FormActivate()
{
    if (!m_pedido)
        return;
    TSqlComando sql;
    TPedidoSaidaFacade::SqlNotasGeradas(m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), sql);
    m_ds->SetDataSet(nullptr);
    m_notas = sql.CriaQuery();
    m_notas->Open();
    if (TKxField* valor = m_notas->FindField(QStringLiteral("valor total")))
        valor->DisplayFormat = TFormPadraoGeral::GetMascaraValor();
    m_ds->SetDataSet(m_notas.get());
}

void TFrmPedidoSaidaNotasNNF::dbgDblClick()
{
    if (!m_notas || !m_notas->Active() || m_notas->IsEmpty())
        return;
    TKxField* id = m_notas->FindField(QStringLiteral("id"));
    const qint64 chave = id ? id->AsLargeInt() : 0;
    if (chave == 0)
        return;
    TNotaSaida nota;
    if (!nota.LoadByPk(chave))
        return;
    telasdocumento::AbreNaAcao(QStringLiteral("actNotaSaida"), &nota);
}
