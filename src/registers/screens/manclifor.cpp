/*
 * Maintains the register of clients and suppliers. A search page lists parties from a view, and
 * choosing one loads its row and detail lists into a data page of tabbed frames. The constructor
 * borrows shared datasets, then builds the search grid, the header panel of bound controls, the
 * tab frames and the toolbar actions; FormCreate and FormShow then set rights, layout and the
 * first search. The navigator drives editing: BeforeManagerRec validates and normalises the row
 * before a save, and AfterManagerRec writes the dependent rows after it. Messages from other
 * screens can open one party directly, limiting tabs and navigator rights. Failed checks show a
 * message and then throw EKxAbort to stop the action.
 */
#include "manclifor.h"

#include "kxcampodigitado.h"
#include "mancliforcomercial.h"
#include "mancliforcontato.h"
#include "mancliforcontroles.h"
#include "mancliforendereco.h"
#include "mancliforgeral.h"

#include "checkacess.h"
#include "cliforcadastro.h"
#include "clifordao.h"
#include "cliforgeneric.h"
#include "cliforrelacionados.h"
#include "config.h"
#include "consultacnpjwshandle.h"
#include "dm.h"
#include "dmcli.h"
#include "empresa.h"
#include "errormanagehandle.h"
#include "formlauncher.h"
#include "frmallcliforconfig.h"
#include "frmcliforrelacionados.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "layoutusuario.h"
#include "lookupform.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manclifor {

// Base statement of the search grid. PopMessage appends a role condition to the last SQL line, so
// the WHERE clause must stay at the end of the text. The selected columns must match
// VisibleColumns in CriaPesquisa.
const QString kPesquisa = QStringLiteral(
    "SELECT PK_CLIFOR, CPF AS CNPJCPF, NOME, NOMERESUMIDO, TIPOPESSOA, SITUACAO, CLIENTE, FORNECEDOR, REFERENCIA, EMAIL, "
    "DATACADASTRO, FILTRO1, FILTRO2, FILTRO3, FILTRO4, FILTRO5, FILTRO6, FILTRO7, FILTRO8, FILTRO9, FILTRO10, OBS "
    "FROM VIEW_CLIFORTRANSP WHERE (CLIENTE = '1' OR FORNECEDOR = '1' OR PRECLIENTE = '1')");
// Shown after every failure caught in Gravar, following the specific message.
const QString kErroGravacao = QStringLiteral("Erro na Gravação");
// Screens of other areas the buttons open when they are built.
const char* const kUltimasVendas = "TFrmUltmasVendasProdutoNNF";
const char* const kContratos = "TFrmContrato";
const char* const kDiscador = "TFrmDiscador";

// Returns the key of the session's company, or 0 when no company is loaded. It feeds the
// per-company credit limit, the contract lookup and the blank-document permission.
qint64 EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsLargeInt(TEmpresa::PK_Empresas);
}

// Reads a column of the current row as text, with its name given as a Latin-1 literal.
QString Texto(TKxDataSet* q, const char* campo)
{
    return q->FieldByName(QString::fromLatin1(campo))->AsString();
}

}  // namespace manclifor

// The credit-analysis button is shown and acts only when this hook has been assigned. It receives
// the party key.
std::function<void(qint64)> TManCliFor::AbreAnaliseCredito;
// Certificate file handed to the online CNPJ query, but only when it is not empty.
QString TManCliFor::CaConsultas;

TManCliFor::TManCliFor(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(CriaDmCli(QCoreApplication::instance()))
{
    setObjectName(QStringLiteral("ManCliFor"));
    SetCaption(QStringLiteral("Clientes e Fornecedores"));
    // These datasets belong to the shared data module rather than to this form, which is why
    // CarregaCliFor closes them before reopening them.
    qCliFor = m_dm->qCliFor;
    qEndCliFor = m_dm->qEndCliFor;
    qContatoCliFor = m_dm->qContatoCliFor;
    qFatPrecoCliente = m_dm->qFatPrecoCliente;
    qFatVendedorPorCliente = m_dm->qFatVendedorPorCliente;
    QryMsgPadrao = m_dm->QryMsgPadrao;
    dsCliFor = m_dm->dsCliFor;
    // The related-parties set is owned here and shares qCliFor's connection, so GravaDependentes
    // writes it over the same connection as the party.
    qRelacionados = new TKxDataSet(this);
    qRelacionados->setObjectName(QStringLiteral("qRelacionados"));
    qRelacionados->SetConnection(qCliFor->Connection());
    qRelacionados->SetRefreshCache(true);
    m_dsRelacionados = new TKxDataSource(this);
    m_dsRelacionados->SetDataSet(qRelacionados);

    // Order matters. PanelEmpresa must exist before it is added to the data page layout below, and
    // CriaBotoes connects buttons that live inside fraGeral and fraComercial, so it runs after the
    // frames are built.
    CriaPesquisa();
    CriaCabecalho();
    PageCliFor = new QTabWidget(KxPagDados);
    PageCliFor->setObjectName(QStringLiteral("PageCliFor"));
    fraGeral = new TFraCliForGeral(this);
    fraEndereco = new TFraCliForEndereco(this);
    fraContato = new TFraCliForContato(this);
    fraComercial = new TFraCliForComercial(this);
    // PopMessage addresses tabs by index, relying on this order: 0 is the general frame, 1 the
    // addresses and 2 the contacts.
    PageCliFor->addTab(fraGeral, QStringLiteral("D&ados adicionais"));
    PageCliFor->addTab(fraEndereco, QStringLiteral("&Endereços"));
    PageCliFor->addTab(fraContato, QStringLiteral("&Contatos"));
    // fraComercial contributes five separate pages instead of itself, so each of its pages can be
    // shown or hidden on its own.
    PageCliFor->addTab(fraComercial->tsPrecos, QStringLiteral("P&reço de Produtos"));
    PageCliFor->addTab(fraComercial->tsComissao, QStringLiteral("&Comissão"));
    PageCliFor->addTab(fraComercial->tsFiltros, QStringLiteral("&Filtros"));
    PageCliFor->addTab(fraComercial->tsComplemento, QStringLiteral("Complemento"));
    PageCliFor->addTab(fraComercial->tsMensagens, QStringLiteral("Mensagens Padrões"));
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelEmpresa);
        layout->addWidget(PageCliFor, 1);
    }
    // The filter captions are refreshed every time the filters tab becomes current.
    connect(PageCliFor, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageCliFor->widget(index) == fraComercial->tsFiltros)
            KxProtege([this] { fraComercial->AtualizaCaptionsFiltros(); });
    });
    CriaBotoes();
    // Created last, because the user layout acts on controls built above.
    m_layout = new TLayoutUsuario(this);
}

