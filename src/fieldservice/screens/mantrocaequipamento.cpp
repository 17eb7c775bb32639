/*
 * Runs the equipment exchange screen: machines and accessories that come back ("Entrada") are
 * listed beside the ones that go out in their place ("Saída"). The header fields are bound through
 * DS to the exchange's entry data set. The four grids are not data-bound; CarregaLinhas refills
 * them from the exchange's four line data sets after every change, and each row's first cell keeps
 * the line key in Qt::UserRole for ChaveAtual. Navigator operations are taken over in
 * ToolNavigator1BeforeManagerRec and sent to m_troca, and Abre then reloads the record. Buttons
 * and the action call their handlers through KxProtege.
 */
#include "mantrocaequipamento.h"

#include "checkacess.h"
#include "classequipamento.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconsequipamentos.h"
#include "trocaequipamento.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mantrocaequipamento {

// Search listing for the lookup page. It lists only entries whose FK_SaidaEquipamentoTroca is set,
// and %1 is filled with EmpresaDaSessao() in FormActivate. The aliases are the column captions.
// PK_ENTRADAEQUIPAMENTO is the first column, and it is the field named in
// LookUpForm->ReturnFromField.
const QString kSqlPesquisa = QStringLiteral(
    "SELECT EE.PK_ENTRADAEQUIPAMENTO ,CS.Numero as \"Nº Contrato\",          EE.DATAENTRADA as \"Data Entrada\",      "
    "                               EE.HORAENTRADA as \"Hora\", CLI.NOME as \"Cliente\",                      "
    "EE.FK_PEDIDO as \"Pedido\",EE.FK_SaidaEquipamentoTroca                  FROM MANENTRADAEQUIPAMENTO EE          "
    "                               join fatcontratoservico CS On (CS.PK_CONTRATOSERVICO = EE.FK_CONTRATOSERVICO) "
    "join ALLCLIFOR CLI On (CLI.PK_CLIFOR = CS.FK_CLIFOR)                  where ee.fk_saidaequipamentotroca is not  "
    "null and ee.fk_empresas =%1");

// Reads a quantity typed in the local style. Dots are dropped as thousands separators and the
// comma becomes the decimal point, so "1.234,5" becomes "1234.5". A dot is always removed, so
// "1.5" reads as 15. Empty or unparseable text gives zero instead of an error.
TKxDecimal Numero(const QLineEdit* campo)
{
    TKxDecimal valor;
    QString texto = campo->text().trimmed();
    texto.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (texto.isEmpty() || !TKxDecimal::TryParse(texto, &valor))
        return TKxDecimal::FromInt(0);
    return valor;
}

// Formats a BCD quantity for a grid cell. A null field gives an empty cell. Trailing zeros are
// trimmed only when there is a decimal point: "12.500" becomes "12,5" and "3.000" becomes "3".
// "100" has no dot, so it keeps its zeros.
QString Quantidade(TKxField* campo)
{
    if (campo->IsNull())
        return QString();
    QString s = campo->AsBCD().ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Builds a read-only grid with one selectable row at a time; the column count comes from the
// number of titles. The captions are only headers, and the cell contents come from the column list
// given to Preenche.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = new QTableWidget(0, titulos.size(), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Fills a grid from a line data set; the first column keeps the line's key.
void Preenche(QTableWidget* grade, TKxDataSet* dados, const char* chave, const QStringList& colunas)
{
    // Signals are blocked so currentCellChanged does not run AtualizaMedidores once per inserted
    // row and again at setCurrentCell. Callers must refresh the captions themselves afterwards, as
    // CarregaLinhas does.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(0);
    // An inactive data set leaves the grid empty; the rows were already cleared above.
    if (!dados->Active())
        return;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const int linha = grade->rowCount();
        grade->insertRow(linha);
        for (int c = 0; c < colunas.size(); ++c) {
            TKxField* campo = dados->FieldByName(colunas.at(c));
            // Any field whose name starts with QTDE is formatted by Quantidade, and every other
            // field is shown as trimmed text.
            const bool numero = colunas.at(c).startsWith(QLatin1String("QTDE"));
            auto* item = new QTableWidgetItem(numero ? Quantidade(campo) : campo->AsString().trimmed());
            // Only column 0 carries the key, read from the field named by chave. ChaveAtual reads
            // it back from the same column.
            if (c == 0)
                item->setData(Qt::UserRole, dados->FieldByName(QString::fromLatin1(chave))->AsLargeInt());
            grade->setItem(linha, c, item);
        }
    }
    // The last row becomes current. After an insert, the line just added is therefore selected,
    // and IncluiSaidaEquipamento and IncluiSaidaAcessorio pair the next "Saída" line with it.
    if (grade->rowCount() > 0)
        grade->setCurrentCell(grade->rowCount() - 1, 0);
}

