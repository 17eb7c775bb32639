/*
 * Runs the "Entrada de Equipamento" screen. It has a search page fed by kSqlPesquisa and a data
 * page whose header editors are bound through DS to the header dataset of one TEntradaEquipamento;
 * the form owns that object and lends it to the equipment and accessory frames. Opening a return
 * fills the contract combo and the exit-item table, and moving the current row there calls
 * SelecionaItemSaida, which hands the row's code and exit key to the matching frame and clears the
 * other. Navigator operations are taken over in ToolNavigator1BeforeManagerRec and run on
 * TEntradaEquipamento directly; most are followed by reloading the exit list and by
 * AtualizaStatus, so the buttons follow the return's status.
 */
#include "manentradaequipamento.h"

#include "checkacess.h"
#include "dlgselprinter.h"
#include "dm.h"
#include "documentoentradaequipamento.h"
#include "entradaequipamento.h"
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
#include "manentradaacessorioitem.h"
#include "manentradaequipamentoitem.h"
#include "manequipamentoentrega.h"
#include "notaentrada.h"
#include "ordemretirada.h"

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

namespace manentradaequipamento {

// Runs the incoming-note screen on the stored note, modal, through its action.
void ExecutaNotaEntrada(TNotaEntrada* nota)
{
    // With no data module, or no such action, this throws an EKxError instead of doing nothing.
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actGeraNotaEntradaEquip")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de notas de entrada não está disponível."));
    // The note pointer travels through the action's data and "MODAL" through its tooltip. Both are
    // reset after the trigger on the normal path and on the throwing path, so a later trigger of
    // the same action never sees this note.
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

// Trailing zeros are cut only after a decimal point, so whole numbers such as "100" keep their
// zeros: "2.500" gives "2,5" and "3.000" gives "3". Unlike the frames' formatters, it prints zero
// and negatives and adds no thousands separator.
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

// The %1 placeholder takes the session company in FormActivate. The "Código Entrada" alias is the
// column LookUpForm returns. STATUS 1 shows as PRÉ-ORE and anything else as ORE.
const QString kSqlPesquisa = QStringLiteral(
    "SELECT ENT.PK_ENTRADAEQUIPAMENTO as \"Código Entrada\", ENT.DATAENTRADA as \"Data Entrada\", ENT.HORAENTRADA as "
    "\"Hora\", CLI.NOME as \"Cliente\", CONT.NUMERO as \"Número Contrato\", ENT.FK_TECNICO as \"Técnico\", (case "
    "ENT.STATUS WHEN 1 then 'PRÉ-ORE' else 'ORE' end) as \"Status\" FROM MANENTRADAEQUIPAMENTO ENT JOIN ALLCLIFOR CLI "
    "ON (CLI.PK_CLIFOR = ENT.FK_CLIFOR) JOIN fatcontratoservico CONT ON (ENT.FK_CONTRATOSERVICO = "
    "CONT.PK_CONTRATOSERVICO) LEFT JOIN FatPedido F ON (F.PK_Pedido = ENT.FK_Pedido) WHERE ENT.FK_EMPRESAS = %1 "
    "ORDER BY ENT.DATAENTRADA, ENT.HORAENTRADA");

} // namespace manentradaequipamento