TManCliFor::~TManCliFor() = default;

void TManCliFor::CriaPesquisa()
{
    // The search grid is embedded in the search page. It returns PK_CLIFOR of the chosen row,
    // which ChaveEscolhida reads.
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({manclifor::kPesquisa});
    LookUpForm1->VisibleColumns = QStringLiteral(
        "PK_CLIFOR,CNPJCPF,NOME,NOMERESUMIDO,TIPOPESSOA,SITUACAO,CLIENTE,FORNECEDOR,REFERENCIA,EMAIL,DATACADASTRO,"
        "FILTRO1,FILTRO2,FILTRO3,FILTRO4,FILTRO5,FILTRO6,FILTRO7,FILTRO8,FILTRO9,FILTRO10,OBS");
    LookUpForm1->TitulosColunas = QStringLiteral(
        "PK_CLIFOR\"Código\",CNPJCPF\"CNPJCPF\",NOME\"Nome\",NOMERESUMIDO\"Nome Resumido\",TIPOPESSOA\"Classificação\","
        "SITUACAO\"Situação\",CLIENTE\"Cliente\",FORNECEDOR\"Fornecedor\",REFERENCIA\"Referência\",EMAIL\"E-mail\","
        "DATACADASTRO\"Data Cadastro\",OBS\"Observação\"");
    // For the two role flags the stored values 0 and 1 appear as blank and "Sim".
    LookUpForm1->ColumnsCaptions = {QStringLiteral("CLIENTE;0,1; ,Sim"), QStringLiteral("FORNECEDOR;0,1; ,Sim")};
    LookUpForm1->ReturnFromField = QStringLiteral("PK_CLIFOR");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);
}