// Returns 0 when no row is current or its first cell is missing. Callers treat any value of 0 or
// less as nothing selected.
qint64 ChaveAtual(QTableWidget* grade)
{
    const int linha = grade->currentRow();
    return linha >= 0 && grade->item(linha, 0) ? grade->item(linha, 0)->data(Qt::UserRole).toLongLong() : 0;
}

QPushButton* Botao(QWidget* pai, const QString& texto)
{
    return new QPushButton(texto, pai);
}

QLineEdit* Campo(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

} // namespace mantrocaequipamento

TmanTrocaEquipamento::TmanTrocaEquipamento(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_troca(std::make_unique<TTrocaEquipamento>())
{
    namespace mt = mantrocaequipamento;
    setObjectName(QStringLiteral("manTrocaEquipamento"));
    SetCaption(QStringLiteral("Troca de Equipamento"));
    // DS is bound to the exchange's entry data set, so the TLabelDBEdit fields below show and edit
    // the header of whichever exchange m_troca has open.
    DS = new TKxDataSource(this);
    DS->SetDataSet(m_troca->Entrada());

    // The search page picks an exchange by PK_ENTRADAEQUIPAMENTO. KxPageControlChange reads the
    // chosen key through TFinRegistro::ChaveEscolhida.
    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    LookUpForm->ReturnFromField = QStringLiteral("PK_ENTRADAEQUIPAMENTO");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pnlEdit = new QGroupBox(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grade = new QGridLayout(pnlEdit);
    FK_CLIFOR = TFinRegistro::Edit(pnlEdit, "FK_CLIFOR", QStringLiteral("Cliente"), DS, "FK_CLIFOR");
    FK_CLIFOR->SetReadOnly(true);
    DATAENTRADA = TFinRegistro::Edit(pnlEdit, "DATAENTRADA", QStringLiteral("Data "), DS, "DATAENTRADA");
    HORAENTRADA = TFinRegistro::Edit(pnlEdit, "HORAENTRADA", QStringLiteral("Hora"), DS, "HORAENTRADA");
    HORAENTRADA->SetReadOnly(true);
    MOTORISTA = TFinRegistro::Edit(pnlEdit, "MOTORISTA", QStringLiteral("MOTORISTA"), DS, "MOTORISTA");
    OBS = TFinRegistro::Edit(pnlEdit, "OBS", QStringLiteral("Observação"), DS, "OBS");
    // The contract comes from the machine or accessory chosen: shown, not typed.
    ldbFK_CONTRATOSERVICO = mt::Campo(pnlEdit, "ldbFK_CONTRATOSERVICO");
    ldbFK_CONTRATOSERVICO->setReadOnly(true);
    grade->addWidget(FK_CLIFOR, 0, 0);
    grade->addWidget(DATAENTRADA, 0, 1);
    grade->addWidget(HORAENTRADA, 0, 2);
    grade->addWidget(new QLabel(QStringLiteral("Contrato"), pnlEdit), 0, 3);
    grade->addWidget(ldbFK_CONTRATOSERVICO, 0, 4);
    grade->addWidget(MOTORISTA, 1, 0, 1, 2);
    grade->addWidget(OBS, 1, 2, 1, 3);
    pagina->addWidget(pnlEdit);

    pgcItens = new QTabWidget(KxPagDados);
    pgcItens->setObjectName(QStringLiteral("pgcItens"));
    auto* tsEquipamentos = new QWidget(pgcItens);
    auto* layEquip = new QHBoxLayout(tsEquipamentos);
    // Machines.
    gbEntradaEquipamento = new QGroupBox(QStringLiteral("Entrada"), tsEquipamentos);
    {
        auto* l = new QGridLayout(gbEntradaEquipamento);
        // The captions follow the column lists in CarregaLinhas. AtualizaMedidores reads column 0
        // (the equipment) and ConsultaEquipamento reads column 1 (the product), so reordering the
        // columns changes both.
        dbgEntradaEquipamento = mt::Grade(gbEntradaEquipamento, "dbgEntradaEquipamento",
                                          {QStringLiteral("Equipamento"), QStringLiteral("Produto"),
                                           QStringLiteral("Unidade"), QStringLiteral("Local de Estoque"),
                                           QStringLiteral("Qtde. Controle Entrada")});
        ldbFk_EquipamentoEntrada = mt::Campo(gbEntradaEquipamento, "ldbFk_EquipamentoEntrada");
        lblQtdeControleEntrada = new QLabel(QStringLiteral("Qtde. Controle Entrada"), gbEntradaEquipamento);
        QTDECONTROLEENTRADA = mt::Campo(gbEntradaEquipamento, "QTDECONTROLEENTRADA");
        btIncluirEntradaEquipamento = mt::Botao(gbEntradaEquipamento, QStringLiteral("Incluir"));
        btExcluirEntradaEquipamento = mt::Botao(gbEntradaEquipamento, QStringLiteral("Excluir"));
        l->addWidget(dbgEntradaEquipamento, 0, 0, 1, 4);
        l->addWidget(new QLabel(QStringLiteral("Equipamento"), gbEntradaEquipamento), 1, 0);
        l->addWidget(lblQtdeControleEntrada, 1, 1);
        l->addWidget(ldbFk_EquipamentoEntrada, 2, 0);
        l->addWidget(QTDECONTROLEENTRADA, 2, 1);
        l->addWidget(btIncluirEntradaEquipamento, 2, 2);
        l->addWidget(btExcluirEntradaEquipamento, 2, 3);
    }
    gbSaidaEquipamento = new QGroupBox(QStringLiteral(" Saída "), tsEquipamentos);
    {
        auto* l = new QGridLayout(gbSaidaEquipamento);
        dbgSaidaEquipamento = mt::Grade(gbSaidaEquipamento, "dbgSaidaEquipamento",
                                        {QStringLiteral("Equipamento"), QStringLiteral("Produto"),
                                         QStringLiteral("Unidade"), QStringLiteral("Local de Estoque"),
                                         QStringLiteral("Qtde Controle Saida")});
        ldbFk_EquipamentoSaida = mt::Campo(gbSaidaEquipamento, "ldbFk_EquipamentoSaida");
        lblQtdeControleSaida = new QLabel(QStringLiteral("Qtde Controle Saida"), gbSaidaEquipamento);
        QTDECONTROLESAIDA = mt::Campo(gbSaidaEquipamento, "QTDECONTROLESAIDA");
        btIncluirSaidaEquipamento = mt::Botao(gbSaidaEquipamento, QStringLiteral("Incluir"));
        btExcluirSaidaEquipamento = mt::Botao(gbSaidaEquipamento, QStringLiteral("Excluir"));
        btnConsultaEquipamento = mt::Botao(gbSaidaEquipamento, QStringLiteral("&Consulta do Equipamento"));
        btnConsultaEquipamento->setToolTip(QStringLiteral("consulta equipamento ..."));
        l->addWidget(dbgSaidaEquipamento, 0, 0, 1, 4);
        l->addWidget(new QLabel(QStringLiteral("Equipamento"), gbSaidaEquipamento), 1, 0);
        l->addWidget(lblQtdeControleSaida, 1, 1);
        l->addWidget(ldbFk_EquipamentoSaida, 2, 0);
        l->addWidget(QTDECONTROLESAIDA, 2, 1);
        l->addWidget(btIncluirSaidaEquipamento, 2, 2);
        l->addWidget(btExcluirSaidaEquipamento, 2, 3);
        l->addWidget(btnConsultaEquipamento, 3, 0, 1, 2);
    }
    layEquip->addWidget(gbEntradaEquipamento);
    layEquip->addWidget(gbSaidaEquipamento);
    pgcItens->addTab(tsEquipamentos, QStringLiteral("Equipamentos"));

    auto* tsAcessorios = new QWidget(pgcItens);
    auto* layAcess = new QHBoxLayout(tsAcessorios);
    gbEntradaAcessorio = new QGroupBox(QStringLiteral("Entrada"), tsAcessorios);
    {
        auto* l = new QGridLayout(gbEntradaAcessorio);
        dbgEntradaAcessorio = mt::Grade(gbEntradaAcessorio, "dbgEntradaAcessorio",
                                        {QStringLiteral("Código do Acessório"), QStringLiteral("Unidade"),
                                         QStringLiteral("Local de Estoque"), QStringLiteral("Quantidade")});
        // Unlike the other item inputs, this is a combo: CarregaAcessoriosSaida fills it with
        // accessory lines still out, each holding its line key as item data.
        ldbFK_AcessorioEntrada = new QComboBox(gbEntradaAcessorio);
        ldbFK_AcessorioEntrada->setObjectName(QStringLiteral("ldbFK_AcessorioEntrada"));
        QTDEENTRADA = mt::Campo(gbEntradaAcessorio, "QTDEENTRADA");
        btIncluirEntradaAcessorio = mt::Botao(gbEntradaAcessorio, QStringLiteral("Incluir"));
        btExcluirEntradaAcessorio = mt::Botao(gbEntradaAcessorio, QStringLiteral("Excluir"));
        l->addWidget(dbgEntradaAcessorio, 0, 0, 1, 4);
        l->addWidget(new QLabel(QStringLiteral("Código do Acessório"), gbEntradaAcessorio), 1, 0);
        l->addWidget(new QLabel(QStringLiteral("Quantidade"), gbEntradaAcessorio), 1, 1);
        l->addWidget(ldbFK_AcessorioEntrada, 2, 0);
        l->addWidget(QTDEENTRADA, 2, 1);
        l->addWidget(btIncluirEntradaAcessorio, 2, 2);
        l->addWidget(btExcluirEntradaAcessorio, 2, 3);
    }
    gbSaidaAcessorio = new QGroupBox(QStringLiteral("Saida"), tsAcessorios);
    {
        auto* l = new QGridLayout(gbSaidaAcessorio);
        dbgSaidaAcessorio = mt::Grade(gbSaidaAcessorio, "dbgSaidaAcessorio",
                                      {QStringLiteral("Código do Acessório"), QStringLiteral("Unidade"),
                                       QStringLiteral("Local de Estoque"), QStringLiteral("Quantidade")});
        ldbFK_ACESSORIOSaida = mt::Campo(gbSaidaAcessorio, "ldbFK_ACESSORIOSaida");
        QTDESAIDA = mt::Campo(gbSaidaAcessorio, "QTDESAIDA");
        btIncluirSaidaAcessorio = mt::Botao(gbSaidaAcessorio, QStringLiteral("Incluir"));
        btExcluirSaidaAcessorio = mt::Botao(gbSaidaAcessorio, QStringLiteral("Excluir"));
        l->addWidget(dbgSaidaAcessorio, 0, 0, 1, 4);
        l->addWidget(new QLabel(QStringLiteral("Código do Acessório"), gbSaidaAcessorio), 1, 0);
        l->addWidget(new QLabel(QStringLiteral("Quantidade"), gbSaidaAcessorio), 1, 1);
        l->addWidget(ldbFK_ACESSORIOSaida, 2, 0);
        l->addWidget(QTDESAIDA, 2, 1);
        l->addWidget(btIncluirSaidaAcessorio, 2, 2);
        l->addWidget(btExcluirSaidaAcessorio, 2, 3);
    }
    layAcess->addWidget(gbEntradaAcessorio);
    layAcess->addWidget(gbSaidaAcessorio);
    pgcItens->addTab(tsAcessorios, QStringLiteral("Acessórios"));
    pagina->addWidget(pgcItens);

    auto* botoes = new QHBoxLayout();
    btnGerarPedidoSaidaEntrada = new QPushButton(QStringLiteral("&Gerar Pedidos"), KxPagDados);
    btnGerarPedidoSaidaEntrada->setObjectName(QStringLiteral("btnGerarPedidoSaidaEntrada"));
    btnGerarPedidoSaidaEntrada->setToolTip(QStringLiteral("gerar pedido de entrada e/ou saída"));
    btnGerarNota = new QPushButton(QStringLiteral("&Gerar Nota"), KxPagDados);
    btnGerarNota->setObjectName(QStringLiteral("btnGerarNota"));
    botoes->addStretch();
    botoes->addWidget(btnGerarPedidoSaidaEntrada);
    botoes->addWidget(btnGerarNota);
    pagina->addLayout(botoes);

    actAtualizarTrocas = new QAction(QStringLiteral("Atualizar Trocas"), this);
    actAtualizarTrocas->setObjectName(QStringLiteral("actAtualizarTrocas"));

    // Every add, delete and generate handler runs inside KxProtege, including the EKxError thrown
    // when no "Entrada" row is selected.
    connect(btIncluirEntradaEquipamento, &QPushButton::clicked, this,
            [this] { KxProtege([&] { IncluiEntradaEquipamento(); }); });
    connect(btIncluirSaidaEquipamento, &QPushButton::clicked, this,
            [this] { KxProtege([&] { IncluiSaidaEquipamento(); }); });
    connect(btIncluirEntradaAcessorio, &QPushButton::clicked, this,
            [this] { KxProtege([&] { IncluiEntradaAcessorio(); }); });
    connect(btIncluirSaidaAcessorio, &QPushButton::clicked, this,
            [this] { KxProtege([&] { IncluiSaidaAcessorio(); }); });
    connect(btExcluirEntradaEquipamento, &QPushButton::clicked, this,
            [this] { KxProtege([&] { ExcluiLinha(dbgEntradaEquipamento); }); });
    connect(btExcluirSaidaEquipamento, &QPushButton::clicked, this,
            [this] { KxProtege([&] { ExcluiLinha(dbgSaidaEquipamento); }); });
    connect(btExcluirEntradaAcessorio, &QPushButton::clicked, this,
            [this] { KxProtege([&] { ExcluiLinha(dbgEntradaAcessorio); }); });
    connect(btExcluirSaidaAcessorio, &QPushButton::clicked, this,
            [this] { KxProtege([&] { ExcluiLinha(dbgSaidaAcessorio); }); });
    connect(btnConsultaEquipamento, &QPushButton::clicked, this, [this] { KxProtege([&] { ConsultaEquipamento(); }); });
    connect(btnGerarPedidoSaidaEntrada, &QPushButton::clicked, this, [this] { KxProtege([&] { GerarPedidos(); }); });
    connect(btnGerarNota, &QPushButton::clicked, this, [this] { KxProtege([&] { GerarNota(); }); });
    connect(actAtualizarTrocas, &QAction::triggered, this, [this] { KxProtege([&] { AtualizarTrocas(); }); });
    // Moving the current row in either machine grid renames the meter caption for that side. These
    // two connections are not wrapped in KxProtege.
    connect(dbgEntradaEquipamento, &QTableWidget::currentCellChanged, this, [this] { AtualizaMedidores(); });
    connect(dbgSaidaEquipamento, &QTableWidget::currentCellChanged, this, [this] { AtualizaMedidores(); });
}

TmanTrocaEquipamento::~TmanTrocaEquipamento() = default;

void TmanTrocaEquipamento::FormCreate()
{
    // The base setup runs first; the navigator, page control and access check used below are set
    // up there.
    TFormPadraoSql::FormCreate();
    // The navigator drives the entry data set, and ToolNavigator1BeforeManagerRec intercepts its
    // operations.
    ToolNavigator1->SetKxDataSet(m_troca->Entrada());
    ToolNavigator1->AddButton(actAtualizarTrocas);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pgcItens->setCurrentIndex(0);
    HabilitaEdicao(false);
    // Who may make the notes makes them in place of the orders.
    TCheckAcess* acesso = CheckAcess();
    // With no access checker, an inactive one, or no "actGerarNotaNova" right, nota is false and
    // only the orders button is shown. Exactly one of the two buttons is visible.
    const bool nota = acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actGerarNotaNova"));
    btnGerarNota->setVisible(nota);
    btnGerarPedidoSaidaEntrada->setVisible(!nota);
    AtualizaBotoes();
}

void TmanTrocaEquipamento::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search SQL gets the session company. The m_pesquisaCriada flag is passed along with it
    // to AbrePesquisa.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               mantrocaequipamento::kSqlPesquisa.arg(TFinRegistro::EmpresaDaSessao()));
}

void TmanTrocaEquipamento::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the event is ignored and the window stays open.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // m_troca->Cancela() runs before the base close handling, so whatever the exchange has pending
    // is cancelled first.
    m_troca->Cancela();
    TFormPadraoSql::closeEvent(event);
}

