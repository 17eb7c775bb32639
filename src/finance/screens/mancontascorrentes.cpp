#include "mancontascorrentes.h"

#include "cofresegredos.h"
#include "contacorrentedao.h"
#include "dmbco.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mancontas {

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

}  // namespace mancontas

TManContasCorrentes::TManContasCorrentes(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace mancontas;
    setObjectName(QStringLiteral("ManContasCorrentes"));
    SetCaption(QStringLiteral("Contas Correntes"));
    qContaCorrente = DmBco()->qContaCorrente;

    m_qLayouts = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_LAYOUT, DESCRICAO FROM GRLAYOUT WHERE GRUPO = 'CHEQUE'"), this);
    m_qLayouts->Name = QStringLiteral("qLayouts");
    m_qLayouts->SetRefreshCache(false);
    m_dsLayouts = new TKxDataSource(this);
    m_dsLayouts->SetDataSet(m_qLayouts);

    lkfContaCorrente = new TLookUpForm(KxPagPesquisa);
    lkfContaCorrente->setObjectName(QStringLiteral("lkfContaCorrente"));
    lkfContaCorrente->VisibleColumns =
        QStringLiteral("BANCO,NOMEBANCO,NUMEROAGENCIA,NUMERO,DIGITO,DESCRICAO,EMPRESA,ID,CODIGO");
    lkfContaCorrente->TitulosColunas = QStringLiteral(
        "BANCO\"Banco\",NOMEBANCO\"Nome do Banco\",NUMEROAGENCIA\"Agência\",NUMERO\"Conta\",DIGITO\"Dig\","
        "DESCRICAO\"Titular\",EMPRESA\"Empresa\",ID\"ID\",CODIGO\"Código\"");
    lkfContaCorrente->ReturnFromField = QStringLiteral("ID");
    lkfContaCorrente->AgregateForm = true;
    lkfContaCorrente->AutoExec = true;
    lkfContaCorrente->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfContaCorrente);

    TKxDataSource* ds = DmBco()->dsContaCorrente;
    pgcDados = new QTabWidget(KxPagDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    auto* pagConta = new QWidget(pgcDados);
    pagConta->setObjectName(QStringLiteral("tsConta"));
    auto* pagEmail = new QWidget(pgcDados);
    pagEmail->setObjectName(QStringLiteral("tsEmailBoleto"));
    auto* pagApi = new QWidget(pgcDados);
    pagApi->setObjectName(QStringLiteral("tsConfigsApi"));
    pgcDados->addTab(pagConta, QStringLiteral("Conta Corrente"));
    pgcDados->addTab(pagEmail, QStringLiteral("E-mail Boleto"));
    pgcDados->addTab(pagApi, QStringLiteral("Configs. API"));
    grpDados = new QGroupBox(QString(), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grpLayout = new QVBoxLayout(grpDados);
    grpLayout->addWidget(pgcDados);

    auto edit = [ds](QWidget* parent, const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    auto marca = [ds](QWidget* parent, const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };

    auto* grid = new QGridLayout(pagConta);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    lDbCodigo = edit(pagConta, "lDbCodigo", QStringLiteral("Código"), QStringLiteral("CODIGO"));
    FK_AGENCIABANCARIA = new TKxLocateCode(pagConta);
    FK_AGENCIABANCARIA->setObjectName(QStringLiteral("FK_AGENCIABANCARIA"));
    FK_AGENCIABANCARIA->SetCaption(QStringLiteral("Agência Bancária"));
    FK_AGENCIABANCARIA->LocateTable = QStringLiteral("AllAgenciaBancaria");
    FK_AGENCIABANCARIA->SetLocateKeyField(QStringLiteral("Pk_AgenciaBancaria"));
    FK_AGENCIABANCARIA->SetLocateSearchFields(QStringLiteral("Nome"));
    FK_AGENCIABANCARIA->LocateListFields = QStringLiteral("NUMEROAGENCIA");
    FK_AGENCIABANCARIA->SetDataSource(ds);
    FK_AGENCIABANCARIA->SetDataField(QStringLiteral("FK_AGENCIABANCARIA"));
    lDbNumero = edit(pagConta, "lDbNumero", QStringLiteral("Conta Corrente"), QStringLiteral("NUMERO"));
    lDbDigito = edit(pagConta, "lDbDigito", QStringLiteral("Dígito (DV)"), QStringLiteral("DIGITO"));
    lDbDigito->setMaxLength(2);
    lDbUltimoCheque = edit(pagConta, "lDbUltimoCheque", QStringLiteral("Último Cheque"), QStringLiteral("ULTIMOCHEQUE"));
    ldbDescricao = edit(pagConta, "ldbDescricao", QStringLiteral("Titular"), QStringLiteral("DESCRICAO"));
    ckbCompoeFluxoCaixa =
        marca(pagConta, "ckbCompoeFluxoCaixa", QStringLiteral("Compõe Fluxo de Caixa"), QStringLiteral("COMPOEFLUXOCAIXA"));
    ldbCtaCtb = edit(pagConta, "ldbCtaCtb", QStringLiteral("Conta Contábil"), QStringLiteral("CONTACONTABIL"));
    ldbCtaCtb->setMaxLength(10);
    edtSaldoMinimo = edit(pagConta, "edtSaldoMinimo", QStringLiteral("Saldo Mínimo"), QStringLiteral("SALDOMINIMO"));
    FK_LAYOUT = new TLabelDBLookupCmb(pagConta);
    FK_LAYOUT->setObjectName(QStringLiteral("FK_LAYOUT"));
    FK_LAYOUT->SetCaption(QStringLiteral("Layout de Cheque"));
    FK_LAYOUT->KeyField = QStringLiteral("PK_LAYOUT");
    FK_LAYOUT->ListField = QStringLiteral("DESCRICAO");
    FK_LAYOUT->SetListSource(m_dsLayouts);
    FK_LAYOUT->SetDataSource(ds);
    FK_LAYOUT->SetDataField(QStringLiteral("FK_LAYOUT"));
    ckbAtivo = marca(pagConta, "ckbAtivo", QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    codigocedente = edit(pagConta, "codigocedente", QStringLiteral("Código do Cedente"), QStringLiteral("CODIGOCEDENTE"));
    carteira = edit(pagConta, "carteira", QStringLiteral("Nº Carteira"), QStringLiteral("CARTEIRA"));
    carteira->setMaxLength(3);
    convenio = edit(pagConta, "convenio", QStringLiteral("Nº Convênio"), QStringLiteral("CONVENIO"));
    ckbPadraoPerda = marca(pagConta, "ckbPadraoPerda", QStringLiteral("Padrão Perda"), QStringLiteral("CONTAPADRAOPERDA"));
    DbEdtCopiaChq =
        edit(pagConta, "DbEdtCopiaChq", QStringLiteral("Layout da Copia de Cheque"), QStringLiteral("LAYOUTCOPIACHQ"));
    auto* escolhe = new QToolButton(pagConta);
    escolhe->setObjectName(QStringLiteral("btnCopiaChq"));
    escolhe->setText(QStringLiteral("..."));
    connect(escolhe, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            DbEdtCopiaChqButtonClick();
        });
    });

    grid->addWidget(lDbCodigo, 0, 0);
    grid->addWidget(FK_AGENCIABANCARIA, 0, 1, 1, 3);
    grid->addWidget(lDbNumero, 1, 0);
    grid->addWidget(lDbDigito, 1, 1);
    grid->addWidget(lDbUltimoCheque, 1, 2);
    grid->addWidget(ldbDescricao, 1, 3);
    grid->addWidget(ldbCtaCtb, 2, 0);
    grid->addWidget(edtSaldoMinimo, 2, 1);
    grid->addWidget(FK_LAYOUT, 2, 2, 1, 2);
    grid->addWidget(codigocedente, 3, 0);
    grid->addWidget(carteira, 3, 1);
    grid->addWidget(convenio, 3, 2);
    grid->addWidget(DbEdtCopiaChq, 4, 0, 1, 3);
    grid->addWidget(escolhe, 4, 3, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(ckbCompoeFluxoCaixa, 5, 0);
    grid->addWidget(ckbAtivo, 5, 1);
    grid->addWidget(ckbPadraoPerda, 5, 2);
    grid->setRowStretch(6, 1);

    auto* email = new QVBoxLayout(pagEmail);
    email->setContentsMargins(12, 28, 12, 12);
    edtAssuntoMail = edit(pagEmail, "edtAssuntoMail", QStringLiteral("Assunto"), QStringLiteral("ASSUNTOMAIL"));
    mmoCorpoMail = new TLabelDBMemo(pagEmail);
    mmoCorpoMail->setObjectName(QStringLiteral("mmoCorpoMail"));
    mmoCorpoMail->SetCaption(QStringLiteral(" Corpo"));
    mmoCorpoMail->SetDataSource(ds);
    mmoCorpoMail->SetDataField(QStringLiteral("CORPOMAIL"));
    email->addWidget(edtAssuntoMail);
    email->addSpacing(20);
    email->addWidget(mmoCorpoMail, 1);

    auto* api = new QGridLayout(pagApi);
    api->setContentsMargins(12, 28, 12, 12);
    api->setVerticalSpacing(12);
    edtClientId = edit(pagApi, "edtClientId", QStringLiteral("Client ID"), QStringLiteral("CLIENT_ID"));
    auto segredo = [pagApi](const char* name) {
        auto* e = new QLineEdit(pagApi);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(QStringLiteral("(em branco mantém o valor gravado)"));
        return e;
    };
    edtClientSecret = segredo("edtClientSecret");
    edtChave = segredo("edtChave");
    api->addWidget(edtClientId, 0, 0, 1, 2);
    api->addWidget(new QLabel(QStringLiteral("Client Secret"), pagApi), 1, 0);
    api->addWidget(edtClientSecret, 1, 1);
    api->addWidget(new QLabel(QStringLiteral("Chave"), pagApi), 2, 0);
    api->addWidget(edtChave, 2, 1);
    api->setRowStretch(3, 1);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManContasCorrentes::~TManContasCorrentes() = default;

QString TManContasCorrentes::SqlPesquisa(int empresa)
{
    return QStringLiteral(
               "SELECT AG.FK_BANCO AS BANCO, B.NOMEREDUZIDO AS NOMEBANCO, AG.NUMEROAGENCIA, C.NUMERO, C.DIGITO, "
               "C.DESCRICAO, E.NOMEREDUZIDO AS EMPRESA, C.PK_CONTACORRENTE AS ID, C.CODIGO "
               "FROM ALLCONTACORRENTE C "
               "JOIN ALLAGENCIABANCARIA AG ON AG.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA "
               "JOIN ALLBANCOS B ON B.PK_BANCOS = AG.FK_BANCO "
               "JOIN ALLEMPRESAS E ON E.PK_EMPRESAS = C.FK_EMPRESAS "
               "WHERE E.PK_EMPRESAS = %1 ORDER BY AG.FK_BANCO, AG.NUMEROAGENCIA, C.NUMERO")
        .arg(empresa);
}

void TManContasCorrentes::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qContaCorrente);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    m_qLayouts->Open();
    FK_LAYOUT->ReloadList();
}

