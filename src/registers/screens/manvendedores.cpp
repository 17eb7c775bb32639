/*
 * Maintains sellers and analysts. The search page lists AllCliFor rows with Vendedor = '1'.
 * Choosing one, or importing a supplier, opens the seller, its address, phone contacts and
 * commission data by PK_CLIFOR on the data page. The main navigator drives qVendedor. Its Before
 * hook validates through ValidaDados and stamps FK_CLIFOR into the address and commission rows.
 * Its After hook seeds new records, puts detail sets in edit, saves the related parties and
 * commits. A second navigator handles the phone contacts. The two document edits are rebound
 * between CPF/RG on the seller and CNPJ/IE on the address as the person type changes.
 */
#include "manvendedores.h"

#include "cephandle.h"
#include "checkacess.h"
#include "cliforcadastro.h"
#include "clifordao.h"
#include "cliforrelacionados.h"
#include "dmcli.h"
#include "dmvendedor.h"
#include "erpinfo.h"
#include "frmcliforrelacionados.h"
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

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// True for a missing field, a null, or text made only of spaces.
bool Vazio(const TKxField* campo)
{
    return !campo || campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

// The caller has already shown the message. The save handler catches EKxAbort and turns it into a
// refused save without a second error box.
[[noreturn]] void Recusa(QWidget* controle)
{
    if (controle)
        controle->setFocus();
    throw EKxAbort();
}

[[noreturn]] void EmBranco(QWidget* controle, const QString& caption)
{
    MensagemCampoEmBranco(caption);
    Recusa(controle);
}

// Upper or lower case, as typed.
void ForcaCaixa(QLineEdit* edit, bool maiusculas)
{
    // The slot fires only on user edits, so its own setText does not loop back. The cursor
    // position is restored because setText moves the cursor to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maiusculas](const QString& texto) {
        const QString novo = maiusculas ? texto.toUpper() : texto.toLower();
        if (novo == texto)
            return;
        const int posicao = edit->cursorPosition();
        edit->setText(novo);
        edit->setCursorPosition(posicao);
    });
}

// Worked example: '11987654321' has 11 characters, minus 2 is 9, so the nine-digit mask is used.
// '1134567890' gives 8 and the eight-digit mask.
QString MascaraCelular(const QString& numero)
{
    // Eight digits after the area code are a landline-style number.
    return numero.trimmed().size() - 2 == 8 ? QStringLiteral("(99)9999-9999;0;") : QStringLiteral("(99)99999-9999;0;");
}

} // namespace

