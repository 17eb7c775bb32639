/*
 * Maintains equipment exits bound to a service contract: a search page lists the session company's
 * exits, and opening one loads it into the TSaidaEquipamento held in m_saida and fills dbg with
 * the contract's items. Moving through dbg selects the equipment or accessory tab, loads the
 * item's stock places and rebuilds the line grids through MostraLinhas from m_saida's datasets,
 * filtered by exit and item. New, edit, delete, save and cancel from the navigator are carried out
 * here on m_saida rather than by the base form, and each is followed by reloading the grids. The
 * exit also produces a shipment note through an application action and prints the T.E.T. report on
 * a chosen printer.
 */
#include "mansaidaequipamento.h"

#include "checkacess.h"
#include "dlgselprinter.h"
#include "dm.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconsequipamentos.h"
#include "manequipamentoentrega.h"
#include "notasaida.h"
#include "saidaequipamento.h"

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

namespace mansaidaequipamento {

// Read-only grid with one whole-row selection at a time, the shape every grid of this screen uses.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* grade = new QTableWidget(0, int(titulos.size()), pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    return grade;
}

// The key is stored in Qt::UserRole only when given; the default empty QVariant leaves the cell
// without one.
void Celula(QTableWidget* grade, int linha, int coluna, const QString& texto, const QVariant& chave = {})
{
    auto* item = new QTableWidgetItem(texto);
    if (chave.isValid())
        item->setData(Qt::UserRole, chave);
    grade->setItem(linha, coluna, item);
}

// Returns the key kept in column 0 of the current row, or 0 when there is no current row or no
// cell; callers read 0 as "nothing chosen".
qint64 Chave(const QTableWidget* grade)
{
    const int linha = grade->currentRow();
    if (linha < 0 || !grade->item(linha, 0))
        return 0;
    return grade->item(linha, 0)->data(Qt::UserRole).toLongLong();
}

// Declared ahead so the field overload below can call the decimal one.
QString Quantidade(const TKxDecimal& valor);

// A null field shows as an empty cell rather than "0".
QString Quantidade(TKxField* campo)
{
    return campo->IsNull() ? QString() : Quantidade(campo->AsBCD());
}

// Drops trailing zeros only after a decimal point and then writes a comma: "12.500" becomes
// "12,5", "3.000" becomes "3", while "100" has no point and stays "100".
QString Quantidade(const TKxDecimal& valor)
{
    QString s = valor.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Text that does not parse, including empty text, is read as zero instead of raising an error.
TKxDecimal Decimal(const QLineEdit* edit)
{
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(edit->text().trimmed(), &valor))
        return TKxDecimal::FromInt(0);
    return valor;
}

// "S" reads as NORMAL, any other non-empty code as TROCA, and an empty code stays empty.
QString Motivo(const QString& motivo)
{
    if (motivo.isEmpty())
        return QString();
    return motivo == QLatin1String("S") ? QStringLiteral("NORMAL") : QStringLiteral("TROCA");
}

// Runs the outgoing-note screen on the note, modal, through its action.
void ExecutaNotaSaida(TNotaSaida* nota)
{
    // DM() may be null; without the action the user gets a message through the '-' prefix that
    // Protegido strips.
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actgerarNotaNova")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de notas de saída não está disponível."));
    // The note and the "MODAL" marker travel on the shared action, so both are cleared after the
    // trigger, both on success and when it throws, leaving the action as it was for its other
    // users.
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        acao->setData(0);
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(0);
}

// Ends at "WHERE SAI.FK_EMPRESAS = " and gets the company number appended in FormActivate. The
// inner joins leave out exits without a matching client or contract; the left join keeps exits
// with no order, with an empty "Pedido".
const QString kSqlPesquisaSaida = QStringLiteral(
    "SELECT SAI.PK_SAIDAEQUIPAMENTO as \"Código Saída\", SAI.DATASAIDA as \"Data Saída\", SAI.HORASAIDA as "
    "\"Hora\", CLI.NOME as \"Cliente\", CONT.NUMERO as \"Número Contrato\", SAI.FK_TECNICO as \"Técnico\", f.Numero "
    "as \"Pedido\" FROM MANSAIDAEQUIPAMENTO SAI JOIN ALLCLIFOR CLI ON (CLI.PK_CLIFOR = SAI.FK_CLIFOR) JOIN "
    "fatcontratoservico CONT ON (SAI.FK_CONTRATOSERVICO=CONT.PK_CONTRATOSERVICO) LEFT JOIN FatPedido F ON "
    "(F.PK_Pedido = Sai.FK_Pedido) WHERE SAI.FK_EMPRESAS = ");

} // namespace mansaidaequipamento