void TManContasCorrentes::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_pesquisaFeita)
        return;
    m_pesquisaFeita = true;
    // The accounts of the company the session is on when the screen opens.
    lkfContaCorrente->SetSQL({SqlPesquisa(mancontas::EmpresaDaSessao())});
    KxProtege([&] {
        lkfContaCorrente->Execute();
    });
}

void TManContasCorrentes::FormDestroy()
{
    Fecha();
    m_qLayouts->Close();
    TFormPadraoSql::FormDestroy();
}

void TManContasCorrentes::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    TFormPadraoSql::closeEvent(event);
}

void TManContasCorrentes::Fecha()
{
    qContaCorrente->Close();
}

QString TManContasCorrentes::ChaveEscolhida() const
{
    const QString key = lkfContaCorrente->GetFieldValue(QStringLiteral("ID")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManContasCorrentes::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qContaCorrente->Close();
    LimpaCredenciais();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qContaCorrente->SetParamByName(QStringLiteral("PK_CONTACORRENTE"), ChaveEscolhida().toInt());
        qContaCorrente->Open();
        grpDados->setEnabled(false);
    }
}

bool TManContasCorrentes::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManContasCorrentes::ValidaDados()
{
    using namespace mancontas;
    const QString codigo = Texto(qContaCorrente, "CODIGO");
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(lDbCodigo->Caption());
        lDbCodigo->setFocus();
        return false;
    }
    // Codes differing only in case are different codes.
    std::unique_ptr<TKxDataSet> contas = TContaCorrenteDAO::SqlContaPorCodigo(codigo).CriaQuery();
    contas->Open();
    const int chave = qContaCorrente->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsInteger();
    for (contas->First(); !contas->Eof(); contas->Next()) {
        if (contas->FieldByName(QStringLiteral("CONTABANCO"))->AsString().trimmed() == codigo
            && contas->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsInteger() != chave) {
            Mensagem(QStringLiteral("Código não permitido! Já está sendo utilizado por outra Conta."), 0);
            lDbCodigo->setFocus();
            return false;
        }
    }
    const struct {
        const char* Campo;
        QWidget* Controle;
        QString Caption;
    } obrigatorios[] = {
        {"FK_AGENCIABANCARIA", FK_AGENCIABANCARIA, FK_AGENCIABANCARIA->Caption()},
        {"NUMERO", lDbNumero, lDbNumero->Caption()},
        {"DIGITO", lDbDigito, lDbDigito->Caption()},
        {"DESCRICAO", ldbDescricao, ldbDescricao->Caption()},
    };
    for (const auto& o : obrigatorios) {
        if (Texto(qContaCorrente, o.Campo).isEmpty()) {
            MensagemCampoEmBranco(o.Caption);
            o.Controle->setFocus();
            return false;
        }
    }
    return true;
}