TmanEntradaEquipamento::TmanEntradaEquipamento(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_entrada(std::make_unique<TEntradaEquipamento>())
    , m_impressora(std::make_unique<TKxPrinterText>())
{
    setObjectName(QStringLiteral("manEntradaEquipamento"));
    SetCaption(QStringLiteral("Entrada de Equipamento"));
    // GerarNota calls through this member, so assigning another function changes how the note is
    // shown.
    ExecutaNota = &manentradaequipamento::ExecutaNotaEntrada;
    DS = new TKxDataSource(this);
    // The header editors made below with DS are bound to this dataset, so they follow whatever
    // return m_entrada has open.
    DS->SetDataSet(m_entrada->Cabecalho());

    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    // This must match the key alias in kSqlPesquisa; KxPageControlChange reads the chosen key from
    // it.
    LookUpForm->ReturnFromField = QStringLiteral("Código Entrada");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pnlEdit = new QGroupBox(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grade = new QGridLayout(pnlEdit);
    FK_CONTRATOSERVICO = new QComboBox(pnlEdit);
    FK_CONTRATOSERVICO->setObjectName(QStringLiteral("FK_CONTRATOSERVICO"));
    FK_CliFor = TFinRegistro::Edit(pnlEdit, "FK_CliFor", QStringLiteral("Cliente"), DS, "FK_CLIFOR");
    FK_CliFor->SetReadOnly(true);
    DATAENTRADA = TFinRegistro::Edit(pnlEdit, "DATAENTRADA", QStringLiteral("Data Entrada"), DS, "DATAENTRADA");
    HORAENTRADA = TFinRegistro::Edit(pnlEdit, "HORAENTRADA", QStringLiteral("Hora"), DS, "HORAENTRADA");
    LabelDBEdit1 = TFinRegistro::Edit(pnlEdit, "LabelDBEdit1", QStringLiteral("Data Faturamento"), DS, "DATAFATURAMENTO");
    LabelDBEdit1->SetReadOnly(true);
    MOTORISTA = TFinRegistro::Edit(pnlEdit, "MOTORISTA", QStringLiteral("Motorista"), DS, "MOTORISTA");
    LabelDBEdit2 = TFinRegistro::Edit(pnlEdit, "LabelDBEdit2", QStringLiteral("Observação"), DS, "OBS");
    // This field is not bound to a data field; AtualizaStatus writes it.
    Status = new QLineEdit(KxPagDados);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setReadOnly(true);
    grade->addWidget(new QLabel(QStringLiteral("Contrato"), pnlEdit), 0, 0);
    grade->addWidget(FK_CONTRATOSERVICO, 1, 0);
    grade->addWidget(FK_CliFor, 1, 1);
    grade->addWidget(DATAENTRADA, 1, 2);
    grade->addWidget(HORAENTRADA, 1, 3);
    grade->addWidget(LabelDBEdit1, 1, 4);
    grade->addWidget(MOTORISTA, 2, 0, 1, 2);
    grade->addWidget(LabelDBEdit2, 2, 2, 1, 3);
    auto* topo = new QHBoxLayout();
    topo->addWidget(pnlEdit, 1);
    auto* lateral = new QVBoxLayout();
    lateral->addWidget(new QLabel(QStringLiteral("Status"), KxPagDados));
    lateral->addWidget(Status);
    tbItensContrato = new QPushButton(QStringLiteral("  Ítens da Saída"), KxPagDados);
    tbItensContrato->setObjectName(QStringLiteral("tbItensContrato"));
    tbItensContrato->setToolTip(QStringLiteral("desabilita informações de ítens do contrato ..."));
    lateral->addWidget(tbItensContrato);
    lateral->addStretch();
    topo->addLayout(lateral);
    pagina->addLayout(topo);

    // Column 0 of each row also carries the exit key, the equipment flag and the Confere flag as
    // user data, set by CarregaItensSaida.
    dbg = new QTableWidget(0, 7, KxPagDados);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({QStringLiteral("Equipamento"), QStringLiteral("Descrição"),
                                    QStringLiteral("Tipo produto"), QStringLiteral("Qtde Saida"),
                                    QStringLiteral("Qtde Entrada"), QStringLiteral("Código Entrada"),
                                    QStringLiteral("Confere")});
    dbg->setToolTip(QStringLiteral("duplo click p/ acessar dados do lançamento"));
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->verticalHeader()->setVisible(false);
    pagina->addWidget(dbg);

    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    // Both frames get a raw pointer to the same TEntradaEquipamento, which m_entrada owns.
    fraEquipamentos = new TmanEntradaEquipamentoItem(KxPageControl2, m_entrada.get());
    KxPageControl2->addTab(fraEquipamentos, QStringLiteral("Ítens de &Equipamentos"));
    fraAcessorios = new TmanEntradaAcessorioItem(KxPageControl2, m_entrada.get());
    KxPageControl2->addTab(fraAcessorios, QStringLiteral("Ítens de &Acessórios/Produtos"));
    fraOrigem = new TmanEquipamentoEntrega(KxPageControl2, TmanEquipamentoEntrega::Origem);
    KxPageControl2->addTab(fraOrigem, QStringLiteral("Dados da Origem"));
    pagina->addWidget(KxPageControl2);

    auto* botoes = new QHBoxLayout();
    btnGerarPedidoEntrada = new QPushButton(QStringLiteral("&Gerar Pedido"), KxPagDados);
    btnGerarPedidoEntrada->setToolTip(QStringLiteral("gerar pedido de entrada como devolução"));
    btnGerarNota = new QPushButton(QStringLiteral("&Gerar Nota"), KxPagDados);
    btImprimir = new QPushButton(QStringLiteral("&Imprimir O.R.E."), KxPagDados);
    btImprimir->setToolTip(QStringLiteral("imprimir O.R.E."));
    BtnGeraOre = new QPushButton(QStringLiteral("Gera ORE"), KxPagDados);
    BitBtn1 = new QPushButton(QStringLiteral("&Imprimir Pre - O.R.E."), KxPagDados);
    BitBtn1->setToolTip(QStringLiteral("imprimir Pre - O.R.E."));
    // The Pre-O.R.E. print button stays hidden, though its click is still connected to
    // ImprimePreORE.
    BitBtn1->setVisible(false);
    botoes->addStretch();
    for (QPushButton* b : {btnGerarPedidoEntrada, btnGerarNota, btImprimir, BtnGeraOre, BitBtn1})
        botoes->addWidget(b);
    pagina->addLayout(botoes);

    // The activated signal fires only on a user choice, so the clear and addItem calls in Abre and
    // in the new-record path do not reload the exit list by themselves.
    connect(FK_CONTRATOSERVICO, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { KxProtege([&] { EscolheContrato(i); }); });
    // Row changes refresh the frames. CarregaItensSaida blocks this signal while it rebuilds and
    // then calls SelecionaItemSaida itself.
    connect(dbg, &QTableWidget::currentCellChanged, this, [this] { KxProtege([&] { SelecionaItemSaida(); }); });
    connect(btnGerarPedidoEntrada, &QPushButton::clicked, this, [this] { KxProtege([&] { GerarPedido(); }); });
    connect(btnGerarNota, &QPushButton::clicked, this, [this] { KxProtege([&] { GerarNota(); }); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { KxProtege([&] { ImprimeORE(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { KxProtege([&] { ImprimePreORE(); }); });
    connect(BtnGeraOre, &QPushButton::clicked, this, [this] { KxProtege([&] { GeraORE(); }); });
    connect(tbItensContrato, &QPushButton::clicked, this, [this] {
        // The exit list shows or gives its room to the line frames.
        const bool mostra = !dbg->isVisible();
        dbg->setVisible(mostra);
        tbItensContrato->setToolTip(mostra ? QStringLiteral("desabilita informações de ítens do contrato ...")
                                           : QStringLiteral("habilita informações de ítens do contrato ..."));
    });
    connect(KxPageControl2, &QTabWidget::currentChanged, this, [this](int i) {
        // The origin frame loads only when its tab is shown and a return is open, and it reloads
        // each time the tab is shown.
        if (KxPageControl2->widget(i) != fraOrigem || !m_entrada->Cabecalho()->Active())
            return;
        KxProtege([&] {
            fraOrigem->DefineContrato(m_entrada->Contrato());
            fraOrigem->CarregaLocal();
        });
    });
}

TmanEntradaEquipamento::~TmanEntradaEquipamento() = default;

void TmanEntradaEquipamento::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_entrada->Cabecalho());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    KxPageControl2->setCurrentIndex(0);
    // The form starts in view mode with nothing open; editing is turned on only by the navigator's
    // new and edit operations.
    HabilitaEdicao(false);
    // The incoming note takes the place of the entry order for who may make it.
    TCheckAcess* acesso = CheckAcess();
    // With no access checker, or an inactive one, the note button is hidden and the entry-order
    // button is shown.
    const bool nota = acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actGeraNotaEntradaEquip"));
    btnGerarNota->setVisible(nota);
    btnGerarPedidoEntrada->setVisible(!nota);
    AtualizaStatus();
}

void TmanEntradaEquipamento::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search SQL is filled in with the session company each time the form activates.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               manentradaequipamento::kSqlPesquisa.arg(TFinRegistro::EmpresaDaSessao()));
}

void TmanEntradaEquipamento::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // Once PermiteFechar has agreed, closing drops any unsaved change of the return.
    m_entrada->Cancela();
    TFormPadraoSql::closeEvent(event);
}

void TmanEntradaEquipamento::HabilitaEdicao(bool editando)
{
    // A billed return keeps its header closed to edits even while editing. The contract combo
    // opens only while inserting, so a saved return keeps its contract.
    const bool cabecalho = editando && !m_entrada->Faturada();
    pnlEdit->setEnabled(cabecalho);
    FK_CONTRATOSERVICO->setEnabled(cabecalho && m_entrada->Cabecalho()->State() == dsInsert);
    fraEquipamentos->setEnabled(editando);
    fraAcessorios->setEnabled(editando);
    // Both frames were just enabled by editando; SelecionaItemSaida narrows that to the frame of
    // the current row's kind.
    if (editando)
        SelecionaItemSaida();
}

void TmanEntradaEquipamento::AtualizaStatus()
{
    // "Open" means the header is active and has a record. A closed header shows an empty status
    // and disables Gera ORE.
    const bool aberta = m_entrada->Cabecalho()->Active() && !m_entrada->Cabecalho()->IsEmpty();
    const bool pre = m_entrada->Status() == QLatin1String(TEntradaEquipamento::StatusPreORE);
    Status->setText(!aberta ? QString() : pre ? QStringLiteral("Pre-ORE") : QStringLiteral("ORE"));
    BtnGeraOre->setEnabled(aberta && pre);
    const qint64 pedido =
        aberta ? m_entrada->Cabecalho()->FieldByName(QStringLiteral("FK_PEDIDO"))->AsLargeInt() : 0;
    // The order button is disabled only when FK_PEDIDO points to an order that still exists. With
    // FK_PEDIDO 0, or with no open return, it stays enabled.
    btnGerarPedidoEntrada->setEnabled(!(pedido > 0 && TEntradaEquipamento::PedidoExiste(pedido)));
}

void TmanEntradaEquipamento::Abre(qint64 entrada)
{
    m_entrada->Abre(entrada);
    FK_CONTRATOSERVICO->clear();
    // Only the return's own contract is listed; its number is shown, or the key itself if the
    // number comes back empty.
    if (const qint64 contrato = m_entrada->Contrato(); contrato > 0) {
        const QString numero = TEntradaEquipamento::NumeroContrato(contrato);
        FK_CONTRATOSERVICO->addItem(numero.isEmpty() ? QString::number(contrato) : numero, contrato);
    }
    KxPageControl2->setCurrentIndex(0);
    CarregaItensSaida();
    HabilitaEdicao(false);
    AtualizaStatus();
}

void TmanEntradaEquipamento::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Leaving the data page closes the header and empties the exit list; entering it opens the
    // return picked on the search page.
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_entrada->Cabecalho()->Close();
        dbg->setRowCount(0);
        return;
    }
    KxProtege([&] { Abre(TFinRegistro::ChaveEscolhida(LookUpForm)); });
}

