/*
 * Maintains carrier records on a form with a search page and a data page; the data page is bound
 * to three datasets from the data module held in m_dm: the carrier row, its address row and its
 * contacts. Switching from the search page to the data page reopens all three datasets with the
 * chosen key (KxPageControlChange, then Abre). Returning closes them and reruns the search. The
 * main tool navigator saves carrier and address together through the two ToolNavigator1 hooks,
 * while tnContatos handles contacts. Field-exit handlers and ValidaDados reject input by focusing
 * a control and throwing EKxAbort, which the save hook catches to veto the post.
 */
#include "mantransportadora.h"

#include "cephandle.h"
#include "cliforcadastro.h"
#include "cliforgeneric.h"
#include "config.h"
#include "dm.h"
#include "dmcli.h"
#include "erpinfo.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "libinscricao.h"
#include "lookupform.h"
#include "mancliforcontroles.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A missing field, a null value and whitespace-only text all count as empty, so "  " fails a
// required-field check just as null does.
bool Vazio(const TKxField* campo)
{
    return !campo || campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

// Never returns: focus goes to the offending control first, so the user lands on it after the
// message. The EKxAbort is caught in ToolNavigator1BeforeManagerRec to veto a save.
[[noreturn]] void Recusa(QWidget* controle)
{
    if (controle) {
        controle->setFocus();
    }
    throw EKxAbort();
}

// São Paulo, the municipality a carrier without one is given: by its IBGE
// code, else by its name in "SP"; 0 when the register has neither.
qint64 MunicipioSaoPaulo()
{
    // An invalid QVariant means no row matched, which is why the search by state and name runs
    // only when this first lookup finds nothing.
    QVariant chave = TSqlComando{QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = :CODIBGE"),
                                 {{QStringLiteral("CODIBGE"), QStringLiteral("3550308")}}}
                         .PrimeiroValor();
    // Both the accented and the unaccented upper-case spelling are tried, so either form stored in
    // MUNICIPIO matches.
    if (!chave.isValid())
        chave = TSqlComando{QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE FK_UF = :UF "
                                           "AND UPPER(MUNICIPIO) IN (:NOME, :SEMACENTO)"),
                            {{QStringLiteral("UF"), QStringLiteral("SP")},
                             {QStringLiteral("NOME"), QStringLiteral("SÃO PAULO")},
                             {QStringLiteral("SEMACENTO"), QStringLiteral("SAO PAULO")}}}
                    .PrimeiroValor();
    // 0 is the not-found value; ValidaDados turns it into a refusal on ldbMunicipio.
    return chave.isValid() ? chave.toLongLong() : 0;
}

} // namespace

