#include "frmpedidosaidanotasnnf.h"

#include "pedidosaidafacade.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "notasaida.h"
#include "pedidosaida.h"
#include "sqlcomando.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmpedidosaidanotasnnf {

// The screen of another document opened on an object: the object in the
// action's tag, "MODAL" in its hint, both put back however the screen ends.
void AbreNaAcao(const QString& nomeAcao, QObject* objeto)
{
    QAction* acao = DM() ? DM()->FindAction(nomeAcao) : nullptr;
    if (!acao || !acao->isEnabled())
        return;
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(objeto));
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

} // namespace frmpedidosaidanotasnnf

TFrmPedidoSaidaNotasNNF::TFrmPedidoSaidaNotasNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmPedidoSaidaNotasNNF"));
    setWindowTitle(QStringLiteral("Consulta de Notas Geradas"));
    resize(720, 420);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Notas Geradas"));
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
    frmpedidosaidanotasnnf::AbreNaAcao(QStringLiteral("actNotaSaida"), &nota);
}
