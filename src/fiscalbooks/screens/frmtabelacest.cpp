#include "frmtabelacest.h"

#include "camposfiscais.h"
#include "cest.h"

#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrmTabelaCest::TFrmTabelaCest(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_cest(new TCest(this))
{
    setObjectName(QStringLiteral("FrmTabelaCest"));
    SetCaption(QStringLiteral("Tabela CEST"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({QStringLiteral("Select c.pk_cest as \"Código\", c.cest, c.ncm, c.descricao  From Cest c")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnl = new QWidget(KxPagDados);
    pnl->setObjectName(QStringLiteral("pnl"));
    auto* grade = new QGridLayout(pnl);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    Pk_Cest = NovoCampoFiscal(pnl, DS, QStringLiteral("Pk_Cest"), QStringLiteral("Código"), QStringLiteral("PK_CEST"));
    Pk_Cest->SetReadOnly(true);
    CEST = NovoCampoFiscal(pnl, DS, QStringLiteral("CEST"), QStringLiteral("CEST"), QStringLiteral("CEST"));
    NCM = NovoCampoFiscal(pnl, DS, QStringLiteral("NCM"), QStringLiteral("NCM"), QStringLiteral("NCM"));
    descricao = new TKxDBMemo(pnl);
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->SetDataSource(DS);
    descricao->SetDataField(QStringLiteral("DESCRICAO"));
    grade->addWidget(Pk_Cest, 0, 0);
    grade->addWidget(CEST, 0, 1);
    grade->addWidget(NCM, 0, 2);
    grade->addWidget(new QLabel(QStringLiteral("Descrição"), pnl), 1, 0);
    grade->addWidget(descricao, 2, 0, 1, 3);
    pagina->addWidget(pnl);

    DS->OnStateChange = [this](TKxDataSource*) { pnl->setEnabled(DS->State() == dsEdit || DS->State() == dsInsert); };
    pnl->setEnabled(false);
}

TFrmTabelaCest::~TFrmTabelaCest()
{
    DS->OnStateChange = nullptr;
}

void TFrmTabelaCest::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_cest);
    PermiteExcluir = true;
}

void TFrmTabelaCest::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}
