#include "mancompradores.h"

#include "dmfat.h"
#include "errormanagehandle.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

TManCompradores::TManCompradores(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(DmFat())
{
    setObjectName(QStringLiteral("ManCompradores"));
    SetCaption(QStringLiteral("Compradores"));

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_COMPRADOR, PK_COMPRADOR AS \"Código\", NOME FROM FATCOMPRADOR")});
    LookUpForm1->ReturnFromField = QStringLiteral("PK_COMPRADOR");
    LookUpForm1->Title = QStringLiteral("Pesquisar...");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* coluna = new QVBoxLayout(pnlDados);
    coluna->setContentsMargins(12, 28, 12, 8);
    auto* linha = new QHBoxLayout;
    edtCodigo = new TLabelDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(m_dm->dsFatComprador);
    edtCodigo->SetDataField(QStringLiteral("PK_COMPRADOR"));
    edtNome = new TLabelDBEdit(pnlDados);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->SetCaption(QStringLiteral("Nome"));
    edtNome->SetDataSource(m_dm->dsFatComprador);
    edtNome->SetDataField(QStringLiteral("NOME"));
    linha->addWidget(edtCodigo, 1);
    linha->addWidget(edtNome, 4);
    coluna->addLayout(linha);
    auto* marcas = new QHBoxLayout;
    chkAtivo = new TLabelDbCheckBox(pnlDados);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkAtivo->setText(QStringLiteral("Ativo"));
    chkAtivo->SetDataSource(m_dm->dsFatComprador);
    chkAtivo->SetDataField(QStringLiteral("ATIVO"));
    chkPadrao = new TLabelDbCheckBox(pnlDados);
    chkPadrao->setObjectName(QStringLiteral("chkPadrao"));
    chkPadrao->setText(QStringLiteral("Comprador Padrão"));
    chkPadrao->SetDataSource(m_dm->dsFatComprador);
    chkPadrao->SetDataField(QStringLiteral("PADRAO"));
    marcas->addWidget(chkAtivo);
    marcas->addWidget(chkPadrao);
    marcas->addStretch(1);
    coluna->addLayout(marcas);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addStretch(1);
    }

    edtCodigo->OnExit = [this](QWidget*) { CodigoSai(); };
    edtNome->OnExit = [this](QWidget*) { ValidaDados(edtNome); };
    // A click is seen before the field takes the box's value: the box decides.
    connect(chkAtivo, &QCheckBox::clicked, this, [this] { chkPadrao->setEnabled(chkAtivo->isChecked()); });
    m_dm->dsFatComprador->OnDataChange = [this](TKxDataSource*, TKxField* field) {
        if (!field)
            AtualizaPadrao();
    };
}

TManCompradores::~TManCompradores()
{
    m_dm->dsFatComprador->OnDataChange = nullptr;
}

void TManCompradores::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dm->qFatComprador);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
}

void TManCompradores::FormShow()
{
    TFormPadraoSql::FormShow();
    ExecutaPesquisa();
}

void TManCompradores::FormActivate()
{
    TFormPadraoSql::FormActivate();
    ExecutaPesquisa();
}

void TManCompradores::ExecutaPesquisa()
{
    if (KxPageControl->currentWidget() != KxPagPesquisa)
        return;
    KxProtege([&] {
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        else
            LookUpForm1->Execute();
    });
}

void TManCompradores::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    m_dm->qFatComprador->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManCompradores::AtualizaPadrao()
{
    TKxDataSet* comprador = m_dm->qFatComprador;
    chkPadrao->setEnabled(comprador->Active() && !comprador->IsEmpty()
                          && comprador->FieldByName(QStringLiteral("ATIVO"))->AsString().trimmed() == QLatin1String("1"));
}

void TManCompradores::CodigoSai()
{
    TKxDataSet* comprador = m_dm->qFatComprador;
    if (!comprador->Active() || comprador->State() != dsInsert)
        return;
    TKxField* codigo = comprador->FieldByName(QStringLiteral("PK_COMPRADOR"));
    if (codigo->IsNull())
        return;
    TSqlComando existe{QStringLiteral("SELECT 1 FROM FATCOMPRADOR WHERE PK_COMPRADOR = :PK_COMPRADOR"),
                       {{QStringLiteral("PK_COMPRADOR"), codigo->Value()}}};
    if (existe.PrimeiroValor().isValid()) {
        Mensagem(QStringLiteral("Este código de comprador já existe."), 0);
        edtCodigo->setFocus();
        throw EKxAbort();
    }
}

void TManCompradores::ValidaDados(QWidget* campo)
{
    TKxDataSet* comprador = m_dm->qFatComprador;
    if (!comprador->Active())
        return;
    CheckRequiredControls({edtCodigo, edtNome}, campo);
    if (campo)
        return;
    if (comprador->FieldByName(QStringLiteral("PADRAO"))->AsString().trimmed() != QLatin1String("1"))
        return;
    // The buyer being saved is not another default buyer.
    TSqlComando outro{QStringLiteral("SELECT FIRST 1 PK_COMPRADOR FROM FATCOMPRADOR "
                                     "WHERE PADRAO = '1' AND PK_COMPRADOR <> :PK_COMPRADOR"),
                      {{QStringLiteral("PK_COMPRADOR"), comprador->FieldByName(QStringLiteral("PK_COMPRADOR"))->Value()}}};
    if (outro.PrimeiroValor().isValid()) {
        Mensagem(QStringLiteral("Atenção, Já existe um comprador padrão"), 0);
        chkPadrao->setFocus();
        throw EKxAbort();
    }
}

void TManCompradores::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    TKxDataSet* comprador = m_dm->qFatComprador;
    comprador->Close();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        return;
    }
    bool ok = false;
    const int codigo = LookUpForm1->GetFieldValue(QStringLiteral("PK_COMPRADOR")).trimmed().toInt(&ok);
    comprador->SetParamByName(QStringLiteral("PK_COMPRADOR"), ok ? codigo : -1);
    comprador->Open();
    pnlDados->setEnabled(false);
    AtualizaPadrao();
}

bool TManCompradores::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCompradores::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        try {
            ValidaDados(nullptr);
        } catch (const EKxAbort&) {
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManCompradores::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxDataSet* comprador = m_dm->qFatComprador;
    switch (operation) {
    case kxNavNovo:
        // The code is the user's to type, not the table's next number.
        comprador->FieldByName(QStringLiteral("PK_COMPRADOR"))->Clear();
        comprador->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
        AtualizaPadrao();
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
        return;
    case kxNavEditar:
        edtCodigo->setEnabled(false);
        edtNome->setFocus();
        return;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavDeletar)
                MensagemErroExcluir();
            else
                MensagemErroGravar();
        } else {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        if (operation == kxNavDeletar)
            return;
        break;
    default:
        break;
    }
    edtCodigo->setEnabled(true);
    pnlDados->setEnabled(false);
}
