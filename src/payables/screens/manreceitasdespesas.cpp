#include "manreceitasdespesas.h"

#include "dmcli.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxgerador.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manreceitasdespesas {

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manreceitasdespesas

TManReceitasDespesas::TManReceitasDespesas(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManReceitasDespesas"));
    SetCaption(QStringLiteral("Cadastro de Receitas e Despesas"));
    qCliFor = DmCli()->qCliFor;
    dsCliFor = new TKxDataSource(this);
    dsCliFor->setObjectName(QStringLiteral("dsReceitasDespesas"));
    dsCliFor->SetDataSet(qCliFor);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select PK_CliFor as \"Código\", Nome as \"Descrição\", ReceitaDespesa as "
                                        "\"Tipo\",Referencia as \"Referência\"   From AllCliFor                  "
                                        "          Where ( ReceitaDespesa is not null and           ReceitaDespesa "
                                        "<> '0' ) ")});
    LookUpForm1->ReturnFromField = QStringLiteral("Código");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QGroupBox(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(12, 24, 12, 12);
    grade->setVerticalSpacing(18);
    auto edit = [this](const char* nome, const QString& rotulo, const QString& campo) {
        auto* e = new TLabelDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(dsCliFor);
        e->SetDataField(campo);
        return e;
    };
    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), QStringLiteral("PK_CLIFOR"));
    edtCodigo->setMaximumWidth(110);
    edtDescricao = edit("edtDescricao", QStringLiteral("Descrição"), QStringLiteral("NOME"));
    edtReferencia = edit("edtReferencia", QStringLiteral("Referência"), QStringLiteral("REFERENCIA"));
    edtContaContabil = edit("edtContaContabil", QStringLiteral("Conta Contábil"), QStringLiteral("CTACTB_CLI_REC"));

    rgTipo = new QGroupBox(QStringLiteral(" Tipo de Classificação "), pnlDados);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    auto* linhaTipo = new QHBoxLayout(rgTipo);
    rbReceita = new QRadioButton(QStringLiteral("Receita"), rgTipo);
    rbReceita->setObjectName(QStringLiteral("rbReceita"));
    rbDespesa = new QRadioButton(QStringLiteral("Despesa"), rgTipo);
    rbDespesa->setObjectName(QStringLiteral("rbDespesa"));
    linhaTipo->addWidget(rbReceita);
    linhaTipo->addWidget(rbDespesa);
    connect(rbReceita, &QRadioButton::clicked, this, [this] { TipoEscolhido(QStringLiteral("R")); });
    connect(rbDespesa, &QRadioButton::clicked, this, [this] { TipoEscolhido(QStringLiteral("D")); });

    lcApropFinan = new TKxLocateCode(pnlDados);
    lcApropFinan->setObjectName(QStringLiteral("lcApropFinan"));
    lcApropFinan->SetCaption(QStringLiteral("Apropriação Financeira"));
    lcApropFinan->LocateTable = QStringLiteral("FinApropFinan");
    lcApropFinan->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    lcApropFinan->SetLocateSearchFields(QStringLiteral("Descricao"));
    lcApropFinan->SetLocateDisplayField(QStringLiteral("Descricao"));
    lcApropFinan->SetLocateWhere(QStringLiteral("ativo = '1'"));
    lcApropFinan->SetDataSource(dsCliFor);
    lcApropFinan->SetDataField(QStringLiteral("FK_APROPFINANPADRAO"));

    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 0, 1);
    grade->addWidget(edtReferencia, 1, 0, 1, 2);
    grade->addWidget(rgTipo, 2, 0, 1, 2);
    grade->addWidget(edtContaContabil, 3, 0, 1, 2);
    grade->addWidget(lcApropFinan, 4, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(5, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlDados);

    edtCodigo->OnExit = [this](QWidget*) {
        if (qCliFor->State() == dsInsert)
            CodigoLivre();
    };
    dsCliFor->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QStringLiteral("RECEITADESPESA"), Qt::CaseInsensitive) == 0)
            AtualizaTipo();
    };
}

TManReceitasDespesas::~TManReceitasDespesas()
{
    dsCliFor->OnDataChange = nullptr;
}

void TManReceitasDespesas::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCliFor);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaPainel(false);
}

void TManReceitasDespesas::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (KxPageControl->currentWidget() != KxPagPesquisa)
        return;
    KxProtege([&] {
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        else
            LookUpForm1->Execute();
    });
}

void TManReceitasDespesas::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar() || !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    qCliFor->Close();
    TFormPadraoSql::closeEvent(event);
}

bool TManReceitasDespesas::Editando() const
{
    return qCliFor->State() == dsInsert || qCliFor->State() == dsEdit;
}

void TManReceitasDespesas::HabilitaPainel(bool ligado)
{
    pnlDados->setEnabled(ligado);
    edtCodigo->setEnabled(ligado && qCliFor->State() == dsInsert);
}

