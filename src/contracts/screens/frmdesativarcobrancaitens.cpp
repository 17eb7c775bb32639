/*
 * Three-page wizard that deletes the chosen contract-item charges of one billing month. The first
 * page takes month, year and four optional filters. Showing the selection page reads the matching
 * charges into a check-box grid, with each row's key kept in its first cell. Showing the process
 * page deletes the checked keys through TContratoManutencaoHandle. PodeAvancar guards each step:
 * month and year are needed before selection, and at least one checked row before processing; the
 * filter lists start with a blank entry holding 0 and are filled from the database in FormCreate.
 */
#include "frmdesativarcobrancaitens.h"

#include "contratomanutencaohandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

const QString TfrmDesativarCobrancaItens::MsgMesAno = QStringLiteral("Deve ser informado o mês e o ano !");
const QString TfrmDesativarCobrancaItens::MsgNenhumaSelecionada =
    QStringLiteral("Nenhuma cobrança selecionada: nada foi desativado.");
const QString TfrmDesativarCobrancaItens::MsgConcluido = QStringLiteral("Processo concluído com sucesso!");

namespace frmdesativarcobrancaitens {

// Builds a combo whose first entry is blank with data 0; with a non-empty sql, each row adds
// column 1 trimmed as the text and column 0 as a 64-bit key. The constructor passes an empty sql,
// so the rows come later, in FormCreate.
QComboBox* Lista(QWidget* pai, const char* nome, const QString& sql)
{
    auto* combo = new QComboBox(pai);
    combo->setObjectName(QString::fromLatin1(nome));
    combo->addItem(QString(), 0);
    if (!sql.isEmpty())
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql))
            combo->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
    return combo;
}

} // namespace frmdesativarcobrancaitens

using namespace frmdesativarcobrancaitens;

TfrmDesativarCobrancaItens::TfrmDesativarCobrancaItens(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmDesativarCobrancaItens"));
    setWindowTitle(QStringLiteral("Desativar cobrança nos itens"));
    resize(820, 560);
    Label2->setText(QStringLiteral("Informe o mês de faturamento que deseja desativar"));
    auto* form = new QFormLayout;
    cbMes = new QComboBox(tsBegin);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    cbMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                     QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                     QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                     QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    // No month is chosen at the start; index -1 is what PodeAvancar rejects before the selection
    // page.
    cbMes->setCurrentIndex(-1);
    cbAno = new QComboBox(tsBegin);
    cbAno->setObjectName(QStringLiteral("cbAno"));
    form->addRow(QStringLiteral("Mês"), cbMes);
    form->addRow(QStringLiteral("Ano"), cbAno);
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), tsBegin);
    auto* formFiltros = new QFormLayout(filtros);
    cbCliente = Lista(filtros, "cbCliente", {});
    cbContratoTipo = Lista(filtros, "cbContratoTipo", {});
    cbGrupoProd = Lista(filtros, "cbGrupoProd", {});
    cbPeriodoCobranca = Lista(filtros, "cbPeriodoCobranca", {});
    formFiltros->addRow(QStringLiteral("Cliente"), cbCliente);
    formFiltros->addRow(QStringLiteral("Tipo de contrato"), cbContratoTipo);
    formFiltros->addRow(QStringLiteral("Grupo de produtos"), cbGrupoProd);
    formFiltros->addRow(QStringLiteral("Tipo de cobrança"), cbPeriodoCobranca);
    // The base's first page layout is taken as a column, and the fields are appended below its
    // existing contents.
    auto* coluna = static_cast<QVBoxLayout*>(tsBegin->layout());
    coluna->addLayout(form);
    coluna->addWidget(filtros);
    coluna->addStretch(1);

    tsSelecao = new QWidget(Pages);
    tsSelecao->setObjectName(QStringLiteral("tsSelecao"));
    auto* colSelecao = new QVBoxLayout(tsSelecao);
    grdCobrancas = new QTableWidget(tsSelecao);
    grdCobrancas->setObjectName(QStringLiteral("grdCobrancas"));
    // Column 0 holds the check box and the charge key; LeCobrancas fills columns 1 to 5 as text.
    grdCobrancas->setColumnCount(6);
    grdCobrancas->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("No. Contrato"),
                                             QStringLiteral("Cliente"), QStringLiteral("Razão Social"),
                                             QStringLiteral("Item"), QStringLiteral("Data Cobrança")});
    // Cells cannot be edited, but the check boxes still toggle because their items carry
    // ItemIsUserCheckable.
    grdCobrancas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCobrancas->horizontalHeader()->setStretchLastSection(true);
    colSelecao->addWidget(grdCobrancas, 1);
    auto* botoes = new QHBoxLayout;
    btnTodas = new QPushButton(QStringLiteral("Todas"), tsSelecao);
    btnTodas->setObjectName(QStringLiteral("btnTodas"));
    btnNenhuma = new QPushButton(QStringLiteral("Nenhuma"), tsSelecao);
    btnNenhuma->setObjectName(QStringLiteral("btnNenhuma"));
    botoes->addWidget(btnTodas);
    botoes->addWidget(btnNenhuma);
    botoes->addStretch(1);
    colSelecao->addLayout(botoes);
    Pages->addTab(tsSelecao, QStringLiteral("Seleção"));

    tsProcesso = new QWidget(Pages);
    tsProcesso->setObjectName(QStringLiteral("tsProcesso"));
    auto* colProcesso = new QVBoxLayout(tsProcesso);
    lblProcesso = new QLabel(QStringLiteral("..."), tsProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    colProcesso->addWidget(lblProcesso);
    colProcesso->addStretch(1);
    Pages->addTab(tsProcesso, QStringLiteral("Processo"));
    // The order in which the wizard steps through the pages; PodeAvancar and PaginaExibida compare
    // against these pointers.
    SetPaginas({tsBegin, tsSelecao, tsProcesso});

    connect(btnTodas, &QPushButton::clicked, this, [this] { Seleciona(true); });
    connect(btnNenhuma, &QPushButton::clicked, this, [this] { Seleciona(false); });
}

