#include "frmwfprocesso.h"

#include "fraprocessoitem.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "lookupform.h"
#include "wfprocesso.h"
#include "wfprocessoitem.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmWfProcesso::TFrmWfProcesso(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_processo(new TWfProcesso(this))
{
    setWindowTitle(QStringLiteral("Processo."));
    LookUpForm->SetSQL(
        {QStringLiteral("Select pk_Processo as \"Código\" , Descricao as \"Descrição\" From WfProcesso")});
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* linha = new QHBoxLayout(pnlDados);
    linha->setContentsMargins(8, 24, 8, 8);
    PK_PROCESSO = new TKxDBEdit(pnlDados);
    PK_PROCESSO->setObjectName(QStringLiteral("PK_PROCESSO"));
    PK_PROCESSO->SetCaption(QStringLiteral("Código"));
    PK_PROCESSO->SetDataSource(DS);
    PK_PROCESSO->SetDataField(QStringLiteral("PK_PROCESSO"));
    PK_PROCESSO->SetReadOnly(true);  // the key is the system's
    PK_PROCESSO->SetDecimais(0);
    PK_PROCESSO->setMaximumWidth(90);
    DESCRICAO = new TKxDBEdit(pnlDados);
    DESCRICAO->setObjectName(QStringLiteral("DESCRICAO"));
    DESCRICAO->SetCaption(QStringLiteral("Descrição"));
    DESCRICAO->SetDataSource(DS);
    DESCRICAO->SetDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(PK_PROCESSO);
    linha->addWidget(DESCRICAO, 1);
    pagina->addWidget(pnlDados);

    pcEtapas = new QTabWidget(KxPagDados);
    pcEtapas->setObjectName(QStringLiteral("pcEtapas"));
    tsEtapas = new QWidget;
    tsEtapas->setObjectName(QStringLiteral("tsEtapas"));
    auto* etapas = new QVBoxLayout(tsEtapas);
    etapas->setContentsMargins(0, 0, 0, 0);
    pcEtapas->addTab(tsEtapas, QStringLiteral("Etapas do Processo"));
    pagina->addWidget(pcEtapas, 1);
    FraProcessoItem = new TFraProcessoItem(tsEtapas);
    FraProcessoItem->setObjectName(QStringLiteral("FraProcessoItem"));

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmWfProcesso::~TFrmWfProcesso()
{
    DS->OnStateChange = nullptr;
}

void TFrmWfProcesso::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_processo);
    FraProcessoItem->SetBusiness(m_processo->GetItens(), BusinessDataSet());
}

void TFrmWfProcesso::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