using namespace mansaidaequipamento;

TmanSaidaEquipamento::TmanSaidaEquipamento(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_saida(std::make_unique<TSaidaEquipamento>())
    , m_impressora(std::make_unique<TKxPrinterText>())
{
    setObjectName(QStringLiteral("manSaidaEquipamento"));
    SetCaption(QStringLiteral("Saída de Equipamento"));
    // GeraNotaRemessa calls the note screen through ExecutaNota, which starts out as the DM action
    // route and can be replaced.
    ExecutaNota = &ExecutaNotaSaida;
    dsSaida = new TKxDataSource(this);
    // The data-aware edits follow whatever row the header dataset of m_saida holds.
    dsSaida->SetDataSet(m_saida->Cabecalho());

    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    // Must match the "Código Saída" alias of kSqlPesquisaSaida, or the search returns no key.
    LookUpForm->ReturnFromField = QStringLiteral("Código Saída");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grade = new QGridLayout(pnlCabecalho);
    auto* rotulo = new QLabel(QStringLiteral("Contrato"), pnlCabecalho);
    // The contract combo is not bound to dsSaida; Abre and the new-record path fill it by hand
    // with the contract key as item data.
    FK_CONTRATOSERVICO = new QComboBox(pnlCabecalho);
    FK_CONTRATOSERVICO->setObjectName(QStringLiteral("FK_CONTRATOSERVICO"));
    FK_CLIFOR = TFinRegistro::Edit(pnlCabecalho, "FK_CLIFOR", QStringLiteral("Cliente"), dsSaida, "FK_CLIFOR");
    FK_CLIFOR->SetReadOnly(true);
    DATASAIDA = TFinRegistro::Edit(pnlCabecalho, "DATASAIDA", QStringLiteral("Data Saída"), dsSaida, "DATASAIDA");
    HORASAIDA = TFinRegistro::Edit(pnlCabecalho, "HORASAIDA", QStringLiteral("Hora"), dsSaida, "HORASAIDA");
    DataUltimoFaturamento = TFinRegistro::Edit(pnlCabecalho, "DataUltimoFaturamento",
                                               QStringLiteral("Data Último Faturamento"), dsSaida,
                                               "DATAULTIMOFATURAMENTO");
    DataUltimoFaturamento->SetReadOnly(true);
    MOTORISTA = TFinRegistro::Edit(pnlCabecalho, "MOTORISTA", QStringLiteral("Motorista"), dsSaida, "MOTORISTA");
    OBS = TFinRegistro::Edit(pnlCabecalho, "OBS", QStringLiteral("Observação"), dsSaida, "OBS");
    grade->addWidget(rotulo, 0, 0);
    grade->addWidget(FK_CONTRATOSERVICO, 1, 0);
    grade->addWidget(FK_CLIFOR, 1, 1);
    grade->addWidget(DATASAIDA, 1, 2);
    grade->addWidget(HORASAIDA, 1, 3);
    grade->addWidget(DataUltimoFaturamento, 1, 4);
    grade->addWidget(MOTORISTA, 2, 0, 1, 2);
    grade->addWidget(OBS, 2, 2, 1, 3);
    pagina->addWidget(pnlCabecalho);

    dbg = Grade(KxPagDados, "dbg",
                {QStringLiteral("Código Produto"), QStringLiteral("Descrição do Produto"), QStringLiteral("Saída Ok"),
                 QStringLiteral("Tipo do Produto"), QStringLiteral("Quantidade Contrato")});
    dbg->setToolTip(QStringLiteral("duplo-click para selecionar o produto"));
    pagina->addWidget(dbg);

    pcItens = new QTabWidget(KxPagDados);
    pcItens->setObjectName(QStringLiteral("pcItens"));
    tsEquipamentos = new QWidget(pcItens);
    auto* le = new QVBoxLayout(tsEquipamentos);
    dbgEquipamentos = Grade(tsEquipamentos, "dbgEquipamentos",
                            {QStringLiteral("Número Equipamento"), QStringLiteral("Descrição do Equipamento"),
                             QStringLiteral("HORIMÊTRO"), QStringLiteral("Motivo"), QStringLiteral("Cód.Produto")});
    le->addWidget(dbgEquipamentos);
    auto* linhaE = new QHBoxLayout();
    edEquipamento = new QLineEdit(tsEquipamentos);
    edEquipamento->setObjectName(QStringLiteral("edEquipamento"));
    edEquipamento->setPlaceholderText(QStringLiteral("Equipamento"));
    edLeitura = new QLineEdit(tsEquipamentos);
    edLeitura->setObjectName(QStringLiteral("edLeitura"));
    edLeitura->setPlaceholderText(QStringLiteral("Qtde. Controle Saída"));
    cbLocalEquipamento = new QComboBox(tsEquipamentos);
    cbLocalEquipamento->setObjectName(QStringLiteral("cbLocalEquipamento"));
    cbLocalEquipamento->setToolTip(QStringLiteral("Local de Estoque"));
    btIncluirEquipamento = new QPushButton(QStringLiteral("Incluir"), tsEquipamentos);
    btExcluirEquipamento = new QPushButton(QStringLiteral("Excluir"), tsEquipamentos);
    btnConsultaEquipamento = new QPushButton(QStringLiteral("&Consulta do Equipamento"), tsEquipamentos);
    btnConsultaEquipamento->setToolTip(QStringLiteral("consulta equipamento ..."));
    for (QWidget* w : std::initializer_list<QWidget*>{edEquipamento, edLeitura, cbLocalEquipamento, btIncluirEquipamento, btExcluirEquipamento,
                                                      btnConsultaEquipamento})
        linhaE->addWidget(w);
    le->addLayout(linhaE);
    pcItens->addTab(tsEquipamentos, QStringLiteral("Ítens de &Equipamentos"));

    tsAcessorios = new QWidget(pcItens);
    auto* la = new QVBoxLayout(tsAcessorios);
    dbgAcessorios = Grade(tsAcessorios, "dbgAcessorios",
                          {QStringLiteral("Código Acessório"), QStringLiteral("Descrição do Acessório"),
                           QStringLiteral("Quantidade Saída"), QStringLiteral("Motivo")});
    la->addWidget(dbgAcessorios);
    auto* linhaA = new QHBoxLayout();
    edQtdeSaida = new QLineEdit(tsAcessorios);
    edQtdeSaida->setObjectName(QStringLiteral("edQtdeSaida"));
    edQtdeSaida->setPlaceholderText(QStringLiteral("Qtde. Saída"));
    cbLocalAcessorio = new QComboBox(tsAcessorios);
    cbLocalAcessorio->setObjectName(QStringLiteral("cbLocalAcessorio"));
    cbLocalAcessorio->setToolTip(QStringLiteral("Local de Estoque"));
    btIncluirAcessorio = new QPushButton(QStringLiteral("Incluir"), tsAcessorios);
    btExcluirAcessorio = new QPushButton(QStringLiteral("Excluir"), tsAcessorios);
    for (QWidget* w : std::initializer_list<QWidget*>{edQtdeSaida, cbLocalAcessorio, btIncluirAcessorio, btExcluirAcessorio})
        linhaA->addWidget(w);
    la->addLayout(linhaA);
    pcItens->addTab(tsAcessorios, QStringLiteral("Ítens de &Acessórios/Produtos"));

    fraEntrega = new TmanEquipamentoEntrega(pcItens, TmanEquipamentoEntrega::Entrega);
    pcItens->addTab(fraEntrega, QStringLiteral("Dados de Entrega"));
    pagina->addWidget(pcItens);

    auto* botoes = new QHBoxLayout();
    btnImprimirTET = new QPushButton(QStringLiteral("&Imprimir T.E.T."), KxPagDados);
    btnImprimirTET->setToolTip(QStringLiteral("imprimir T.E.T."));
    btnGerarNota = new QPushButton(QStringLiteral("&Gerar Nota"), KxPagDados);
    botoes->addStretch();
    botoes->addWidget(btnImprimirTET);
    botoes->addWidget(btnGerarNota);
    pagina->addLayout(botoes);

    // activated fires only on a user choice, so the programmatic clear and setCurrentIndex(-1) in
    // the new-record path do not change the contract.
    connect(FK_CONTRATOSERVICO, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { Protegido([&] { EscolheContrato(i); }); });
    // Each change of the current item reloads its stock places and its lines.
    connect(dbg, &QTableWidget::currentCellChanged, this, [this] { Protegido([&] { AtualizaFrames(); }); });
    connect(btIncluirEquipamento, &QPushButton::clicked, this, [this] { Protegido([&] { IncluiEquipamento(); }); });
    connect(btExcluirEquipamento, &QPushButton::clicked, this, [this] { Protegido([&] { ExcluiEquipamento(); }); });
    connect(btIncluirAcessorio, &QPushButton::clicked, this, [this] { Protegido([&] { IncluiAcessorio(); }); });
    connect(btExcluirAcessorio, &QPushButton::clicked, this, [this] { Protegido([&] { ExcluiAcessorio(); }); });
    connect(btnConsultaEquipamento, &QPushButton::clicked, this,
            [this] { Protegido([&] { ConsultaEquipamento(); }); });
    connect(btnGerarNota, &QPushButton::clicked, this, [this] { Protegido([&] { GeraNotaRemessa(); }); });
    connect(btnImprimirTET, &QPushButton::clicked, this, [this] { Protegido([&] { ImprimeTET(); }); });
    // The delivery tab is loaded only when it is shown, with the contract of the exit open at that
    // moment.
    connect(pcItens, &QTabWidget::currentChanged, this, [this](int i) {
        // No exit open (the search page closed it): nothing to show.
        if (pcItens->widget(i) != fraEntrega || !m_saida->Cabecalho()->Active())
            return;
        Protegido([&] {
            fraEntrega->DefineContrato(m_saida->Contrato());
            fraEntrega->CarregaLocal();
        });
    });
}

TmanSaidaEquipamento::~TmanSaidaEquipamento() = default;

// Same behaviour as the report screen's helper: EKxError becomes a message, its leading '-'
// removed, and any other exception passes through.
void TmanSaidaEquipamento::Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
}