bool TmanEntradaEquipamento::KxPageControlChanging()
{
    // Evaluation short-circuits, so the edit check runs only when the base class already allows
    // the change.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanEntradaEquipamento::CarregaItensSaida()
{
    // The blocker lasts to the end of the function, so setCurrentCell below emits nothing; the
    // explicit SelecionaItemSaida call is what updates the frames.
    const QSignalBlocker bloqueio(dbg);
    dbg->setRowCount(0);
    const auto itens = TEntradaEquipamento::ItensSaida(m_entrada->Contrato());
    dbg->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const TEntradaEquipamento::TItemSaida& item = itens.at(i);
        auto* codigo = new QTableWidgetItem(item.Produto);
        // User data on column 0 is laid out as follows: UserRole holds the exit line key, UserRole
        // + 1 whether it is a machine, and UserRole + 2 the Confere flag. SelecionaItemSaida reads
        // all three.
        codigo->setData(Qt::UserRole, item.SaidaItem);
        codigo->setData(Qt::UserRole + 1, item.Equipamento);
        codigo->setData(Qt::UserRole + 2, item.Confere());
        dbg->setItem(i, 0, codigo);
        dbg->setItem(i, 1, new QTableWidgetItem(item.Descricao));
        dbg->setItem(i, 2, new QTableWidgetItem(item.Equipamento ? QStringLiteral("EQUIPAMENTO")
                                                                 : QStringLiteral("ACESSORIO")));
        dbg->setItem(i, 3, new QTableWidgetItem(manentradaequipamento::Quantidade(item.QtdeSaida)));
        dbg->setItem(i, 4, new QTableWidgetItem(manentradaequipamento::Quantidade(item.QtdeTotalEntrada)));
        dbg->setItem(i, 5, new QTableWidgetItem(item.Entrada > 0 ? QString::number(item.Entrada) : QString()));
        auto* confere = new QTableWidgetItem();
        confere->setCheckState(item.Confere() ? Qt::Checked : Qt::Unchecked);
        dbg->setItem(i, 6, confere);
    }
    // With no items there is no current row, and SelecionaItemSaida then clears both frames.
    if (!itens.isEmpty())
        dbg->setCurrentCell(0, 0);
    SelecionaItemSaida();
}