void TManCliFor::CriaCabecalho()
{
    using namespace mancliforcontroles;
    // Builds two rows of controls, placed kLinha apart. The numeric arguments are the x position,
    // the y position and the width.
    PanelEmpresa = Painel(KxPagDados, "PanelEmpresa");
    PanelEmpresa->setMinimumHeight(2 * kLinha + 8);
    ldbPK_CliFor = Edit(PanelEmpresa, "ldbPK_CliFor", QStringLiteral("Código"), dsCliFor, QStringLiteral("PK_CLIFOR"), 8, 0, 80);
    ldbNome = Edit(PanelEmpresa, "ldbNome", QStringLiteral("Nome"), dsCliFor, QStringLiteral("NOME"), 96, 0, 330);
    // The combo shows full words but stores F, J or E. TipoPessoa() relies on the first letter of
    // each displayed word matching its stored code: "FÍSICA" gives F, "JURÍDICA" gives J and
    // "ESTRANGEIRO" gives E.
    ldbTipoPessoa = Combo(PanelEmpresa, "ldbTipoPessoa", QStringLiteral("Tipo de Pessoa"), dsCliFor, QStringLiteral("TIPOPESSOA"),
                          {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA"), QStringLiteral("ESTRANGEIRO")},
                          {QStringLiteral("F"), QStringLiteral("J"), QStringLiteral("E")}, 434, 0, 120);
    ldbCPF = Edit(PanelEmpresa, "ldbCPF", QStringLiteral("CPF"), dsCliFor, QStringLiteral("CPF"), 562, 0, 150);
    ldbCliente = Check(PanelEmpresa, "ldbCliente", QStringLiteral("Cliente"), dsCliFor, QStringLiteral("CLIENTE"), 8, kLinha, 80);
    ldbFornecedor = Check(PanelEmpresa, "ldbFornecedor", QStringLiteral("Fornecedor"), dsCliFor, QStringLiteral("FORNECEDOR"), 96, kLinha, 100);
    ldbOrgaoPublico = Check(PanelEmpresa, "ldbOrgaoPublico", QStringLiteral("Órgão Público"), dsCliFor, QStringLiteral("ORGAOPUBLICO"),
                            204, kLinha, 120);
    ldbAtividade = Locate(PanelEmpresa, "ldbAtividade", QStringLiteral("Atividade da Empresa"), dsCliFor,
                          QStringLiteral("FK_ATIVIDADEEMPRESA"), QStringLiteral("ALLATIVIDADEEMPRESA"),
                          QStringLiteral("PK_ATIVIDADEEMPRESA"), QStringLiteral("DESCRICAO"), 332, kLinha, 250);
    btnRelacionados = Botao(PanelEmpresa, "btnRelacionados", QStringLiteral("Relacionados"), 590, kLinha, 100);
    btnTransportadora = Botao(PanelEmpresa, "btnTransportadora", QStringLiteral("Transportadora"), 698, kLinha, 110);
    btnConsultaOnLine = Botao(PanelEmpresa, "btnConsultaOnLine", QStringLiteral("Consulta On-Line"), 720, 0, 120);
    btnConsultaOnLine->setFlat(true);

    connect(ldbTipoPessoa, qOverload<int>(&QComboBox::activated), this, [this](int) { KxProtege([this] { TipoPessoaMudou(); }); });
    // Entering the document field requires a person type, so the right mask is set before any
    // typing.
    ldbCPF->OnEnter = [this](QWidget*) {
        if (TipoPessoa().isEmpty()) {
            Mensagem(QStringLiteral("Tipo de pessoa não informado!"), 0);
            Foca(ldbTipoPessoa);
            return;
        }
        TipoPessoaMudou();
    };
    // This check is skipped when no edit is in progress or the user only passed through the field.
    // It passes both the current document and the value stored before the edit.
    ldbCPF->OnExit = [this](QWidget*) {
        if (!Editando() || KxSoPassou(ldbCPF))
            return;
        TDadosCliFor dados;
        dados.Codigo = ldbPK_CliFor->text();
        dados.TipoPessoa = TipoPessoa();
        dados.Documento = manclifor::Texto(qCliFor, "CPF");
        dados.Inserindo = qCliFor->State() == dsInsert;
        const TKxField* cpf = qCliFor->FieldByName(QStringLiteral("CPF"));
        dados.DocumentoGravado = qCliFor->CurrentOldValue(cpf->Index()).toString();
        const TFalhaCliFor falha = TCliForCadastro::ChecaDocumento(dados, m_permiteDocumentoEmBranco, qCliFor->Connection());
        if (!falha.Falhou())
            return;
        Mensagem(falha.Mensagem, 0);
        // A wrong digit only warns here; the save refuses it.
        if (!falha.SoDigito)
            throw EKxAbort();
    };
    // Duplicate codes are checked only on insert and only for a numeric code. An empty or
    // non-numeric code leaves ok false and is not checked here.
    ldbPK_CliFor->OnExit = [this](QWidget*) {
        bool ok = false;
        const qint64 chave = ldbPK_CliFor->text().trimmed().toLongLong(&ok);
        if (qCliFor->State() == dsInsert && ok && TCliForCadastro::CodigoExiste(qCliFor->Connection(), chave)) {
            Mensagem(QStringLiteral("Este código de cliente já existe."), 0);
            throw EKxAbort();
        }
    };
    ldbNome->OnExit = [this](QWidget* sender) { ValidaDados(sender); };
    // Pressing Enter in the name copies it into the short name, but only while the short name is
    // still blank.
    connect(ldbNome, &QLineEdit::returnPressed, this, [this] {
        if (Editando() && manclifor::Texto(qCliFor, "NOMERESUMIDO").trimmed().isEmpty())
            qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(ldbNome->text());
    });
    // Only ticking Cliente notifies fraGeral, not unticking it. Every click on any of the three
    // checks re-evaluates the role tabs.
    for (TLabelDbCheckBox* papel : {ldbCliente, ldbFornecedor, ldbOrgaoPublico}) {
        connect(papel, &QCheckBox::clicked, this, [this, papel](bool marcado) {
            if (papel == ldbCliente && marcado)
                fraGeral->ClienteMarcado();
            AjustaAbasPapel();
        });
    }
    connect(btnRelacionados, &QPushButton::clicked, this, [this] { KxProtege([this] { AbreRelacionados(); }); });
    connect(btnTransportadora, &QPushButton::clicked, this, [this] { KxProtege([this] { Transportadora(); }); });
    connect(btnConsultaOnLine, &QPushButton::clicked, this, [this] { KxProtege([this] { ConsultaOnLine(); }); });
}

void TManCliFor::CriaBotoes()
{
    // Adds a named action to the main navigator's toolbar, after the separator.
    auto acao = [this](const char* nome, const QString& texto) {
        QAction* a = ToolNavigator1->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    ToolNavigator1->addSeparator();
    btnAnaliseCredito = acao("btnAnaliseCredito", QStringLiteral("Análise de Crédito"));
    btnContratos = acao("btnContratos", QStringLiteral("Contratos"));
    btnVisibilidade = acao("btnVisibilidade", QStringLiteral("Visibilidade"));
    btnDesigner = acao("btnDesigner", QStringLiteral("Designer"));
    btnDiscador = acao("btnDiscador", QStringLiteral("Discador"));
    // Acts only when the hook is set and a party is loaded, meaning its key is above 0.
    connect(btnAnaliseCredito, &QAction::triggered, this, [this] {
        if (AbreAnaliseCredito && ChaveCliFor() > 0)
            KxProtege([this] { AbreAnaliseCredito(ChaveCliFor()); });
    });
    connect(btnContratos, &QAction::triggered, this, [this] { AbreTelaRegistrada(manclifor::kContratos); });
    connect(btnDiscador, &QAction::triggered, this, [this] { AbreTelaRegistrada(manclifor::kDiscador); });
    connect(btnVisibilidade, &QAction::triggered, this, [this] { KxProtege([this] { m_layout->AbreVisibilidade(); }); });
    connect(btnDesigner, &QAction::triggered, this, [this] { KxProtege([this] { m_layout->AbreDesigner(); }); });
    auto* vendas = qobject_cast<QPushButton*>(fraGeral->btnUltimasVendas);
    connect(vendas, &QPushButton::clicked, this, [this] { AbreTelaRegistrada(manclifor::kUltimasVendas); });
    connect(qobject_cast<QPushButton*>(fraGeral->btnConfiguracoes), &QPushButton::clicked, this, [this] {
        if (ChaveCliFor() > 0)
            KxProtege([this] { TFrmAllCliForConfig::Executa(ChaveCliFor(), this); });
    });
    // The licence action is looked up by name. The party object lives on this stack frame and its
    // pointer is valid only while trigger() runs, so the property and the "MODAL" tooltip are both
    // reset right after the call.
    connect(fraComercial->btnLicencaQuimica, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actLicQuimica")) : nullptr;
            if (!acao || ChaveCliFor() <= 0)
                return;
            TCliForGeneric cliFor;
            cliFor.LoadByPk(ChaveCliFor());
            acao->setProperty("CliFor", QVariant::fromValue<QObject*>(&cliFor));
            acao->setToolTip(QStringLiteral("MODAL"));
            acao->trigger();
            acao->setToolTip(QString());
            acao->setProperty("CliFor", QVariant());
        });
    });
}