TManTransportadora::TManTransportadora(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(CriaDmCli(QCoreApplication::instance()))
{
    using namespace mancliforcontroles;
    setObjectName(QStringLiteral("ManTransportadora"));
    SetCaption(QStringLiteral("Transportadoras"));
    setMaximumWidth(800);

    // The search page's embedded list shows carriers only. ReturnFromField must match the "Código"
    // alias in the SELECT, because KxPageControlChange reads the chosen key by that name.
    lkfTransportadora = new TLookUpForm(KxPagPesquisa);
    lkfTransportadora->setObjectName(QStringLiteral("lkfTransportadora"));
    lkfTransportadora->SetSQL({QStringLiteral(
        "SELECT PK_CLIFOR AS \"Código\", NOME, CPF AS CPF_CNPJ, RG AS RG_IE, NOMERESUMIDO AS \"Nome Resumido\", "
        "OBS AS \"Observação\" FROM VIEW_CLIFORTRANSP WHERE TRANSPORTADORA = '1'")});
    lkfTransportadora->ReturnFromField = QStringLiteral("Código");
    lkfTransportadora->Title = QStringLiteral("Pesquisar...");
    lkfTransportadora->AgregateForm = true;
    lkfTransportadora->AutoExec = true;
    lkfTransportadora->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfTransportadora);

    // A hidden supplier picker used by BuscaFornecedor. Its SQL is set in FormCreate, and "CODIGO"
    // matches the alias used there.
    lkfSelForn = new TLookUpForm(this);
    lkfSelForn->setObjectName(QStringLiteral("lkfSelForn"));
    lkfSelForn->ReturnFromField = QStringLiteral("CODIGO");
    lkfSelForn->Title = QStringLiteral("Fornecedores");
    lkfSelForn->hide();

    // Every bound control below uses one of these three sources: the carrier fields use ds, the
    // address fields dsEnd and the contact fields dsCont.
    TKxDataSource* ds = m_dm->DsTransportadora;
    TKxDataSource* dsEnd = m_dm->DsEndTransportadora;
    TKxDataSource* dsCont = m_dm->DsContatoTransportadora;

    pnlCabecalho = Painel(KxPagDados, "pnlCabecalho");
    edtNome = Edit(pnlCabecalho, "edtNome", QStringLiteral("Nome"), ds, QStringLiteral("NOME"), 8, 0, 420);
    edtCodigo = Edit(pnlCabecalho, "edtCodigo", QStringLiteral("Código"), ds, QStringLiteral("PK_CLIFOR"), 436, 0, 90);
    btnFornecedor = Botao(pnlCabecalho, "btnFornecedor", QStringLiteral("&Fornecedor"), 534, 0, 100);

    pgcDados = new QTabWidget(KxPagDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    tabInformacoes = new QWidget;
    tabInformacoes->setObjectName(QStringLiteral("tabInformacoes"));
    tabContatos = new QWidget;
    tabContatos->setObjectName(QStringLiteral("tabContatos"));
    pgcDados->addTab(tabInformacoes, QStringLiteral("Informações"));
    pgcDados->addTab(tabContatos, QStringLiteral("&Contatos"));

    pnlInformacoes = Painel(tabInformacoes, "pnlInformacoes");
    // Controls are placed row by row; y grows by kLinha for each new row of the panel.
    int y = 0;
    edtNomeResumido = Edit(pnlInformacoes, "edtNomeResumido", QStringLiteral("Nome Resumido"), ds,
                           QStringLiteral("NOMERESUMIDO"), 8, y, 260);
    edtDataCadastro = Edit(pnlInformacoes, "edtDataCadastro", QStringLiteral("Data de Cadastro"), ds,
                           QStringLiteral("DATACADASTRO"), 276, y, 110);
    // Display texts map to stored codes in order: FÍSICA to F and JURÍDICA to J. TipoPessoaMudou
    // compares currentText against "FÍSICA", so the two must stay identical.
    cbTipoPessoa = Combo(pnlInformacoes, "cbTipoPessoa", QStringLiteral("Tipo de Pessoa"), ds, QStringLiteral("TIPOPESSOA"),
                         {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")}, {QStringLiteral("F"), QStringLiteral("J")},
                         394, y, 110);
    cbSituacao = Combo(pnlInformacoes, "cbSituacao", QStringLiteral("Situação"), ds, QStringLiteral("SITUACAO"),
                       {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Bloqueado")},
                       {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("B")}, 512, y, 110);
    cbSituacao->setToolTip(QStringLiteral("A Situação só pode ser alterada dependendo da permissão."));
    y += kLinha;
    // The CPF and RG columns hold both the person and company documents. TipoPessoaMudou swaps
    // captions and mask, so edtCNPJ may show "CPF" and edtIE "RG".
    edtCNPJ = Edit(pnlInformacoes, "edtCNPJ", QStringLiteral("CNPJ"), ds, QStringLiteral("CPF"), 8, y, 150);
    edtIE = Edit(pnlInformacoes, "edtIE", QStringLiteral("Inscr.Estadual"), ds, QStringLiteral("RG"), 166, y, 130);
    edtEmail = Edit(pnlInformacoes, "edtEmail", QStringLiteral("Email"), ds, QStringLiteral("EMAIL"), 304, y, 200);
    edtHomePage = Edit(pnlInformacoes, "edtHomePage", QStringLiteral("Home Page"), ds, QStringLiteral("HOMEPAGE"), 512,
                       y, 200);
    y += kLinha;
    edtEndereco = Edit(pnlInformacoes, "edtEndereco", QStringLiteral("Endereço"), dsEnd, QStringLiteral("ENDERECO"), 8, y,
                       330);
    edtNumero = Edit(pnlInformacoes, "edtNumero", QStringLiteral("Número"), dsEnd, QStringLiteral("NUMERO"), 346, y, 70);
    edtComplemento = Edit(pnlInformacoes, "edtComplemento", QStringLiteral("Complemento"), dsEnd,
                          QStringLiteral("COMPLEMENTO"), 424, y, 180);
    edtCEP = Edit(pnlInformacoes, "edtCEP", QStringLiteral("CEP"), dsEnd, QStringLiteral("CEP"), 612, y, 90);
    edtCEP->SetMascara(QStringLiteral("99999-999;0; "));
    y += kLinha;
    edtBairro = Edit(pnlInformacoes, "edtBairro", QStringLiteral("&Bairro"), dsEnd, QStringLiteral("BAIRRO"), 8, y, 200);
    // Both are foreign-key pickers: FK_MUNICIPIO is chosen from ALLMUNICIPIO by PK_MUNICIPIO with
    // MUNICIPIO shown, and FK_UF from ALLUF by PK_UF with ESTADO shown.
    ldbMunicipio = Locate(pnlInformacoes, "ldbMunicipio", QStringLiteral("Município"), dsEnd,
                          QStringLiteral("FK_MUNICIPIO"), QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"),
                          QStringLiteral("MUNICIPIO"), 216, y, 260);
    ldbEstado = Locate(pnlInformacoes, "ldbEstado", QStringLiteral("Estado"), dsEnd, QStringLiteral("FK_UF"),
                       QStringLiteral("ALLUF"), QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 484, y, 180);
    y += kLinha;
    edtCCM = Edit(pnlInformacoes, "edtCCM", QStringLiteral("CCM"), dsEnd, QStringLiteral("CCM"), 8, y, 120);
    edtCEI = Edit(pnlInformacoes, "edtCEI", QStringLiteral("CEI"), dsEnd, QStringLiteral("CEI"), 136, y, 120);
    chkTranspPropria = Check(pnlInformacoes, "chkTranspPropria", QStringLiteral("Transportadora Própria"), ds,
                             QStringLiteral("TRANSPORTADORAPROPRIA"), 264, y, 170);
    btnLicencaQuimica = Botao(pnlInformacoes, "btnLicencaQuimica", QStringLiteral("Licença Química"), 442, y, 130);
    y += kLinha;
    mmObs = new TLabelDBMemo(pnlInformacoes);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->SetCaption(QStringLiteral("Observações"));
    mmObs->SetDataSource(ds);
    mmObs->SetDataField(QStringLiteral("OBS"));
    mmObs->setGeometry(8, y + 16, 700, 60);
    auto* informacoes = new QVBoxLayout(tabInformacoes);
    informacoes->addWidget(pnlInformacoes);
    informacoes->addStretch(1);

    auto* contatos = new QVBoxLayout(tabContatos);
    tnContatos = new TToolNavigator(tabContatos);
    tnContatos->setObjectName(QStringLiteral("tnContatos"));
    // The contacts navigator edits qContatoTransportadora with qTransportadora as its master
    // dataset.
    tnContatos->SetKxDataSet(m_dm->qContatoTransportadora);
    tnContatos->SetDataSetDBMestre(m_dm->qTransportadora);
    // These lambdas capture this; the destructor clears them so the navigator cannot call into a
    // destroyed form.
    tnContatos->OnBeforeManagerRec = [this](int operation, bool& trap) { tnContatosBeforeManagerRec(operation, trap); };
    tnContatos->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnContatosAfterManagerRec(operation, erroTrans); };
    contatos->addWidget(tnContatos);
    grdContatos = new TKxDbGrid(tabContatos);
    grdContatos->setObjectName(QStringLiteral("grdContatos"));
    grdContatos->SetDataSource(dsCont);
    // Every grid column is read-only and edit triggers are off. Contacts are edited only through
    // the gbDadosContato fields below the grid.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdContatos->Columns() = {coluna(QStringLiteral("PADRAO"), QStringLiteral("Padrão"), 50),
                              coluna(QStringLiteral("NOME"), QStringLiteral("Nome "), 200),
                              coluna(QStringLiteral("DEPTO"), QStringLiteral("Depto "), 100),
                              coluna(QStringLiteral("FONE"), QStringLiteral("Fone "), 110),
                              coluna(QStringLiteral("FAX"), QStringLiteral("Fax "), 110),
                              coluna(QStringLiteral("RAMAL"), QStringLiteral("Ramal "), 50),
                              coluna(QStringLiteral("EMAIL"), QStringLiteral("E-mail "), 180)};
    grdContatos->ColumnsChanged();
    grdContatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Changes display text only, not the stored value. PADRAO goes through SimNao with "Não" as
    // the fallback. A 10-character phone or fax is split 2-4-4, e.g. "1134567890" becomes "(11)
    // 3456-7890". Any other length is shown as stored.
    grdContatos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("PADRAO")) {
            text = SimNao(field->AsString(), QStringLiteral("Não"));
        } else if ((nome == QLatin1String("FONE") || nome == QLatin1String("FAX")) && field->AsString().size() == 10) {
            const QString n = field->AsString();
            text = QLatin1Char('(') + n.left(2) + QStringLiteral(") ") + n.mid(2, 4) + QLatin1Char('-') + n.mid(6);
        }
    };
    grdContatos->OnDblClick = [this](TKxDbGrid*) {
        // In capture mode the chosen contact is the look-up's answer.
        if (!ModoCaptura() || !m_dm->qContatoTransportadora->Active() || m_dm->qContatoTransportadora->IsEmpty())
            return;
        // The contact's key is handed back and the form closes; closeEvent may still refuse if
        // PermiteFechar says no.
        TKxLocateCode::SetValorRetorno(m_dm->qContatoTransportadora->FieldByName(QStringLiteral("PK_CONTATOCLIFOR"))->Value());
        close();
    };
    contatos->addWidget(grdContatos, 1);
    gbDadosContato = Painel(tabContatos, "gbDadosContato");
    y = 0;
    edtContatoNome = Edit(gbDadosContato, "edtContatoNome", QStringLiteral("Nome"), dsCont, QStringLiteral("NOME"), 8, y, 260);
    edtContatoDepto = Edit(gbDadosContato, "edtContatoDepto", QStringLiteral("Departamento"), dsCont,
                           QStringLiteral("DEPTO"), 276, y, 140);
    edtContatoFone = Edit(gbDadosContato, "edtContatoFone", QStringLiteral("Fone"), dsCont, QStringLiteral("FONE"), 424, y, 120);
    // Fone and fax share a mask whose 2-4-4 digit layout matches the grid formatting above.
    edtContatoFone->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    edtContatoFax = Edit(gbDadosContato, "edtContatoFax", QStringLiteral("Fax"), dsCont, QStringLiteral("FAX"), 552, y, 120);
    edtContatoFax->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    y += kLinha;
    edtContatoRamal = Edit(gbDadosContato, "edtContatoRamal", QStringLiteral("Ramal"), dsCont, QStringLiteral("RAMAL"), 8, y, 60);
    edtContatoAniversario = Edit(gbDadosContato, "edtContatoAniversario", QStringLiteral("Aniversário"), dsCont,
                                 QStringLiteral("DATAANIVERSARIO"), 76, y, 100);
    edtContatoEmail = Edit(gbDadosContato, "edtContatoEmail", QStringLiteral("Email"), dsCont, QStringLiteral("EMAIL"), 184,
                           y, 260);
    chkContatoPadrao = Check(gbDadosContato, "chkContatoPadrao", QStringLiteral("Contato padrão"), dsCont,
                             QStringLiteral("PADRAO"), 452, y, 130);
    contatos->addWidget(gbDadosContato);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlCabecalho);
        layout->addWidget(pgcDados, 1);
    }

    // Lower case, as typed.
    for (TLabelDBEdit* minusculas : {edtEmail, edtHomePage, edtContatoEmail}) {
        // textEdited fires only for user typing, not for setText, so rewriting the text here
        // cannot loop. The cursor is restored because setText moves it to the end.
        connect(minusculas, &QLineEdit::textEdited, minusculas, [minusculas](const QString& texto) {
            if (texto == texto.toLower())
                return;
            const int posicao = minusculas->cursorPosition();
            minusculas->setText(texto.toLower());
            minusculas->setCursorPosition(posicao);
        });
    }
    // The name is kept in upper case with the same cursor-preserving rewrite used for the
    // lower-case fields.
    connect(edtNome, &QLineEdit::textEdited, edtNome, [this](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int posicao = edtNome->cursorPosition();
        edtNome->setText(texto.toUpper());
        edtNome->setCursorPosition(posicao);
    });

    edtCodigo->OnExit = [this](QWidget*) { CodigoSai(); };
    // A blank short name is filled with the full name before validation, so the short-name rule
    // does not fail on a fresh record.
    edtNome->OnExit = [this](QWidget*) {
        TKxDataSet* q = m_dm->qTransportadora;
        if (Editando(q) && Vazio(q->FieldByName(QStringLiteral("NOMERESUMIDO"))))
            q->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(q->FieldByName(QStringLiteral("NOME"))->AsString());
        ValidaDados(edtNome);
    };
    // The mask and captions are refreshed whenever the type may have changed and before the user
    // types a document, so the mask never lags the combo.
    connect(cbTipoPessoa, &QComboBox::currentIndexChanged, this, [this] { TipoPessoaMudou(); });
    cbTipoPessoa->OnExit = [this](QWidget*) { TipoPessoaMudou(); };
    edtCNPJ->OnEnter = [this](QWidget*) { TipoPessoaMudou(); };
    edtIE->OnEnter = [this](QWidget*) { TipoPessoaMudou(); };
    edtCNPJ->OnExit = [this](QWidget*) { DocumentoSai(); };
    ldbMunicipio->OnExit = [this](QWidget*) { MunicipioSai(); };
    edtCEP->OnExit = [this](QWidget*) { CepSai(); };
    // Only controls that are TKxExitControl receive the generic check. The others in the list are
    // skipped silently by the dynamic_cast.
    for (QWidget* campo : std::initializer_list<QWidget*>{edtNomeResumido, edtDataCadastro, edtEmail, edtHomePage,
                                                          edtEndereco, ldbEstado, cbSituacao}) {
        if (auto* saida = dynamic_cast<TKxExitControl*>(campo))
            saida->OnExit = [this, campo](QWidget*) { ValidaDados(campo); };
    }
    // Both button actions run inside KxProtege, as ExecutaPesquisa does for the search.
    connect(btnFornecedor, &QPushButton::clicked, this, [this] { KxProtege([this] { BuscaFornecedor(); }); });
    connect(btnLicencaQuimica, &QPushButton::clicked, this, [this] { KxProtege([this] { AbreLicencaQuimica(); }); });
}

