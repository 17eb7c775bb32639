#include "frmreducaoz.h"

#include "ecfredz.h"
#include "ecfredztotal.h"
#include "fraecfredztotal.h"
#include "frmecflista.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

QString TFrmReducaoZ::SqlPesquisa(int empresa)
{
    return QStringLiteral("SELECT R.PK_REDUCAO AS \"Código\", R.DATAMOV AS \"Dt. Movimento\", R.VLR_FINAL AS \"Valor\" "
                          "FROM ECF_RED_Z R INNER JOIN ECF_SPED E ON (R.FK_ECF = E.PK_ECF) WHERE E.FK_EMPRESA = %1")
        .arg(empresa);
}

QString TFrmReducaoZ::CondicaoEcf(int empresa)
{
    return QStringLiteral("Fk_Empresa = %1").arg(empresa);
}

TFrmReducaoZ::TFrmReducaoZ(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmReducaoZ"));
    SetCaption(QStringLiteral("Redução Z"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QGroupBox(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    const auto edit = [this](const char* nome, const char* campo, const QString& titulo) {
        auto* e = new TKxDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(titulo);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    Pk_Reducao = edit("Pk_Reducao", "PK_REDUCAO", QStringLiteral("Código"));
    Pk_Reducao->setReadOnly(true);
    Fk_Ecf = new TKxLocateCode(pnlDados);
    Fk_Ecf->setObjectName(QStringLiteral("Fk_Ecf"));
    Fk_Ecf->SetCaption(QStringLiteral("ECF"));
    Fk_Ecf->LocateTable = QStringLiteral("ECF_SPED");
    Fk_Ecf->SetLocateKeyField(QStringLiteral("Pk_Ecf"));
    Fk_Ecf->SetLocateSearchFields(QStringLiteral("Num_Serie"));
    Fk_Ecf->SetLocateDisplayField(QStringLiteral("Num_Serie"));
    Fk_Ecf->SetDataSource(DS);
    Fk_Ecf->SetDataField(QStringLiteral("FK_ECF"));
    DataMov = edit("DataMov", "DATAMOV", QStringLiteral("Emissão"));
    Coo_Fin = edit("Coo_Fin", "COO_FIN", QStringLiteral("Núm. COO Final"));
    CRZ = edit("CRZ", "CRZ", QStringLiteral("Cont. de Redução Z"));
    CRO = edit("CRO", "CRO", QStringLiteral("Cont. de Reinicio da Oper"));
    Vlr_Final = edit("Vlr_Final", "VLR_FINAL", QStringLiteral("Valor Grande Total"));
    Vlr_Bruto = edit("Vlr_Bruto", "VLR_BRUTO", QStringLiteral("Valor da Venda Bruta"));
    grade->addWidget(Pk_Reducao, 0, 0);
    grade->addWidget(Fk_Ecf, 0, 1, 1, 2);
    grade->addWidget(DataMov, 1, 0);
    grade->addWidget(Coo_Fin, 1, 1);
    grade->addWidget(CRZ, 1, 2);
    grade->addWidget(CRO, 2, 0);
    grade->addWidget(Vlr_Final, 2, 1);
    grade->addWidget(Vlr_Bruto, 2, 2);
    pagina->addWidget(pnlDados);
    grpTotalizadores = new QGroupBox(QStringLiteral("Totalizadores"), KxPagDados);
    grpTotalizadores->setObjectName(QStringLiteral("grpTotalizadores"));
    pagina->addWidget(grpTotalizadores, 1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmReducaoZ::~TFrmReducaoZ()
{
    DS->OnStateChange = nullptr;
}

void TFrmReducaoZ::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_reducao = new TEcf_Red_Z(this);
    SetBusiness(m_reducao);
    PermiteExcluir = true;
    const int empresa = TFrmECFLista::EmpresaSessao();
    LookUpForm->SetSQL({SqlPesquisa(empresa)});
    Fk_Ecf->BeforeSearch = [this](QObject*) {
        Fk_Ecf->SetLocateWhere(CondicaoEcf(TFrmECFLista::EmpresaSessao()));
    };
    auto* layout = new QVBoxLayout(grpTotalizadores);
    fraTotalizadores = new TfraEcfRedZTotal(grpTotalizadores);
    layout->addWidget(fraTotalizadores);
    fraTotalizadores->SetBusiness(m_reducao->GetTotalizadores(), BusinessDataSet());
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TFrmReducaoZ::DSStateChange()
{
    const TDataSetState estado = DS->State();
    pnlDados->setEnabled(estado == dsEdit || estado == dsInsert);
}
