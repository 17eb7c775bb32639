/*
 * Builds and drives a pre-billing screen for service contracts: the header chooses company,
 * billing type, day, date and client, and Processar fills the three datasets of m_pre (contracts,
 * their items and a summary), which the grids show directly. The user then marks contracts, edits
 * item lines in the Itens tab, and generates notes or orders, prints summary or synthetic reports,
 * or stores and re-reads the processed result in PastaArmazenamento. The m_ocupado flag is shared
 * state: while set, contract scrolling and memo edits do not trigger their handlers, so bulk loads
 * do not refilter items row by row or write back into "obs". MudouContrato must follow any change
 * of current contract so the items grid and memo match it. Nothing can be edited, generated or
 * printed with an empty contract set, so Processar or Ler comes first.
 */
#include "manprefaturamento.h"

#include "checkacess.h"
#include "dlgselprinter.h"
#include "formlauncher.h"
#include "frmdescrprodedit.h"
#include "grfrmmsg.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "precovenda.h"
#include "prefaturamentoimpressao.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a TKxEdit with an object name and a caption; the caption is read back later to build the
// labels of the Dados box.
TKxEdit* Edit(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(rotulo);
    return e;
}

// The tooltip falls back to the button text when no hint is given.
QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica.isEmpty() ? texto : dica);
    return b;
}

// Formats a decimal for the edits at two decimal places, swapping the '.' from ToString for a
// comma.
QString Mostra(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Every grid column on this screen is read-only; line edits go through the Dados box instead.
TKxDbGridColumn Coluna(const char* campo, const QString& titulo, int largura)
{
    return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
}

} // namespace

// The preview form belongs to the sales screens: it is found by its class name.
std::function<void(const QString&)> TManPreFaturamento::MostraPreview = [](const QString& arquivo) {
    // Finds the preview form by its registered class name; when it is not registered, the
    // temporary print file is deleted before throwing, so no file is left behind. Being a static
    // std::function, this can be reassigned, and btnResumoClick calls whatever it holds.
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TFrmPreviewPreFaturamentoNNF"));
    if (!entrada) {
        QFile::remove(arquivo);
        throw EKxError(QStringLiteral("-O preview do pré-faturamento não está disponível."));
    }
    // The unique_ptr is the only owner of the created form and frees it on every exit path,
    // including the non-dialog one below.
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    auto* dialogo = qobject_cast<QDialog*>(tela.get());
    // A registered form that is not a QDialog cannot be shown modally here, so the file is dropped
    // and the call ends without an error.
    if (!dialogo) {
        QFile::remove(arquivo);
        return;
    }
    // Delete-on-close is switched off so that closing the dialog does not delete it while the
    // unique_ptr still owns it.
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    // The print file path reaches the preview form only through this "Arquivo" dynamic property.
    dialogo->setProperty("Arquivo", arquivo);
    KxExecModal(dialogo);
};