TManTransportadora::~TManTransportadora()
{
    // Clearing the callbacks stops tnContatos from invoking the captured this after destruction.
    tnContatos->OnBeforeManagerRec = nullptr;
    tnContatos->OnAfterManagerRec = nullptr;
}

void TManTransportadora::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // Lists suppliers that are not yet carriers; COALESCE treats a null TRANSPORTADORA as '0', so
    // such rows are listed.
    lkfSelForn->SetSQL({QStringLiteral("SELECT PK_CLIFOR AS CODIGO, NOME FROM ALLCLIFOR WHERE (FORNECEDOR = ") +
                        QStringLiteral("'1'") + QStringLiteral(") AND (COALESCE(TRANSPORTADORA, ") + QStringLiteral("'0'") +
                        QStringLiteral(") <> ") + QStringLiteral("'1'") + QStringLiteral(")")});
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pgcDados->setCurrentIndex(0);
    ToolNavigator1->SetKxDataSet(m_dm->qTransportadora);
    // The panels stay disabled until a New or Edit in ToolNavigator1BeforeManagerRec enables them.
    HabilitaPaineis(false);
    gbDadosContato->setEnabled(false);
    // Both flags are read once per form: whether this company may save a blank document, and
    // whether strict carrier validation is configured ("1" turns it on).
    m_permiteBranco = TCliForCadastro::PermiteDocumentoEmBranco(TKxConnection::GetDefault(),
                                                                RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_camposRigidos =
        GetConfigGeral()->GetValue(QStringLiteral("ValidarCamposTransp")).toString().trimmed() == QLatin1String("1");
}