void TManCliFor::FormCreate()
{
    // Binds the navigator to the party set and starts on the search page with the panels disabled.
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCliFor);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    PageCliFor->setCurrentIndex(0);
    fraGeral->PageAdicionais->setCurrentIndex(0);
    HabilitaPaineis(false);
    btnVisibilidade->setVisible(TLayoutUsuario::PodeConfigurarVisibilidade());
    // Holds the 1-based numbers of the mandatory filters. Gravar uses them both as indexes into
    // fraComercial->Filtros, after subtracting 1, and as the suffix of the FK_FILTROn columns.
    m_filtrosObrigatorios =
        TCliForCadastro::FiltrosObrigatorios(GetConfigGeral()->GetValue(QStringLiteral("FiltrosObrCliFor")).toString());
    fraComercial->PreparaFiltros();
    m_layout->Confidenciais = {fraGeral->Obs};
    // Rights callback handed to the layout. A button that opens another screen is visible only
    // when that screen is registered.
    m_layout->AplicaDireitos = [this] {
        // Without the user's rights loaded no right is held.
        TCheckAcess* acesso = CheckAcess();
        auto direito = [acesso](const char* apelido) { return acesso->Ativo() && acesso->TemAcesso(QString::fromLatin1(apelido)); };
        fraGeral->ldbSituacao->setEnabled(direito("actSituacaoCliFor"));
        btnAnaliseCredito->setVisible(AbreAnaliseCredito && TScreenRegistry::IsRegistered(QStringLiteral("TfrmAnaliseCreditoNNF"))
                                      && direito("actAnaliseCredito"));
        btnContratos->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(manclifor::kContratos)));
        btnDiscador->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(manclifor::kDiscador)));
        fraGeral->btnUltimasVendas->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(manclifor::kUltimasVendas)));
        btnRelacionados->setVisible(true);
    };
}

void TManCliFor::FormShow()
{
    TFormPadraoSql::FormShow();
    // The user layout is applied only once, on the first show.
    if (!m_layoutAplicado) {
        m_layoutAplicado = true;
        m_layout->Aplica();
    }
    // The first search runs only once, and only while the search page is current; PopMessage may
    // hide that page instead.
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([this] { LookUpForm1->Execute(); });
    }
}

void TManCliFor::FormDestroy()
{
    TFormPadraoSql::FormDestroy();
    // Closes the shared party set after the base teardown.
    qCliFor->Close();
}

void TManCliFor::closeEvent(QCloseEvent* event)
{
    // PermiteFechar can veto the close. The layout's Fecha runs only when the close goes ahead.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    KxProtege([this] { m_layout->Fecha(); });
    TFormPadraoSql::closeEvent(event);
}

void TManCliFor::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // Re-applies the narrowed navigator rights stored by PopMessage on every activation.
    if (!m_direitosNavegador.isEmpty())
        ToolNavigator1->SetDireitos(m_direitosNavegador);
}

// --- messages and loading

void TManCliFor::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    // Reads a command and an optional key from the message. Take ("CLIENTES", "42"): the client
    // condition is appended and party 42 opens. With ("CLIENTES") alone, only the condition is
    // appended. CONTATOS, INCLUIR_CONTATOS and ENDERECOS need a numeric key, and that key may be 0
    // or negative. Any other command is ignored.
    TFormPadraoSql::PopMessage(object, params);
    if (params.isEmpty())
        return;
    const QString comando = params.at(0).toString().trimmed().toUpper();
    bool ok = false;
    const qint64 chave = params.value(1).toString().trimmed().toLongLong(&ok);
    const bool abre = ok && chave > 0;
    if (comando == QLatin1String("CLIENTES") || comando == QLatin1String("FORNECEDORES")) {
        // This text is appended to the last SQL line of the search each time such a message
        // arrives.
        LookUpForm1->SQL().last() += comando == QLatin1String("CLIENTES") ? QStringLiteral(" AND CLIENTE = 1")
                                                                         : QStringLiteral(" AND FORNECEDOR = 1");
        if (!abre)
            return;
    } else if (comando == QLatin1String("CONTATOS") || comando == QLatin1String("INCLUIR_CONTATOS")
               || comando == QLatin1String("ENDERECOS")) {
        if (!ok)
            return;
    } else {
        return;
    }
    m_comando = comando;
    m_chaveMensagem = QString::number(chave);
    // Limits the navigator to the given rights string. FormActivate re-applies it.
    m_direitosNavegador = QStringLiteral("0100");
    ToolNavigator1->SetDireitos(m_direitosNavegador);
    // INCLUIR_CONTATOS hides every tab, then shows the contacts tab again below. The "1000" rights
    // both limit the contacts navigator and make AjustaAbasPapel leave the tabs alone.
    if (comando == QLatin1String("INCLUIR_CONTATOS")) {
        for (int i = 0; i < PageCliFor->count(); ++i)
            PageCliFor->setTabVisible(i, false);
        m_direitosContatos = QStringLiteral("1000");
    }
    if (comando == QLatin1String("CLIENTES") || comando == QLatin1String("FORNECEDORES")) {
        for (int i : {0, 1, 2})
            PageCliFor->setTabVisible(i, true);
    } else {
        // ENDERECOS shows tab 1. Both contact commands show tab 2.
        PageCliFor->setTabVisible(comando == QLatin1String("ENDERECOS") ? 1 : 2, true);
    }
    // The search page is hidden. Switching to the data page fires its show handler, which loads
    // the party; if the data page is already current, the handler is called directly to reload.
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (KxPageControl->currentWidget() != KxPagDados)
        SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
    else
        KxPagDadosShow();
}

QString TManCliFor::ChaveEscolhida() const
{
    // The key is chosen in priority order: the carrier picked in Transportadora, then a key from a
    // message or the last save, then the search selection, and finally "-1".
    if (!m_chaveTransportadora.isEmpty())
        return m_chaveTransportadora;
    if (!m_chaveMensagem.isEmpty())
        return m_chaveMensagem;
    const QString chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_CLIFOR")).trimmed();
    return chave.isEmpty() ? QStringLiteral("-1") : chave;
}

qint64 TManCliFor::ChaveCliFor() const
{
    // Returns 0 when no row is loaded. Callers treat any value of 0 or below as "no party".
    if (!qCliFor->Active() || qCliFor->IsEmpty())
        return 0;
    return qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
}

QString TManCliFor::TipoPessoa() const
{
    // Example: the displayed text "JURÍDICA" gives "J", and an empty combo gives "".
    return ldbTipoPessoa->currentText().trimmed().left(1).toUpper();
}

bool TManCliFor::Editando() const
{
    return mancliforcontroles::Editando(qCliFor);
}

bool TManCliFor::UtilizaCepOnLine() const
{
    // Any missing link gives false: no company, no preferences, or the flag not set.
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* preferencia = empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetPrefComercial() : nullptr;
    return preferencia && preferencia->Active() && !preferencia->IsEmpty()
           && preferencia->GetFieldAsBoolean(TPrefComercial::UtilizaCepOnLine);
}