// Builds the whole widget tree in code; m_impressora is the one text printer reused by every print
// action on the screen.
TManPreFaturamento::TManPreFaturamento(QWidget* parent)
    : TFormPadraoGeral(parent), m_impressora(std::make_unique<TKxPrinterText>())
{
    setObjectName(QStringLiteral("ManPreFaturamento"));
    SetCaption(QStringLiteral("Pré-Faturamento"));
    // This folder is the location Gravar, Ler and the pre-processing check use for stored
    // pre-billings.
    PastaArmazenamento = TPreFaturamentoEquipamentos::PastaArmazenamento();
    auto* layout = new QVBoxLayout(this);

    // header
    auto* cabecalho = new QGridLayout;
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cabecalho->addWidget(new QLabel(QStringLiteral("Empresa"), this), 0, 0);
    cabecalho->addWidget(cbEmpresa, 1, 0);
    auto* tipos = new QGroupBox(QStringLiteral("Tipo de Faturamento"), this);
    auto* tiposLayout = new QGridLayout(tipos);
    // Button ids 0 to 3 map to "P", "F", "D" and "O" in btnProcessarClick; id 3 ("Outros")
    // disables the day edit and skips the day check.
    rgTipoFaturamento = new QButtonGroup(this);
    const QStringList rotulos{QStringLiteral("Período"), QStringLiteral("Dia Fixo"), QStringLiteral("Qtde Dias"),
                              QStringLiteral("Outros")};
    for (int i = 0; i < rotulos.size(); ++i) {
        auto* r = new QRadioButton(rotulos[i], tipos);
        rgTipoFaturamento->addButton(r, i);
        // i / 2 and i % 2 lay the four options out as a 2x2 grid: id 0 at (0,0), 1 at (0,1), 2 at
        // (1,0), 3 at (1,1).
        tiposLayout->addWidget(r, i / 2, i % 2);
    }
    // Checking "Período" up front means checkedId starts at 0 rather than -1.
    rgTipoFaturamento->button(0)->setChecked(true);
    cabecalho->addWidget(tipos, 0, 1, 2, 1);
    lbEditDiaFaturamento = Edit(this, "lbEditDiaFaturamento", QStringLiteral("Dia"));
    // Two characters are enough for a day of the month.
    lbEditDiaFaturamento->setMaxLength(2);
    cabecalho->addWidget(new QLabel(QStringLiteral("Dia"), this), 0, 2);
    cabecalho->addWidget(lbEditDiaFaturamento, 1, 2);
    lbEditDataFaturamento = new QDateEdit(this);
    lbEditDataFaturamento->setObjectName(QStringLiteral("lbEditDataFaturamento"));
    lbEditDataFaturamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lbEditDataFaturamento->setCalendarPopup(true);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data Faturamento"), this), 0, 3);
    cabecalho->addWidget(lbEditDataFaturamento, 1, 3);
    edtCliente = Edit(this, "FK_CLIFOR", QStringLiteral("Cliente"));
    cabecalho->addWidget(new QLabel(QStringLiteral("Cliente"), this), 0, 4);
    cabecalho->addWidget(edtCliente, 1, 4);
    layout->addLayout(cabecalho);

    auto* botoes = new QHBoxLayout;
    // The lambda captures botoes by reference, so the buttons appear in the bar in the order they
    // are created here.
    auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        botoes->addWidget(b);
        return b;
    };
    btnProcessar = botao("btnProcessar", QStringLiteral("&Processar"), QStringLiteral("Processar o pré-faturamento"));
    btnGerarPedido = botao("btnGerarPedido", QStringLiteral("&Gerar Pedido "), QStringLiteral("gerar pedido "));
    btnGerarNota = botao("btnGerarNota", QStringLiteral("&Gerar Nota"), QString());
    btnSintetico = botao("btnSintetico", QStringLiteral("&Sintético"),
                         QStringLiteral("Imprimir todos pre-faturamentos selecionados."));
    const QString corrente = QStringLiteral("Imprime o pre-faturamento corrente.");
    btnSinteticoAtual = botao("btnSinteticoAtual", QStringLiteral("»"), corrente);
    btnResumo = botao("btnResumo", QStringLiteral("&Resumo"),
                      QStringLiteral("Imprimir todos pre-faturamentos selecionados."));
    btnResumoAtual = botao("btnResumoAtual", QStringLiteral("»"), corrente);
    btnGravar = botao("btnGravar", QStringLiteral("&Gravar "), QStringLiteral("Armazenar Pre-Faturamento Processado."));
    btnLer = botao("btnLer", QStringLiteral("&Ler"), QStringLiteral("Ler Pre-Faturamento Armazenado."));
    btnMarcarTodos = botao("btnMarcarTodos", QStringLiteral("&Marcar todos"), QStringLiteral("Marcar/Desmarcar todos"));
    botoes->addStretch(1);
    // The two "»" buttons act on the current contract only and are kept narrow next to their "all
    // marked" counterparts.
    for (QPushButton* b : {btnSinteticoAtual, btnResumoAtual})
        b->setMaximumWidth(30);
    layout->addLayout(botoes);

    // contracts
    m_dsContratos = new TKxDataSource(this);
    // The grid is bound straight to m_pre's contract dataset, so anything m_pre changes shows up
    // without reloading.
    m_dsContratos->SetDataSet(m_pre.Contratos());
    KXDBGContrato = new TKxDbGrid(this);
    KXDBGContrato->setObjectName(QStringLiteral("KXDBGContrato"));
    KXDBGContrato->SetDataSource(m_dsContratos);
    KXDBGContrato->Columns() = {Coluna("NumeroContrato", QStringLiteral("Nº Contrato"), 90),
                                Coluna("FK_CliFor", QStringLiteral("Cliente"), 60),
                                Coluna("Nome", QStringLiteral("Nome"), 220),
                                Coluna("TotalContratoServico", QStringLiteral("Total Contrato"), 100),
                                Coluna("Emissao", QStringLiteral("Data Emissão"), 80),
                                Coluna("Alterado", QStringLiteral("Alterado"), 50)};
    KXDBGContrato->ColumnsChanged();
    // Rows get a check mark; each toggle is copied into the contract's "Selecionado" field by
    // OnAfterSelect below.
    KXDBGContrato->SetCheckField(true);
    layout->addWidget(KXDBGContrato, 1);

    // tabs
    pgcItens = new QTabWidget(this);
    pgcItens->setObjectName(QStringLiteral("pgcItens"));
    auto* tsItens = new QWidget(pgcItens);
    auto* tsSomador = new QWidget(pgcItens);
    auto* tsResumo = new QWidget(pgcItens);
    auto* tsObs = new QWidget(pgcItens);
    pgcItens->addTab(tsItens, QStringLiteral("&Itens"));
    pgcItens->addTab(tsSomador, QStringLiteral("Somador nota"));
    pgcItens->addTab(tsResumo, QStringLiteral("&Resumo"));
    pgcItens->addTab(tsObs, QStringLiteral("&Observação"));
    layout->addWidget(pgcItens, 2);

    auto* itens = new QVBoxLayout(tsItens);
    auto* barra = new QHBoxLayout;
    BTBIncluir = Botao(tsItens, "BTBIncluir", QStringLiteral("Incluir"));
    BTBAlterar = Botao(tsItens, "BTBAlterar", QStringLiteral("Alterar"));
    BTBExcluir = Botao(tsItens, "BTBExcluir", QStringLiteral("Excluir"));
    BTBGravar = Botao(tsItens, "BTBGravar", QStringLiteral("Gravar"));
    BTBCancelar = Botao(tsItens, "BTBCancelar", QStringLiteral("Cancelar"));
    btnRemoverItem = Botao(tsItens, "btnRemoverItem", QStringLiteral("Remover Item Selecionado do do Pré-Faturamento"));
    // Added after the stretch, so it sits apart at the right end of the bar.
    btnApagaContrato =
        Botao(tsItens, "btnApagaContrato", QStringLiteral("Apagar contrato"), QStringLiteral("Apaga o contrato e todos os seus itens"));
    for (QToolButton* b : {BTBIncluir, BTBAlterar, BTBExcluir, BTBGravar, BTBCancelar, btnRemoverItem})
        barra->addWidget(b);
    barra->addStretch(1);
    barra->addWidget(btnApagaContrato);
    itens->addLayout(barra);
    m_dsItens = new TKxDataSource(this);
    // The same items data source also feeds the Somador grid, so both tabs always point at the
    // same current item.
    m_dsItens->SetDataSet(m_pre.Itens());
    DBGItens = new TKxDbGrid(tsItens);
    DBGItens->setObjectName(QStringLiteral("DBGItens"));
    DBGItens->SetDataSource(m_dsItens);
    DBGItens->Columns() = {Coluna("Qtde", QStringLiteral("Qtde"), 50),
                           Coluna("FK_Produto", QStringLiteral("Produto"), 80),
                           Coluna("DescricaoRed", QStringLiteral("Descrição"), 220),
                           Coluna("QtdeControleUnitFaturar", QStringLiteral("Unitário faturar"), 80),
                           Coluna("QtdeControleFaturar", QStringLiteral("Total faturar"), 80),
                           Coluna("FK_Equipamento", QStringLiteral("Equipamento"), 80),
                           Coluna("PrecoUnitario", QStringLiteral("Valor unitário"), 80),
                           Coluna("PrUnitarioReal", QStringLiteral("Valor unitário R$"), 90),
                           Coluna("TotalItem", QStringLiteral("Total item R$"), 90)};
    DBGItens->ColumnsChanged();
    itens->addWidget(DBGItens, 1);
    gbDados = new QGroupBox(QStringLiteral(" Dados "), tsItens);
    auto* dados = new QGridLayout(gbDados);
    ldbFk_Produto = Edit(gbDados, "ldbFk_Produto", QStringLiteral("Produto"));
    edtDescricao = Edit(gbDados, "edtDescricao", QStringLiteral("Descrição Alterada"));
    // The long description is changed only through the description dialog in EditaDescricao, never
    // by typing.
    edtDescricao->setReadOnly(true);
    auto* btnEditarDescricao = new QPushButton(QStringLiteral("(Editar Descrição)"), gbDados);
    edtQtde = Edit(gbDados, "QTDE", QStringLiteral("Quantidade"));
    edtQtdeControleUnitFaturar = Edit(gbDados, "QtdeControleUnitFaturar", QStringLiteral("Unitário faturar"));
    edtQtdeControleFaturar = Edit(gbDados, "QtdeControleFaturar", QStringLiteral("Total faturar"));
    edtPrecoUnitario = Edit(gbDados, "PRECOUNITARIO", QStringLiteral("Valor Unitário"));
    edtPrUnitarioReal = Edit(gbDados, "PrUnitarioReal", QStringLiteral("Valor Unitário R$"));
    // PrUnitarioReal is derived (unit price times Fator), so it is shown but not typed.
    edtPrUnitarioReal->setEnabled(false);
    edtTotalItem = Edit(gbDados, "TotalItem", QStringLiteral("Total Item R$"));
    // Each edit gets its caption in row 0 and itself in row 1; after the eight edits coluna is 8,
    // where the description button goes.
    int coluna = 0;
    for (TKxEdit* e : {ldbFk_Produto, edtDescricao, edtQtde, edtQtdeControleUnitFaturar, edtQtdeControleFaturar,
                       edtPrecoUnitario, edtPrUnitarioReal, edtTotalItem}) {
        dados->addWidget(new QLabel(e->Caption(), gbDados), 0, coluna);
        dados->addWidget(e, 1, coluna++);
    }
    dados->addWidget(btnEditarDescricao, 1, coluna);
    // The Dados box stays disabled until Incluir or Alterar opens a line for editing.
    gbDados->setEnabled(false);
    itens->addWidget(gbDados);

    auto* somador = new QVBoxLayout(tsSomador);
    auto* somadorTopo = new QHBoxLayout;
    ldbFk_ProdutoSomadorNota = Edit(tsSomador, "ldbFk_ProdutoSomadorNota", QStringLiteral("Produto somador "));
    auto* btnAssociar = new QPushButton(QStringLiteral("&Associar"), tsSomador);
    auto* btnLimpar = new QPushButton(QStringLiteral("&Limpar"), tsSomador);
    somadorTopo->addWidget(new QLabel(QStringLiteral("Produto somador "), tsSomador));
    somadorTopo->addWidget(ldbFk_ProdutoSomadorNota);
    somadorTopo->addWidget(btnAssociar);
    somadorTopo->addWidget(btnLimpar);
    somadorTopo->addStretch(1);
    somador->addLayout(somadorTopo);
    // This grid has no object name and shares m_dsItens, so the product chosen for association is
    // the current item of the Itens grid.
    auto* gradeSomador = new TKxDbGrid(tsSomador);
    gradeSomador->SetDataSource(m_dsItens);
    gradeSomador->Columns() = {Coluna("DescricaoRed", QStringLiteral("Descrição produto"), 250),
                               Coluna("ProdutoSomadorNota", QStringLiteral("Produto somador"), 120)};
    gradeSomador->ColumnsChanged();
    somador->addWidget(gradeSomador, 1);

    auto* resumo = new QVBoxLayout(tsResumo);
    m_dsResumo = new TKxDataSource(this);
    m_dsResumo->SetDataSet(m_pre.Resumo());
    DBGResumo = new TKxDbGrid(tsResumo);
    DBGResumo->setObjectName(QStringLiteral("DBGResumo"));
    DBGResumo->SetDataSource(m_dsResumo);
    // This column list is also copied into the Ctrl+D consultation window.
    DBGResumo->Columns() = {
        Coluna("NumeroContrato", QStringLiteral("Nº Contrato"), 80), Coluna("FK_Produto", QStringLiteral("Produto"), 80),
        Coluna("FK_Equipamento", QStringLiteral("Nr. Equipamento"), 80), Coluna("DescricaoRed", QStringLiteral("Descrição"), 200),
        Coluna("Qtde", QStringLiteral("Qtde"), 50), Coluna("QtdeControleContrato", QStringLiteral("Qtde Controle Contratado"), 90),
        Coluna("QtdeControleHorasXDias", QStringLiteral("Qtde Controle Dias X Horas"), 90),
        Coluna("QtdeControleOS", QStringLiteral("Qtde Controle O.S."), 90),
        Coluna("QtdeControleSaida", QStringLiteral("Qtde Controle Saida"), 90),
        Coluna("QtdeControleFaturado", QStringLiteral("Qtde Controle ja Faturado"), 90),
        Coluna("QtdeControleFaturar", QStringLiteral("Qtde Controle a Faturar"), 90),
        Coluna("PorcentagemDevolucao", QStringLiteral("% Para Devolução"), 70),
        Coluna("DataSaidaMaquina", QStringLiteral("Data Saida"), 80), Coluna("DataEntradaMaquina", QStringLiteral("Data Entrada"), 80),
        Coluna("DataUltimoFaturamento", QStringLiteral("Data último faturamento"), 80),
        Coluna("PrUnitarioReal", QStringLiteral("Valor Unitário R$"), 90), Coluna("FK_OS", QStringLiteral("Nr. O.S."), 60),
        Coluna("FK_SaidaAcessorioItem", QStringLiteral("Acessório"), 60), Coluna("FK_TabPreco", QStringLiteral("Tab. Preço"), 60),
        Coluna("FK_Indice", QStringLiteral("Indice"), 50), Coluna("TotalItem", QStringLiteral("Total Item R$"), 90)};
    DBGResumo->ColumnsChanged();
    resumo->addWidget(DBGResumo);

    auto* obs = new QVBoxLayout(tsObs);
    memObs = new QPlainTextEdit(tsObs);
    memObs->setObjectName(QStringLiteral("memObs"));
    obs->addWidget(memObs);

    // events
    connect(btnProcessar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnProcessarClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnGravarClick(); }); });
    connect(btnLer, &QPushButton::clicked, this, [this] { KxProtege([&] { btnLerClick(); }); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([&] { btnMarcarTodosClick(); }); });
    connect(btnGerarNota, &QPushButton::clicked, this, [this] { KxProtege([&] { btnGerarNotaClick(); }); });
    connect(btnGerarPedido, &QPushButton::clicked, this, [this] { KxProtege([&] { btnGerarPedidoClick(); }); });
    // The bool argument selects all marked contracts (true) or only the current contract (false).
    connect(btnResumo, &QPushButton::clicked, this, [this] { KxProtege([&] { btnResumoClick(true); }); });
    connect(btnResumoAtual, &QPushButton::clicked, this, [this] { KxProtege([&] { btnResumoClick(false); }); });
    connect(btnSintetico, &QPushButton::clicked, this, [this] { KxProtege([&] { btnSinteticoClick(true); }); });
    connect(btnSinteticoAtual, &QPushButton::clicked, this, [this] { KxProtege([&] { btnSinteticoClick(false); }); });
    connect(BTBIncluir, &QToolButton::clicked, this, [this] { KxProtege([&] { BTBIncluirClick(); }); });
    connect(BTBAlterar, &QToolButton::clicked, this, [this] { KxProtege([&] { BTBAlterarClick(); }); });
    connect(BTBExcluir, &QToolButton::clicked, this, [this] { KxProtege([&] { BTBExcluirClick(); }); });
    connect(BTBGravar, &QToolButton::clicked, this, [this] { KxProtege([&] { BTBGravarClick(); }); });
    connect(BTBCancelar, &QToolButton::clicked, this, [this] { KxProtege([&] { BTBCancelarClick(); }); });
    connect(btnRemoverItem, &QToolButton::clicked, this, [this] { KxProtege([&] { RemoverItemClick(); }); });
    connect(btnApagaContrato, &QToolButton::clicked, this, [this] { KxProtege([&] { ApagaContratoClick(); }); });
    connect(btnEditarDescricao, &QPushButton::clicked, this, [this] { KxProtege([&] { EditaDescricao(); }); });
    // Associar applies the typed product code to the current item; Limpar below passes an empty
    // string to clear it.
    connect(btnAssociar, &QPushButton::clicked, this,
            [this] { KxProtege([&] { AssociaProdutoSomador(ldbFk_ProdutoSomadorNota->text().trimmed()); }); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { KxProtege([&] { AssociaProdutoSomador(QString()); }); });
    // The day edit is disabled only for "Outros" (id 3), matching the day check in
    // ValidaProcessamento.
    connect(rgTipoFaturamento, &QButtonGroup::idClicked, this,
            [this](int id) { lbEditDiaFaturamento->setEnabled(id != 3); });
    // Leaving each of these edits recalculates dependent item fields; every one of them returns
    // without changes unless an item is being inserted or edited.
    ldbFk_Produto->OnExit = [this](QWidget*) { KxProtege([&] { SaiProduto(); }); };
    edtQtde->OnExit = [this](QWidget*) { KxProtege([&] { SaiQuantidade(); }); };
    edtPrecoUnitario->OnExit = [this](QWidget*) { KxProtege([&] { SaiValorUnitario(); }); };
    edtQtdeControleUnitFaturar->OnExit = [this](QWidget*) { KxProtege([&] { SaiUnitarioFaturar(); }); };
    edtQtdeControleFaturar->OnExit = [this](QWidget*) { KxProtege([&] { SaiTotalFaturar(); }); };
    // Copies the memo into the current contract's "obs" field, at most 300 characters. It is
    // skipped while m_ocupado is set, so MudouContrato's own setPlainText does not write the
    // loaded text back, and when there is no contract to hold it.
    connect(memObs, &QPlainTextEdit::textChanged, this, [this] {
        if (m_ocupado || m_pre.Contratos()->IsEmpty())
            return;
        KxProtege([&] {
            TKxClientDataSet* k = m_pre.Contratos();
            k->Edit();
            k->FieldByName(QStringLiteral("obs"))->SetAsString(memObs->toPlainText().left(300));
            k->Post();
        });
    });
    // Scrolling to another contract refilters the items and reloads the memo; bulk operations set
    // m_ocupado so this does not run for each row they pass.
    m_pre.Contratos()->AfterScroll = [this](TKxClientDataSet*) {
        if (!m_ocupado)
            MudouContrato();
    };
    // Mirrors the grid check of the current row into "Selecionado" as "1" or "0"; MarcaGrade and
    // btnMarcarTodosClick detach this handler while they set checks themselves.
    KXDBGContrato->OnAfterSelect = [this](TKxDbGrid* grade) {
        KxProtege([&] {
            const bool marcado = grade->GetRowSelected();
            TKxClientDataSet* k = m_pre.Contratos();
            if (k->IsEmpty())
                return;
            k->Edit();
            k->FieldByName(QStringLiteral("Selecionado"))->SetAsString(marcado ? QStringLiteral("1") : QStringLiteral("0"));
            k->Post();
        });
    };
}