void TManTransportadora::FormShow()
{
    TFormPadraoSql::FormShow();
    // Show and activation both refresh the list; ExecutaPesquisa ignores the call unless the
    // search page is current.
    ExecutaPesquisa();
}

void TManTransportadora::FormActivate()
{
    TFormPadraoSql::FormActivate();
    ExecutaPesquisa();
}

void TManTransportadora::ExecutaPesquisa()
{
    if (KxPageControl->currentWidget() != KxPagPesquisa)
        return;
    KxProtege([&] {
        // The look-up runs once to build its form, and later calls only refresh that existing
        // form.
        if (lkfTransportadora->Form())
            lkfTransportadora->RefreshSearch();
        else
            lkfTransportadora->Execute();
    });
}

void TManTransportadora::closeEvent(QCloseEvent* event)
{
    // A refused close is ignored, which keeps the form open and the datasets untouched.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    TFormPadraoSql::closeEvent(event);
}

void TManTransportadora::HabilitaPaineis(bool habilita)
{
    pnlCabecalho->setEnabled(habilita);
    pnlInformacoes->setEnabled(habilita);
}

void TManTransportadora::Abre(const QVariant& chave)
{
    // The detail datasets are closed before their master and opened after it. All three take the
    // same PK_CLIFOR, so they always show one carrier.
    for (TKxDataSet* q : {m_dm->qContatoTransportadora, m_dm->qEndTransportadora, m_dm->qTransportadora})
        q->Close();
    m_dm->qTransportadora->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    m_dm->qEndTransportadora->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    m_dm->qContatoTransportadora->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    m_dm->qTransportadora->Open();
    m_dm->qEndTransportadora->Open();
    m_dm->qContatoTransportadora->Open();
}

