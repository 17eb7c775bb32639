/*
 * Drives a three-page wizard that generates invoices from contracts: filters, then client
 * selection, then the generated notes. A TContratoManutencaoGerarNotaFiscalHandle holds the shared
 * state, which is the processing date, the company, the contracts marked in the client grid, the
 * simulation flag and the notes produced. On the client page the handle returns the matching
 * contracts, and MarcaLinha keeps each grid mark in step with the handle. Reaching the notes page
 * runs the generation and lists its result. From there the notes can be printed, and in simulation
 * mode forecast titles can be generated for a date the user is asked for.
 */
#include "frmcontratogerarnotafiscal.h"

#include "contratomanutencaogerarnotafiscalhandle.h"
#include "relatorioconferencianotasgeradasprinthandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

const QString TfrmContratoGerarNotaFiscal::MsgCotacao =
    QStringLiteral("Atenção, antes de efetuar o faturamento deve-se informar a cotação das moedas utilizadas.");
const QString TfrmContratoGerarNotaFiscal::MsgLetras = QStringLiteral("Letra inicial maior que a letra final !");

namespace frmcontratogerarnotafiscal {

QComboBox* Lista(QWidget* pai, const char* nome)
{
    auto* combo = new QComboBox(pai);
    combo->setObjectName(QString::fromLatin1(nome));
    return combo;
}

// The rows of the look-up, a blank first entry (no filter) when asked.
void Preenche(QComboBox* combo, const QString& sql, bool vazio)
{
    combo->clear();
    if (vazio)
        combo->addItem(QString(), 0);
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql))
        combo->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
}

QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& colunas)
{
    auto* grade = new QTableWidget(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setColumnCount(int(colunas.size()));
    grade->setHorizontalHeaderLabels(colunas);
    // Grids are read-only with whole-row selection; marks are toggled by code, not by editing
    // cells.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

QTableWidgetItem* Celula(const QString& texto, const QVariant& dado = {})
{
    auto* item = new QTableWidgetItem(texto);
    // Only a valid QVariant is stored under Qt::UserRole; in grdClientes, column 0 uses it to
    // carry the contract key.
    if (dado.isValid())
        item->setData(Qt::UserRole, dado);
    return item;
}

} // namespace frmcontratogerarnotafiscal

using namespace frmcontratogerarnotafiscal;

TfrmContratoGerarNotaFiscal::TfrmContratoGerarNotaFiscal(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TContratoManutencaoGerarNotaFiscalHandle>())
{
    setObjectName(QStringLiteral("frmContratoGerarNotaFiscal"));
    setWindowTitle(QStringLiteral("Gerar Nota Fiscal"));
    resize(820, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Apresentação"));
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* form = new QFormLayout(filtros);
    cbEmpresa = Lista(filtros, "cbEmpresa");
    edtGerarAte = new QDateEdit(filtros);
    edtGerarAte->setObjectName(QStringLiteral("edtGerarAte"));
    edtGerarAte->setCalendarPopup(true);
    edtGerarAte->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    chkSimulacao = new QCheckBox(QStringLiteral("Simulação"), filtros);
    chkSimulacao->setObjectName(QStringLiteral("chkSimulacao"));
    chkSimulacao->setChecked(true);
    cbContratoTipo = Lista(filtros, "cbContratoTipo");
    cbGrupoProd = Lista(filtros, "cbGrupoProd");
    cbPeriodoCobranca = Lista(filtros, "cbPeriodoCobranca");
    form->addRow(QStringLiteral("Empresa"), cbEmpresa);
    form->addRow(QStringLiteral("Gerar até"), edtGerarAte);
    form->addRow(QString(), chkSimulacao);
    form->addRow(QStringLiteral("Tipo de contrato"), cbContratoTipo);
    form->addRow(QStringLiteral("Grupo de produtos"), cbGrupoProd);
    form->addRow(QStringLiteral("Tipo de cobrança"), cbPeriodoCobranca);
    // Assumes the base wizard has given tsBegin a QVBoxLayout; the static_cast does not check it.
    static_cast<QVBoxLayout*>(tsBegin->layout())->addWidget(filtros);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);

    tsClientes = new QWidget(Pages);
    tsClientes->setObjectName(QStringLiteral("tsClientes"));
    auto* colClientes = new QVBoxLayout(tsClientes);
    auto* linhaSel = new QHBoxLayout;
    chkTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), tsClientes);
    chkTodosClientes->setObjectName(QStringLiteral("chkTodosClientes"));
    chkTodosClientes->setChecked(true);
    edtLetraInicial = new QLineEdit(tsClientes);
    edtLetraInicial->setObjectName(QStringLiteral("edtLetraInicial"));
    edtLetraInicial->setMaxLength(1);
    edtLetraFinal = new QLineEdit(tsClientes);
    edtLetraFinal->setObjectName(QStringLiteral("edtLetraFinal"));
    edtLetraFinal->setMaxLength(1);
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), tsClientes);
    btnMarcarTodos->setObjectName(QStringLiteral("btnMarcarTodos"));
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsClientes);
    btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
    linhaSel->addWidget(chkTodosClientes);
    linhaSel->addWidget(new QLabel(QStringLiteral("Letra Inicial"), tsClientes));
    linhaSel->addWidget(edtLetraInicial);
    linhaSel->addWidget(new QLabel(QStringLiteral("Letra Final"), tsClientes));
    linhaSel->addWidget(edtLetraFinal);
    linhaSel->addStretch(1);
    linhaSel->addWidget(btnMarcarTodos);
    linhaSel->addWidget(btnDesmarcarTodos);
    colClientes->addLayout(linhaSel);
    grdClientes = Grade(tsClientes, "grdClientes",
                        {QStringLiteral("Selec."), QStringLiteral("Número Contrato"), QStringLiteral("Cliente"),
                         QStringLiteral("Nome")});
    colClientes->addWidget(grdClientes, 1);
    lblClientes = new QLabel(tsClientes);
    lblClientes->setObjectName(QStringLiteral("lblClientes"));
    colClientes->addWidget(lblClientes);
    Pages->addTab(tsClientes, QStringLiteral("Selecione os clientes"));

    tsNotas = new QWidget(Pages);
    tsNotas->setObjectName(QStringLiteral("tsNotas"));
    auto* colNotas = new QVBoxLayout(tsNotas);
    grdNotas = Grade(tsNotas, "grdNotas", {QStringLiteral("Nome"), QStringLiteral("Valor"), QStringLiteral("Vencimento")});
    colNotas->addWidget(grdNotas, 1);
    auto* linhaNotas = new QHBoxLayout;
    lblNotas = new QLabel(tsNotas);
    lblNotas->setObjectName(QStringLiteral("lblNotas"));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tsNotas);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnGerarPrevisao = new QPushButton(QStringLiteral("&Gerar títulos de previsão"), tsNotas);
    btnGerarPrevisao->setObjectName(QStringLiteral("btnGerarPrevisao"));
    linhaNotas->addWidget(lblNotas, 1);
    linhaNotas->addWidget(btnImprimir);
    linhaNotas->addWidget(btnGerarPrevisao);
    colNotas->addLayout(linhaNotas);
    Pages->addTab(tsNotas, QStringLiteral("Notas geradas"));
    // The order of this list is the order in which the wizard steps through the pages.
    SetPaginas({tsBegin, tsClientes, tsNotas});

    // When all clients are chosen, the letter range is cleared and the grid, letters and mark
    // buttons are locked, because individual selection no longer applies.
    const auto todos = [this] {
        const bool todosClientes = chkTodosClientes->isChecked();
        if (todosClientes) {
            edtLetraInicial->clear();
            edtLetraFinal->clear();
        }
        grdClientes->setEnabled(!todosClientes);
        edtLetraInicial->setEnabled(!todosClientes);
        edtLetraFinal->setEnabled(!todosClientes);
        btnMarcarTodos->setVisible(!todosClientes);
        btnDesmarcarTodos->setVisible(!todosClientes);
    };
    // Applies the initial checked state now, since toggled fires only on a change.
    todos();
    connect(chkTodosClientes, &QCheckBox::toggled, this, [this, todos] {
        KxProtege([&] {
            todos();
            // Reloading the clients rebuilds the grid, so every row starts unmarked again after
            // each toggle.
            SelecionaClientes();
        });
    });
    // Forecast titles are offered only while simulating; GeraPrevisao checks the same flag again.
    connect(chkSimulacao, &QCheckBox::toggled, btnGerarPrevisao, &QPushButton::setEnabled);
    connect(edtLetraFinal, &QLineEdit::editingFinished, this, [this] {
        // The grid is reselected only once both letters are filled in; a single letter leaves the
        // list as it is.
        if (!edtLetraInicial->text().trimmed().isEmpty() && !edtLetraFinal->text().trimmed().isEmpty())
            KxProtege([&] { SelecionaClientes(); });
    });
    connect(grdClientes, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        const QTableWidgetItem* marca = grdClientes->item(linha, 0);
        // Toggles the row: an empty column-0 text means unmarked, so it becomes marked, and "SIM"
        // becomes unmarked.
        MarcaLinha(linha, !marca || marca->text().isEmpty());
    });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < grdClientes->rowCount(); ++i)
            MarcaLinha(i, true);
    });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < grdClientes->rowCount(); ++i)
            MarcaLinha(i, false);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([&] { Imprime(); }); });
    connect(btnGerarPrevisao, &QPushButton::clicked, this, [this] { KxProtege([&] { GeraPrevisao(); }); });

    // A replaceable hook for the date prompt. The dialog proposes today in dd/MM/yyyy. Text that
    // does not parse (e.g. "abc") throws EKxError, which KxProtege in the button handler reports.
    // Otherwise the hook always returns true.
    PedeDataPrevisao = [this](QDate& data) {
        bool ok = false;
        const QString texto = QInputDialog::getText(
            this, QStringLiteral("Período para Previsão Financeira"),
            QStringLiteral("Informe o último dia do mês que deseja gerar os títulos de previsão"), QLineEdit::Normal,
            QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), &ok);
        // Cancelling keeps the date proposed.
        data = ok ? QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")) : QDate::currentDate();
        if (!data.isValid())
            throw EKxError(QStringLiteral("-'%1' não é uma data válida.").arg(texto));
        return true;
    };
}