TManVendedores::TManVendedores(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_dm(CriaDmCli(QCoreApplication::instance()))
    , m_dmVendedor(CriaDmVendedor(QCoreApplication::instance()))
{
    using namespace mancliforcontroles;
    setObjectName(QStringLiteral("ManVendedores"));
    SetCaption(QStringLiteral("Vendedores / Analistas"));

    // The search lookup is embedded in the search page. Its "Código" column is what
    // KxPageControlChange reads to pick the seller to open.
    lkfVendedores = new TLookUpForm(KxPagPesquisa);
    lkfVendedores->setObjectName(QStringLiteral("lkfVendedores"));
    lkfVendedores->ReturnFromField = QStringLiteral("Código");
    lkfVendedores->Title = QStringLiteral("Pesquisar...");
    lkfVendedores->AgregateForm = true;
    lkfVendedores->AutoExec = true;
    lkfVendedores->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfVendedores);
    // A hidden lookup opened by btnFornec. Its SQL lists suppliers not yet flagged as sellers and
    // returns the Codigo column.
    lkfFornecedores = new TLookUpForm(this);
    lkfFornecedores->setObjectName(QStringLiteral("lkfFornecedores"));
    lkfFornecedores->SetSQL({QStringLiteral("SELECT PK_CLIFOR AS \"Codigo\", NOME FROM ALLCLIFOR "
                                            "WHERE FORNECEDOR = '1' AND COALESCE(VENDEDOR, '0') <> '1'")});
    lkfFornecedores->ReturnFromField = QStringLiteral("Codigo");
    lkfFornecedores->Title = QStringLiteral("Fornecedores");
    lkfFornecedores->hide();

    // Holds the related parties edited through btnGerente. AbreRelacionadosDe reopens it for each
    // seller, and the save hands it to TCliForRelacionados::Grava.
    qRelacionados = new TKxDataSet(this);
    qRelacionados->setObjectName(QStringLiteral("qRelacionados"));
    qRelacionados->SetConnection(TKxConnection::GetDefault());
    qRelacionados->SetRefreshCache(true);
    m_dsRelacionados = new TKxDataSource(this);
    m_dsRelacionados->SetDataSet(qRelacionados);

    // Seller fields bind to dsVendedor, address fields to dsEndVendedor, and commission fields to
    // the seller-commission set of the second module.
    TKxDataSource* ds = m_dm->dsVendedor;
    TKxDataSource* dsEnd = m_dm->dsEndVendedor;
    TKxDataSource* dsVend = m_dmVendedor->dsFatCliForVend;

    pnlDados = Painel(KxPagDados, "pnlDados");
    // y advances one kLinha per row; x positions are fixed pixel offsets.
    int y = 0;
    edtCodigo = Edit(pnlDados, "edtCodigo", QStringLiteral("Código"), ds, QStringLiteral("PK_CLIFOR"), 8, y, 80);
    edtNome = Edit(pnlDados, "edtNome", QStringLiteral("Nome"), ds, QStringLiteral("NOME"), 96, y, 330);
    cbTipoPessoa = Combo(pnlDados, "cbTipoPessoa", QStringLiteral("Tipo de Pessoa"), ds, QStringLiteral("TIPOPESSOA"),
                         {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")}, {QStringLiteral("F"), QStringLiteral("J")},
                         434, y, 110);
    cbSituacao = Combo(pnlDados, "cbSituacao", QStringLiteral("Situação"), ds, QStringLiteral("SITUACAO"),
                       {QStringLiteral("ATIVO"), QStringLiteral("INATIVO"), QStringLiteral("BLOQUEADO")},
                       {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("B")}, 552, y, 110);
    edtDataAltSit = Edit(pnlDados, "edtDataAltSit", QStringLiteral("Dt. Alter.Situação"), ds, QStringLiteral("DATAALTSIT"),
                         670, y, 110);
    // Read-only because the cbSituacao handler stamps this date when a situation is picked during
    // edit.
    edtDataAltSit->SetReadOnly(true);
    y += kLinha;
    // Starts bound to CPF and RG on the seller. LigaDocumentos rebinds both edits to CNPJ_CPF and
    // IE on the address for legal persons.
    edtDocumento = Edit(pnlDados, "edtDocumento", QStringLiteral("CPF"), ds, QStringLiteral("CPF"), 8, y, 150);
    edtDocumento2 = Edit(pnlDados, "edtDocumento2", QStringLiteral("RG"), ds, QStringLiteral("RG"), 166, y, 130);
    edtNomeResumido = Edit(pnlDados, "edtNomeResumido", QStringLiteral("Nome Resumido"), ds,
                           QStringLiteral("NOMERESUMIDO"), 304, y, 240);
    edtDataCadastro = Edit(pnlDados, "edtDataCadastro", QStringLiteral("Data de Cadastro"), ds,
                           QStringLiteral("DATACADASTRO"), 552, y, 110);
    edtSigla = Edit(pnlDados, "edtSigla", QStringLiteral("Sigla (Compõe Num. Pedido)"), ds, QStringLiteral("SIGLAVEND"),
                    670, y, 110);
    y += kLinha;
    edtEmail = Edit(pnlDados, "edtEmail", QStringLiteral("Email"), ds, QStringLiteral("EMAIL"), 8, y, 240);
    edtHomePage = Edit(pnlDados, "edtHomePage", QStringLiteral("Home Page"), ds, QStringLiteral("HOMEPAGE"), 256, y, 200);
    ldbCooperador = Locate(pnlDados, "ldbCooperador", QStringLiteral("Cooperador"), ds,
                           QStringLiteral("FK_COOPERADORVENDEDOR"), QStringLiteral("WFCOOPERADOR"),
                           QStringLiteral("PK_COOPERADOR"), QStringLiteral("NOME"), 464, y, 200);
    edtMetaMensal = Edit(pnlDados, "edtMetaMensal", QStringLiteral("Meta Mensal de Vendas"), ds,
                         QStringLiteral("METAMENSALVENDA"), 672, y, 110);
    y += kLinha;
    edtEndereco = Edit(pnlDados, "edtEndereco", QStringLiteral("Endereço"), dsEnd, QStringLiteral("ENDERECO"), 8, y, 330);
    edtNumero = Edit(pnlDados, "edtNumero", QStringLiteral("Número"), dsEnd, QStringLiteral("NUMERO"), 346, y, 70);
    edtComplemento = Edit(pnlDados, "edtComplemento", QStringLiteral("Complemento"), dsEnd, QStringLiteral("COMPLEMENTO"),
                          424, y, 180);
    edtCEP = Edit(pnlDados, "edtCEP", QStringLiteral("CEP"), dsEnd, QStringLiteral("CEP"), 612, y, 90);
    edtCEP->SetMascara(QStringLiteral("99999-999"));
    y += kLinha;
    edtBairro = Edit(pnlDados, "edtBairro", QStringLiteral("&Bairro"), dsEnd, QStringLiteral("BAIRRO"), 8, y, 200);
    ldbMunicipio = Locate(pnlDados, "ldbMunicipio", QStringLiteral("Município"), dsEnd, QStringLiteral("FK_MUNICIPIO"),
                          QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"), 216,
                          y, 260);
    ldbUF = Locate(pnlDados, "ldbUF", QStringLiteral("UF"), dsEnd, QStringLiteral("FK_UF"), QStringLiteral("ALLUF"),
                   QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 484, y, 160);
    edtCCM = Edit(pnlDados, "edtCCM", QStringLiteral("CCM"), dsEnd, QStringLiteral("CCM"), 652, y, 120);
    y += kLinha;
    ldbAnalista = Locate(pnlDados, "ldbAnalista", QStringLiteral("Analista Responsável "), ds, QStringLiteral("FK_MATRIZ"),
                         QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOMERESUMIDO"), 8, y, 260);
    // Only active sellers may be picked as the responsible analyst.
    ldbAnalista->SetLocateWhere(QStringLiteral("SITUACAO = 'A' AND VENDEDOR = '1'"));
    ldbAtividade = Locate(pnlDados, "ldbAtividade", QStringLiteral("Atividade"), ds, QStringLiteral("FK_ATIVIDADEEMPRESA"),
                          QStringLiteral("ALLATIVIDADEEMPRESA"), QStringLiteral("PK_ATIVIDADEEMPRESA"),
                          QStringLiteral("DESCRICAO"), 276, y, 220);
    chkFiltraCarteira = Check(pnlDados, "chkFiltraCarteira", QStringLiteral("Visualizar somente dados dos meus Clientes."),
                              ds, QStringLiteral("FILTRAINFORMACOESPELACARTEIRA"), 504, y, 280);
    y += kLinha;
    mmObs = new TLabelDBMemo(pnlDados);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->SetCaption(QStringLiteral("Observações"));
    mmObs->SetDataSource(ds);
    mmObs->SetDataField(QStringLiteral("OBS"));
    mmObs->setGeometry(8, y + 16, 500, 44);
    btnFornec = Botao(pnlDados, "btnFornec", QStringLiteral("Lista de Fornecedores (importar dados)"), 516, y, 260);
    btnGerente = Botao(pnlDados, "btnGerente", QStringLiteral("Gerente de Vendas"), 516, y + 26, 260);
    btnGerente->setToolTip(QStringLiteral("Informar o gerente deste vendedor"));

    gbTelefones = new QGroupBox(QStringLiteral("Telefones"), KxPagDados);
    gbTelefones->setObjectName(QStringLiteral("gbTelefones"));
    auto* telefones = new QVBoxLayout(gbTelefones);
    tnContato = new TToolNavigator(gbTelefones);
    tnContato->setObjectName(QStringLiteral("tnContato"));
    // Contacts are a detail of qVendedor. The hooks route to tnContatoBeforeManagerRec and
    // tnContatoAfterManagerRec.
    tnContato->SetKxDataSet(m_dm->qContatoVendedor);
    tnContato->SetDataSetDBMestre(m_dm->qVendedor);
    tnContato->OnBeforeManagerRec = [this](int operation, bool& trap) { tnContatoBeforeManagerRec(operation, trap); };
    tnContato->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnContatoAfterManagerRec(operation, erroTrans); };
    telefones->addWidget(tnContato);
    grdContato = new TKxDbGrid(gbTelefones);
    grdContato->setObjectName(QStringLiteral("grdContato"));
    grdContato->SetDataSource(m_dm->dsContatoVendedor);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdContato->Columns() = {coluna(QStringLiteral("FONE"), QStringLiteral("FONE"), 120),
                             coluna(QStringLiteral("CELULAR"), QStringLiteral("CELULAR"), 120)};
    grdContato->ColumnsChanged();
    // The grid only displays the phones; they are typed in edtTelefone and edtCelular below it.
    grdContato->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdContato->setMaximumHeight(110);
    telefones->addWidget(grdContato);
    auto* linhaFones = new QWidget(gbTelefones);
    edtTelefone = Edit(linhaFones, "edtTelefone", QStringLiteral("Telefone"), m_dm->dsContatoVendedor,
                       QStringLiteral("FONE"), 0, 0, 120);
    edtTelefone->SetMascara(QStringLiteral("(99)9999-9999;0;"));
    edtCelular = Edit(linhaFones, "edtCelular", QStringLiteral("Celular"), m_dm->dsContatoVendedor,
                      QStringLiteral("CELULAR"), 128, 0, 120);
    edtCelular->SetMascara(QStringLiteral("(99)9999-9999;0;"));
    linhaFones->setMinimumHeight(kLinha);
    telefones->addWidget(linhaFones);
    // Formats stored digits for display; values shorter than 10 characters are shown as stored.
    // FONE uses a fixed body of 8, while CELULAR uses the length minus the two area-code digits.
    // Worked example: CELULAR '11987654321' has corpo 9, giving '(11)' + '98765' + '-' + '4321'.
    // FONE '1134567890' gives '(11)3456-7890'.
    grdContato->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field || field->AsString().trimmed().isEmpty())
            return;
        const bool celular = field->FieldName().compare(QLatin1String("CELULAR"), Qt::CaseInsensitive) == 0;
        const QString n = field->AsString().trimmed();
        const int corpo = celular ? n.size() - 2 : 8;
        if (n.size() < 10)
            return;
        Q_UNUSED(this);
        text = QLatin1Char('(') + n.left(2) + QLatin1Char(')') + n.mid(2, corpo - 4) + QLatin1Char('-') + n.mid(2 + corpo - 4);
    };

    gbComissao = new QGroupBox(QStringLiteral("Pagamento da Comissão"), KxPagDados);
    gbComissao->setObjectName(QStringLiteral("gbComissao"));
    auto* comissao = new QVBoxLayout(gbComissao);
    auto* pnlComissao = Painel(gbComissao, "pnlComissao");
    y = 0;
    edtPercComissao = Edit(pnlComissao, "edtPercComissao", QStringLiteral("Percentual"), dsVend,
                           QStringLiteral("PERCCOMISSAO"), 0, y, 80);
    // The percentage is capped at 100 and both day fields below at 31.
    edtPercComissao->SetMaxValor(100);
    // The stored codes 2, 3 and 5 match the three captions in order.
    cbPagtoComissao = Combo(pnlComissao, "cbPagtoComissao", QStringLiteral("Forma de Pagamento"), dsVend,
                            QStringLiteral("PAGTOCOMISSAO"),
                            {QStringLiteral("Na emissão da Nota Fiscal"), QStringLiteral("No recebimento do Titulo"),
                             QStringLiteral("Não gerar comissão")},
                            {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}, 88, y, 200);
    ldbComissaoCondPagto = Locate(pnlComissao, "ldbComissaoCondPagto", QStringLiteral("Comissão por Forma de Pagamento"),
                                  dsVend, QStringLiteral("FK_COMISSAOCONDPAGTO"), QStringLiteral("FATCOMISSAOCONDPAGTO"),
                                  QStringLiteral("PK_COMISSAOCONDPAGTO"), QStringLiteral("DESCRICAO"), 296, y, 240);
    y += kLinha;
    chkAbaterCusto = Check(pnlComissao, "chkAbaterCusto", QStringLiteral("Abater Custo"), dsVend,
                           QStringLiteral("ABATERCUSTOPRODUTONACOMISSAO"), 0, y, 110);
    edtDiaPagamento = Edit(pnlComissao, "edtDiaPagamento", QStringLiteral("Dia Pagamento"), dsVend,
                           QStringLiteral("DIAPAGAMENTOCOMISSAO"), 118, y, 90);
    edtDiaPagamento->SetMaxValor(31);
    edtDiaBaseComissao = Edit(pnlComissao, "edtDiaBaseComissao", QStringLiteral("Dia Base Comissão"), dsVend,
                              QStringLiteral("DIABASECOMISSAO"), 216, y, 110);
    edtDiaBaseComissao->SetMaxValor(31);
    comissao->addWidget(pnlComissao);

    auto* baixo = new QHBoxLayout;
    // The phones box takes one third of the row width and the commission box two thirds.
    baixo->addWidget(gbTelefones, 1);
    baixo->addWidget(gbComissao, 2);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addLayout(baixo);
        layout->addStretch(1);
    }

    // The name is forced to upper case and the e-mail to lower case as the user types.
    ForcaCaixa(edtNome, true);
    ForcaCaixa(edtEmail, false);
    edtCodigo->OnExit = [this](QWidget*) { CodigoSai(); };
    edtNome->OnExit = [this](QWidget*) { ValidaDados(edtNome); };
    // activated fires only on a user's choice, so the document edits are rebound at once. On exit
    // the same runs again, followed by validation.
    connect(cbTipoPessoa, &QComboBox::activated, this, [this] { TipoPessoaMudou(); });
    cbTipoPessoa->OnExit = [this](QWidget*) {
        TipoPessoaMudou();
        ValidaDados(cbTipoPessoa);
    };
    // Entering a document edit binds it by the stored person type.
    edtDocumento->OnEnter = [this](QWidget*) { LigaDocumentos(Juridica()); };
    edtDocumento2->OnEnter = [this](QWidget*) { LigaDocumentos(Juridica()); };
    ldbMunicipio->OnExit = [this](QWidget*) {
        MunicipioSai();
        ValidaDados(ldbMunicipio);
    };
    // Picking a situation while editing stamps DATAALTSIT with the server's date at midnight.
    connect(cbSituacao, &QComboBox::activated, this, [this] {
        TKxDataSet* q = m_dm->qVendedor;
        if (mancliforcontroles::Editando(q))
            q->FieldByName(QStringLiteral("DATAALTSIT"))->SetValue(QDateTime(TKxConnection::GetDefault()->DATE(), QTime(0, 0)));
    });
    // Each listed control that is a TKxExitControl validates itself when left. Any other control
    // in the list gets no hook.
    for (QWidget* campo : std::initializer_list<QWidget*>{edtDataCadastro, cbSituacao, ldbUF, cbPagtoComissao, edtDocumento,
                                                          edtDocumento2, edtComplemento, edtCEP, edtBairro, edtCCM,
                                                          edtSigla, edtEndereco}) {
        if (auto* saida = dynamic_cast<TKxExitControl*>(campo))
            saida->OnExit = [this, campo](QWidget*) { ValidaDados(campo); };
    }
    // While typing, the cell takes nine digits with no hyphen. On leaving, MascaraCelular picks
    // the hyphenated mask by the digit count.
    edtCelular->OnEnter = [this](QWidget*) { edtCelular->SetMascara(QStringLiteral("(99)999999999;0;")); };
    edtCelular->OnExit = [this](QWidget*) { edtCelular->SetMascara(MascaraCelular(edtCelular->MaskedText())); };
    connect(btnFornec, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            lkfFornecedores->Execute();
            // A cancelled or empty choice imports nothing. An unparsable code becomes 0, which
            // ImportaFornecedor ignores.
            if (!lkfFornecedores->Cancelado && !lkfFornecedores->ValorSelecionado.trimmed().isEmpty())
                ImportaFornecedor(lkfFornecedores->ValorSelecionado.trimmed().toLongLong());
        });
    });
    connect(btnGerente, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            TKxDataSet* q = m_dm->qVendedor;
            // Needs a loaded seller. The dialog works on qRelacionados, which the save handler
            // later passes to TCliForRelacionados::Grava.
            if (!q->Active() || q->IsEmpty())
                return;
            TFrmCliForRelacionados::Executa(qRelacionados, q->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt(),
                                           TFrmCliForRelacionados::ModoVendedores, this);
        });
    });
}