void TManTransportadora::Fecha()
{
    // Closes the data page datasets; called both on returning to the search page and on a close
    // that is allowed.
    for (TKxDataSet* q : {m_dm->qContatoTransportadora, m_dm->qTransportadora, m_dm->qEndTransportadora})
        q->Close();
}

void TManTransportadora::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        Fecha();
        ExecutaPesquisa();
        return;
    }
    // The key defaults to -1. A pending supplier from ImportaFornecedor takes priority over the
    // search row. A code that is not numeric leaves -1, e.g. "abc" fails toLongLong.
    QVariant chave = -1;
    if (m_fornecedor > 0) {
        chave = m_fornecedor;
    } else {
        bool ok = false;
        const qint64 escolhido = lkfTransportadora->GetFieldValue(QStringLiteral("Código")).trimmed().toLongLong(&ok);
        if (ok)
            chave = escolhido;
    }
    // The supplier key is consumed here, so the next page switch uses the search row again.
    m_fornecedor = 0;
    Abre(chave);
    TipoPessoaMudou();
    if (!m_dm->qTransportadora->IsEmpty() && !m_dm->qEndTransportadora->IsEmpty()) {
        // The look-ups show the address's names.
        m_dm->qEndTransportadora->Edit();
        m_dm->qEndTransportadora->Cancel();
    }
    pgcDados->setCurrentWidget(tabInformacoes);
}