void TmanTrocaEquipamento::HabilitaEdicao(bool editando)
{
    // Disables the header panel and all four item group boxes together, including the buttons
    // inside them.
    pnlEdit->setEnabled(editando);
    for (QGroupBox* g : {gbEntradaEquipamento, gbSaidaEquipamento, gbEntradaAcessorio, gbSaidaAcessorio})
        g->setEnabled(editando);
    // The consultation stays at hand outside the edit too.
    btnConsultaEquipamento->setEnabled(true);
    // Entering edit reloads the combo, so it follows the current contract and client filters in
    // CarregaAcessoriosSaida.
    if (editando)
        CarregaAcessoriosSaida();
}

void TmanTrocaEquipamento::AtualizaBotoes()
{
    const qint64 entrada = m_troca->Chave();
    bool pedido = false;
    if (entrada > 0) {
        // A null FK_PEDIDO counts as 0, meaning no order.
        const qint64 chave = m_troca->Entrada()->FieldByName(QStringLiteral("FK_PEDIDO"))->IsNull()
                                 ? 0
                                 : m_troca->Entrada()->FieldByName(QStringLiteral("FK_PEDIDO"))->AsLargeInt();
        // The orders button is disabled only when the exchange has an order key and that order
        // still exists in FATPEDIDO for the session company. With no record open, or with a
        // dangling key, the button stays enabled.
        pedido = chave > 0 && !kxsql::Select(TKxConnection::GetDefault(),
                                             QStringLiteral("SELECT PK_PEDIDO FROM FATPEDIDO WHERE FK_EMPRESAS = :E "
                                                            "AND PK_PEDIDO = :P"),
                                             {{QStringLiteral("E"), TFinRegistro::EmpresaDaSessao()},
                                              {QStringLiteral("P"), chave}})
                                     .isEmpty();
    }
    btnGerarPedidoSaidaEntrada->setEnabled(!pedido);
    const qint64 contrato = m_troca->Contrato();
    QString numero;
    if (contrato > 0) {
        const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                          QStringLiteral("SELECT NUMERO FROM FATCONTRATOSERVICO WHERE "
                                                         "PK_CONTRATOSERVICO = :C"),
                                          {{QStringLiteral("C"), contrato}});
        // Shows the contract's NUMERO. If no row matches, the raw key is shown instead, so
        // contract 42 with no row appears as "42".
        numero = linhas.isEmpty() ? QString::number(contrato) : kxsql::Text(linhas.first().value(0)).trimmed();
    }
    // With no contract (0 or less) the field is cleared.
    ldbFK_CONTRATOSERVICO->setText(numero);
}