void TmanEntradaEquipamento::SelecionaItemSaida()
{
    const int linha = dbg->currentRow();
    // When there is no usable row, both frames get an empty code and key 0, so they show no lines
    // and offer no stock locations.
    if (linha < 0 || !dbg->item(linha, 0)) {
        fraEquipamentos->Seleciona(QString(), 0);
        fraAcessorios->Seleciona(QString(), 0);
        return;
    }
    QTableWidgetItem* item = dbg->item(linha, 0);
    const bool equipamento = item->data(Qt::UserRole + 1).toBool();
    const qint64 saida = item->data(Qt::UserRole).toLongLong();
    // The row's kind picks the frame that gets the code and exit key and is brought to the front;
    // the other frame is cleared.
    if (equipamento) {
        fraEquipamentos->Seleciona(item->text(), saida);
        fraAcessorios->Seleciona(QString(), 0);
        KxPageControl2->setCurrentWidget(fraEquipamentos);
    } else {
        fraAcessorios->Seleciona(item->text(), saida);
        fraEquipamentos->Seleciona(QString(), 0);
        KxPageControl2->setCurrentWidget(fraAcessorios);
    }
    // A line fully back in a withdrawal order takes no more; the other kind's frame waits.
    const bool editando = m_entrada->EmEdicao();
    // For example, an accessory row with Confere set on a return already in ORE status leaves both
    // frames disabled. The same row on a pre-ORE return, while editing, enables the accessory
    // frame.
    const bool completa = item->data(Qt::UserRole + 2).toBool() &&
                          m_entrada->Status() == QLatin1String(TEntradaEquipamento::StatusORE);
    fraEquipamentos->setEnabled(editando && equipamento && !completa);
    fraAcessorios->setEnabled(editando && !equipamento && !completa);
}