TManPreFaturamento::~TManPreFaturamento()
{
    // The scroll callback captures this, so it is cleared before member teardown can scroll the
    // dataset into a half-destroyed screen.
    m_pre.Contratos()->AfterScroll = nullptr;
}

// After the base setup, loads the company list, selects the session's company, sets the billing
// date and picks which generate button is shown.
void TManPreFaturamento::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    KxProtege([&] {
        cbEmpresa->clear();
        for (const kxsql::TRow& l : kxsql::Select(TKxConnection::GetDefault(),
                                                  QStringLiteral("SELECT PK_EMPRESAS, NOME FROM VIEWALLEMPRESAS "
                                                                 "ORDER BY PK_EMPRESAS")))
            cbEmpresa->addItem(kxsql::Text(l.value(1)).trimmed(), l.value(0).toLongLong());
        // findData gives -1 when the session company is not in the list, leaving nothing selected;
        // Empresa() then returns 0 and processing is refused.
        const int atual = cbEmpresa->findData(qint64(RunTimeSession()->GetERPInfo()->IdEmpresa));
        cbEmpresa->setCurrentIndex(atual);
        const auto hoje = kxsql::Select(TKxConnection::GetDefault(),
                                        QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
        // The date comes from the database server; the local clock is used only if that query
        // returns no row.
        lbEditDataFaturamento->setDate(hoje.isEmpty() ? QDate::currentDate() : hoje.first().value(0).toDate());
        // Who may issue notes bills into notes; everyone else into orders.
        TCheckAcess* acesso = CheckAcess();
        // The note button is shown only when an access checker exists, is active and grants
        // actGerarNotaNova; exactly one of the two generate buttons is ever visible.
        const bool notas = acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actGerarNotaNova"));
        btnGerarNota->setVisible(notas);
        btnGerarPedido->setVisible(!notas);
    });
    // All five item toolbar buttons stay off until a pre-billing is processed or read.
    HabilitaBotoes(0);
    gbDados->setEnabled(false);
    pgcItens->setCurrentIndex(0);
}

