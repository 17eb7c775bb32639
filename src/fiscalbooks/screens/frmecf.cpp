#include "frmecf.h"

#include "ecfsped.h"
#include "frmecflista.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const char* campo, const QString& titulo)
{
    auto* e = new TKxDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(titulo);
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

} // namespace

QString TFrmECF::SqlPesquisa(int empresa)
{
    // The key is a number of our own, never typed text.
    return QStringLiteral("SELECT PK_ECF AS \"Código\", MODELO AS \"Modelo\", NUM_CAIXA AS \"Caixa\" FROM ECF_SPED "
                          "WHERE FK_EMPRESA = %1")
        .arg(empresa);
}

TFrmECF::TFrmECF(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmECF"));
    SetCaption(QStringLiteral("Cadastro de ECF"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QGroupBox(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(20);
    Pk_Ecf = Edit(pnlDados, DS, "Pk_Ecf", "PK_ECF", QStringLiteral("Código"));
    Pk_Ecf->setReadOnly(true);
    Modelo = Edit(pnlDados, DS, "Modelo", "MODELO", QStringLiteral("Modelo"));
    Num_Serie = Edit(pnlDados, DS, "Num_Serie", "NUM_SERIE", QStringLiteral("Número de Série"));
    Num_Caixa = Edit(pnlDados, DS, "Num_Caixa", "NUM_CAIXA", QStringLiteral("Número do Caixa"));
    Cod_MFD = Edit(pnlDados, DS, "Cod_MFD", "COD_MFD", QStringLiteral("Cód. MFD"));
    Fk_empresa = new TKxLocateCode(pnlDados);
    Fk_empresa->setObjectName(QStringLiteral("Fk_empresa"));
    Fk_empresa->SetCaption(QStringLiteral("Loja"));
    Fk_empresa->LocateTable = QStringLiteral("AllEmpresas");
    Fk_empresa->SetLocateKeyField(QStringLiteral("Pk_Empresas"));
    Fk_empresa->SetLocateSearchFields(QStringLiteral("NOMEEMPRESA"));
    Fk_empresa->SetDataSource(DS);
    Fk_empresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    grade->addWidget(Pk_Ecf, 0, 0);
    grade->addWidget(Modelo, 0, 1);
    grade->addWidget(Num_Serie, 1, 0);
    grade->addWidget(Num_Caixa, 1, 1);
    grade->addWidget(Cod_MFD, 2, 0);
    grade->addWidget(Fk_empresa, 3, 0, 1, 2);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmECF::~TFrmECF()
{
    DS->OnStateChange = nullptr;
}

void TFrmECF::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_ecf = new TECF_Sped(this);
    SetBusiness(m_ecf);
    PermiteExcluir = true;
    LookUpForm->SetSQL({SqlPesquisa(TFrmECFLista::EmpresaSessao())});
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TFrmECF::DSStateChange()
{
    const TDataSetState estado = DS->State();
    pnlDados->setEnabled(estado == dsEdit || estado == dsInsert);
}
