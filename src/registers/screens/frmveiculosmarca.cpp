#include "frmveiculosmarca.h"

#include "veiculosmarca.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>

TfrmVeiculosMarca::TfrmVeiculosMarca(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_marca(new TVeiculosMarca(this))
{
    setObjectName(QStringLiteral("frmVeiculosMarca"));
    SetCaption(QStringLiteral("Marcas"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({QStringLiteral("select pk_marca as \"Código\", Descricao from veiculosmarca")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_MARCA"));
    edtCodigo->SetReadOnly(true);
    edtCodigo->setMaximumWidth(100);
    edtDescricao = new TLabelDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(DS);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 1, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfrmVeiculosMarca::~TfrmVeiculosMarca()
{
    DS->OnStateChange = nullptr;
}

void TfrmVeiculosMarca::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_marca);
}

void TfrmVeiculosMarca::FormShow()
{
    // The menu's vehicle types are the brands under another name.
    if (PrimeiraExibicao() && Acao()
        && Acao()->objectName().compare(QLatin1String("actTipoVeiculos"), Qt::CaseInsensitive) == 0)
        SetCaption(QStringLiteral("Tipo de Veículo"));
    TfrmPadraoBusiness::FormShow();
}

void TfrmVeiculosMarca::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TfrmVeiculosMarca::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