void TManCliFor::CarregaCliFor()
{
    bool ok = false;
    // A non-numeric key is replaced by -1 in the parameter.
    const qint64 chave = ChaveEscolhida().toLongLong(&ok);
    const QList<TKxDataSet*> detalhes = {qEndCliFor, qContatoCliFor, qFatPrecoCliente, qFatVendedorPorCliente, QryMsgPadrao};
    // The sets are the program's: another screen may have left them open on another party.
    for (TKxDataSet* detalhe : detalhes)
        detalhe->Close();
    qCliFor->Close();
    qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), ok ? chave : -1);
    qCliFor->Open();
    // The detail sets are reopened only if they are not already active once the master set is
    // open.
    for (TKxDataSet* detalhe : detalhes) {
        if (!detalhe->Active())
            detalhe->Open();
    }
    AbreRelacionadosDe(ok ? chave : -1);
    fraComercial->LimpaHistoricos();
    fraGeral->CarregaInstrucoes();
    // The carrier key is used once. Clearing it makes the next load fall back to the message key
    // or the search selection.
    m_chaveTransportadora.clear();
}

void TManCliFor::AbreRelacionadosDe(qint64 chave)
{
    // The DAO supplies both the SQL and its named parameters. The set is closed before its command
    // text is changed.
    const TSqlComando comando = TCliForDAO::SqlRelacionados(chave);
    qRelacionados->Close();
    qRelacionados->SetCommandText(comando.Sql);
    for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it)
        qRelacionados->SetParamByName(it.key(), it.value());
    qRelacionados->Open();
}

void TManCliFor::AjustaAbasPapel()
{
    // Returns early when INCLUIR_CONTATOS limited the screen, so the other tabs stay hidden.
    if (m_direitosContatos == QLatin1String("1000"))
        return;  // only the contacts are shown
    const bool cliente = ldbCliente->isChecked();
    const bool fornecedor = ldbFornecedor->isChecked();
    QTabWidget* adicionais = fraGeral->PageAdicionais;
    // Example: with client ticked and supplier unticked, tsCliente and the commission tab are
    // shown, tsFornecedor is hidden and tsCliente becomes current. With neither ticked, tsObs
    // becomes current.
    adicionais->setTabVisible(adicionais->indexOf(fraGeral->tsFornecedor), fornecedor);
    adicionais->setTabVisible(adicionais->indexOf(fraGeral->tsCliente), cliente);
    PageCliFor->setTabVisible(PageCliFor->indexOf(fraComercial->tsComissao), cliente);
    PageCliFor->setTabVisible(PageCliFor->indexOf(fraComercial->tsPrecos), true);
    adicionais->setCurrentWidget(cliente ? fraGeral->tsCliente : fornecedor ? fraGeral->tsFornecedor : fraGeral->tsObs);
}

void TManCliFor::TipoPessoaMudou()
{
    const QString letra = TipoPessoa();
    const bool fisica = letra == QLatin1String("F");
    // The RG field applies only to type F.
    fraGeral->ldbRG->setVisible(fisica);
    fraGeral->ldbRG->setEnabled(fisica);
    if (fisica) {
        ldbCPF->SetMascara(QStringLiteral("999.999.999-99;0; "));
        ldbCPF->SetCaption(QStringLiteral("CPF"));
    } else {
        // Letters are allowed in the first twelve positions of a CNPJ.
        ldbCPF->SetMascara(QStringLiteral(">aa.aaa.aaa/aaaa-99;0; "));
        ldbCPF->SetCaption(QStringLiteral("CNPJ"));
    }
    fraEndereco->AjustaTipoPessoa(letra);
}

void TManCliFor::Foca(QWidget* controle)
{
    if (!controle)
        return;
    // Walks up the parents from the control to the form. It selects any inner PageAdicionais tab
    // on the way and stops at the outer tab that holds the control.
    for (QWidget* w = controle; w && w != this; w = w->parentWidget()) {
        const int aba = PageCliFor->indexOf(w);
        if (aba >= 0) {
            PageCliFor->setCurrentIndex(aba);
            break;
        }
        const int interna = fraGeral->PageAdicionais->indexOf(w);
        if (interna >= 0)
            fraGeral->PageAdicionais->setCurrentIndex(interna);
    }
    // Focus is set only if the control ended up visible and enabled.
    if (controle->isVisible() && controle->isEnabled())
        controle->setFocus();
}