TManVendedores::~TManVendedores()
{
    // Unhooks the contact navigator so no callback reaches the screen while it is torn down.
    tnContato->OnBeforeManagerRec = nullptr;
    tnContato->OnAfterManagerRec = nullptr;
}

void TManVendedores::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // Opens on the search page, with the data panels disabled until New or Edit.
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    ToolNavigator1->SetKxDataSet(m_dm->qVendedor);
    HabilitaPaineis(false);
    // The company's blank-document preference is read once here and used by ValidaDados.
    m_permiteBranco = TCliForCadastro::PermiteDocumentoEmBranco(TKxConnection::GetDefault(),
                                                                RunTimeSession()->GetERPInfo()->IdEmpresa);
    TCheckAcess* acesso = CheckAcess();
    // Dia Base Comissão is shown only when access control is active and grants actDiaBaseComissao.
    edtDiaBaseComissao->setVisible(acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actDiaBaseComissao")));
    // Opens the related parties with the key -1, the same key a new record uses.
    AbreRelacionadosDe(-1);
}

void TManVendedores::FormShow()
{
    TFormPadraoSql::FormShow();
    // ExecutaPesquisa does nothing unless the search page is current, so showing or activating the
    // screen on the data page leaves it alone.
    ExecutaPesquisa();
}