TfrmContratoGerarNotaFiscal::~TfrmContratoGerarNotaFiscal() = default;

void TfrmContratoGerarNotaFiscal::CarregaListas()
{
    Preenche(cbEmpresa, QStringLiteral("SELECT PK_EMPRESAS, NOME FROM VIEWALLEMPRESAS ORDER BY PK_EMPRESAS"), false);
    // Preselects the session's company when the list contains it; the key is looked up as qint64
    // because Preenche stores it with toLongLong.
    const int sessao = cbEmpresa->findData(qint64(RunTimeSession()->GetERPInfo()->IdEmpresa));
    if (sessao >= 0)
        cbEmpresa->setCurrentIndex(sessao);
    Preenche(cbContratoTipo, QStringLiteral("SELECT PK_CONTRATOTIPO, DESCRICAO FROM CONTRATOTIPO ORDER BY DESCRICAO"),
             true);
    Preenche(cbGrupoProd, QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD ORDER BY DESCRICAO"), true);
    Preenche(cbPeriodoCobranca,
             QStringLiteral("SELECT PK_CONTRATOPERIODOCOBRANCA, DESCRICAO FROM CONTRATOPERIODOCOBRANCA "
                            "ORDER BY PK_CONTRATOPERIODOCOBRANCA"),
             true);
}

void TfrmContratoGerarNotaFiscal::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The limit date defaults to the connection's DATE(), not the local clock.
    edtGerarAte->setDate(GetDefaultConnection()->DATE());
    CarregaListas();
    // Matches the button to the checkbox's initial state, since no toggled signal has fired yet.
    btnGerarPrevisao->setEnabled(chkSimulacao->isChecked());
}

void TfrmContratoGerarNotaFiscal::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    Mensagem(MsgCotacao);
}

bool TfrmContratoGerarNotaFiscal::PodeAvancar(QWidget* nextPage)
{
    // Plain string comparison of the trimmed letters, only when clients are chosen by hand.
    // Initial "X" with final empty gives "X" > "" and blocks. Initial empty with final "X" passes.
    if (nextPage == tsNotas && !chkTodosClientes->isChecked() &&
        edtLetraInicial->text().trimmed() > edtLetraFinal->text().trimmed()) {
        Mensagem(MsgLetras);
        return false;
    }
    return true;
}

void TfrmContratoGerarNotaFiscal::PaginaExibida(QWidget* sheet)
{
    // Page changes that happen before the form is activated are ignored.
    if (!FormAtivado())
        return;
    if (sheet == tsClientes) {
        // The client list is loaded only when coming from the filter page, so going back from the
        // notes page keeps the marks. Date and company are given to the handle before it selects.
        if (PaginaAnterior() == tsBegin) {
            m_handle->SetDataProcessamento(edtGerarAte->date());
            m_handle->Empresa = cbEmpresa->currentData().toInt();
            KxProtege([&] { SelecionaClientes(); });
        }
    } else if (sheet == tsNotas) {
        // Every visit to the notes page runs the generation again with the current filters and
        // marks.
        KxProtege([&] { GeraNotas(); });
    }
}