void TManCliFor::ValidaDados(QObject* sender)
{
    using namespace manclifor;
    // Runs in two modes. With the navigator as sender, the whole row is checked at save with campo
    // Nenhum. With a control as sender, only its own field is checked.
    if (!qCliFor->Active())
        return;
    TCampoCliFor campo = TCampoCliFor::Nenhum;
    const QList<QPair<TCampoCliFor, QWidget*>> controles = {
        {TCampoCliFor::Codigo, ldbPK_CliFor},           {TCampoCliFor::Nome, ldbNome},
        {TCampoCliFor::Atividade, ldbAtividade},        {TCampoCliFor::NomeFantasia, fraGeral->ldbNomeResumido},
        {TCampoCliFor::TipoPessoa, ldbTipoPessoa},      {TCampoCliFor::Documento, ldbCPF},
        {TCampoCliFor::DataCadastro, fraGeral->ldbDataCadastro}, {TCampoCliFor::Situacao, fraGeral->ldbSituacao},
        {TCampoCliFor::Papel, ldbCliente}};
    if (sender != ToolNavigator1) {
        // Maps the control that was left to its field. A control not in the list, no edit in
        // progress, or a pass-through with no typing means no check.
        for (const auto& [c, w] : controles) {
            if (w == sender)
                campo = c;
        }
        if (campo == TCampoCliFor::Nenhum || !Editando())
            return;
        // A field is checked as the user leaves it after typing; else on saving.
        if (KxSoPassou(qobject_cast<QWidget*>(sender)))
            return;
    }
    TDadosCliFor dados;
    dados.Codigo = Texto(qCliFor, "PK_CLIFOR");
    dados.Nome = Texto(qCliFor, "NOME");
    dados.Atividade = Texto(qCliFor, "FK_ATIVIDADEEMPRESA");
    dados.NomeFantasia = Texto(qCliFor, "NOMERESUMIDO");
    dados.TipoPessoa = TipoPessoa();
    dados.Documento = Texto(qCliFor, "CPF");
    dados.DataCadastro = Texto(qCliFor, "DATACADASTRO");
    dados.Situacao = Texto(qCliFor, "SITUACAO");
    dados.Cliente = Texto(qCliFor, "CLIENTE").trimmed() == QLatin1String("1");
    dados.Fornecedor = Texto(qCliFor, "FORNECEDOR").trimmed() == QLatin1String("1");
    dados.Inserindo = qCliFor->State() == dsInsert;
    dados.DocumentoGravado = qCliFor->CurrentOldValue(qCliFor->FieldByName(QStringLiteral("CPF"))->Index()).toString();
    // On failure the failing field is mapped back to its control so that it can be named and
    // focused.
    const TFalhaCliFor falha = TCliForCadastro::ValidaDados(dados, campo, m_permiteDocumentoEmBranco, qCliFor->Connection());
    if (!falha.Falhou())
        return;
    QWidget* controle = nullptr;
    for (const auto& [c, w] : controles) {
        if (c == falha.Campo)
            controle = w;
    }
    if (falha.EmBranco) {
        // A blank field is reported by the caption of the label that is a direct child of its
        // control.
        const auto* captioned = controle ? controle->findChild<TKxCaptioned*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        MensagemCampoEmBranco(captioned ? captioned->Caption() : QString());
    } else {
        Mensagem(falha.Mensagem, 0);
    }
    // Tab 0 is selected first; Foca then moves to the control's own tab if it lies elsewhere.
    PageCliFor->setCurrentIndex(0);
    Foca(controle);
    // Throwing aborts the exit or the save. Gravar catches it.
    throw EKxAbort();
}

void TManCliFor::ConsultaOnLine()
{
    // Focus first moves to the name, so the document field's exit check runs before the query.
    Foca(ldbNome);
    const QString cnpj = qCliFor->Active() ? manclifor::Texto(qCliFor, "CPF").trimmed() : QString();
    if (cnpj.isEmpty()) {
        Mensagem(QStringLiteral("Informe o campo CNPJ antes."), 0);
        Foca(ldbCPF);
        return;
    }
    // The answer is written into the party being inserted or edited only.
    if (!Editando())
        return;
    // If the service returns an empty name, nothing is written.
    TConsultaCnpjWsHandle consulta;
    if (!CaConsultas.isEmpty())
        consulta.SetCaFile(CaConsultas);
    consulta.Consulta(cnpj);
    if (consulta.Nome().trimmed().isEmpty())
        return;
    qCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(consulta.Nome());
    qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(consulta.Fantasia());
    qCliFor->FieldByName(QStringLiteral("FK_ATIVIDADEEMPRESA"))->SetAsInteger(5);
    qCliFor->FieldByName(QStringLiteral("EMAIL"))->SetAsString(consulta.Email());
    qCliFor->FieldByName(QStringLiteral("FONE"))->SetAsString(consulta.Telefone());
    // An address is built from the answer only when the party has no address yet.
    if (qEndCliFor->RecordCount() > 0)
        return;
    qEndCliFor->Append();
    // The new address is marked as the default and as the commercial, billing, delivery and
    // collection address.
    for (const char* flag : {"ENDDEFAULT", "COMERCIAL", "FATURAMENTO", "ENTREGA", "COBRANCA"})
        qEndCliFor->FieldByName(QString::fromLatin1(flag))->SetAsString(QStringLiteral("1"));
    qEndCliFor->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(cnpj);
    qEndCliFor->FieldByName(QStringLiteral("CEP"))->SetAsString(consulta.Cep());
    // The CEP lookup runs on the appended row before the number is set and the row is posted.
    fraEndereco->ConsultaCep();
    qEndCliFor->FieldByName(QStringLiteral("NUMERO"))->SetAsString(consulta.Numero());
    qEndCliFor->FieldByName(QStringLiteral("FK_PAIS"))->SetAsInteger(1058);
    qEndCliFor->Post();
}

// --- pages

void TManCliFor::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    btnAnaliseCredito->setEnabled(true);
    btnDiscador->setEnabled(true);
    // Re-read on every show: whether a blank document is allowed for the session company, and
    // whether credit limits are kept per company.
    m_permiteDocumentoEmBranco = TCliForCadastro::PermiteDocumentoEmBranco(qCliFor->Connection(), manclifor::EmpresaSessao());
    m_limitePorEmpresa = TCliForCadastro::LimitePorEmpresa();
    CarregaCliFor();
    AjustaAbasPapel();
    TipoPessoaMudou();
    fraGeral->AjustaBanco();
    PageCliFor->setCurrentIndex(0);
    // Only a client with contracts in the session company opens the contract screen
    // (the statement of TContratoManutencaoDAO::GetSQLContratosCliente, an area above this one).
    TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
    // The contracts button is enabled only when the query finds at least one row for the loaded
    // party.
    btnContratos->setEnabled(conexao && ChaveCliFor() > 0 &&
                             !kxsql::Select(conexao,
                                            QStringLiteral("SELECT FIRST 1 PK_CONTRATO FROM CONTRATO "
                                                           "WHERE FK_CLIFOR = :CLIENTE AND FK_EMPRESA = :EMPRESA"),
                                            {{QStringLiteral("CLIENTE"), ChaveCliFor()},
                                             {QStringLiteral("EMPRESA"), manclifor::EmpresaSessao()}})
                                  .isEmpty());
    // The panels stay disabled until New or Edit is chosen.
    HabilitaPaineis(false);
    // Marks that the party set holds a load, so that returning to the search page closes it.
    m_carregado = true;
}

void TManCliFor::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    btnAnaliseCredito->setEnabled(false);
    btnDiscador->setEnabled(false);
    // Closes the party and refreshes the search only once per load.
    if (m_carregado) {
        qCliFor->Close();
        m_carregado = false;
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    }
}