bool TManTransportadora::KxPageControlChanging()
{
    // Both must agree; && skips PermiteSairEdicao when the base already refuses.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManTransportadora::BuscaFornecedor()
{
    lkfSelForn->Execute();
    // A cancel or an empty pick does nothing. A non-numeric value converts to 0, which
    // ImportaFornecedor ignores.
    if (lkfSelForn->Cancelado || lkfSelForn->ValorSelecionado.trimmed().isEmpty())
        return;
    ImportaFornecedor(lkfSelForn->ValorSelecionado.trimmed().toLongLong());
}

void TManTransportadora::ImportaFornecedor(qint64 chave)
{
    if (chave <= 0)
        return;
    // Hands the key to KxPageControlChange. When the data page is already shown, setting it again
    // would not change the page, so the handler is called directly.
    m_fornecedor = chave;
    if (KxPageControl->currentWidget() != KxPagDados)
        KxPageControl->setCurrentWidget(KxPagDados);
    else
        KxPageControlChange();
    // The key is cleared again in case no page change consumed it. A loaded record is then put
    // into edit mode, and the kxNavEditar hook flags it as a carrier.
    m_fornecedor = 0;
    if (!m_dm->qTransportadora->IsEmpty())
        ToolNavigator1->ButtonClick(nbEditar);
}

void TManTransportadora::AbreLicencaQuimica()
{
    // Does nothing without the action or a current carrier row.
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actLicQuimica")) : nullptr;
    TKxDataSet* q = m_dm->qTransportadora;
    if (!acao || !q->Active() || q->IsEmpty())
        return;
    TCliForGeneric cliFor;
    cliFor.LoadByPk(q->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt());
    // The action's handler receives the record through the "CliFor" property and the "MODAL"
    // tooltip. cliFor lives on this stack frame, so both are reset once trigger returns.
    acao->setProperty("CliFor", QVariant::fromValue<QObject*>(&cliFor));
    acao->setToolTip(QStringLiteral("MODAL"));
    acao->trigger();
    acao->setToolTip(QString());
    acao->setProperty("CliFor", QVariant());
}

void TManTransportadora::TipoPessoaMudou()
{
    // Any text other than "FÍSICA", including an empty combo, gets the company mask and captions.
    const bool fisica = cbTipoPessoa->currentText() == QStringLiteral("FÍSICA");
    edtCNPJ->SetMascara(fisica ? QStringLiteral("999.999.999-99") : QStringLiteral("99.999.999/9999-99"));
    edtCNPJ->SetCaption(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    edtIE->SetCaption(fisica ? QStringLiteral("RG") : QStringLiteral("Inscr.Estadual"));
}

void TManTransportadora::CodigoSai()
{
    TKxDataSet* q = m_dm->qTransportadora;
    // The duplicate-code check applies only while inserting, since edtCodigo is disabled on edit.
    if (!q->Active() || q->State() != dsInsert)
        return;
    TKxField* codigo = q->FieldByName(QStringLiteral("PK_CLIFOR"));
    if (codigo->IsNull())
        return;
    // An existing code is reported and focus returns to edtCodigo; Recusa ends the handler.
    if (TCliForCadastro::CodigoExiste(TKxConnection::GetDefault(), codigo->AsLargeInt())) {
        Mensagem(QStringLiteral("Este código de transportadora já existe."), 0);
        Recusa(edtCodigo);
    }
}

void TManTransportadora::DocumentoSai()
{
    TKxDataSet* q = m_dm->qTransportadora;
    if (!mancliforcontroles::Editando(q))
        return;
    const QString documento = q->FieldByName(QStringLiteral("CPF"))->AsString().trimmed();
    if (documento.isEmpty())
        return;
    // Looks for another carrier with the same document, excluding this record's own key so
    // re-saving it is not a duplicate.
    auto outra = TSqlComando{QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE (CPF = :CPF) "
                                            "AND (PK_CLIFOR <> :PK_CLIFOR) AND (TRANSPORTADORA = '1')"),
                             {{QStringLiteral("CPF"), documento},
                              {QStringLiteral("PK_CLIFOR"), q->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt()}}}
                     .CriaQuery();
    outra->Open();
    if (outra->IsEmpty())
        return;
    // The message names the first match by code and name, taken from the two selected columns.
    Mensagem(edtCNPJ->Caption() + QStringLiteral(" já cadastrado. ") + QLatin1Char('\r') + QStringLiteral("Transportadora -> ") +
                 outra->Fields(0)->AsString() + QStringLiteral(" - ") + outra->Fields(1)->AsString(),
             0);
    Recusa(edtCNPJ);
}

void TManTransportadora::MunicipioSai()
{
    TKxDataSet* end = m_dm->qEndTransportadora;
    if (!mancliforcontroles::Editando(end))
        return;
    TKxField* municipio = end->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    // A null or zero municipality leaves the state untouched.
    if (municipio->IsNull() || municipio->AsInteger() == 0)
        return;
    const QVariant uf = TSqlComando{QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK"),
                                    {{QStringLiteral("PK"), municipio->AsLargeInt()}}}
                            .PrimeiroValor();
    // The state follows the chosen municipality; if the municipality has no row, FK_UF keeps its
    // value.
    if (uf.isValid())
        end->FieldByName(QStringLiteral("FK_UF"))->SetValue(uf);
}

void TManTransportadora::CepSai()
{
    TKxDataSet* end = m_dm->qEndTransportadora;
    if (!mancliforcontroles::Editando(end) || Vazio(end->FieldByName(QStringLiteral("CEP"))))
        return;
    // A CEP that is not found leaves the typed address alone.
    TCepHandle cep(end->FieldByName(QStringLiteral("CEP"))->AsString().trimmed());
    if (cep.NaoLocalizado())
        return;
    // A found CEP overwrites street and district, even if they were already typed. The
    // municipality is overwritten only when the lookup returns a non-zero one.
    end->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(cep.Logradouro());
    end->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(cep.Bairro());
    if (cep.Municipio() != 0)
        end->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(cep.Municipio());
    // MunicipioSai then copies the state of the municipality the CEP set.
    MunicipioSai();
}

// A null campo runs every rule, as on save; otherwise only the rules tied to that control run. The
// first failing rule throws through Recusa, so the remaining rules are skipped.
void TManTransportadora::ValidaDados(QWidget* campo)
{
    TKxDataSet* q = m_dm->qTransportadora;
    TKxDataSet* end = m_dm->qEndTransportadora;
    if (!mancliforcontroles::Editando(q))
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (campo != nullptr && KxSoPassou(campo))
        return;
    const bool todos = campo == nullptr;
    auto regra = [&](QWidget* controle) { return todos || campo == controle; };
    auto emBranco = [](QWidget* controle, const QString& caption) {
        MensagemCampoEmBranco(caption);
        Recusa(controle);
    };
    const bool temEndereco = end->Active() && !end->IsEmpty();
    TKxField* municipio = temEndereco ? end->FieldByName(QStringLiteral("FK_MUNICIPIO")) : nullptr;
    const bool semMunicipio = !municipio || municipio->IsNull() || municipio->AsInteger() == 0;

    // 0. Lenient fields: a carrier without a municipality is of São Paulo.
    if (!m_camposRigidos && semMunicipio && temEndereco) {
        const qint64 saoPaulo = MunicipioSaoPaulo();
        if (saoPaulo == 0) {
            Mensagem(QStringLiteral("-O município de São Paulo (SP) não está cadastrado: informe o município."), 0);
            Recusa(ldbMunicipio);
        }
        if (!mancliforcontroles::Editando(end))
            end->Edit();
        municipio->SetAsLargeInt(saoPaulo);
        end->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
        // A street already typed is kept.
        if (Vazio(end->FieldByName(QStringLiteral("ENDERECO"))))
            end->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("Não informado."));
    }
    // 1.
    if (regra(edtCodigo)) {
        TKxField* codigo = q->FieldByName(QStringLiteral("PK_CLIFOR"));
        if (codigo->IsNull() || codigo->AsLargeInt() == 0)
            emBranco(edtCodigo, edtCodigo->Caption());
    }
    // 2.
    if (todos) {
        if (Vazio(q->FieldByName(QStringLiteral("NOME"))))
            emBranco(edtNome, edtNome->Caption());
        if (Vazio(q->FieldByName(QStringLiteral("NOMERESUMIDO"))))
            q->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(q->FieldByName(QStringLiteral("NOME"))->AsString());
        edtNomeResumido->setFocus();
    }
    // Without strict validation, only the code and name are required.
    if (!m_camposRigidos)
        return;
    // 3.
    if (regra(edtIE)) {
        const QString ie = q->FieldByName(QStringLiteral("RG"))->AsString().trimmed();
        const QString uf = temEndereco ? end->FieldByName(QStringLiteral("FK_UF"))->AsString().trimmed() : QString();
        // Only values starting with a digit are checked against the state. The user may accept an
        // invalid number; answering No refuses it.
        if (!ie.isEmpty() && ie.at(0).isDigit() && !ValidaInscricaoEstadual(uf, ie)
            && Pergunta(QStringLiteral("A Inscrição Estadual está Inválida!") + QStringLiteral("\n\r") +
                        QStringLiteral("Deseja prosseguir assim mesmo ?")) == IDNO)
            Recusa(edtIE);
    }
    // 4.
    if (regra(edtCNPJ) && !m_permiteBranco) {
        const QString documento = q->FieldByName(QStringLiteral("CPF"))->AsString().trimmed();
        if (documento.isEmpty())
            emBranco(edtCNPJ, QStringLiteral("CNPJ/CPF"));
        if (!ValidaCPFCNPJ(documento, q->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString().trimmed())) {
            Mensagem(edtCNPJ->Caption() + QStringLiteral(" incorreto."), 0);
            Recusa(edtCNPJ);
        }
    }
    // 5. to 9.
    if (regra(edtNomeResumido) && Vazio(q->FieldByName(QStringLiteral("NOMERESUMIDO"))))
        emBranco(edtNomeResumido, edtNomeResumido->Caption());
    if (regra(edtDataCadastro) && Vazio(q->FieldByName(QStringLiteral("DATACADASTRO"))))
        emBranco(edtDataCadastro, edtDataCadastro->Caption());
    if (regra(edtEndereco) && (!temEndereco || Vazio(end->FieldByName(QStringLiteral("ENDERECO")))))
        emBranco(edtEndereco, edtEndereco->Caption());
    // semMunicipio was computed before rule 0, so the field is read again here; a municipality
    // filled by rule 0 then passes.
    if (todos && semMunicipio && (!municipio || municipio->IsNull() || municipio->AsInteger() == 0))
        emBranco(ldbMunicipio, ldbMunicipio->Caption());
    if (regra(ldbEstado) && (!temEndereco || Vazio(end->FieldByName(QStringLiteral("FK_UF")))))
        emBranco(ldbEstado, ldbEstado->Caption());
}