qint64 TManPreFaturamento::Empresa() const
{
    // Returns 0 when no company is selected, the value ValidaProcessamento rejects.
    return cbEmpresa->currentIndex() < 0 ? 0 : cbEmpresa->currentData().toLongLong();
}

void TManPreFaturamento::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Ctrl+D opens the consultation window; setting key to 0 keeps the base form from handling the
    // same keystroke.
    if (key == Qt::Key_D && (shift & Qt::ControlModifier)) {
        key = 0;
        KxProtege([&] { AbreConsulta(); });
        return;
    }
    TFormPadraoGeral::FormKeyDown(key, shift);
}

// Opens a non-modal window over the summary dataset with DBGResumo's columns; it deletes itself on
// close, and each Ctrl+D opens another one.
void TManPreFaturamento::AbreConsulta()
{
    auto* janela = new QDialog(this, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setObjectName(QStringLiteral("Consulta"));
    janela->setWindowTitle(QStringLiteral("Consulta"));
    janela->resize(730, 200);
    auto* layout = new QVBoxLayout(janela);
    auto* grade = new TKxDbGrid(janela);
    grade->SetDataSource(m_dsResumo);
    grade->Columns() = DBGResumo->Columns();
    grade->ColumnsChanged();
    layout->addWidget(grade);
    // Centres the new window over this screen's top-level window.
    if (QWidget* principal = window(); principal && principal != janela)
        janela->move(principal->geometry().center() - janela->rect().center());
    janela->show();
}

// ---------------------------------------------------------------- processing

void TManPreFaturamento::ValidaProcessamento()
{
    // Checks run in order company, day, date; the first failure shows a message, focuses the field
    // and throws EKxAbort, so later checks do not run.
    if (Empresa() == 0) {
        Mensagem(QStringLiteral("Empresa não selecionada !!!"));
        cbEmpresa->setFocus();
        throw EKxAbort();
    }
    // Ids 0 to 2 need a day, and so would -1 if no option were checked; only "Outros" may leave it
    // blank.
    if (rgTipoFaturamento->checkedId() < 3 && lbEditDiaFaturamento->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o dia do Período !!!"));
        lbEditDiaFaturamento->setFocus();
        throw EKxAbort();
    }
    if (!lbEditDataFaturamento->date().isValid()) {
        Mensagem(QStringLiteral("Informe a Data do faturamento !!!"));
        lbEditDataFaturamento->setFocus();
        throw EKxAbort();
    }
}

void TManPreFaturamento::ConfirmaApagarArmazenado()
{
    // Uses the session's company id, not the combo's selection, as Gravar and Ler also do.
    const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    if (!m_pre.ExisteArmazenado(PastaArmazenamento, empresa))
        return;
    // Anything other than Yes aborts before any stored copy is touched or any processing starts.
    if (Pergunta(QStringLiteral("Existe Pre-Faturamento armazenado, e um novo processamento irá apagá-lo.\r\n"
                                "Deseja continuar ?"))
        != IDYES)
        throw EKxAbort();
    TPreFaturamentoEquipamentos::ApagaArmazenado(PastaArmazenamento, empresa);
}

void TManPreFaturamento::btnProcessarClick()
{
    // Cleared first and set again only at the very end, so a run that throws leaves m_processado
    // false.
    m_processado = false;
    ConfirmaApagarArmazenado();
    ValidaProcessamento();
    TPreFaturamentoEquipamentos::TFiltro filtro;
    filtro.Empresa = Empresa();
    // Maps the checked id to its letter, e.g. "Dia Fixo" (id 1) gives "F"; value() returns "O" for
    // any id outside 0 to 3.
    filtro.TipoFaturamento = QStringList{"P", "F", "D", "O"}.value(rgTipoFaturamento->checkedId(), QStringLiteral("O"));
    filtro.Dia = lbEditDiaFaturamento->text().trimmed();
    filtro.DataFaturamento = lbEditDataFaturamento->date();
    // toLongLong yields 0 when the client edit is empty or not a number.
    filtro.Cliente = edtCliente->text().trimmed().toLongLong();
    // While processing, m_ocupado keeps AfterScroll from refiltering items for every contract row
    // loaded; grid checks are cleared first because the old rows are replaced.
    m_ocupado = true;
    try {
        KXDBGContrato->SelectAllRows(false);
        m_pre.Processa(filtro);
    } catch (...) {
        m_ocupado = false;
        MudouContrato();
        throw;
    }
    m_ocupado = false;
    // An empty result only warns; the cursor reset, resync and button state below still run.
    if (m_pre.Contratos()->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe contrato para faturar."));
        btnProcessar->setFocus();
    }
    m_pre.Contratos()->First();
    MudouContrato();
    // 19 is 1 + 2 + 16: Incluir, Excluir and Alterar on, Gravar (4) and Cancelar (8) off.
    HabilitaBotoes(m_pre.Contratos()->IsEmpty() ? 0 : 19);
    m_processado = true;
}

void TManPreFaturamento::MudouContrato()
{
    // Items are refiltered to the current contract first; the memo is then loaded with m_ocupado
    // set so its textChanged handler does not copy the text back into "obs".
    m_pre.FiltraContrato();
    m_ocupado = true;
    memObs->setPlainText(m_pre.Contratos()->IsEmpty()
                             ? QString()
                             : m_pre.Contratos()->FieldByName(QStringLiteral("obs"))->AsString());
    m_ocupado = false;
}

void TManPreFaturamento::HabilitaBotoes(int flags)
{
    // Bit map of the toolbar: 1 Incluir, 2 Excluir, 4 Gravar, 8 Cancelar, 16 Alterar; editing uses
    // 12 (Gravar and Cancelar only).
    BTBIncluir->setEnabled(flags & 1);
    BTBExcluir->setEnabled(flags & 2);
    BTBGravar->setEnabled(flags & 4);
    BTBCancelar->setEnabled(flags & 8);
    BTBAlterar->setEnabled(flags & 16);
}

// ---------------------------------------------------------------- stored

void TManPreFaturamento::btnGravarClick()
{
    // Stores the processed datasets in the storage folder under the session company id.
    m_pre.Grava(PastaArmazenamento, RunTimeSession()->GetERPInfo()->IdEmpresa);
    Mensagem(QStringLiteral("Gravação Finalizada."));
}

void TManPreFaturamento::btnLerClick()
{
    const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    // Only the contract dataset's file is checked, by a name built from the folder, that dataset's
    // Name and the company id.
    if (!QFile::exists(TPreFaturamentoEquipamentos::NomeArquivo(PastaArmazenamento, m_pre.Contratos()->Name, empresa)))
        throw EKxError(QStringLiteral("-Nao existe pre-faturamento armazenada."));
    m_ocupado = true;
    // The progress message is hidden on both the failure path and the success path below.
    TMessage::Show(QStringLiteral("Lendo Pre-Faturamento Armazenado..."), 1);
    try {
        TMessage::Step();
        m_pre.Le(PastaArmazenamento, empresa);
    } catch (...) {
        TMessage::Hide();
        m_ocupado = false;
        throw;
    }
    TMessage::Hide();
    m_ocupado = false;
    // Restores the grid checks from the "Selecionado" values just read.
    MarcaGrade();
    TKxClientDataSet* k = m_pre.Contratos();
    k->First();
    // The header's day and date are refilled from the first stored contract, since the datasets
    // carry them per contract.
    if (!k->IsEmpty()) {
        lbEditDiaFaturamento->setText(k->FieldByName(QStringLiteral("DiaFaturamento"))->AsString());
        lbEditDataFaturamento->setDate(k->FieldByName(QStringLiteral("DataFaturamento"))->AsDate());
    }
    m_processado = true;
    MudouContrato();
    // Same button mask as after processing: 19 with contracts, 0 without.
    HabilitaBotoes(k->IsEmpty() ? 0 : 19);
}

void TManPreFaturamento::MarcaGrade()
{
    // Walks every contract and checks the grid row of each one whose "Selecionado" is "1".
    // OnAfterSelect is detached during the walk so these checks are not written back into the
    // dataset, and the cursor ends on the first contract.
    TKxClientDataSet* k = m_pre.Contratos();
    KXDBGContrato->SelectAllRows(false);
    const auto ligado = KXDBGContrato->OnAfterSelect;
    KXDBGContrato->OnAfterSelect = nullptr;
    for (k->First(); !k->Eof(); k->Next()) {
        if (k->FieldByName(QStringLiteral("Selecionado"))->AsString() == QLatin1String("1"))
            KXDBGContrato->SetRowSelected(true);
    }
    KXDBGContrato->OnAfterSelect = ligado;
    k->First();
}

namespace {

// Whether the contract set has rows marked to bill, with the message when not.
QString SemContratosMarcados(TKxClientDataSet* k, const QString& vazio)
{
    if (k->IsEmpty())
        return vazio;
    // Reads values by row index through ValueAt instead of moving the cursor, so no scroll events
    // fire and the current contract stays put.
    for (int i = 0; i < k->RecordCount(); ++i)
        if (k->ValueAt(i, k->FieldByName(QStringLiteral("Selecionado"))->Index()).toString().trimmed() ==
            QLatin1String("1"))
            return {};
    return QStringLiteral("Selecione os contratos.");
}

} // namespace

void TManPreFaturamento::btnGerarNotaClick()
{
    // Empty result means at least one contract is marked and generation can go ahead.
    const QString falta = SemContratosMarcados(m_pre.Contratos(), QStringLiteral("Não existe pedido para ser gerado."));
    if (!falta.isEmpty()) {
        Mensagem(falta);
        return;
    }
    // The billing date and the combo's company are handed to m_pre before notes are generated.
    m_pre.DefineFaturamento(lbEditDataFaturamento->date(), Empresa());
    try {
        m_pre.GeraNotas();
    } catch (const EKxError& e) {
        QString texto = e.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
    // Whatever generation changed, the grid checks are rebuilt from "Selecionado" and the items
    // and memo are resynchronised to the current contract.
    KXDBGContrato->SelectAllRows(false);
    MarcaGrade();
    MudouContrato();
}

void TManPreFaturamento::btnGerarPedidoClick()
{
    // Same flow as btnGerarNotaClick, with orders generated instead of notes.
    const QString falta = SemContratosMarcados(m_pre.Contratos(), QStringLiteral("Não existe pedido para ser gerado."));
    if (!falta.isEmpty()) {
        Mensagem(falta);
        return;
    }
    m_pre.DefineFaturamento(lbEditDataFaturamento->date(), Empresa());
    try {
        m_pre.GeraPedidos();
    } catch (const EKxError& e) {
        QString texto = e.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
    KXDBGContrato->SelectAllRows(false);
    MarcaGrade();
    MudouContrato();
}

// ---------------------------------------------------------------- prints

bool TManPreFaturamento::PodeImprimir(bool todos)
{
    // Printing the current contract needs only a non-empty set; printing all also needs at least
    // one marked contract.
    if (m_pre.Contratos()->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe contrato para imprimir"));
        return false;
    }
    if (todos && !TPreFaturamentoImpressao(m_pre).TemMarcados()) {
        Mensagem(QStringLiteral("Selecione os contratos."));
        return false;
    }
    return true;
}

namespace {

// The print with what the screen's header holds.
std::unique_ptr<TPreFaturamentoImpressao> NovaImpressaoPreFaturamento(TPreFaturamentoEquipamentos& pre,
                                                                      const QComboBox* empresa, const QDateEdit* data)
{
    // Copies the header into the print: company id (0 with nothing selected), the combo's
    // displayed name and the billing date.
    auto impressao = std::make_unique<TPreFaturamentoImpressao>(pre);
    impressao->Empresa = empresa->currentIndex() < 0 ? 0 : empresa->currentData().toLongLong();
    impressao->NomeEmpresa = empresa->currentText();
    impressao->DataFaturamento = data->date();
    return impressao;
}

} // namespace

void TManPreFaturamento::btnResumoClick(bool todos)
{
    if (!PodeImprimir(todos))
        return;
    const auto impressao = NovaImpressaoPreFaturamento(m_pre, cbEmpresa, lbEditDataFaturamento);
    if (Pergunta(QStringLiteral("Deseja visualizar o preview?")) == IDYES) {
        // Prints into a temporary file for the preview. FileName is cleared on both paths so later
        // prints do not go to this file, and on failure the file is deleted before rethrowing.
        const QString nome = KxArquivoPreviewTemporario(QStringLiteral("PreFatTemp"));
        m_impressora->FileName = nome;
        try {
            impressao->ImprimeResumo(*m_impressora, todos);
        } catch (...) {
            m_impressora->FileName.clear();
            QFile::remove(nome);
            throw;
        }
        m_impressora->FileName.clear();
        MostraPreview(nome);
        return;
    }
    // Without a preview the user picks a printer; cancelling the dialog ends the action without
    // printing.
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = m_impressora.get();
    if (!dialogo.Execute(this))
        return;
    // Cleared so the output goes to the chosen printer and not to a leftover file name.
    m_impressora->FileName.clear();
    impressao->ImprimeResumo(*m_impressora, todos);
}

// Same checks as the summary, but the synthetic print goes straight to the printer dialog with no
// preview option.
void TManPreFaturamento::btnSinteticoClick(bool todos)
{
    if (!PodeImprimir(todos))
        return;
    const auto impressao = NovaImpressaoPreFaturamento(m_pre, cbEmpresa, lbEditDataFaturamento);
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = m_impressora.get();
    if (!dialogo.Execute(this))
        return;
    m_impressora->FileName.clear();
    impressao->ImprimeSintetico(*m_impressora, todos);
}

void TManPreFaturamento::btnMarcarTodosClick()
{
    TKxClientDataSet* k = m_pre.Contratos();
    if (k->IsEmpty())
        return;
    const bool marcar = btnMarcarTodos->text() == QLatin1String("&Marcar todos");
    btnMarcarTodos->setText(marcar ? QStringLiteral("&Desmarcar Todos") : QStringLiteral("&Marcar todos"));
    // The grid handler is detached so the bulk write below and SelectAllRows do not each write
    // "Selecionado" row by row.
    const auto ligado = KXDBGContrato->OnAfterSelect;
    KXDBGContrato->OnAfterSelect = nullptr;
    for (k->First(); !k->Eof(); k->Next()) {
        k->Edit();
        k->FieldByName(QStringLiteral("Selecionado"))->SetAsString(marcar ? QStringLiteral("1") : QStringLiteral("0"));
        k->Post();
    }
    KXDBGContrato->SelectAllRows(marcar);
    KXDBGContrato->OnAfterSelect = ligado;
    k->First();
    KXDBGContrato->setFocus();
}

// ---------------------------------------------------------------- editing a line

bool TManPreFaturamento::EmEdicao() const
{
    // True only while an item is being inserted or edited; every OnExit recalculation and the line
    // save depend on it.
    const TDataSetState estado = m_pre.Itens()->State();
    return estado == dsEdit || estado == dsInsert;
}

// Empty or unparsable text counts as 0 at scale 4, e.g. "abc" gives 0, which the callers treat as
// missing or non-positive.
TKxDecimal TManPreFaturamento::Numero(TKxEdit* edit) const
{
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(edit->text().trimmed(), &valor))
        return TKxDecimal(0, 4);
    return valor;
}

// Writes a decimal into the current item's field, always at scale 4.
void TManPreFaturamento::Poe(const char* campo, const TKxDecimal& valor)
{
    m_pre.Itens()->FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor.Rescaled(4));
}

// Returns the contract's VlrFixoMoeda, or 1 when it is zero or there is no contract; e.g. 5.2 with
// a price of 10 gives a PrUnitarioReal of 52.
TKxDecimal TManPreFaturamento::Fator() const
{
    TKxClientDataSet* k = m_pre.Contratos();
    const TKxDecimal fixo = k->IsEmpty() ? TKxDecimal() : k->FieldByName(QStringLiteral("VlrFixoMoeda"))->AsBCD();
    return fixo.IsZero() ? TKxDecimal::FromInt(1) : fixo;
}

void TManPreFaturamento::CarregaEdicao()
{
    // Copies the current item into the edits; numeric fields stored at scale 4 are shown with two
    // decimals through Mostra.
    TKxClientDataSet* it = m_pre.Itens();
    auto valor = [&](const char* campo) { return Mostra(it->FieldByName(QString::fromLatin1(campo))->AsBCD()); };
    ldbFk_Produto->setText(it->FieldByName(QStringLiteral("FK_Produto"))->AsString());
    edtDescricao->setText(it->FieldByName(QStringLiteral("Descricao"))->AsString());
    edtQtde->setText(valor("Qtde"));
    edtQtdeControleUnitFaturar->setText(valor("QtdeControleUnitFaturar"));
    edtQtdeControleFaturar->setText(valor("QtdeControleFaturar"));
    edtPrecoUnitario->setText(valor("PrecoUnitario"));
    edtPrUnitarioReal->setText(valor("PrUnitarioReal"));
    edtTotalItem->setText(valor("TotalItem"));
}

void TManPreFaturamento::BTBIncluirClick()
{
    TKxClientDataSet* k = m_pre.Contratos();
    TKxClientDataSet* it = m_pre.Itens();
    if (k->IsEmpty())
        return;
    // The dates of the current item are captured before Append, since afterwards the current
    // record is the new empty line; with no items they stay null and are skipped below.
    const QVariant ultimo = it->IsEmpty() ? QVariant() : it->CurrentValue(it->FieldByName(QStringLiteral("DataUltimoFaturamento"))->Index());
    const QVariant saida = it->IsEmpty() ? QVariant() : it->CurrentValue(it->FieldByName(QStringLiteral("DataSaida"))->Index());
    const QVariant entrada = it->IsEmpty() ? QVariant() : it->CurrentValue(it->FieldByName(QStringLiteral("DataEntrada"))->Index());
    // Counted before Append, so the new line's NumeroItem is one past it, e.g. 3 lines give item
    // 4.
    const int linhas = it->RecordCount();
    gbDados->setEnabled(true);
    it->Append();
    // The new line takes its contract key and number from the current contract.
    it->FieldByName(QStringLiteral("FK_ContratoServico"))->SetAsLargeInt(
        k->FieldByName(QStringLiteral("FK_ContratoServico"))->AsLargeInt());
    it->FieldByName(QStringLiteral("NumeroContrato"))->SetAsString(k->FieldByName(QStringLiteral("NumeroContrato"))->AsString());
    for (const auto& [campo, valor] : {std::pair{"DataUltimoFaturamento", ultimo}, std::pair{"DataSaida", saida},
                                       std::pair{"DataEntrada", entrada}}) {
        if (!valor.isNull())
            it->SetCurrentValue(it->FieldByName(QString::fromLatin1(campo)), valor);
    }
    it->FieldByName(QStringLiteral("NumeroItem"))->SetAsInteger(linhas + 1);
    CarregaEdicao();
    ldbFk_Produto->setFocus();
    // 12 enables only Gravar and Cancelar while the line is open.
    HabilitaBotoes(12);
}

void TManPreFaturamento::BTBAlterarClick()
{
    if (m_pre.Itens()->IsEmpty())
        return;
    // Puts the current item into edit state before its values are loaded into the Dados box.
    m_pre.Itens()->Edit();
    gbDados->setEnabled(true);
    CarregaEdicao();
    HabilitaBotoes(12);
}

void TManPreFaturamento::SaiProduto()
{
    // Does nothing outside edit state; an unknown product code leaves the item's fields unchanged.
    if (!EmEdicao())
        return;
    TKxClientDataSet* it = m_pre.Itens();
    const QString produto = ldbFk_Produto->text().trimmed();
    const auto p = kxsql::Select(TKxConnection::GetDefault(),
                                 QStringLiteral("SELECT DESCRICAORED, DESCRICAO, FK_UNIDADEVENDA, PRODUTOSERVICO, "
                                                "FK_CLASFISCAL FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                 {{QStringLiteral("P"), produto}});
    if (p.isEmpty())
        return;
    // Product texts are cut to 100, 150, 5 and 1 characters before being stored in the item
    // fields; the tax class is set only when the product has one.
    it->FieldByName(QStringLiteral("FK_Produto"))->SetAsString(produto);
    it->FieldByName(QStringLiteral("DescricaoRed"))->SetAsString(kxsql::Text(p.first().value(0)).left(100));
    it->FieldByName(QStringLiteral("Descricao"))->SetAsString(kxsql::Text(p.first().value(1)).left(150));
    it->FieldByName(QStringLiteral("FK_UnidadeFisica"))->SetAsString(kxsql::Text(p.first().value(2)).left(5));
    it->FieldByName(QStringLiteral("TipoItem"))->SetAsString(kxsql::Text(p.first().value(3)).left(1));
    if (!p.first().value(4).isNull())
        it->FieldByName(QStringLiteral("fk_ClasFiscal"))->SetAsLargeInt(p.first().value(4).toLongLong());
    // First looks up a stock location for this product and the combo's company; if there is none,
    // the second query takes a location of the company linked to the product, with ESTOQUEDEFAULT
    // ordered descending so that one comes first. Only the first row is used.
    auto local = kxsql::Select(TKxConnection::GetDefault(),
                               QStringLiteral("SELECT FK_LOCALESTOQUE FROM FATPRODLOCALEST WHERE FK_PRODUTO = :P AND "
                                              "FK_EMPRESA = :E"),
                               {{QStringLiteral("P"), produto}, {QStringLiteral("E"), Empresa()}});
    if (local.isEmpty() || local.first().value(0).isNull())
        local = kxsql::Select(TKxConnection::GetDefault(),
                              QStringLiteral("SELECT A.PK_LOCALESTOQUE FROM FATLOCALESTOQUE A, FATPRODLOCALEST B WHERE "
                                             "B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = B.FK_LOCALESTOQUE AND "
                                             "A.FK_EMPRESAS = :E ORDER BY B.ESTOQUEDEFAULT DESC"),
                              {{QStringLiteral("P"), produto}, {QStringLiteral("E"), Empresa()}});
    if (!local.isEmpty() && !local.first().value(0).isNull())
        it->FieldByName(QStringLiteral("FK_LocalEstoque"))->SetAsLargeInt(local.first().value(0).toLongLong());
    edtDescricao->setText(it->FieldByName(QStringLiteral("Descricao"))->AsString());
    edtQtde->setFocus();
}

void TManPreFaturamento::SaiQuantidade()
{
    const TKxDecimal qtde = Numero(edtQtde);
    // A quantity that is zero, negative or unparsable keeps focus in the edit and changes nothing,
    // even outside edit state.
    if (qtde.Sign() <= 0) {
        edtQtde->setFocus();
        return;
    }
    if (!EmEdicao())
        return;
    TKxClientDataSet* k = m_pre.Contratos();
    TKxClientDataSet* it = m_pre.Itens();
    Poe("Qtde", qtde);
    // The price comes from CalculaPrecoVenda with the contract's client and price table, the
    // item's product, today's date and the new quantity.
    const TKxDecimal preco = CalculaPrecoVenda(
        TKxConnection::GetDefault(), int(k->FieldByName(QStringLiteral("FK_CliFor"))->AsLargeInt()),
        it->FieldByName(QStringLiteral("FK_Produto"))->AsString(), int(k->FieldByName(QStringLiteral("FK_TabPreco"))->AsLargeInt()),
        QDate::currentDate(), qtde, 0);
    Poe("PrecoUnitario", preco);
    // PrUnitarioReal follows the new price times Fator, rescaled to 4 decimals.
    Poe("PrUnitarioReal", (preco * Fator()).Rescaled(4));
    CarregaEdicao();
}

void TManPreFaturamento::SaiValorUnitario()
{
    if (!EmEdicao())
        return;
    TKxClientDataSet* it = m_pre.Itens();
    const TKxDecimal preco = Numero(edtPrecoUnitario);
    // PrUnitarioReal is written before the total is computed, so TotalLinha sees the new value;
    // swapping these steps would total with the old price.
    Poe("PrecoUnitario", preco);
    Poe("PrUnitarioReal", (preco * Fator()).Rescaled(4));
    Poe("TotalItem", TPreFaturamentoEquipamentos::TotalLinha(it->FieldByName(QStringLiteral("QtdeControleFaturar"))->AsBCD(),
                                                             it->FieldByName(QStringLiteral("Qtde"))->AsBCD(),
                                                             it->FieldByName(QStringLiteral("PrUnitarioReal"))->AsBCD()));
    CarregaEdicao();
}

void TManPreFaturamento::SaiUnitarioFaturar()
{
    const TKxDecimal unitario = Numero(edtQtdeControleUnitFaturar);
    // Only a positive value is accepted; otherwise focus stays in the edit.
    if (unitario.Sign() <= 0) {
        edtQtdeControleUnitFaturar->setFocus();
        return;
    }
    if (!EmEdicao())
        return;
    Poe("QtdeControleUnitFaturar", unitario);
    // Total to bill is quantity times the unit to bill, e.g. Qtde 3 and unit 2.5 give 7.5.
    Poe("QtdeControleFaturar", (m_pre.Itens()->FieldByName(QStringLiteral("Qtde"))->AsBCD() * unitario).Rescaled(4));
    CarregaEdicao();
}

void TManPreFaturamento::SaiTotalFaturar()
{
    const TKxDecimal total = Numero(edtQtdeControleFaturar);
    // Only a positive total is accepted; otherwise focus stays in the edit.
    if (total.Sign() <= 0) {
        edtQtdeControleFaturar->setFocus();
        return;
    }
    if (!EmEdicao())
        return;
    TKxClientDataSet* it = m_pre.Itens();
    Poe("QtdeControleFaturar", total);
    // The line total is recomputed with the typed total to bill and the stored quantity and real
    // unit price.
    Poe("TotalItem", TPreFaturamentoEquipamentos::TotalLinha(total, it->FieldByName(QStringLiteral("Qtde"))->AsBCD(),
                                                             it->FieldByName(QStringLiteral("PrUnitarioReal"))->AsBCD()));
    CarregaEdicao();
}

void TManPreFaturamento::BTBGravarClick()
{
    // Saving checks, in order, product, quantity and unit price from the edits' text; each failure
    // focuses its edit and throws EKxAbort, leaving the line open.
    if (!EmEdicao())
        return;
    if (ldbFk_Produto->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("O campo \"Produto\" deve ser preenchido."));
        ldbFk_Produto->setFocus();
        throw EKxAbort();
    }
    if (Numero(edtQtde).IsZero()) {
        Mensagem(QStringLiteral("Quantidade não pode ser zero !!!"));
        edtQtde->setFocus();
        throw EKxAbort();
    }
    if (Numero(edtPrecoUnitario).IsZero()) {
        Mensagem(QStringLiteral("O campo \"Valor Unitário\" deve ser preenchido."));
        edtPrecoUnitario->setFocus();
        throw EKxAbort();
    }
    TKxClientDataSet* it = m_pre.Itens();
    TKxDecimal total;
    // A parsable total typed in the edit overrides the computed TotalItem; unparsable text keeps
    // the computed value.
    if (TKxDecimal::TryParse(edtTotalItem->text().trimmed(), &total))
        Poe("TotalItem", total);
    const TKxDecimal faturar = it->FieldByName(QStringLiteral("QtdeControleFaturar"))->AsBCD();
    // "Faturar" stores the total to bill when it is positive, otherwise the quantity, as text
    // formatted by Mostra.
    it->FieldByName(QStringLiteral("Faturar"))
        ->SetAsString(Mostra(faturar.Sign() > 0 ? faturar : it->FieldByName(QStringLiteral("Qtde"))->AsBCD()));
    it->Post();
    gbDados->setEnabled(false);
    HabilitaBotoes(19);
    // Contract totals are recalculated only after the line is posted, so they include it.
    m_pre.TotalizaContrato();
}

void TManPreFaturamento::BTBExcluirClick()
{
    if (m_pre.Itens()->IsEmpty())
        return;
    // Declining aborts without deleting.
    if (Pergunta(QStringLiteral("Voce deseja excluir este registro ?")) != IDYES)
        throw EKxAbort();
    m_pre.Itens()->Delete();
    gbDados->setEnabled(false);
    // Deletes the current item, then recalculates the contract totals without it.
    m_pre.TotalizaContrato();
    HabilitaBotoes(19);
}

void TManPreFaturamento::BTBCancelarClick()
{
    // Discards any open insert or edit; the toolbar goes back to 19 even if nothing was open.
    m_pre.Itens()->Cancel();
    HabilitaBotoes(19);
    gbDados->setEnabled(false);
}

void TManPreFaturamento::EditaDescricao()
{
    TKxClientDataSet* it = m_pre.Itens();
    // Leaves only when there is no item and none is being inserted.
    if (it->IsEmpty() && !EmEdicao())
        return;
    QString descricao = it->FieldByName(QStringLiteral("Descricao"))->AsString();
    QString reduzida = it->FieldByName(QStringLiteral("DescricaoRed"))->AsString();
    // Opens the description dialog with the current long and short texts; a cancelled dialog
    // changes nothing.
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    // An item already in edit state is left open for BTBGravarClick to post; otherwise the change
    // is posted here on its own.
    const bool editando = EmEdicao();
    if (!editando)
        it->Edit();
    it->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao.left(150));
    it->FieldByName(QStringLiteral("DescricaoRed"))->SetAsString(reduzida.left(100));
    if (!editando)
        it->Post();
    edtDescricao->setText(descricao);
}

void TManPreFaturamento::RemoverItemClick()
{
    if (m_pre.Itens()->IsEmpty())
        return;
    // Declining simply returns here, unlike Excluir, which aborts.
    if (Pergunta(QStringLiteral("Deseja realmente remover o item selecionado do Pre-Faturamento ?")) != IDYES)
        return;
    m_pre.RemoveItemPreFaturamento();
}

void TManPreFaturamento::ApagaContratoClick()
{
    TKxClientDataSet* k = m_pre.Contratos();
    TKxClientDataSet* it = m_pre.Itens();
    if (k->IsEmpty())
        return;
    // Declining aborts before anything is deleted.
    if (Pergunta(QStringLiteral("Voce deseja excluir este registro ?")) != IDYES)
        throw EKxAbort();
    if (it->IsEmpty())
        return;  // a contract whose lines were all deleted stays
    // Deletes the current item until the items dataset, as last filtered by MudouContrato, is
    // empty, then deletes the contract and resynchronises to the contract that becomes current.
    it->First();
    while (!it->IsEmpty())
        it->Delete();
    k->Delete();
    MudouContrato();
}

void TManPreFaturamento::AssociaProdutoSomador(const QString& produto)
{
    TKxClientDataSet* it = m_pre.Itens();
    // Needs a current item; with none, or with the cursor past the end, nothing is set.
    if (it->IsEmpty() || it->Eof())
        return;
    it->Edit();
    // Stores up to 30 characters of the product code, or clears it when the code is empty.
    it->FieldByName(QStringLiteral("ProdutoSomadorNota"))->SetAsString(produto.left(30));
    it->Post();
    // Moves to the next item so repeated clicks fill the lines one after another; at the end it
    // stays on the last line.
    it->Next();
    if (it->Eof())
        it->Last();
}