bool TManCliFor::KxPageControlChanging()
{
    // A page change is allowed only when the base class agrees and any edit in progress can be
    // left.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCliFor::HabilitaPaineis(bool habilita)
{
    // The header and the general and commercial panels follow the flag.
    PanelEmpresa->setEnabled(habilita);
    fraGeral->HabilitaPaineis(habilita);
    fraComercial->HabilitaPaineis(habilita);
    fraComercial->PanelFiltros->setEnabled(habilita);
    // The address, contact and price detail groups are always disabled here, while their grids are
    // always enabled.
    fraEndereco->gbDados->setEnabled(false);
    fraEndereco->gbTipo->setEnabled(false);
    fraEndereco->grdEndereco->setEnabled(true);
    fraContato->gbDados->setEnabled(false);
    fraComercial->gbPreco->setEnabled(false);
    fraComercial->grdPrecos->setEnabled(true);
}

void TManCliFor::MostraLimiteCredito()
{
    // Applies only when editing with per-company limits. The round trip works like this: the
    // party's own value is parked in m_limiteCliFor; Gravar moves the edited company value to
    // m_limiteEmpresa and restores the parked value; GravaDependentes then writes m_limiteEmpresa
    // to the company's row.
    if (!m_limitePorEmpresa || !Editando())
        return;
    // The field shows the session company's limit; the party's own column is put back at the save.
    TKxField* limite = qCliFor->FieldByName(QStringLiteral("LIMITECREDITO"));
    m_limiteCliFor = limite->Value();
    limite->SetAsBCD(TCliForCadastro::LeLimiteCredito(qCliFor->Connection(), ChaveCliFor(), manclifor::EmpresaSessao()));
}

// --- main navigator

void TManCliFor::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The base class runs first. If it has already refused the operation, trap is false and
    // nothing more happens. Delete asks for confirmation, and save runs Gravar, which clears trap
    // to stop it.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        Gravar(trap);
        break;
    default:
        break;
    }
}

void TManCliFor::Gravar(bool& trap)
{
    using namespace manclifor;
    try {
        // With ZFM set, at least one address must carry a SUFRAMA code of 1 or more. "000", a
        // blank or non-numeric text all read as 0 and fail the check.
        if (Texto(qCliFor, "ZFM").trimmed() == QLatin1String("1")) {
            bool suframa = false;
            const int coluna = qEndCliFor->FieldByName(QStringLiteral("CODIGOSUFRAMA"))->Index();
            for (int linha = 0; linha < qEndCliFor->RecordCount() && !suframa; ++linha)
                suframa = qEndCliFor->ValueAt(linha, coluna).toString().trimmed().toLongLong() >= 1;
            if (!suframa) {
                Mensagem(QStringLiteral("Marcado ZFM porém não informado código SUFRAMA!"), 0);
                throw EKxAbort();
            }
        }
        // The first items from fraGeral are written into the row before the row is validated.
        fraGeral->GravaPrimeirosItens();
        ValidaDados(ToolNavigator1);
        TKxField* situacao = qCliFor->FieldByName(QStringLiteral("SITUACAO"));
        // DATAALTSIT is stamped only when SITUACAO differs from its value before the edit. DATAALT
        // is stamped on every save.
        if (qCliFor->CurrentOldValue(situacao->Index()).toString() != situacao->AsString())
            qCliFor->FieldByName(QStringLiteral("DATAALTSIT"))->SetValue(QDateTime::currentDateTime());
        qCliFor->FieldByName(QStringLiteral("DATAALT"))->SetValue(QDateTime::currentDateTime());
        // Each mandatory filter n is checked through column FK_FILTROn and control Filtros[n-1]. A
        // filter is skipped when it has no control or its field is filled.
        for (int n : std::as_const(m_filtrosObrigatorios)) {
            TKxLocateCode* filtro = fraComercial->Filtros.value(n - 1);
            if (!filtro || !IsFieldEmpty(qCliFor->FieldByName(QStringLiteral("FK_FILTRO") + QString::number(n))))
                continue;
            // Its tab first, so that the check names and focuses a visible control.
            Foca(filtro);
            CheckRequiredControls({filtro});
        }
    } catch (...) {
        // An EKxAbort stays silent because its message was already shown. Any other exception is
        // displayed first. Both then show kErroGravacao and cancel the save through trap.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const EKxAbort&) {
        } catch (...) {
            KxShowError(std::current_exception());
        }
        Mensagem(kErroGravacao, 0);
        trap = false;
        return;
    }
    // The default address and contact, on the rows about to be written: a
    // failure writes nothing and leaves the offending list to be corrected.
    if (!ChecaPadroes()) {
        trap = false;
        return;
    }
    // Text is kept in upper case, except the addresses of mail and the web.
    for (int i = 0; i < qCliFor->FieldCount(); ++i) {
        TKxField* campo = qCliFor->Fields(i);
        const QString nome = campo->FieldName().toUpper();
        if (campo->DataType() != ftString || campo->IsNull() || nome == QLatin1String("EMAIL") || nome == QLatin1String("HOMEPAGE"))
            continue;
        if (campo->AsString() != campo->AsString().toUpper())
            campo->SetAsString(campo->AsString().toUpper());
    }
    if (m_limitePorEmpresa) {
        // The company's limit is written to its own row; the party's column keeps its value.
        TKxField* limite = qCliFor->FieldByName(QStringLiteral("LIMITECREDITO"));
        // A null limit is stored as zero with two decimal places.
        m_limiteEmpresa = limite->IsNull() ? TKxDecimal(0, 2) : limite->AsBCD();
        limite->SetValue(m_limiteCliFor);
    }
}

bool TManCliFor::ChecaPadroes()
{
    // Every address warning is shown before returning. The contacts are checked only when the
    // addresses pass.
    const QStringList avisos = TCliForCadastro::ChecaEnderecosPadrao(qEndCliFor);
    if (!avisos.isEmpty()) {
        for (const QString& aviso : avisos)
            Mensagem(aviso, 0);
        Foca(fraEndereco->grdEndereco);
        return false;
    }
    const QString aviso = TCliForCadastro::ChecaContatosPadrao(qContatoCliFor);
    if (!aviso.isEmpty()) {
        Mensagem(aviso, 0);
        Foca(fraContato->grdContatos);
        return false;
    }
    // A default contact is added only when the party has no contacts and both checks have passed.
    if (TCliForCadastro::SemContatos(qContatoCliFor))
        TCliForCadastro::AdicionaContatoPadrao(qContatoCliFor);
    return true;
}