TfrmDesativarCobrancaItens::~TfrmDesativarCobrancaItens() = default;

void TfrmDesativarCobrancaItens::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // Years run from 2004 to the server's year plus one, so a server year Y gives Y - 2004 + 2
    // entries, and the current year is preselected.
    const int atual = GetDefaultConnection()->DATE().year();
    cbAno->clear();
    // Each year is padded to four digits, so setCurrentText with the unpadded number still matches
    // any four-digit year.
    for (int ano = 2004; ano <= atual + 1; ++ano)
        cbAno->addItem(QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')));
    cbAno->setCurrentText(QString::number(atual));
    // Rows follow the blank entry that Lista added; column 0 becomes the item data and column 1
    // the trimmed text.
    const auto preenche = [](QComboBox* combo, const QString& sql) {
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql))
            combo->addItem(kxsql::Text(linha.value(1)).trimmed(), linha.value(0).toLongLong());
    };
    // Only active clients (CLIENTE '1', SITUACAO 'A') are listed, sorted by name.
    preenche(cbCliente, QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE CLIENTE = '1' AND SITUACAO = 'A' "
                                       "ORDER BY NOME"));
    preenche(cbContratoTipo, QStringLiteral("SELECT PK_CONTRATOTIPO, DESCRICAO FROM CONTRATOTIPO ORDER BY DESCRICAO"));
    preenche(cbGrupoProd, QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD ORDER BY DESCRICAO"));
    preenche(cbPeriodoCobranca, QStringLiteral("SELECT PK_CONTRATOPERIODOCOBRANCA, DESCRICAO FROM CONTRATOPERIODOCOBRANCA "
                                               "ORDER BY PK_CONTRATOPERIODOCOBRANCA"));
}

void TfrmDesativarCobrancaItens::Seleciona(bool todas)
{
    // The current row is put back after the marks change so the cursor stays put; rows without an
    // item in column 0 are skipped.
    const int atual = grdCobrancas->currentRow();
    for (int i = 0; i < grdCobrancas->rowCount(); ++i)
        if (QTableWidgetItem* marca = grdCobrancas->item(i, 0))
            marca->setCheckState(todas ? Qt::Checked : Qt::Unchecked);
    if (atual >= 0)
        grdCobrancas->setCurrentCell(atual, 0);
}