void TmanEntradaEquipamento::EscolheContrato(int indice)
{
    // The activated signal can carry -1; nothing is set in that case.
    if (indice < 0)
        return;
    m_entrada->DefineContrato(FK_CONTRATOSERVICO->itemData(indice).toLongLong());
    CarregaItensSaida();
}

void TmanEntradaEquipamento::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The base class runs first, and this form takes the operation over only when the base leaves
    // trap set.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The return keeps its own transaction: each operation runs here, whole.
    trap = false;
    KxProtege([&] {
        switch (operation) {
        case kxNavNovo:
            m_entrada->Novo();
            FK_CONTRATOSERVICO->clear();
            // The combo lists the company's contracts and starts with no choice, so the user's
            // pick reaches EscolheContrato through activated. Until then, the exit list is built
            // for whatever contract Novo left on the return.
            for (const auto& [chave, numero] : TEntradaEquipamento::Contratos(TFinRegistro::EmpresaDaSessao(), true))
                FK_CONTRATOSERVICO->addItem(numero, chave);
            FK_CONTRATOSERVICO->setCurrentIndex(-1);
            btnGerarPedidoEntrada->setEnabled(false);
            CarregaItensSaida();
            HabilitaEdicao(true);
            AtualizaStatus();
            FK_CONTRATOSERVICO->setFocus();
            break;
        case kxNavEditar:
            m_entrada->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar:
            // Exclui asks for confirmation through the callback; the screen is cleared only when
            // it reports a deletion.
            if (m_entrada->Exclui(
                    [] { return Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro ?")) == IDYES; })) {
                Mensagem(QStringLiteral("Exclusão Realizada !"));
                dbg->setRowCount(0);
                SelecionaItemSaida();
                AtualizaStatus();
            }
            break;
        case kxNavGravar:
            // After a save, the equipment tab comes forward and the exit list is rebuilt, so entry
            // totals and Confere marks come from the saved data.
            m_entrada->Grava();
            HabilitaEdicao(false);
            KxPageControl2->setCurrentWidget(fraEquipamentos);
            CarregaItensSaida();
            AtualizaStatus();
            break;
        case kxNavCancelar:
            m_entrada->Cancela();
            HabilitaEdicao(false);
            CarregaItensSaida();
            AtualizaStatus();
            break;
        default:
            // Operations not handled here go back to the base handling.
            trap = true;
            break;
        }
    });
}

void TmanEntradaEquipamento::GeraORE()
{
    // The exit list and status are reloaded because the status change alters which frames may be
    // edited and whether Gera ORE is enabled.
    m_entrada->GeraORE();
    CarregaItensSaida();
    AtualizaStatus();
}

void TmanEntradaEquipamento::GerarPedido()
{
    const qint64 entrada = m_entrada->Entrada();
    // This needs a saved return: a key of 0 or less returns silently, and unsaved edits throw.
    if (entrada <= 0)
        return;
    if (m_entrada->EmEdicao())
        throw EKxError(QStringLiteral("-Grave a entrada antes de gerar o pedido."));
    // This counts the rows the two frames show now, which are the lines of the selected exit row
    // only.
    if (fraEquipamentos->dbg->rowCount() == 0 && fraAcessorios->dbg->rowCount() == 0) {
        Mensagem(QStringLiteral("Informar o(s) ítem(s) de Entrada do equipamento !"));
        return;
    }
    if (Pergunta(QStringLiteral("Confirma \"Criação do Pedido de Entrada\" ?")) != IDYES)
        return;
    TDocumentoEntradaEquipamento::GeraPedidoEntrada(entrada);
    // Reopening reloads FK_PEDIDO, so AtualizaStatus disables the button once the order exists.
    Abre(entrada);
}

void TmanEntradaEquipamento::GerarNota()
{
    const qint64 entrada = m_entrada->Entrada();
    if (entrada <= 0)
        return;
    if (m_entrada->EmEdicao())
        throw EKxError(QStringLiteral("-Grave a entrada antes de gerar a nota."));
    // The note is owned here and destroyed when the function ends, after ExecutaNota returns. The
    // success message only appears when nothing threw.
    std::unique_ptr<TNotaEntrada> nota = TDocumentoEntradaEquipamento::GeraNotaEntrada(entrada);
    ExecutaNota(nota.get());
    Mensagem(QStringLiteral("Gerado com sucesso!"), 1);
}

void TmanEntradaEquipamento::Imprime(bool preORE)
{
    // The confirmation comes before the key check, so with no saved return the user is asked and
    // then nothing prints.
    if (Pergunta(QStringLiteral("Confirma \"impressão\" do relatório O.R.E. ?")) != IDYES)
        return;
    const qint64 entrada = m_entrada->Entrada();
    if (entrada <= 0)
        return;
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = m_impressora.get();
    // The dialog sets up m_impressora; a cancelled dialog prints nothing.
    if (!dialogo.Execute(this))
        return;
    TOrdemRetirada::ImprimeORE(*m_impressora, entrada, preORE);
}

void TmanEntradaEquipamento::ImprimeORE()
{
    Imprime(false);
}

void TmanEntradaEquipamento::ImprimePreORE()
{
    // The pre-O.R.E. print needs a contract on the return; without one, the user gets a message
    // and nothing prints.
    if (m_entrada->Contrato() <= 0) {
        Mensagem(QStringLiteral("Informe o número do Contrato."));
        return;
    }
    Imprime(true);
}