void TManCliFor::GravaDependentes()
{
    TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
    // Runs after a successful save, so ChaveCliFor returns the key of the written row.
    const qint64 chave = ChaveCliFor();
    // Written after the party's row, in its transaction: a failure rolls all of it back.
    const QString ie = qEndCliFor->Active() && !qEndCliFor->IsEmpty() ? manclifor::Texto(qEndCliFor, "IE") : QString();
    TCliForCadastro::GravaConfiguracaoPadrao(conexao, chave, TipoPessoa(), ie);
    if (m_limitePorEmpresa) {
        TCliForCadastro::GravaLimiteCredito(conexao, chave, manclifor::EmpresaSessao(), m_limiteEmpresa);
    }
    TCliForRelacionados::Grava(qRelacionados, chave);
    fraComercial->GravaHistoricos(chave);
}

void TManCliFor::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manclifor;
    // The base class runs first and then the operation is handled. New fills in defaults, Edit
    // opens the dependents, Save writes the dependents, and Cancel undoes pending detail edits.
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo: {
        HabilitaPaineis(true);
        ldbPK_CliFor->setEnabled(true);
        TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
        // The registration date is the connection's DATE() at midnight.
        qCliFor->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(QDateTime(conexao->DATE(), QTime(0, 0)));
        qCliFor->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
        qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("F"));
        qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("J"));
        qCliFor->FieldByName(QStringLiteral("DIAFIXOVENCIMENTOSEMANA"))->SetAsInteger(0);
        TipoPessoaMudou();
        // Passing -1 empties the related-parties list for the new party.
        AbreRelacionadosDe(-1);
        // Contacts get full rights unless a message has limited them.
        fraContato->tnContatos->SetDireitos(m_direitosContatos.isEmpty() ? QStringLiteral("1111") : m_direitosContatos);
        // Cleared so that Gravar has no earlier limit of the party to restore.
        m_limiteCliFor = QVariant();
        if (m_limitePorEmpresa)
            qCliFor->FieldByName(QStringLiteral("LIMITECREDITO"))->SetAsInteger(0);
        AjustaAbasPapel();
        ldbPK_CliFor->setFocus();
        break;
    }
    case kxNavEditar:
        HabilitaPaineis(true);
        ldbPK_CliFor->setEnabled(false);
        AbreRelacionadosDe(ChaveCliFor());
        fraContato->tnContatos->SetDireitos(m_direitosContatos.isEmpty() ? QStringLiteral("1111") : m_direitosContatos);
        MostraLimiteCredito();
        ldbNome->setFocus();
        break;
    case kxNavGravar:
        // If the transaction failed, the dependents are not written.
        if (erroTrans) {
            MensagemErroGravar();
            break;
        }
        GravaDependentes();
        ldbPK_CliFor->setEnabled(true);
        HabilitaPaineis(false);
        // The key is remembered so that later reloads show the saved party.
        m_chaveMensagem = QString::number(ChaveCliFor());
        break;
    case kxNavCancelar:
        ldbPK_CliFor->setEnabled(true);
        // Pending edits in the address and contact lists are cancelled, and the related list is
        // reloaded from the database.
        for (TToolNavigator* item : {fraEndereco->tnEndereco, fraContato->tnContatos}) {
            if (mancliforcontroles::Editando(item->DataSet()))
                item->DataSet()->Cancel();
        }
        fraComercial->LimpaHistoricos();
        AbreRelacionadosDe(ChaveCliFor() > 0 ? ChaveCliFor() : -1);
        HabilitaPaineis(false);
        break;
    default:
        break;
    }
}

// --- buttons

void TManCliFor::AbreRelacionados()
{
    if (!qCliFor->Active())
        return;
    // The related rows edited in this dialog are written by GravaDependentes after a save.
    TFrmCliForRelacionados::Executa(qRelacionados, ChaveCliFor(), TFrmCliForRelacionados::ModoGeral, this);
}

void TManCliFor::Transportadora()
{
    // A carrier that is not yet a supplier is completed as a party here.
    TLookUpForm busca;
    busca.setObjectName(QStringLiteral("lkfTransportadora"));
    // Lists parties flagged as carriers that are not yet suppliers.
    busca.SetSQL({QStringLiteral("SELECT PK_CLIFOR CODIGO, NOME FROM ALLCLIFOR WHERE FORNECEDOR <> '1' AND TRANSPORTADORA = '1'")});
    busca.ReturnFromField = QStringLiteral("CODIGO");
    busca.Execute();
    const QString chave = busca.ValorSelecionado.trimmed();
    // Nothing happens when the choice is cancelled or empty, or while an edit is in progress.
    if (busca.Cancelado || chave.isEmpty() || Editando())
        return;
    // Both keys are set. CarregaCliFor clears the carrier key, while the message key remains so
    // that later reloads keep this party.
    m_chaveTransportadora = chave;
    m_chaveMensagem = chave;
    CarregaCliFor();
    AjustaAbasPapel();
    TipoPessoaMudou();
    // Goes into edit mode through the navigator, so its usual edit steps run.
    ToolNavigator1->ButtonClick(nbEditar);
}

void TManCliFor::AbreTelaRegistrada(const char* classe)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(QString::fromLatin1(classe));
    // Does nothing when the screen is not registered or no party is loaded.
    if (!entry || ChaveCliFor() <= 0)
        return;
    KxProtege([this, entry] {
        // The screen is created with this form as parent and receives the party key in its
        // "CliFor" property. A TFormPadraoGeral is created before the modal run and destroyed
        // after it.
        std::unique_ptr<QWidget> tela(entry->Create(this));
        tela->setProperty("CliFor", ChaveCliFor());
        auto* padrao = qobject_cast<TFormPadraoGeral*>(tela.get());
        if (padrao)
            padrao->CreateForm();
        if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
            KxExecModal(dialogo);
        if (padrao)
            padrao->DestroyForm();
    });
}
