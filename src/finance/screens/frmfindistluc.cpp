#include "frmfindistluc.h"

#include "findistluc.h"

#include "erpinfo.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

TfrmFinDistLuc::TfrmFinDistLuc(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("frmFinDistLuc"));
    SetCaption(QStringLiteral("Distribuição de Lucros"));
    auto* pagina = new QVBoxLayout(KxPagDados);
    gbDados = new QGroupBox(KxPagDados);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* grade = new QGridLayout(gbDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(20);
    const auto edit = [this](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = new TKxDBEdit(gbDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    pk_distribuicaolucro = edit("pk_distribuicaolucro", QStringLiteral("Código"), "PK_DISTRIBUICAOLUCRO");
    pk_distribuicaolucro->setMaximumWidth(120);
    Descritivo = edit("Descritivo", QStringLiteral("Descritivo"), "DESCRITIVO");
    percentual = edit("percentual", QStringLiteral("% Participação"), "PERCENTUAL");
    percentual->SetDecimais(4);
    percentual->setMaximumWidth(160);
    Ordem = edit("Ordem", QStringLiteral("Ordem"), "ORDEM");
    Ordem->setMaximumWidth(120);
    abatertotal = new TKxDbCheckBox(gbDados);
    abatertotal->setObjectName(QStringLiteral("abatertotal"));
    abatertotal->setText(QStringLiteral("Abater Total"));
    abatertotal->SetValueChecked(QStringLiteral("1"));
    abatertotal->SetValueUnchecked(QStringLiteral("0"));
    abatertotal->SetDataSource(DS);
    abatertotal->SetDataField(QStringLiteral("ABATERTOTAL"));
    grade->addWidget(pk_distribuicaolucro, 0, 0);
    grade->addWidget(Descritivo, 1, 0, 1, 3);
    grade->addWidget(percentual, 2, 0);
    grade->addWidget(abatertotal, 2, 1);
    grade->addWidget(Ordem, 3, 0);
    grade->setColumnStretch(2, 1);
    pagina->addWidget(gbDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TfrmFinDistLuc::~TfrmFinDistLuc()
{
    DS->OnStateChange = nullptr;
}

void TfrmFinDistLuc::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_regra = new TFinDistLuc(this);
    SetBusiness(m_regra);
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TfrmFinDistLuc::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    LookUpForm->ReturnFromField = QStringLiteral("Codigo");
    LookUpForm->SetSQL(
        {TFinDistLucFacade::SqlDistribuicaoLucro(QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa)).Sql});
    LookUpForm->RefreshSearch();
}

void TfrmFinDistLuc::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    gbDados->setEnabled(editando);
    if (editando && Descritivo->isVisible())
        Descritivo->setFocus();
}