void TManReceitasDespesas::TipoEscolhido(const QString& tipo)
{
    if (!qCliFor->Active())
        return;
    if (!Editando())
        qCliFor->Edit();
    qCliFor->FieldByName(QStringLiteral("RECEITADESPESA"))->SetAsString(tipo);
    // The appropriations offered follow the kind: credits for a revenue, debits for an expense.
    lcApropFinan->SetLocateWhere(QStringLiteral("tipo = ") +
                                 (tipo == QLatin1String("D") ? QStringLiteral("'D'") : QStringLiteral("'C'")) +
                                 QStringLiteral(" AND ativo = '1'"));
    AtualizaTipo();
}

void TManReceitasDespesas::AtualizaTipo()
{
    const bool aberto = qCliFor->Active();
    const QString tipo =
        aberto ? qCliFor->FieldByName(QStringLiteral("RECEITADESPESA"))->AsString().trimmed() : QString();
    rbReceita->setChecked(tipo == QLatin1String("R"));
    rbDespesa->setChecked(tipo == QLatin1String("D"));
    // The account edit shows the revenue's account or the expense's.
    const QString campo = tipo == QLatin1String("R") ? QStringLiteral("CTACTB_CLI_REC") : QStringLiteral("CTACTB_FOR_DES");
    if (edtContaContabil->DataField().compare(campo, Qt::CaseInsensitive) != 0)
        edtContaContabil->SetDataField(campo);
}

void TManReceitasDespesas::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qCliFor->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        QString chave = LookUpForm1->GetFieldValue(QStringLiteral("Código")).trimmed();
        if (InclusaoPendente() && m_chaveGravada > 0)
            chave = QString::number(m_chaveGravada);
        qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), chave.isEmpty() ? QStringLiteral("-1") : chave);
        qCliFor->Open();
        AtualizaTipo();
    }
    HabilitaPainel(false);
}

bool TManReceitasDespesas::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManReceitasDespesas::CodigoLivre()
{
    TKxField* codigo = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"));
    if (codigo->IsNull())
        return true;
    if (RecordExistsByValues(manreceitasdespesas::Conexao(qCliFor), QStringLiteral("ALLCLIFOR"),
                             {QStringLiteral("PK_CLIFOR")}, {codigo->AsLargeInt()})) {
        KxShowMessage(QStringLiteral("Código Já existe, Verfique."));
        return false;
    }
    return true;
}

bool TManReceitasDespesas::ValidaDados()
{
    if (qCliFor->FieldByName(QStringLiteral("NOME"))->AsString().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Obrigatório informar o campo \"Descrição\""));
        if (edtDescricao->isEnabled())
            edtDescricao->setFocus();
        return false;
    }
    const QString tipo = qCliFor->FieldByName(QStringLiteral("RECEITADESPESA"))->AsString().trimmed();
    if (tipo != QLatin1String("R") && tipo != QLatin1String("D")) {
        Mensagem(QStringLiteral("Obrigatório informar o campo \"Tipo de Classificação\""));
        if (rgTipo->isEnabled())
            rbReceita->setFocus();
        return false;
    }
    if (tipo == QLatin1String("R"))
        qCliFor->FieldByName(QStringLiteral("CTACTB_FOR_DES"))->Clear();
    else
        qCliFor->FieldByName(QStringLiteral("CTACTB_CLI_REC"))->Clear();
    TKxField* nome = qCliFor->FieldByName(QStringLiteral("NOME"));
    nome->SetAsString(nome->AsString().toUpper());
    TKxField* referencia = qCliFor->FieldByName(QStringLiteral("REFERENCIA"));
    if (!referencia->IsNull())
        referencia->SetAsString(referencia->AsString().toUpper());
    qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(nome->AsString());
    qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("O"));
    qCliFor->FieldByName(QStringLiteral("OPTANTESIMPLES"))->SetAsString(QStringLiteral("0"));
    return qCliFor->State() != dsInsert || CodigoLivre();
}

void TManReceitasDespesas::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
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
        trap = ValidaDados();
        break;
    default:
        break;
    }
}

void TManReceitasDespesas::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manreceitasdespesas;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        qCliFor->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(Conexao(qCliFor)->DATETIME());
        qCliFor->FieldByName(QStringLiteral("RECEITADESPESA"))->SetAsString(QStringLiteral("R"));
        HabilitaPainel(true);
        edtCodigo->setFocus();
        break;
    case kxNavEditar:
        HabilitaPainel(true);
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
        // A code typed by hand: the keys generated later must pass it.
        if (operation == kxNavGravar && !qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->IsNull()) {
            m_chaveGravada = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
            KxAvancaGerador(Conexao(qCliFor), QStringLiteral("ALLCLIFOR"), m_chaveGravada, true);
        }
        if (Conexao(qCliFor)->InTransaction())
            Conexao(qCliFor)->Commit();
        HabilitaPainel(false);
        break;
    case kxNavCancelar:
        HabilitaPainel(false);
        break;
    default:
        break;
    }
}