// Opens on the search page with editing off; "Gerar Nota" is enabled only when access control
// exists, is active and grants the note action.
void TmanSaidaEquipamento::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_saida->Cabecalho());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
    TCheckAcess* acesso = CheckAcess();
    btnGerarNota->setEnabled(acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actGerarNotaNova")));
}

// The search is reopened on each activation, filtered by the session company's number appended to
// the query.
void TmanSaidaEquipamento::FormActivate()
{
    TFormPadraoSql::FormActivate();
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               kSqlPesquisaSaida + QString::number(TFinRegistro::EmpresaDaSessao()));
}

void TmanSaidaEquipamento::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
}

// A refusal from PermiteFechar keeps the screen open; otherwise pending changes are cancelled
// before the base close.
void TmanSaidaEquipamento::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // Changes never stored go with the screen.
    m_saida->Cancela();
    TFormPadraoSql::closeEvent(event);
}

// The contract can be picked only while inserting; an existing exit keeps its contract even in
// edit mode.
void TmanSaidaEquipamento::HabilitaEdicao(bool sim)
{
    pnlCabecalho->setEnabled(sim);
    FK_CONTRATOSERVICO->setEnabled(sim && m_saida->Cabecalho()->State() == dsInsert);
    tsEquipamentos->setEnabled(sim);
    tsAcessorios->setEnabled(sim);
}