void TManTransportadora::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // trap is the go-ahead flag: false vetoes the operation. A veto from the base class is kept,
    // and nothing else runs.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    TKxDataSet* q = m_dm->qTransportadora;
    TKxDataSet* end = m_dm->qEndTransportadora;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pgcDados->setCurrentWidget(tabInformacoes);
        HabilitaPaineis(true);
        // For a new record the address dataset is reopened with key -1, so the Append in the
        // after-hook starts on a fresh set.
        if (operation == kxNavNovo) {
            end->Close();
            end->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
            end->Open();
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        try {
            // The address is posted first, with FK_CLIFOR copied from the carrier's key, and then
            // the change time is stamped.
            ValidaDados(nullptr);
            if (end->Active() && !end->IsEmpty()) {
                if (!mancliforcontroles::Editando(end))
                    end->Edit();
                end->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(q->FieldByName(QStringLiteral("PK_CLIFOR"))->Value());
                end->Post();
            }
            q->FieldByName(QStringLiteral("DATAALT"))->SetValue(QDateTime::currentDateTime());
        } catch (const EKxAbort&) {
            trap = false;
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
        }
        break;
    case kxNavCancelar:
        // The carrier row is cancelled by the navigator, and the address row is cancelled here.
        if (mancliforcontroles::Editando(end))
            end->Cancel();
        break;
    default:
        break;
    }
}