void TmanTrocaEquipamento::AtualizaMedidores()
{
    // The meter captions take the kind of meter of the current machine, when it has one.
    auto nome = [](QTableWidget* grade, QLabel* rotulo, const QString& padrao) {
        const int linha = grade->currentRow();
        QString medidor;
        if (linha >= 0 && grade->item(linha, 0))
            medidor = TEntidadeCustom::Create<TClassEquipamento>()->NomeMedidor(grade->item(linha, 0)->text()).trimmed();
        // The caption is capitalised, so a meter name "HORIMETRO" shows as "Horimetro". An empty
        // name or no current row falls back to the default caption.
        rotulo->setText(medidor.isEmpty() ? padrao : medidor.left(1).toUpper() + medidor.mid(1).toLower());
    };
    nome(dbgEntradaEquipamento, lblQtdeControleEntrada, QStringLiteral("Qtde. Controle Entrada"));
    nome(dbgSaidaEquipamento, lblQtdeControleSaida, QStringLiteral("Qtde Controle Saida"));
}

void TmanTrocaEquipamento::CarregaLinhas()
{
    namespace mt = mantrocaequipamento;
    // All four grids are refilled first, because AtualizaMedidores reads their current rows.
    // AtualizaBotoes runs last and reads the reopened header.
    mt::Preenche(dbgEntradaEquipamento, m_troca->MaquinasEntrada(), "PK_ENTRADAEQUIPAMENTOITEM",
                 {QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("FK_UNIDADEFISICA"),
                  QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("QTDECONTROLEENTRADA")});
    mt::Preenche(dbgSaidaEquipamento, m_troca->MaquinasSaida(), "PK_SAIDAEQUIPAMENTOITEM",
                 {QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("FK_PRODUTO"), QStringLiteral("FK_UNIDADEFISICA"),
                  QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("QTDECONTROLESAIDA")});
    mt::Preenche(dbgEntradaAcessorio, m_troca->AcessoriosEntrada(), "PK_ENTRADAACESSORIOITEM",
                 {QStringLiteral("FK_ACESSORIO"), QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE"),
                  QStringLiteral("QTDEENTRADA")});
    mt::Preenche(dbgSaidaAcessorio, m_troca->AcessoriosSaida(), "PK_SAIDAACESSORIOITEM",
                 {QStringLiteral("FK_ACESSORIO"), QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_LOCALESTOQUE"),
                  QStringLiteral("QTDESAIDA")});
    AtualizaMedidores();
    AtualizaBotoes();
}