void TManVendedores::FormActivate()
{
    TFormPadraoSql::FormActivate();
    ExecutaPesquisa();
}

void TManVendedores::ExecutaPesquisa()
{
    if (KxPageControl->currentWidget() != KxPagPesquisa)
        return;
    KxProtege([&] {
        lkfVendedores->SetSQL({QStringLiteral("Select PK_CliFor as \"Código\", NomeResumido as Nome From AllCliFor "
                                              "Where Vendedor = '1'")});
        // The lookup form is built by the first Execute and only refreshed after that.
        if (lkfVendedores->Form())
            lkfVendedores->RefreshSearch();
        else
            lkfVendedores->Execute();
    });
}

void TManVendedores::closeEvent(QCloseEvent* event)
{
    // Closing is refused while the edit can't be left. Otherwise the seller sets are closed before
    // the base handles the close.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    TFormPadraoSql::closeEvent(event);
}

void TManVendedores::HabilitaPaineis(bool habilita)
{
    pnlDados->setEnabled(habilita);
    gbComissao->setEnabled(habilita);
    gbTelefones->setEnabled(habilita);
}

static QList<TKxDataSet*> ConjuntosVendedor(TDmCli* dm, TDmVendedor* dmVendedor)
{
    // The list order is the opening order; Fecha walks it backwards.
    return {dm->qVendedor, dm->qEndVendedor, dm->qContatoVendedor, dmVendedor->qCliForVend};
}