void TManTransportadora::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxDataSet* q = m_dm->qTransportadora;
    TKxDataSet* end = m_dm->qEndTransportadora;
    // Marks the address row with the flags ENDDEFAULT and FATURAMENTO, set to "1" on both new and
    // edited records.
    auto marcaEndereco = [end] {
        end->FieldByName(QStringLiteral("ENDDEFAULT"))->SetAsString(QStringLiteral("1"));
        end->FieldByName(QStringLiteral("FATURAMENTO"))->SetAsString(QStringLiteral("1"));
    };
    switch (operation) {
    case kxNavNovo: {
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
        TKxConnection* conexao = TKxConnection::GetDefault();
        // A new carrier defaults to the connection's date at midnight, flagged as a carrier, a
        // company (J) and not OPTANTESIMPLES. It also gets a flagged address row.
        q->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(QDateTime(conexao->DATE(), QTime(0, 0)));
        q->FieldByName(QStringLiteral("TRANSPORTADORA"))->SetAsString(QStringLiteral("1"));
        end->Append();
        marcaEndereco();
        q->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("J"));
        q->FieldByName(QStringLiteral("OPTANTESIMPLES"))->SetAsString(QStringLiteral("0"));
        TipoPessoaMudou();
        return;
    }
    case kxNavEditar:
        // Editing re-flags the record as a carrier, which is how an imported supplier becomes one.
        // The key field is locked.
        q->FieldByName(QStringLiteral("TRANSPORTADORA"))->SetAsString(QStringLiteral("1"));
        if (end->IsEmpty())
            end->Append();
        else
            end->Edit();
        marcaEndereco();
        edtCodigo->setEnabled(false);
        edtNome->setFocus();
        return;
    case kxNavGravar:
        // A failed save keeps the panels enabled for correction. A successful one falls through to
        // the commit shared with delete.
        if (erroTrans)
            return;
        edtCodigo->setEnabled(true);
        HabilitaPaineis(false);
        [[fallthrough]];
    case kxNavDeletar:
        // The open transaction is committed only when the operation reported no error.
        if (!erroTrans) {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        return;
    case kxNavCancelar:
        edtCodigo->setEnabled(true);
        HabilitaPaineis(false);
        if (mancliforcontroles::Editando(end))
            end->Cancel();
        return;
    default:
        break;
    }
}

void TManTransportadora::tnContatosBeforeManagerRec(int operation, bool& trap)
{
    TKxDataSet* contato = m_dm->qContatoTransportadora;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbDadosContato->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        // A contact without an owner gets FK_CLIFOR 0 rather than null. A blank contact name
        // vetoes the save.
        if (contato->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull())
            contato->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
        if (Vazio(contato->FieldByName(QStringLiteral("NOME")))) {
            MensagemCampoEmBranco(edtContatoNome->Caption());
            edtContatoNome->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManTransportadora::tnContatosAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        edtContatoNome->setFocus();
        // A new contact is linked to the carrier currently loaded in qTransportadora.
        m_dm->qContatoTransportadora->FieldByName(QStringLiteral("FK_CLIFOR"))
            ->SetValue(m_dm->qTransportadora->FieldByName(QStringLiteral("PK_CLIFOR"))->Value());
        break;
    case kxNavEditar:
        edtContatoNome->setFocus();
        break;
    case kxNavDeletar:
        if (!erroTrans) {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        break;
    case kxNavGravar:
    case kxNavCancelar:
        // The contact fields are locked again once a save or cancel has run.
        gbDadosContato->setEnabled(false);
        break;
    default:
        break;
    }
}