void TmanTrocaEquipamento::CarregaAcessoriosSaida()
{
    ldbFK_AcessorioEntrada->clear();
    // These base conditions are fixed; the contract and client filters below are added only when
    // the exchange has a positive key for each.
    QString sql = QStringLiteral(
        "SELECT PK_SAIDAACESSORIOITEM, FK_PRODUTO, DESCRICAORED, NUMERO, QTDESAIDA FROM VIEWSAIDAACESSORIO WHERE "
        "TIPOCONTRATOSERVICO = 'C' AND FK_STATUSCONTRATOSERVICO = 5 AND SITUACAO = 'S' AND FK_EMPRESAS = :E");
    QVariantMap params{{QStringLiteral("E"), TFinRegistro::EmpresaDaSessao()}};
    if (m_troca->Contrato() > 0) {
        sql += QStringLiteral(" AND FK_CONTRATOSERVICO = :C");
        params.insert(QStringLiteral("C"), m_troca->Contrato());
    }
    if (m_troca->Cliente() > 0) {
        sql += QStringLiteral(" AND FK_CLIFOR = :F");
        params.insert(QStringLiteral("F"), m_troca->Cliente());
    }
    // Rows are ordered by line key. Each item shows "product - short description (contract
    // number)" and stores PK_SAIDAACESSORIOITEM as its data.
    for (const kxsql::TRow& r : kxsql::Select(TKxConnection::GetDefault(),
                                              sql + QStringLiteral(" ORDER BY PK_SAIDAACESSORIOITEM"), params))
        ldbFK_AcessorioEntrada->addItem(QStringLiteral("%1 - %2 (%3)")
                                            .arg(kxsql::Text(r.value(1)).trimmed(), kxsql::Text(r.value(2)).trimmed(),
                                                 kxsql::Text(r.value(3)).trimmed()),
                                        kxsql::Key(r.value(0)));
    // The first line is preselected. An empty list leaves index -1, and IncluiEntradaAcessorio
    // then passes 0.
    ldbFK_AcessorioEntrada->setCurrentIndex(ldbFK_AcessorioEntrada->count() > 0 ? 0 : -1);
}