void TfrmContratoGerarNotaFiscal::SelecionaClientes()
{
    TFiltroFaturamento filtro;
    filtro.pk_contratoTipo = cbContratoTipo->currentData().toLongLong();
    filtro.pk_GrupoProd = cbGrupoProd->currentData().toLongLong();
    filtro.fk_periodocobranca = cbPeriodoCobranca->currentData().toLongLong();
    TKxDataSet* clientes = m_handle->SelecionaClientes(filtro);
    const QString inicial = edtLetraInicial->text().trimmed().toUpper();
    const QString final_ = edtLetraFinal->text().trimmed().toUpper();
    grdClientes->setRowCount(0);
    for (clientes->First(); !clientes->Eof(); clientes->Next()) {
        const QString nome = clientes->FieldByName(QStringLiteral("NOME"))->AsString().trimmed();
        // Keeps a name only when its first letter, upper-cased, lies in the inclusive range. With
        // B..D a name starting with C stays and one starting with E is skipped. With either letter
        // empty, every row is kept.
        if (!inicial.isEmpty() && !final_.isEmpty() && (nome.left(1).toUpper() < inicial || nome.left(1).toUpper() > final_))
            continue;
        const qint64 contrato = clientes->FieldByName(QStringLiteral("PK_CONTRATO"))->AsLargeInt();
        const int linha = grdClientes->rowCount();
        grdClientes->insertRow(linha);
        grdClientes->setItem(linha, 0, Celula(QString(), contrato));
        grdClientes->setItem(linha, 1, Celula(clientes->FieldByName(QStringLiteral("NUMEROCONTRATO"))->AsString().trimmed()));
        grdClientes->setItem(linha, 2, Celula(clientes->FieldByName(QStringLiteral("PK_CLIFOR"))->AsString()));
        grdClientes->setItem(linha, 3, Celula(nome));
        // Each row starts unmarked, and the handle is told so for that contract as well.
        MarcaLinha(linha, false);
    }
    lblClientes->setText(QString::number(grdClientes->rowCount()) + QStringLiteral(" cliente(s)"));
}

void TfrmContratoGerarNotaFiscal::MarcaLinha(int linha, bool marcada)
{
    QTableWidgetItem* marca = grdClientes->item(linha, 0);
    if (!marca)
        return;
    // "SIM" is the text the double-click handler reads back to decide the toggle.
    marca->setText(marcada ? QStringLiteral("SIM") : QString());
    marca->setBackground(marcada ? QColor(Qt::green) : QColor(Qt::white));
    marca->setForeground(marcada ? QColor(Qt::white) : QColor(Qt::black));
    // Keeps the handle's marked contracts in step with the grid, using the contract key stored in
    // column 0.
    m_handle->MarcaContrato(marca->data(Qt::UserRole).toLongLong(), marcada);
}

void TfrmContratoGerarNotaFiscal::GeraNotas()
{
    // The count label stays hidden until MostraNotas fills the grid.
    lblNotas->hide();
    grdNotas->setRowCount(0);
    TFiltroFaturamento filtro;
    filtro.pk_contratoTipo = cbContratoTipo->currentData().toLongLong();
    filtro.pk_GrupoProd = cbGrupoProd->currentData().toLongLong();
    filtro.fk_periodocobranca = cbPeriodoCobranca->currentData().toLongLong();
    // The simulation flag must be set before Executa, which reads it during the run.
    m_handle->Simulacao = chkSimulacao->isChecked();
    // The handle receives the all-clients flag and the letters as well as the marks kept by
    // MarcaLinha.
    m_handle->Executa(filtro, chkTodosClientes->isChecked(), edtLetraInicial->text().trimmed(),
                      edtLetraFinal->text().trimmed());
    MostraNotas();
}

void TfrmContratoGerarNotaFiscal::MostraNotas()
{
    const TNotasGeradas& notas = m_handle->NotasGeradas();
    grdNotas->setRowCount(0);
    for (const TNotaGerada& nota : notas) {
        const int linha = grdNotas->rowCount();
        grdNotas->insertRow(linha);
        grdNotas->setItem(linha, 0, Celula(nota.nome));
        // The value text uses the report's own formatting, so the screen and the printed check
        // show the same figures.
        grdNotas->setItem(linha, 1, Celula(TRelatorioConferenciaNotasGeradasPrintHandle::Valor(nota.valor).trimmed()));
        grdNotas->setItem(linha, 2, Celula(nota.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    grdNotas->setEnabled(true);
    lblNotas->setText(QString::number(notas.size()) + QStringLiteral(" Notas Geradas."));
    lblNotas->setVisible(true);
}

void TfrmContratoGerarNotaFiscal::GeraPrevisao()
{
    // Does nothing outside simulation mode, even if the button were enabled.
    if (!chkSimulacao->isChecked())
        return;
    QDate data;
    // A missing hook, or a hook that returns false, cancels without generating anything.
    if (!PedeDataPrevisao || !PedeDataPrevisao(data))
        return;
    m_handle->GeraTitulosPrevisao(data);
    Mensagem(TContratoManutencaoGerarNotaFiscalHandle::MsgTitulosGerados);
}

void TfrmContratoGerarNotaFiscal::Imprime()
{
    // The report is built from the notes of the last run kept by the handle.
    TRelatorioConferenciaNotasGeradasPrintHandle relatorio(m_handle->NotasGeradas());
    relatorio.Execute();
}