void TManVendedores::Abre(const QVariant& chave)
{
    // Closes everything first so each set takes its new PK_CLIFOR while closed; all four sets
    // share that one key.
    Fecha();
    for (TKxDataSet* q : ConjuntosVendedor(m_dm, m_dmVendedor)) {
        q->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
        q->Open();
    }
}

void TManVendedores::Fecha()
{
    const QList<TKxDataSet*> conjuntos = ConjuntosVendedor(m_dm, m_dmVendedor);
    // Closes in reverse order: commission, contacts, address, then the seller.
    for (auto it = conjuntos.crbegin(); it != conjuntos.crend(); ++it)
        (*it)->Close();
}

void TManVendedores::AbreRelacionadosDe(qint64 chave)
{
    // The SQL and parameters come from TCliForDAO, and the set is closed before its command
    // changes.
    const TSqlComando comando = TCliForDAO::SqlRelacionados(chave);
    qRelacionados->Close();
    qRelacionados->SetCommandText(comando.Sql);
    for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it)
        qRelacionados->SetParamByName(it.key(), it.value());
    qRelacionados->Open();
}

void TManVendedores::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Going back to search closes the seller and refreshes the list.
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        Fecha();
        ExecutaPesquisa();
        return;
    }
    // A supplier being imported wins over the search. Otherwise the selected "Código" is used, and
    // an empty or unparsable selection leaves -1. Worked example: m_fornecedor 57 opens 57
    // whatever row the search shows.
    qint64 chave = -1;
    if (m_fornecedor > 0) {
        chave = m_fornecedor;
    } else {
        bool ok = false;
        const qint64 escolhido = lkfVendedores->GetFieldValue(QStringLiteral("Código")).trimmed().toLongLong(&ok);
        if (ok)
            chave = escolhido;
    }
    // Cleared so a later page switch goes back to the search selection.
    m_fornecedor = 0;
    Abre(chave);
    AbreRelacionadosDe(chave);
    // The documents are bound to the loaded record's person type.
    LigaDocumentos(Juridica());
}