// The combo then holds just this exit's contract, labelled by its number or by its key when there
// is no number, and the screen returns to the equipment tab in view mode.
void TmanSaidaEquipamento::Abre(qint64 saida)
{
    m_saida->Abre(saida);
    FK_CONTRATOSERVICO->clear();
    if (const qint64 contrato = m_saida->Contrato(); contrato > 0) {
        const QString numero = TSaidaEquipamento::NumeroContrato(contrato);
        FK_CONTRATOSERVICO->addItem(numero.isEmpty() ? QString::number(contrato) : numero, contrato);
    }
    pcItens->setCurrentWidget(tsEquipamentos);
    CarregaItensContrato();
    HabilitaEdicao(false);
}

// Leaving the data page closes the header, which the delivery tab handler checks; entering it
// opens the key picked on the search page.
void TmanSaidaEquipamento::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_saida->Cabecalho()->Close();
        dbg->setRowCount(0);
        return;
    }
    Protegido([&] { Abre(TFinRegistro::ChaveEscolhida(LookUpForm)); });
}

// Both the base form and PermiteSairEdicao must allow the page change.
bool TmanSaidaEquipamento::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

// With no contract the item grid stays empty and MostraLinhas runs with no item chosen. Each row
// keeps the item key in Qt::UserRole and the equipment flag in Qt::UserRole + 1; "X" marks a
// complete exit and a quantity of zero or less shows blank.
void TmanSaidaEquipamento::CarregaItensContrato()
{
    dbg->setRowCount(0);
    const qint64 contrato = m_saida->Contrato();
    if (contrato <= 0) {
        MostraLinhas();
        return;
    }
    const auto itens = TSaidaEquipamento::ItensContrato(contrato);
    dbg->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const TSaidaEquipamento::TItemContrato& item = itens.at(i);
        Celula(dbg, i, 0, item.Produto, QVariant::fromValue(item.Chave));
        dbg->item(i, 0)->setData(Qt::UserRole + 1, item.Equipamento);
        Celula(dbg, i, 1, item.Descricao);
        Celula(dbg, i, 2, m_saida->SaidaCompleta(item.Chave) ? QStringLiteral("X") : QString());
        Celula(dbg, i, 3, item.Equipamento ? QStringLiteral("EQUIPAMENTO") : QStringLiteral("ACESSÓRIO"));
        Celula(dbg, i, 4, item.Qtde > TKxDecimal::FromInt(0) ? Quantidade(item.Qtde) : QString());
    }
    // Making row 0 current fires currentCellChanged, so AtualizaFrames has already rebuilt the
    // lines before the final MostraLinhas.
    if (!itens.isEmpty())
        dbg->setCurrentCell(0, 0);
    MostraLinhas();
}