void TmanTrocaEquipamento::Abre(qint64 entrada)
{
    // Any key of 0 or less is passed on as -1.
    m_troca->Abre(entrada > 0 ? entrada : -1);
    // Opening always returns to the machines tab, reloads grids, captions and buttons, and leaves
    // the form read-only.
    pgcItens->setCurrentIndex(0);
    CarregaLinhas();
    HabilitaEdicao(false);
}

void TmanTrocaEquipamento::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Leaving the data page empties the exchange and the grids. Edit enabling is not touched here.
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_troca->Abre(-1);
        CarregaLinhas();
        return;
    }
    // Entering the data page opens the record chosen in the search.
    KxProtege([&] {
        // The exchange just kept stays open when nothing was chosen in the search.
        const qint64 escolhida = TFinRegistro::ChaveEscolhida(LookUpForm);
        // If no record was chosen (key 0 or less), the key m_troca already holds is reopened.
        Abre(escolhida > 0 ? escolhida : m_troca->Chave());
    });
}

bool TmanTrocaEquipamento::KxPageControlChanging()
{
    // Both checks must pass; PermiteSairEdicao is consulted only when the base allows the change.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanTrocaEquipamento::IncluiEntradaEquipamento()
{
    // The typed equipment text and parsed quantity go to the exchange. Any validation or exception
    // comes from AdicionaEntradaMaquina, before the inputs are cleared.
    m_troca->AdicionaEntradaMaquina(ldbFk_EquipamentoEntrada->text(),
                                    mantrocaequipamento::Numero(QTDECONTROLEENTRADA));
    ldbFk_EquipamentoEntrada->clear();
    QTDECONTROLEENTRADA->clear();
    CarregaLinhas();
    // The combo is reloaded because its filters use Contrato() and Cliente(); after this addition
    // it follows whatever contract and client the exchange now has.
    CarregaAcessoriosSaida();
    // Focus moves to the "Saída" machine input. The new entry row is current, so the next outgoing
    // machine pairs with it.
    ldbFk_EquipamentoSaida->setFocus();
}

void TmanTrocaEquipamento::IncluiSaidaEquipamento()
{
    // Goes out in place of the machine that came back and has none yet: the current one.
    const qint64 linha = mantrocaequipamento::ChaveAtual(dbgEntradaEquipamento);
    // With no "Entrada" row selected, the throw stops the handler before anything is added.
    if (linha <= 0)
        throw EKxError(QStringLiteral("-Informe primeiro o equipamento de \"Entrada\"."));
    m_troca->AdicionaSaidaMaquina(linha, ldbFk_EquipamentoSaida->text(),
                                  mantrocaequipamento::Numero(QTDECONTROLESAIDA));
    ldbFk_EquipamentoSaida->clear();
    QTDECONTROLESAIDA->clear();
    CarregaLinhas();
}

void TmanTrocaEquipamento::IncluiEntradaAcessorio()
{
    // With an empty combo the index is -1, so 0 is passed as the outgoing line.
    const qint64 saida = ldbFK_AcessorioEntrada->currentIndex() >= 0
                             ? ldbFK_AcessorioEntrada->currentData().toLongLong()
                             : 0;
    m_troca->AdicionaEntradaAcessorio(saida, mantrocaequipamento::Numero(QTDEENTRADA));
    // The combo keeps its choice; only the quantity is cleared.
    QTDEENTRADA->clear();
    CarregaLinhas();
    ldbFK_ACESSORIOSaida->setFocus();
}

void TmanTrocaEquipamento::IncluiSaidaAcessorio()
{
    // The outgoing accessory pairs with the current "Entrada" accessory row, which Preenche leaves
    // on the last row added.
    const qint64 linha = mantrocaequipamento::ChaveAtual(dbgEntradaAcessorio);
    if (linha <= 0)
        throw EKxError(QStringLiteral("-Informe primeiro o acessório de \"Entrada\"."));
    m_troca->AdicionaSaidaAcessorio(linha, ldbFK_ACESSORIOSaida->text(), mantrocaequipamento::Numero(QTDESAIDA));
    ldbFK_ACESSORIOSaida->clear();
    QTDESAIDA->clear();
    CarregaLinhas();
}

void TmanTrocaEquipamento::ExcluiLinha(QTableWidget* grade)
{
    const qint64 linha = mantrocaequipamento::ChaveAtual(grade);
    // With nothing selected, the click does nothing and no question is asked.
    if (linha <= 0)
        return;
    if (Pergunta(QStringLiteral("Confirma Exclusão?")) != IDYES)
        return;
    // The grid's identity picks the delete call. Any grid other than the first three goes to
    // ExcluiSaidaAcessorio.
    if (grade == dbgEntradaEquipamento)
        m_troca->ExcluiEntradaMaquina(linha);
    else if (grade == dbgSaidaEquipamento)
        m_troca->ExcluiSaidaMaquina(linha);
    else if (grade == dbgEntradaAcessorio)
        m_troca->ExcluiEntradaAcessorio(linha);
    else
        m_troca->ExcluiSaidaAcessorio(linha);
    CarregaLinhas();
}

void TmanTrocaEquipamento::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The base handler decides first. Only operations it left trapped are taken over here.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The exchange keeps its own transaction: each operation runs here, whole.
    trap = false;
    KxProtege([&] {
        switch (operation) {
        case kxNavNovo:
            m_troca->Novo();
            CarregaLinhas();
            HabilitaEdicao(true);
            // A new record has no order yet, so generating orders is disabled until it is saved
            // and reopened.
            btnGerarPedidoSaidaEntrada->setEnabled(false);
            MOTORISTA->setFocus();
            break;
        case kxNavEditar:
            m_troca->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar:
            // The confirmation is passed as a callback. Only a true result from Exclui shows the
            // message and clears the screen.
            if (m_troca->Exclui(
                    [] { return Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro ?")) == IDYES; })) {
                Mensagem(QStringLiteral("Exclusão Realizada !"));
                Abre(-1);
            }
            break;
        case kxNavGravar:
            // If Grava throws, the later steps are skipped, so the form stays editable with its
            // lines.
            m_troca->Grava();
            HabilitaEdicao(false);
            // Reopening by Chave() reloads the saved record from its data sets and refreshes the
            // buttons.
            Abre(m_troca->Chave());
            break;
        case kxNavCancelar:
            m_troca->Cancela();
            HabilitaEdicao(false);
            Abre(m_troca->Chave());
            break;
        default:
            trap = true;
            break;
        }
    });
}

void TmanTrocaEquipamento::GerarPedidos()
{
    // The confirmation is asked before the edit check, so an unsaved record gets the question and
    // then the warning.
    if (Pergunta(QStringLiteral("Confirma \"Criação de Pedidos\" ?")) != IDYES)
        return;
    if (m_troca->EmEdicao()) {
        Mensagem(QStringLiteral("Antes de gerar Pedido grave as informações!"));
        return;
    }
    const qint64 entrada = m_troca->Chave();
    // With no saved exchange open, nothing happens and no message is shown.
    if (entrada <= 0)
        return;
    TTrocaEquipamento::GeraPedidos(entrada);
    Mensagem(QStringLiteral("Pedido ") + QStringLiteral("Entrada") + QStringLiteral(" e Saída") +
             QStringLiteral(" gerado com Sucesso !"));
    // Reopening makes AtualizaBotoes check FK_PEDIDO against FATPEDIDO again.
    Abre(entrada);
}

void TmanTrocaEquipamento::GerarNota()
{
    if (Pergunta(QStringLiteral("Confirma \"Criação das notas\"?")) != IDYES)
        return;
    // Uses the same guards as GerarPedidos: confirmation first, then unsaved edits, then a missing
    // key.
    if (m_troca->EmEdicao()) {
        Mensagem(QStringLiteral("Antes de gerar Pedido grave as informações!"));
        return;
    }
    const qint64 entrada = m_troca->Chave();
    if (entrada <= 0)
        return;
    // Nothing is reloaded after the notes are generated; the open record stays as it was.
    TTrocaEquipamento::GeraNotasTroca(entrada);
    Mensagem(QStringLiteral(" Nota gerada com sucesso "));
}

void TmanTrocaEquipamento::AtualizarTrocas()
{
    // Refreshes exchanges through the static TTrocaEquipamento call and is not tied to the open
    // record.
    TTrocaEquipamento::AtualizarTrocas();
    // The open record is reloaded only when saved and not being edited, so an edit in progress is
    // never reopened over.
    if (m_troca->Chave() > 0 && !m_troca->EmEdicao())
        Abre(m_troca->Chave());
}

void TmanTrocaEquipamento::ConsultaEquipamento()
{
    QString produto;
    const int linha = dbgSaidaEquipamento->currentRow();
    // Takes the product from column 1 of the current "Saída" machine row, cut to 30 characters.
    // With no row it is left empty.
    if (linha >= 0 && dbgSaidaEquipamento->item(linha, 1))
        produto = dbgSaidaEquipamento->item(linha, 1)->text().left(30);
    // The query form lives on the stack and ends when this method returns, so an ExecutaConsulta
    // hook must not keep the pointer.
    TmanConsEquipamentos consulta(this);
    consulta.CreateForm();
    consulta.Empresa = TFinRegistro::EmpresaDaSessao();
    consulta.Produto = produto;
    // When set, the ExecutaConsulta hook replaces the modal exec.
    if (ExecutaConsulta)
        ExecutaConsulta(&consulta);
    else
        consulta.exec();
}