bool TManVendedores::KxPageControlChanging()
{
    // Leaving the data page needs both the base's consent and PermiteSairEdicao's.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManVendedores::ImportaFornecedor(qint64 chave)
{
    if (chave <= 0)
        return;
    // Setting the page fires KxPageControlChange, which reads m_fornecedor; if the data page is
    // already current, the handler is called directly. If the supplier was found, edit starts. The
    // After hook then sets VENDEDOR to '1', so saving makes it a seller.
    m_fornecedor = chave;
    if (KxPageControl->currentWidget() != KxPagDados)
        KxPageControl->setCurrentWidget(KxPagDados);
    else
        KxPageControlChange();
    m_fornecedor = 0;
    if (!m_dm->qVendedor->IsEmpty())
        ToolNavigator1->ButtonClick(nbEditar);
}

bool TManVendedores::Juridica() const
{
    TKxDataSet* q = m_dm->qVendedor;
    // False when no record is loaded, so an empty screen gets the CPF/RG pair.
    return q->Active() && !q->IsEmpty()
           && q->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString().trimmed() == QLatin1String("J");
}

void TManVendedores::LigaDocumentos(bool juridica)
{
    // A legal person keeps CNPJ and IE on the address row, while a natural person keeps CPF and RG
    // on the seller row. CCM is visible only for legal persons.
    if (juridica) {
        edtDocumento->SetDataSource(m_dm->dsEndVendedor);
        edtDocumento->SetDataField(QStringLiteral("CNPJ_CPF"));
        edtDocumento->SetCaption(QStringLiteral("CNPJ"));
        edtDocumento->SetMascara(QStringLiteral("99.999.999/9999-99"));
        edtDocumento2->SetDataSource(m_dm->dsEndVendedor);
        edtDocumento2->SetDataField(QStringLiteral("IE"));
        edtDocumento2->SetCaption(QStringLiteral("Inscr.Estadual"));
        edtDocumento2->SetMascara(QString());
    } else {
        edtDocumento->SetDataSource(m_dm->dsVendedor);
        edtDocumento->SetDataField(QStringLiteral("CPF"));
        edtDocumento->SetCaption(QStringLiteral("CPF"));
        edtDocumento->SetMascara(QStringLiteral("999.999.999-99"));
        edtDocumento2->SetDataSource(m_dm->dsVendedor);
        edtDocumento2->SetDataField(QStringLiteral("RG"));
        edtDocumento2->SetCaption(QStringLiteral("RG"));
        edtDocumento2->SetMascara(QStringLiteral("99.999.999-9;0;"));
    }
    edtCCM->setVisible(juridica);
}

void TManVendedores::TipoPessoaMudou()
{
    TKxDataSet* q = m_dm->qVendedor;
    TKxDataSet* end = m_dm->qEndVendedor;
    // Decides by the displayed caption, so it depends on the items being exactly 'FÍSICA' and
    // 'JURÍDICA'.
    const bool juridica = cbTipoPessoa->currentText() == QStringLiteral("JURÍDICA");
    if (mancliforcontroles::Editando(q)) {
        q->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(juridica ? QStringLiteral("J") : QStringLiteral("F"));
        // A document of the other kind of person means nothing.
        q->FieldByName(QStringLiteral("CPF"))->Clear();
        q->FieldByName(QStringLiteral("RG"))->Clear();
        // The address documents are cleared only when the address set is also being edited.
        if (mancliforcontroles::Editando(end)) {
            end->FieldByName(QStringLiteral("CNPJ_CPF"))->Clear();
            end->FieldByName(QStringLiteral("IE"))->Clear();
        }
    }
    LigaDocumentos(juridica);
}

void TManVendedores::CodigoSai()
{
    TKxDataSet* q = m_dm->qVendedor;
    // Checks only new records, since edtCodigo is disabled on edit. A null code is left for the
    // save's blank check.
    if (!q->Active() || q->State() != dsInsert)
        return;
    TKxField* codigo = q->FieldByName(QStringLiteral("PK_CLIFOR"));
    if (codigo->IsNull())
        return;
    if (TCliForCadastro::CodigoExiste(TKxConnection::GetDefault(), codigo->AsLargeInt())) {
        Mensagem(QStringLiteral("Este código já existe."), 0);
        Recusa(edtCodigo);
    }
}

void TManVendedores::MunicipioSai()
{
    TKxDataSet* end = m_dm->qEndVendedor;
    if (!mancliforcontroles::Editando(end))
        return;
    TKxField* municipio = end->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    // A null or zero municipality leaves the UF alone. The UF is written only when the query
    // returned a valid value.
    if (municipio->IsNull() || municipio->AsInteger() == 0)
        return;
    const QVariant uf = TSqlComando{QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK"),
                                    {{QStringLiteral("PK"), municipio->AsLargeInt()}}}
                            .PrimeiroValor();
    if (uf.isValid())
        end->FieldByName(QStringLiteral("FK_UF"))->SetValue(uf);
}

void TManVendedores::ConsultaCep()
{
    TKxDataSet* end = m_dm->qEndVendedor;
    // Needs an address in edit with a CEP. A CEP not found, or found without a street, changes
    // nothing. Otherwise street and district are overwritten, and a known municipality also sets
    // the UF through MunicipioSai.
    if (!mancliforcontroles::Editando(end) || Vazio(end->FieldByName(QStringLiteral("CEP"))))
        return;
    TCepHandle cep(end->FieldByName(QStringLiteral("CEP"))->AsString().trimmed());
    if (cep.NaoLocalizado() || cep.Logradouro().trimmed().isEmpty())
        return;
    end->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(cep.Logradouro());
    end->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(cep.Bairro());
    if (cep.Municipio() != 0) {
        end->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(cep.Municipio());
        MunicipioSai();
    }
}

// The document shown, when filled, must be valid for the person type.
void TManVendedores::ChecaDocumento()
{
    // Reads whatever field edtDocumento is bound to now: CPF for a natural person, CNPJ_CPF for a
    // legal one.
    TKxField* documento = edtDocumento->GetField();
    if (Vazio(documento))
        return;
    const QString tipo = Juridica() ? QStringLiteral("J") : QStringLiteral("F");
    if (!ValidaCPFCNPJ(documento->AsString().trimmed(), tipo)) {
        Mensagem(edtDocumento->Caption() + QStringLiteral(" incorreto."), 0);
        Recusa(edtDocumento);
    }
}

// Another seller with the same document; an empty document is no one's.
void TManVendedores::ChecaDuplicado()
{
    TKxField* documento = edtDocumento->GetField();
    if (Vazio(documento))
        return;
    const bool juridica = Juridica();
    TSqlComando comando;
    // For a legal person the CNPJ is matched on any address of another seller; for a natural
    // person the CPF is matched on the seller row. The current key is excluded, so a seller never
    // clashes with itself.
    comando.Sql = juridica ? QStringLiteral("SELECT FIRST 1 C.PK_CLIFOR, C.NOME FROM ALLCLIFOR C "
                                            "JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR "
                                            "WHERE C.VENDEDOR = '1' AND C.PK_CLIFOR <> :PK_CLIFOR AND E.CNPJ_CPF = :DOC")
                           : QStringLiteral("SELECT FIRST 1 PK_CLIFOR, NOME FROM ALLCLIFOR "
                                            "WHERE VENDEDOR = '1' AND PK_CLIFOR <> :PK_CLIFOR AND CPF = :DOC");
    comando.Params = {{QStringLiteral("PK_CLIFOR"), m_dm->qVendedor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt()},
                      {QStringLiteral("DOC"), documento->AsString().trimmed()}};
    auto outro = comando.CriaQuery();
    outro->Open();
    if (outro->IsEmpty())
        return;
    // The message names the other seller's code and name, taken from the first two columns.
    Mensagem(edtDocumento->Caption() + QStringLiteral(" já cadastrado. ") + QLatin1Char('\r') + QStringLiteral("Vendedor -> ") +
                 outro->Fields(0)->AsString() + QStringLiteral(" - ") + outro->Fields(1)->AsString(),
             0);
    Recusa(edtDocumento);
}

void TManVendedores::ValidaDados(QWidget* campo)
{
    TKxDataSet* q = m_dm->qVendedor;
    TKxDataSet* end = m_dm->qEndVendedor;
    TKxDataSet* vend = m_dmVendedor->qCliForVend;
    // Nothing is checked unless mancliforcontroles::Editando holds for the seller set.
    if (!mancliforcontroles::Editando(q))
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (campo != nullptr && KxSoPassou(campo))
        return;
    // With nullptr every rule runs. Otherwise regra admits only the rules that list the control
    // left. Worked example: leaving edtNome runs the CEP lookup, the document check and the
    // short-name fill, and nothing else.
    const bool todos = campo == nullptr;
    auto regra = [&](std::initializer_list<QWidget*> controles) {
        if (todos)
            return true;
        for (QWidget* controle : controles)
            if (controle == campo)
                return true;
        return false;
    };
    // Yields nullptr when the address set is closed or empty. The blank checks treat nullptr as
    // empty.
    auto doEndereco = [end](const char* nome) -> TKxField* {
        return end->Active() && !end->IsEmpty() ? end->FieldByName(QString::fromLatin1(nome)) : nullptr;
    };
    const bool juridica = Juridica();

    // 1.
    if (todos) {
        // Code, name and short name are checked only on save. Every check throws on failure, so
        // the first failing rule wins.
        TKxField* codigo = q->FieldByName(QStringLiteral("PK_CLIFOR"));
        if (codigo->IsNull() || codigo->AsLargeInt() == 0)
            EmBranco(edtCodigo, edtCodigo->Caption());
        if (Vazio(q->FieldByName(QStringLiteral("NOME"))))
            EmBranco(edtNome, edtNome->Caption());
        if (Vazio(q->FieldByName(QStringLiteral("NOMERESUMIDO"))))
            EmBranco(edtNomeResumido, edtNomeResumido->Caption());
    }
    if (regra({edtDataCadastro}) && Vazio(q->FieldByName(QStringLiteral("DATACADASTRO"))))
        EmBranco(edtDataCadastro, edtDataCadastro->Caption());
    if (regra({cbSituacao}) && Vazio(q->FieldByName(QStringLiteral("SITUACAO"))))
        EmBranco(cbSituacao, cbSituacao->Caption());
    if (regra({ldbMunicipio})) {
        TKxField* municipio = doEndereco("FK_MUNICIPIO");
        if (!municipio || municipio->IsNull() || municipio->AsInteger() == 0)
            EmBranco(ldbMunicipio, ldbMunicipio->Caption());
    }
    if (regra({ldbUF}) && Vazio(doEndereco("FK_UF")))
        EmBranco(ldbUF, ldbUF->Caption());
    // Refused when the commission set is closed or empty, or has no payment form.
    if (regra({cbPagtoComissao})
        && (!vend->Active() || vend->IsEmpty() || Vazio(vend->FieldByName(QStringLiteral("PAGTOCOMISSAO")))))
        EmBranco(cbPagtoComissao, cbPagtoComissao->Caption());
    // The IE is checked only for legal persons, and only when it starts with a digit, so text like
    // 'ISENTO' passes. An invalid IE is kept if the user answers yes.
    if (regra({edtDocumento2}) && juridica) {
        TKxField* ie = edtDocumento2->GetField();
        const QString inscricao = ie ? ie->AsString().trimmed() : QString();
        const QString uf = doEndereco("FK_UF") ? doEndereco("FK_UF")->AsString().trimmed() : QString();
        if (!inscricao.isEmpty() && inscricao.at(0).isDigit() && !ValidaInscricaoEstadual(uf, inscricao)
            && Pergunta(QStringLiteral("A Inscrição Estadual está Inválida!") + QStringLiteral("\n\r") +
                        QStringLiteral("Deseja prosseguir assim mesmo?")) == IDNO)
            Recusa(edtDocumento2);
    }
    // A blank document is refused only for a legal person when the company forbids blanks, and the
    // CNPJ is checked here only under that same condition. ChecaDocumento below checks any filled
    // document.
    if (regra({edtDocumento})) {
        TKxField* documento = edtDocumento->GetField();
        const QString valor = documento ? documento->AsString().trimmed() : QString();
        if (valor.isEmpty()) {
            // Only a filled document can be another seller's.
            if (!m_permiteBranco && juridica)
                EmBranco(edtDocumento, QStringLiteral("CNPJ/CPF"));
        } else if (juridica && !m_permiteBranco && !ValidaCPFCNPJ(valor, QStringLiteral("J"))) {
            Mensagem(edtDocumento->Caption() + QStringLiteral(" incorreto."), 0);
            Recusa(edtDocumento);
        }
    }
    // 2.
    if (regra({edtComplemento, edtCEP, edtBairro, edtCCM, edtSigla, edtNome}))
        ConsultaCep();
    // 3.
    if (regra({edtDocumento, edtNome}))
        ChecaDocumento();
    // 4.
    if (regra({edtEndereco}) && Vazio(doEndereco("ENDERECO")))
        EmBranco(edtEndereco, edtEndereco->Caption());
    // The duplicate search runs last, after the document has passed the format checks.
    if (regra({edtDocumento}))
        ChecaDuplicado();
    // 6.
    if (campo == edtNome && Vazio(q->FieldByName(QStringLiteral("NOMERESUMIDO"))))
        q->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(q->FieldByName(QStringLiteral("NOME"))->AsString());
}

void TManVendedores::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // Runs only when the base let the operation through, i.e. trap is still true.
    if (!trap)
        return;
    TKxDataSet* q = m_dm->qVendedor;
    TKxDataSet* end = m_dm->qEndVendedor;
    TKxDataSet* vend = m_dmVendedor->qCliForVend;
    switch (operation) {
    // The address and commission sets are reopened on key -1, so they are empty for the Append in
    // the After hook.
    case kxNavNovo:
        for (TKxDataSet* detalhe : {end, vend}) {
            detalhe->Close();
            detalhe->SetParamByName(QStringLiteral("PK_CLIFOR"), -1);
            detalhe->Open();
        }
        HabilitaPaineis(true);
        break;
    case kxNavEditar:
        HabilitaPaineis(true);
        break;
    case kxNavDeletar:
        // Deletion needs confirmation. On yes, pending edits of the address and seller are
        // cancelled first.
        trap = ConfirmaExclusao();
        if (trap) {
            for (TKxDataSet* conjunto : {end, q})
                if (mancliforcontroles::Editando(conjunto))
                    conjunto->Cancel();
        }
        break;
    case kxNavGravar:
        // A refusal throws EKxAbort and cancels the save quietly, because its message was already
        // shown. Any other error is shown and also cancels it. Passing rows get the seller's key
        // before posting; empty detail sets are skipped.
        try {
            ValidaDados(nullptr);
            const QVariant chave = q->FieldByName(QStringLiteral("PK_CLIFOR"))->Value();
            for (TKxDataSet* detalhe : {end, vend}) {
                if (!detalhe->Active() || detalhe->IsEmpty())
                    continue;
                if (!mancliforcontroles::Editando(detalhe))
                    detalhe->Edit();
                detalhe->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(chave);
                detalhe->Post();
            }
            q->FieldByName(QStringLiteral("DATAALT"))->SetValue(QDateTime::currentDateTime());
        } catch (const EKxAbort&) {
            trap = false;
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
        }
        break;
    default:
        break;
    }
}