bool TfrmDesativarCobrancaItens::PodeAvancar(QWidget* nextPage)
{
    // Month and year are checked only on the way to the selection page.
    if (nextPage == tsSelecao && (cbMes->currentIndex() < 0 || cbAno->currentText().trimmed().isEmpty())) {
        Mensagem(MsgMesAno);
        cbMes->setFocus();
        return false;
    }
    // Moving to the process page needs at least one checked row, and the scan ends at the first
    // one found; any other page passes.
    if (nextPage == tsProcesso) {
        for (int i = 0; i < grdCobrancas->rowCount(); ++i)
            if (grdCobrancas->item(i, 0) && grdCobrancas->item(i, 0)->checkState() == Qt::Checked)
                return true;
        Mensagem(MsgNenhumaSelecionada);
        return false;
    }
    return true;
}

void TfrmDesativarCobrancaItens::PaginaExibida(QWidget* sheet)
{
    // Before FormAtivado is true, showing a page neither reads nor deletes anything.
    if (!FormAtivado())
        return;
    // Each entry to a page repeats its work, so going back to the selection page reloads the grid
    // and drops every check mark.
    if (sheet == tsSelecao)
        KxProtege([&] { LeCobrancas(); });
    else if (sheet == tsProcesso)
        KxProtege([&] { Processa(); });
}

void TfrmDesativarCobrancaItens::LeCobrancas()
{
    // The wait indicator lasts for the guard's scope, which is the whole read.
    TKxWaitGuard espera(QStringLiteral("Esse processo pode demorar alguns instantes, aguarde por favor..."));
    // Each filter takes its combo's item data, which is 0 when the blank entry is chosen.
    TFiltroCobrancas filtro;
    filtro.fk_clifor = cbCliente->currentData().toLongLong();
    filtro.fk_contratotipo = cbContratoTipo->currentData().toLongLong();
    filtro.fk_grupoprod = cbGrupoProd->currentData().toLongLong();
    filtro.fk_periodocobranca = cbPeriodoCobranca->currentData().toLongLong();
    std::unique_ptr<TKxDataSet> cobrancas =
        TContratoManutencaoHandle::GetCobrancasMes(cbMes->currentIndex() + 1, cbAno->currentText().toInt(), filtro);
    // Clearing first drops the rows and marks of an earlier read.
    grdCobrancas->setRowCount(0);
    for (cobrancas->First(); !cobrancas->Eof(); cobrancas->Next()) {
        const int linha = grdCobrancas->rowCount();
        grdCobrancas->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(marca->flags() | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        // The charge's key is kept in the check cell's UserRole data, and Processa reads it back
        // from there.
        marca->setData(Qt::UserRole, cobrancas->FieldByName(QStringLiteral("PK_CONTRATOITEMCOBRANCA"))->AsLargeInt());
        grdCobrancas->setItem(linha, 0, marca);
        const auto texto = [&](int coluna, const char* campo) {
            grdCobrancas->setItem(linha, coluna,
                                  new QTableWidgetItem(cobrancas->FieldByName(QString::fromLatin1(campo))->AsString().trimmed()));
        };
        texto(1, "NUMEROCONTRATO");
        texto(2, "FK_CLIFOR");
        texto(3, "NOME");
        texto(4, "FK_PRODUTO");
        // Only the date part is shown, as dd/MM/yyyy.
        grdCobrancas->setItem(linha, 5,
                              new QTableWidgetItem(cobrancas->FieldByName(QStringLiteral("DATACOBRANCA"))
                                                       ->AsDateTime()
                                                       .date()
                                                       .toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

// Collects the keys of the checked rows in grid order; unchecked rows and rows without a first
// cell are left out.
bool TfrmDesativarCobrancaItens::Processa()
{
    QVector<qint64> chaves;
    for (int i = 0; i < grdCobrancas->rowCount(); ++i) {
        const QTableWidgetItem* marca = grdCobrancas->item(i, 0);
        if (marca && marca->checkState() == Qt::Checked)
            chaves << marca->data(Qt::UserRole).toLongLong();
    }
    // Checked again so that a direct call with nothing checked deletes nothing.
    if (chaves.isEmpty()) {
        Mensagem(MsgNenhumaSelecionada);
        return false;
    }
    // The label is reset before deleting and shows success only after ExcluiCobrancas returns; if
    // that call throws, the exception goes into the KxProtege wrapper in PaginaExibida and the
    // label keeps "...".
    lblProcesso->setText(QStringLiteral("..."));
    TContratoManutencaoHandle::ExcluiCobrancas(chaves);
    lblProcesso->setText(MsgConcluido);
    return true;
}
