#include "frmlicencaquimica.h"

#include "cliforgeneric.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "licencaquimica.h"
#include "lookupform.h"

#include <QAction>
#include <QGridLayout>
#include <QVBoxLayout>

const char* const TFrmLicencaQuimica::PropriedadeCliFor = "CliFor";

TFrmLicencaQuimica::TFrmLicencaQuimica(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_licenca(new TLicencaQuimica(this))
{
    setObjectName(QStringLiteral("FrmLicencaQuimica"));
    setWindowTitle(QStringLiteral("Licença Quimica"));
    LookUpForm->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm->TitulosColunas = QStringLiteral(
        "CODIGO\"Código\",NUMERO\"Número\",ORGAO\"Orgão\",VALIDADE\"Validade\",CLIFOR\"Cli / For / Transp\"");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(26);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_LICQUIMICA"));
    edtCodigo->SetReadOnly(true);  // generated
    edtCodigo->setMaximumWidth(100);
    auto edit = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(campo);
        return e;
    };
    edtNumLic = edit("edtNumLic", QStringLiteral("Número da Licença"), QStringLiteral("NUMLIC"));
    edtOrgao = edit("edtOrgao", QStringLiteral("Orgão"), QStringLiteral("ORGAO"));
    edtValidade = edit("edtValidade", QStringLiteral("Validade"), QStringLiteral("VALIDADE"));
    lcCliFor = new TKxLocateCode(pnlDados);
    lcCliFor->setObjectName(QStringLiteral("lcCliFor"));
    lcCliFor->SetCaption(QStringLiteral("Cli / For / Transp"));
    lcCliFor->LocateTable = QStringLiteral("ALLCLIFOR");
    lcCliFor->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    lcCliFor->SetLocateSearchFields(QStringLiteral("NOME;CPF;NOMERESUMIDO;REFERENCIA"));
    lcCliFor->SetDataSource(DS);
    lcCliFor->SetDataField(QStringLiteral("FK_CLIFOR"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtNumLic, 0, 1);
    grade->addWidget(edtOrgao, 1, 0, 1, 2);
    grade->addWidget(edtValidade, 2, 0);
    grade->addWidget(lcCliFor, 3, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmLicencaQuimica::~TFrmLicencaQuimica()
{
    DS->OnStateChange = nullptr;
}

void TFrmLicencaQuimica::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_licenca);
    PermiteExcluir = true;
}

void TFrmLicencaQuimica::FormShow()
{
    if (PrimeiraExibicao()) {
        // The party the opening action carries, when it carries one.
        if (QAction* acao = Acao()) {
            if (auto* cliFor = qobject_cast<TCliForGeneric*>(acao->property(PropriedadeCliFor).value<QObject*>())) {
                if (cliFor->Active() && !cliFor->IsEmpty())
                    m_cliFor = cliFor->GetFieldAsLargeInt(1);
            }
        }
        MontaPesquisa();
    }
    TfrmPadraoBusiness::FormShow();
}

void TFrmLicencaQuimica::MontaPesquisa()
{
    QString sql = QStringLiteral(
        "select l.pk_licquimica as CODIGO, l.numlic as NUMERO, l.orgao as ORGAO, l.validade as VALIDADE, "
        "c.nome as CLIFOR from licencaquimica l inner join allclifor c on (l.fk_clifor = c.pk_clifor)");
    // The key is a number, never typed text.
    if (m_cliFor != 0)
        sql += QStringLiteral(" Where Fk_CliFor = ") + QString::number(m_cliFor);
    LookUpForm->SetSQL({sql});
}

void TFrmLicencaQuimica::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && m_cliFor != 0)
        m_licenca->SetFieldAsInteger(TLicencaQuimica::Fk_clifor, m_cliFor);
}

void TFrmLicencaQuimica::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