void TManVendedores::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxDataSet* q = m_dm->qVendedor;
    TKxDataSet* end = m_dm->qEndVendedor;
    TKxDataSet* vend = m_dmVendedor->qCliForVend;
    // Appends a row to an empty set and otherwise puts the current row in edit, unless it is
    // already being edited.
    auto poeEmEdicao = [](TKxDataSet* conjunto) {
        if (conjunto->IsEmpty())
            conjunto->Append();
        else if (!mancliforcontroles::Editando(conjunto))
            conjunto->Edit();
    };
    switch (operation) {
    case kxNavNovo:
        // New seller defaults: active, the server's date, seller flag, natural person, one default
        // address and one commission row. TipoPessoaMudou then clears the documents and binds
        // CPF/RG.
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
        q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
        q->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(QDateTime(TKxConnection::GetDefault()->DATE(), QTime(0, 0)));
        q->FieldByName(QStringLiteral("VENDEDOR"))->SetAsString(QStringLiteral("1"));
        q->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("F"));
        end->Append();
        end->FieldByName(QStringLiteral("ENDDEFAULT"))->SetAsString(QStringLiteral("1"));
        if (vend->IsEmpty())
            vend->Append();
        TipoPessoaMudou();
        q->FieldByName(QStringLiteral("OPTANTESIMPLES"))->SetAsString(QStringLiteral("0"));
        AbreRelacionadosDe(-1);
        return;
    case kxNavEditar:
        edtCodigo->setEnabled(false);
        edtNome->setFocus();
        // Every edit re-flags the record as a seller, which is how an imported supplier becomes
        // one.
        q->FieldByName(QStringLiteral("VENDEDOR"))->SetAsString(QStringLiteral("1"));
        poeEmEdicao(end);
        poeEmEdicao(vend);
        return;
    case kxNavDeletar:
        if (!erroTrans) {
            // The delete's transaction is committed only when it succeeded.
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        return;
    case kxNavGravar:
        if (erroTrans)
            return;
        // The code is re-enabled for the next New, and the panels are locked until the next New or
        // Edit.
        edtCodigo->setEnabled(true);
        HabilitaPaineis(false);
        {
            TKxConnection* conexao = TKxConnection::GetDefault();
            try {
                // In the save's transaction: a refusal rolls the seller back too.
                TCliForRelacionados::Grava(qRelacionados, q->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt());
                // This one commit covers both the seller and its related parties. A failure rolls
                // back both and is shown.
                if (conexao->InTransaction())
                    conexao->Commit();
            } catch (...) {
                if (conexao->InTransaction())
                    conexao->Rollback();
                KxShowError(std::current_exception());
            }
        }
        return;
    case kxNavCancelar:
        // The base has handled the seller; here the address and commission edits are cancelled
        // too.
        edtCodigo->setEnabled(true);
        for (TKxDataSet* detalhe : {end, vend})
            if (mancliforcontroles::Editando(detalhe))
                detalhe->Cancel();
        HabilitaPaineis(false);
        return;
    default:
        break;
    }
}

void TManVendedores::tnContatoBeforeManagerRec(int operation, bool& trap)
{
    if (operation != kxNavGravar)
        return;
    // A contact can't be saved without a phone; clearing trap stops the save.
    if (Vazio(m_dm->qContatoVendedor->FieldByName(QStringLiteral("FONE")))) {
        MensagemCampoEmBranco(edtTelefone->Caption());
        edtTelefone->setFocus();
        trap = false;
    }
}

void TManVendedores::tnContatoAfterManagerRec(int operation, bool)
{
    if (operation != kxNavNovo)
        return;
    // A new contact takes the seller's name, and focus moves to the phone.
    m_dm->qContatoVendedor->FieldByName(QStringLiteral("NOME"))
        ->SetValue(m_dm->qVendedor->FieldByName(QStringLiteral("NOME"))->Value());
    edtTelefone->setFocus();
}
