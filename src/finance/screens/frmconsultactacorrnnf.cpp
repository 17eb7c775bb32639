#include "frmconsultactacorrnnf.h"

#include "cpagdao.h"
#include "crecdao.h"

#include "dm.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "msgstack.h"
#include "sqlcomando.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmConsultaCtaCorrNNF::TfrmConsultaCtaCorrNNF(qint64 titulo, const QString& tipo, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_titulo(titulo), m_tipo(tipo)
{
    setObjectName(QStringLiteral("frmConsultaCtaCorrNNF"));
    setWindowTitle(QStringLiteral("Consulta Movimentos Conta Corrente"));
    resize(720, 420);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Movimentos Conta Corrente"));
    Label2->setVisible(false);
    dsMovCtaCorr = new TKxDataSource(this);
    dbg = new TKxDbGrid(tsBegin);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsMovCtaCorr);
    dbg->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("Nro Docto"), QStringLiteral("Nro Docto"), 110),
                      TKxDbGridColumn::SomenteLeitura(QStringLiteral("Data Movto"), QStringLiteral("Data Movto"), 90),
                      TKxDbGridColumn::SomenteLeitura(QStringLiteral("Valor Movto"), QStringLiteral("Valor Movto"), 100),
                      TKxDbGridColumn::SomenteLeitura(QString::fromUtf8("Descrição"), QString::fromUtf8("Descrição"),
                                                      300)};
    dbg->ColumnsChanged();
    if (auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout()))
        layout->addWidget(dbg, 1);
    dbg->OnDblClick = [this](TKxDbGrid*) {
        KxProtege([&] {
            dbgDblClick();
        });
    };
}

TfrmConsultaCtaCorrNNF::~TfrmConsultaCtaCorrNNF()
{
    dbg->SetDataSource(nullptr);
    dsMovCtaCorr->SetDataSet(nullptr);
}

void TfrmConsultaCtaCorrNNF::Executa(qint64 titulo, const QString& tipo, QWidget* owner)
{
    TfrmConsultaCtaCorrNNF dialogo(titulo, tipo, owner);
    dialogo.Carrega();
    KxExecModal(&dialogo);
}

void TfrmConsultaCtaCorrNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (!m_query)
        Carrega();
}

void TfrmConsultaCtaCorrNNF::Carrega()
{
    const TSqlComando comando = m_tipo == QLatin1String("R") ? TCRecDAO::SqlMovimentosTitulo(m_titulo)
                                                             : TCPagDAO::SqlMovimentosTitulo(m_titulo);
    dsMovCtaCorr->SetDataSet(nullptr);
    m_query = comando.CriaQuery();
    m_query->Open();
    dsMovCtaCorr->SetDataSet(m_query.get());
    dbg->Rebind();
}

void TfrmConsultaCtaCorrNNF::dbgDblClick()
{
    if (!m_query || !m_query->Active() || m_query->IsEmpty())
        return;
    const QString chave = m_query->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsString().trimmed();
    if (TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr)
        pilha->Push(TMsgObject(), QStringLiteral("manMovCtaCorr"), {QStringLiteral("CONSULTAMOVCTACORR"), chave});
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actFinCCorTitulos")) : nullptr;
    if (!acao) {
        Mensagem(QString::fromUtf8("Documento não localizado !"));
        return;
    }
    dm->Executa(acao, acao);
}