void TManContasCorrentes::DbEdtCopiaChqButtonClick()
{
    if (qContaCorrente->State() != dsInsert && qContaCorrente->State() != dsEdit)
        return;
    const QString arquivo = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Kova Report (*.kr)"));
    if (arquivo.isEmpty())
        return;
    qContaCorrente->FieldByName(QStringLiteral("LAYOUTCOPIACHQ"))->SetAsString(arquivo);
}

void TManContasCorrentes::GravaCredenciais()
{
    // Read back only by the sender of the bank's online interface, which
    // opens them; the screen never shows them again. Kept encrypted under the
    // installation's key.
    const struct {
        QLineEdit* Edit;
        const char* Coluna;
    } credenciais[] = {{edtClientSecret, "CLIENT_SECRET"}, {edtChave, "CHAVE"}};
    for (const auto& credencial : credenciais) {
        const QString texto = credencial.Edit->text();
        if (texto.isEmpty())
            continue;
        TKxField* campo = qContaCorrente->FieldByName(QString::fromLatin1(credencial.Coluna));
        if (campo->Size() > 0 && TCofreSegredos::TamanhoCifrado(texto) > campo->Size())
            throw EKxError(QStringLiteral("-A credencial do registro on-line é longa demais para ser gravada."));
        campo->SetAsString(TCofreSegredos::Cifra(texto));
    }
}

void TManContasCorrentes::LimpaCredenciais()
{
    edtClientSecret->clear();
    edtChave->clear();
}

void TManContasCorrentes::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mancontas;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaDados();
        if (trap) {
            for (const char* campo : {"NUMERO", "DIGITO", "ULTIMOCHEQUE", "DESCRICAO", "CONTACONTABIL",
                                      "CODIGOCEDENTE", "CARTEIRA"})
                Maiusculas(qContaCorrente, campo);
            GravaCredenciais();
        }
        break;
    default:
        break;
    }
}

void TManContasCorrentes::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace mancontas;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // A new account is the session company's.
        qContaCorrente->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(EmpresaDaSessao());
        LimpaCredenciais();
        lDbCodigo->setFocus();
        break;
    case kxNavEditar:
        LimpaCredenciais();
        lDbCodigo->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (Conexao(qContaCorrente)->InTransaction())
            Conexao(qContaCorrente)->Commit();
        LimpaCredenciais();
        grpDados->setEnabled(false);
        break;
    case kxNavCancelar:
        LimpaCredenciais();
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
