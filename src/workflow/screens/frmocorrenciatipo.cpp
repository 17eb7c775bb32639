#include "frmocorrenciatipo.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "lookupform.h"
#include "ocorrenciatipo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFrmOcorrenciaTipo::TFrmOcorrenciaTipo(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_ocorrenciaTipo(new TOcorrenciaTipo(this))
{
    setWindowTitle(QStringLiteral("Tipo de Ocorrência"));
    LookUpForm->SetSQL({QStringLiteral("select pk_ocorrenciatipo as ID, descricao from wfocorrenciatipo")});
    LookUpForm->ReturnFromField = QStringLiteral("Id");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* linha = new QHBoxLayout(pnlDados);
    linha->setContentsMargins(8, 24, 8, 8);
    id = new TKxDBEdit(pnlDados);
    id->setObjectName(QStringLiteral("id"));
    id->SetCaption(QStringLiteral("Id"));
    id->SetDataSource(DS);
    id->SetDataField(QStringLiteral("PK_OCORRENCIATIPO"));
    id->SetReadOnly(true);  // the key is the system's
    id->setMaximumWidth(90);
    descricao = new TKxDBEdit(pnlDados);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->SetCaption(QStringLiteral("Descrição"));
    descricao->SetDataSource(DS);
    descricao->SetDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(id);
    linha->addWidget(descricao, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmOcorrenciaTipo::~TFrmOcorrenciaTipo()
{
    DS->OnStateChange = nullptr;
}

void TFrmOcorrenciaTipo::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_ocorrenciaTipo);
}

void TFrmOcorrenciaTipo::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
