#include "frmecflista.h"

#include "ecfconfigimport.h"
#include "ecflista.h"
#include "ecflistadao.h"
#include "fraecflistaitem.h"

#include "empresa.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

int TFrmECFLista::EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return (empresa && empresa->Active() && !empresa->IsEmpty()) ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)
                                                                 : 0;
}

TFrmECFLista::TFrmECFLista(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmECFLista"));
    SetCaption(QStringLiteral("Cadastro Maquinas"));
    LookUpForm->ReturnFromField = QStringLiteral("Codigo");
    LookUpForm->SetSQL({TECFListaDAO::GetSQLConfiguracoes()});

    auto* pagina = new QVBoxLayout(KxPagDados);
    PnlLista = new QGroupBox(KxPagDados);
    PnlLista->setObjectName(QStringLiteral("PnlLista"));
    auto* grade = new QGridLayout(PnlLista);
    grade->setContentsMargins(8, 24, 8, 8);
    const auto cfop = [this](const char* nome, const char* campo, const QString& titulo) {
        auto* l = new TKxLocateCode(PnlLista);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(titulo);
        l->LocateTable = QStringLiteral("FatCFOP");
        l->SetLocateKeyField(QStringLiteral("pk_cfop"));
        l->SetLocateSearchFields(QStringLiteral("Descricao"));
        l->SetLocateDisplayField(QStringLiteral("Descricao"));
        l->SetDataSource(DS);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    fk_Empresas = new TKxLocateCode(PnlLista);
    fk_Empresas->setObjectName(QStringLiteral("fk_Empresas"));
    fk_Empresas->SetCaption(QStringLiteral("Empresa"));
    fk_Empresas->LocateTable = QStringLiteral("AllEmpresas");
    fk_Empresas->SetLocateKeyField(QStringLiteral("Pk_Empresas"));
    fk_Empresas->SetLocateSearchFields(QStringLiteral("NOMEEMPRESA"));
    fk_Empresas->SetLocateDisplayField(QStringLiteral("NOMEEMPRESA"));
    fk_Empresas->SetDataSource(DS);
    fk_Empresas->SetDataField(QStringLiteral("FK_EMPRESAS"));
    fk_Empresas->setEnabled(false);  // always the session company
    pk_configimport = new TKxDBEdit(PnlLista);
    pk_configimport->setObjectName(QStringLiteral("pk_configimport"));
    pk_configimport->SetCaption(QStringLiteral("Código da Configuração"));
    pk_configimport->SetDataSource(DS);
    pk_configimport->SetDataField(QStringLiteral("PK_CONFIGIMPORT"));
    pk_configimport->setReadOnly(true);
    fk_cfop = cfop("fk_cfop", "FK_CFOP", QStringLiteral("Natureza de operação"));
    fk_cfopsubst = cfop("fk_cfopsubst", "FK_CFOPSUBST", QStringLiteral("Natureza de operação Subst. Trib."));
    grade->addWidget(fk_Empresas, 0, 0, 1, 2);
    grade->addWidget(pk_configimport, 1, 0);
    grade->addWidget(fk_cfop, 2, 0, 1, 2);
    grade->addWidget(fk_cfopsubst, 3, 0, 1, 2);
    pagina->addWidget(PnlLista);
    PnlItens = new QWidget(KxPagDados);
    PnlItens->setObjectName(QStringLiteral("PnlItens"));
    pagina->addWidget(PnlItens, 1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmECFLista::~TFrmECFLista()
{
    DS->OnStateChange = nullptr;
}

void TFrmECFLista::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_config = new TECFConfigImport(this);
    SetBusiness(m_config);
    PermiteExcluir = true;
    auto* layout = new QVBoxLayout(PnlItens);
    layout->setContentsMargins(0, 0, 0, 0);
    fraItens = new TfraECFListaItem(PnlItens);
    layout->addWidget(fraItens);
    fraItens->SetBusiness(m_config->GetLista(), BusinessDataSet());
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TFrmECFLista::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavGravar && trap && m_config->IsEditing()) {
        // The session company, set before the one save that stores it.
        const int empresa = EmpresaSessao();
        if (empresa > 0)
            m_config->SetFieldAsInteger(TECFConfigImport::fk_empresas, empresa);
        TECFLista* lista = m_config->GetLista();
        const QString serie = (lista->Active() && !lista->IsEmpty()) ? lista->GetFieldAsString(TECFLista::codmfd)
                                                                      : QString();
        const QString erro = TECFListaDAO::ValidaConfiguracao(
            m_config->GetFieldAsString(TECFConfigImport::FK_CFOP), m_config->GetFieldAsString(TECFConfigImport::FK_CFOPSUBST),
            m_config->GetFieldAsInteger(TECFConfigImport::fk_empresas), serie);
        if (!erro.isEmpty()) {
            Mensagem(erro, 0);
            trap = false;
            return;
        }
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TFrmECFLista::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && EmpresaSessao() > 0 && m_config->IsEditing())
        m_config->SetFieldAsInteger(TECFConfigImport::fk_empresas, EmpresaSessao());
}

void TFrmECFLista::DSStateChange()
{
    const TDataSetState estado = DS->State();
    PnlLista->setEnabled(estado == dsEdit || estado == dsInsert);
}