qint64 TmanSaidaEquipamento::ItemSelecionado() const
{
    return Chave(dbg);
}

// The equipment flag picks both the tab and the stock combo; the places are looked up by the
// product code in column 0 and the session company.
void TmanSaidaEquipamento::AtualizaFrames()
{
    const int linha = dbg->currentRow();
    if (linha < 0 || !dbg->item(linha, 0))
        return;
    const bool equipamento = dbg->item(linha, 0)->data(Qt::UserRole + 1).toBool();
    pcItens->setCurrentWidget(equipamento ? tsEquipamentos : tsAcessorios);
    // The item's stock places, its default first.
    QComboBox* locais = equipamento ? cbLocalEquipamento : cbLocalAcessorio;
    locais->clear();
    for (const auto& [chave, descricao] :
         TSaidaEquipamento::LocaisEstoque(dbg->item(linha, 0)->text(), TFinRegistro::EmpresaDaSessao()))
        locais->addItem(descricao, chave);
    MostraLinhas();
}

// Rebuilds both line grids by walking every row of the machine and accessory datasets and keeping
// those of this exit and the current item; each line keeps its own key for deletion. The walk
// moves the datasets' cursors.
void TmanSaidaEquipamento::MostraLinhas()
{
    const qint64 saida = m_saida->Saida();
    const qint64 item = ItemSelecionado();
    dbgEquipamentos->setRowCount(0);
    dbgAcessorios->setRowCount(0);
    TKxDataSet* maquinas = m_saida->Maquinas();
    if (maquinas->Active()) {
        for (maquinas->First(); !maquinas->Eof(); maquinas->Next()) {
            if (maquinas->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() != saida ||
                maquinas->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->AsLargeInt() != item)
                continue;
            const int i = dbgEquipamentos->rowCount();
            dbgEquipamentos->insertRow(i);
            const QString numero = maquinas->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString().trimmed();
            Celula(dbgEquipamentos, i, 0, numero,
                   maquinas->FieldByName(QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"))->AsLargeInt());
            Celula(dbgEquipamentos, i, 1, TSaidaEquipamento::DescricaoEquipamento(numero));
            Celula(dbgEquipamentos, i, 2, Quantidade(maquinas->FieldByName(QStringLiteral("QTDECONTROLESAIDA"))));
            Celula(dbgEquipamentos, i, 3, Motivo(maquinas->FieldByName(QStringLiteral("MOTIVO"))->AsString().trimmed()));
            Celula(dbgEquipamentos, i, 4, maquinas->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed());
        }
    }
    TKxDataSet* acessorios = m_saida->Acessorios();
    if (acessorios->Active()) {
        for (acessorios->First(); !acessorios->Eof(); acessorios->Next()) {
            if (acessorios->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTO"))->AsLargeInt() != saida ||
                acessorios->FieldByName(QStringLiteral("FK_CONTRATOSERVICOITEM"))->AsLargeInt() != item)
                continue;
            const int i = dbgAcessorios->rowCount();
            dbgAcessorios->insertRow(i);
            const QString codigo = acessorios->FieldByName(QStringLiteral("FK_ACESSORIO"))->AsString().trimmed();
            Celula(dbgAcessorios, i, 0, codigo,
                   acessorios->FieldByName(QStringLiteral("PK_SAIDAACESSORIOITEM"))->AsLargeInt());
            Celula(dbgAcessorios, i, 1, TSaidaEquipamento::DescricaoProduto(codigo));
            Celula(dbgAcessorios, i, 2, Quantidade(acessorios->FieldByName(QStringLiteral("QTDESAIDA"))));
            Celula(dbgAcessorios, i, 3, Motivo(acessorios->FieldByName(QStringLiteral("MOTIVO"))->AsString().trimmed()));
        }
    }
}

// An index of -1 is ignored; otherwise the contract key comes from the chosen item's data and the
// items are reloaded.
void TmanSaidaEquipamento::EscolheContrato(int indice)
{
    if (indice < 0)
        return;
    m_saida->DefineContrato(FK_CONTRATOSERVICO->itemData(indice).toLongLong());
    CarregaItensContrato();
}

// Inputs are cleared only when AdicionaMaquina returns; if it throws, Protegido shows the error
// and the typed values stay for a retry. An unreadable reading goes in as zero.
void TmanSaidaEquipamento::IncluiEquipamento()
{
    m_saida->AdicionaMaquina(ItemSelecionado(), edEquipamento->text().trimmed(), Decimal(edLeitura),
                             cbLocalEquipamento->currentData().toLongLong());
    edEquipamento->clear();
    edLeitura->clear();
    MostraLinhas();
}

void TmanSaidaEquipamento::ExcluiEquipamento()
{
    // A key of 0 means no line is selected, and nothing is asked.
    const qint64 linha = Chave(dbgEquipamentos);
    if (linha == 0 || Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro ?")) != IDYES)
        return;
    m_saida->ExcluiMaquina(linha);
    MostraLinhas();
}

void TmanSaidaEquipamento::IncluiAcessorio()
{
    m_saida->AdicionaAcessorio(ItemSelecionado(), Decimal(edQtdeSaida), cbLocalAcessorio->currentData().toLongLong());
    edQtdeSaida->clear();
    MostraLinhas();
}

void TmanSaidaEquipamento::ExcluiAcessorio()
{
    const qint64 linha = Chave(dbgAcessorios);
    // Without a selected line, or when the user declines, nothing is removed.
    if (linha == 0 || !ConfirmaExclusao())
        return;
    m_saida->ExcluiAcessorio(linha);
    MostraLinhas();
}

// Runs only while the base handler leaves trap set; trap is cleared first, so an error inside
// Protegido still leaves it cleared, while unhandled operations set it back.
void TmanSaidaEquipamento::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The exit keeps its own transaction: each operation runs here, whole.
    trap = false;
    Protegido([&] {
        switch (operation) {
        // The combo gets the session company's active contracts with none selected, so the user
        // must choose one, which fires EscolheContrato.
        case kxNavNovo: {
            m_saida->Novo();
            FK_CONTRATOSERVICO->clear();
            for (const auto& [chave, numero] : TSaidaEquipamento::ContratosAtivos(TFinRegistro::EmpresaDaSessao()))
                FK_CONTRATOSERVICO->addItem(numero, chave);
            FK_CONTRATOSERVICO->setCurrentIndex(-1);
            CarregaItensContrato();
            HabilitaEdicao(true);
            FK_CONTRATOSERVICO->setFocus();
            break;
        }
        case kxNavEditar:
            m_saida->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar: {
            if (Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro ?")) != IDYES)
                return;
            // The grids are cleared only when Exclui reports the exit as removed.
            if (m_saida->Exclui()) {
                dbg->setRowCount(0);
                MostraLinhas();
            }
            break;
        }
        // After saving, the items are reloaded so "Saída Ok" reflects the stored lines.
        case kxNavGravar:
            m_saida->Grava();
            HabilitaEdicao(false);
            pcItens->setCurrentWidget(tsEquipamentos);
            CarregaItensContrato();
            break;
        case kxNavCancelar:
            m_saida->Cancela();
            HabilitaEdicao(false);
            CarregaItensContrato();
            break;
        default:
            trap = true;
            break;
        }
    });
}

// The search is seeded with the first 30 characters of the current item's product code, empty when
// no item is current; a set ExecutaConsulta replaces the modal run.
void TmanSaidaEquipamento::ConsultaEquipamento()
{
    QString produto;
    const int linha = dbg->currentRow();
    if (linha >= 0 && dbg->item(linha, 0))
        produto = dbg->item(linha, 0)->text().left(30);
    TmanConsEquipamentos consulta(this);
    consulta.CreateForm();
    consulta.Empresa = TFinRegistro::EmpresaDaSessao();
    consulta.Produto = produto;
    if (ExecutaConsulta)
        ExecutaConsulta(&consulta);
    else
        consulta.exec();
}

void TmanSaidaEquipamento::GeraNotaRemessa()
{
    const qint64 saida = m_saida->Saida();
    // The note is built from the stored exit, so nothing happens without one or while it is being
    // edited.
    if (saida <= 0 || m_saida->EmEdicao())
        return;
    // The note is owned here and destroyed on return, after the note screen has run and
    // NotaGravada has been asked.
    std::unique_ptr<TNotaSaida> nota = TSaidaEquipamento::MontaNotaRemessa(saida);
    ExecutaNota(nota.get());
    // Success only for a note the user saved in the note screen.
    if (TSaidaEquipamento::NotaGravada(nota.get()))
        Mensagem(QStringLiteral("Gerado com sucesso!"), 1);
}

// Confirmation comes first, then an open exit is required; the second answer chooses all equipment
// or not, and cancelling the printer dialog stops without printing.
void TmanSaidaEquipamento::ImprimeTET()
{
    if (Pergunta(QStringLiteral("Confirma \"impressão\" do relatório T.E.T. ?")) != IDYES)
        return;
    const qint64 saida = m_saida->Saida();
    if (saida <= 0)
        return;
    const bool todas = Pergunta(QStringLiteral("Imprimir todos os Equipamentos ?")) == IDYES;
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = m_impressora.get();
    if (!dialogo.Execute(this))
        return;
    TSaidaEquipamento::ImprimeTET(*m_impressora, saida, todas);
}
