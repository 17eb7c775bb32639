/*
 * A wizard that exports pre-clients, clients or suppliers. The first page gathers the party kind,
 * situation, date range, target path and content kind. The second page lists filters of a chosen
 * type for ticking. Showing the third page copies every choice into the
 * TExportaClienteFornecedorHandle created in FormCreate, which loads the parties into the grid for
 * ticking and runs the export on demand. Ticks in the party grid are mirrored in the handle
 * through OnAfterSelect. PodeAvancar guards only the step into the filters page.
 */
#include "frmexportaclientefornecedor.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "tarefadao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmExportaClienteFornecedor::TfrmExportaClienteFornecedor(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("frmExportaClienteFornecedor"));
    setWindowTitle(QStringLiteral("Exportação de Pré-Clientes/Clientes/Fornecedores"));
    // The static_cast relies on the base wizard having given tsBegin a vertical layout; the group
    // boxes below are appended to it in order, ahead of the stretch added at the end.
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());

    auto* base = new QGroupBox(QStringLiteral("Base de Dados"), tsBegin);
    auto* b = new QHBoxLayout(base);
    rgCliFor = new QButtonGroup(this);
    rbPreClientes = new QRadioButton(QStringLiteral("Pré-Clientes"), base);
    rbClientes = new QRadioButton(QStringLiteral("Clientes"), base);
    rbFornecedores = new QRadioButton(QStringLiteral("Fornecedores"), base);
    // Button ids follow the radio order: 0 pre-clients, 1 clients, 2 suppliers. tbsExportacaoShow
    // hands this id to the exporter as Tipo. No radio is checked at start, so checkedId() is -1
    // until the user picks one, and PodeAvancar rejects that.
    int id = 0;
    for (QRadioButton* r : {rbPreClientes, rbClientes, rbFornecedores}) {
        rgCliFor->addButton(r, id++);
        b->addWidget(r);
    }
    inicio->addWidget(base);

    auto* escolhas = new QGroupBox(tsBegin);
    auto* g = new QGridLayout(escolhas);
    situacao = new QComboBox(escolhas);
    situacao->setObjectName(QStringLiteral("situacao"));
    // Only the first letter of the chosen text reaches the exporter (A, I, B or T), so the item
    // texts need distinct initials.
    situacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Bloqueados"),
                        QStringLiteral("Todos")});
    g->addWidget(new QLabel(QStringLiteral("Situação"), escolhas), 0, 0);
    g->addWidget(situacao, 0, 1, 1, 2);
    codigoContaContabil = new QCheckBox(QStringLiteral("Código = Conta contábil"), escolhas);
    codigoContaContabil->setObjectName(QStringLiteral("codigoContaContabil"));
    g->addWidget(codigoContaContabil, 1, 1, 1, 2);
    cbData = new QCheckBox(QStringLiteral("Filtrar por data de cadastro"), escolhas);
    cbData->setObjectName(QStringLiteral("cbData"));
    g->addWidget(cbData, 2, 1, 1, 2);
    dataInicial = new QDateEdit(escolhas);
    dataInicial->setObjectName(QStringLiteral("dataInicial"));
    dataFinal = new QDateEdit(escolhas);
    dataFinal->setObjectName(QStringLiteral("dataFinal"));
    for (QDateEdit* d : {dataInicial, dataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // The date editors stay disabled until cbData is ticked; the toggled handler below keeps
        // both editors in step with the box.
        d->setEnabled(false);
    }
    g->addWidget(dataInicial, 3, 1);
    g->addWidget(dataFinal, 3, 2);
    edPath = new QLineEdit(escolhas);
    edPath->setObjectName(QStringLiteral("edPath"));
    SpeedButton1 = new QToolButton(escolhas);
    SpeedButton1->setText(QStringLiteral("..."));
    g->addWidget(new QLabel(QStringLiteral("Diretório / Nome do arquivo"), escolhas), 4, 0);
    g->addWidget(edPath, 4, 1, 1, 2);
    g->addWidget(SpeedButton1, 4, 3);
    inicio->addWidget(escolhas);

    auto* conteudo = new QGroupBox(QStringLiteral("Conteúdo"), tsBegin);
    auto* c = new QHBoxLayout(conteudo);
    rgConteudo = new QButtonGroup(this);
    rbPadrao = new QRadioButton(QStringLiteral("Padrão"), conteudo);
    rbEmail = new QRadioButton(QStringLiteral("E-Mail"), conteudo);
    // Padrão (id 0) is the default content, so rgConteudo->checkedId() starts at 0 rather than -1.
    rbPadrao->setChecked(true);
    rgConteudo->addButton(rbPadrao, 0);
    rgConteudo->addButton(rbEmail, 1);
    c->addWidget(rbPadrao);
    c->addWidget(rbEmail);
    inicio->addWidget(conteudo);
    inicio->addStretch(1);
    connect(cbData, &QCheckBox::toggled, this, [this](bool marcado) {
        dataInicial->setEnabled(marcado);
        dataFinal->setEnabled(marcado);
    });
    // A cancelled dialog returns an empty name, which leaves the typed path as it was.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getSaveFileName(
            this, QString(), edPath->text(), QStringLiteral("Arquivos texto (*.txt);;Todos os arquivos (*.*)"));
        if (!nome.isEmpty())
            edPath->setText(nome);
    });

    // The filter list for the second page feeds dbgFiltros through m_dsFiltros; its PK_FILTRO
    // values are read back when the export page opens.
    Filtros = new TKxDataSet(this);
    Filtros->setObjectName(QStringLiteral("Filtros"));
    m_dsFiltros = new TKxDataSource(this);
    m_dsFiltros->SetDataSet(Filtros);
    tsFiltros = new QWidget(Pages);
    tsFiltros->setObjectName(QStringLiteral("tsFiltros"));
    auto* f = new QVBoxLayout(tsFiltros);
    cbTipoFiltro = new QComboBox(tsFiltros);
    cbTipoFiltro->setObjectName(QStringLiteral("cbTipoFiltro"));
    f->addWidget(new QLabel(QStringLiteral("Tipo de Filtro"), tsFiltros));
    f->addWidget(cbTipoFiltro);
    dbgFiltros = new TKxDbGrid(tsFiltros);
    dbgFiltros->setObjectName(QStringLiteral("dbgFiltros"));
    f->addWidget(dbgFiltros, 1);
    auto* fb = new QHBoxLayout;
    marcarTodosFiltros = new QPushButton(QStringLiteral("Marcar Todos"), tsFiltros);
    desmarcarTodosFiltros = new QPushButton(QStringLiteral("Desmarcar Todos"), tsFiltros);
    fb->addWidget(marcarTodosFiltros);
    fb->addWidget(desmarcarTodosFiltros);
    fb->addStretch(1);
    f->addLayout(fb);
    Pages->addTab(tsFiltros, QStringLiteral("Filtros"));
    connect(marcarTodosFiltros, &QPushButton::clicked, this, [this] { dbgFiltros->SelectAllRows(true); });
    connect(desmarcarTodosFiltros, &QPushButton::clicked, this, [this] { dbgFiltros->SelectAllRows(false); });
    // Each change of filter type reloads Filtros through cbTipoFiltroChange, run inside KxProtege.
    connect(cbTipoFiltro, &QComboBox::currentIndexChanged, this, [this] { KxProtege([this] { cbTipoFiltroChange(); }); });

    m_dsClientes = new TKxDataSource(this);
    tbsExportacao = new QWidget(Pages);
    tbsExportacao->setObjectName(QStringLiteral("tbsExportacao"));
    auto* e = new QVBoxLayout(tbsExportacao);
    cbTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), tbsExportacao);
    cbTodosClientes->setObjectName(QStringLiteral("cbTodosClientes"));
    // The box starts ticked with the grid disabled, so by default every listed party is exported
    // and no row can be picked.
    cbTodosClientes->setChecked(true);
    e->addWidget(cbTodosClientes);
    dbgClientes = new TKxDbGrid(tbsExportacao);
    dbgClientes->setObjectName(QStringLiteral("dbgClientes"));
    dbgClientes->setEnabled(false);
    e->addWidget(dbgClientes, 1);
    btnExportar = new QPushButton(QStringLiteral("Exportar"), tbsExportacao);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    e->addWidget(btnExportar, 0, Qt::AlignLeft);
    Pages->addTab(tbsExportacao, QStringLiteral("Exportar"));
    // Ticking back to "all" clears the grid's ticks and also removes each key the exporter still
    // holds as selected, so an earlier partial choice is not carried on. Keys come back as strings
    // and are converted with toLongLong. This handler dereferences m_exportador, which exists only
    // after FormCreate.
    connect(cbTodosClientes, &QCheckBox::toggled, this, [this](bool todos) {
        dbgClientes->setEnabled(!todos);
        if (todos) {
            dbgClientes->SelectAllRows(false);
            const QStringList escolhidos = m_exportador->Selecionados();
            for (const QString& k : escolhidos)
                m_exportador->SelecionaCliFor(k.toLongLong(), false);
        }
    });
    connect(btnExportar, &QPushButton::clicked, this, [this] { KxProtege([this] { m_exportador->Exporta(); }); });
    connect(rgCliFor, &QButtonGroup::idClicked, this, [this] { rgCliForClick(); });
    // A change of situation only reruns the caption update; the party list itself is rebuilt when
    // the export page is shown.
    connect(situacao, &QComboBox::currentIndexChanged, this, [this] { rgCliForClick(); });
    // Page order is start, filters, export. PodeAvancar and PaginaExibida compare against these
    // same widgets.
    SetPaginas({tsBegin, tsFiltros, tbsExportacao});
}

TfrmExportaClienteFornecedor::~TfrmExportaClienteFornecedor() = default;

void TfrmExportaClienteFornecedor::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The exporter exists only from here on. The constructor's lambdas and OnAfterSelect
    // dereference m_exportador, so they rely on FormCreate having run first.
    m_exportador = std::make_unique<TExportaClienteFornecedorHandle>();
    const QDate hoje = GetDefaultConnection()->DATE();
    // The default period is the whole current month on the connection's date: in a 30-day month
    // the range runs from day 1 to day 30.
    dataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dataFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    KxProtege([this] {
        // The type query is wrapped as a subquery so its rows can be ordered by description.
        // Column 0 becomes the combo text, and column 1 is kept in m_tipos at the same index, so
        // the combo index selects the type key.
        const TSqlComando tipos = TTarefaDAO::SqlTiposFiltro(QStringLiteral("1"));
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT T.DESCRICAO, T.TIPO FROM (") + tipos.Sql +
                                              QStringLiteral(") T ORDER BY T.DESCRICAO"),
                                          tipos.Params);
        // Blocking signals keeps both the fill and the reset to -1 from firing cbTipoFiltroChange.
        // With no type chosen, Filtros is opened from SqlFiltros(0) instead.
        const QSignalBlocker bloqueio(cbTipoFiltro);
        for (const auto& l : linhas) {
            cbTipoFiltro->addItem(kxsql::Text(l.value(0)));
            m_tipos << kxsql::Text(l.value(1));
        }
        cbTipoFiltro->setCurrentIndex(-1);
        TTarefaDAO::SqlFiltros(0).AplicaEm(Filtros);
        Filtros->Open();
    });
    dbgFiltros->SetCheckField(true);
    // The leading Check column together with SetCheckField gives the grid its tick boxes.
    // DESCRICAO is the visible filter text; PK_FILTRO, read later, is not shown.
    dbgFiltros->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("Check"), QString(), 24),
                             TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Filtro"), 300)};
    dbgFiltros->ColumnsChanged();
    dbgFiltros->SetDataSource(m_dsFiltros);
    dbgClientes->SetCheckField(true);
    dbgClientes->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("Check"), QString(), 24),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CLIFOR"), QStringLiteral("Código"), 80),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 300)};
    dbgClientes->ColumnsChanged();
    // Each tick or untick in the party grid is copied to the exporter, keyed by the current row's
    // PK_CLIFOR. If the list is closed or empty, nothing is recorded.
    dbgClientes->OnAfterSelect = [this](TKxDbGrid* grade) {
        TKxDataSet* d = m_exportador->GetDataSet();
        if (d->Active() && !d->IsEmpty())
            m_exportador->SelecionaCliFor(d->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger(),
                                          grade->GetRowSelected());
    };
}

void TfrmExportaClienteFornecedor::rgCliForClick()
{
    if (QAbstractButton* b = rgCliFor->checkedButton())
        cbTodosClientes->setText(QStringLiteral("Todos os ") + b->text());
}

void TfrmExportaClienteFornecedor::cbTipoFiltroChange()
{
    const int i = cbTipoFiltro->currentIndex();
    // The index is -1 while no type is chosen. It must also fall within m_tipos, which holds one
    // key per combo item.
    if (i < 0 || i >= m_tipos.size())
        return;
    // Filtros is closed, given the query for the chosen type and reopened, so the grid then shows
    // only filters of that type.
    Filtros->Close();
    TTarefaDAO::SqlFiltrosDoTipo(m_tipos.at(i).toLongLong(), false).AplicaEm(Filtros);
    Filtros->Open();
}

bool TfrmExportaClienteFornecedor::PodeAvancar(QWidget* nextPage)
{
    // Only the step into the filters page is checked; later steps and moves back pass freely.
    if (nextPage != tsFiltros)
        return true;
    // Both checks run even when the first one fails, so the user may see both messages in a row.
    bool pode = true;
    if (edPath->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Diretório não informado !"), 0);
        edPath->setFocus();
        pode = false;
    }
    if (rgCliFor->checkedId() < 0) {
        Mensagem(QStringLiteral("Não foi selecionado se é exportação de Pré-Clientes, Clientes ou Fornecedores !"), 0);
        pode = false;
    }
    return pode;
}

void TfrmExportaClienteFornecedor::PaginaExibida(QWidget* sheet)
{
    // Nothing runs before the form is activated, so page changes made while the wizard is being
    // set up load no data.
    if (!FormAtivado())
        return;
    if (sheet == tsFiltros)
        cbTipoFiltro->setFocus();
    else if (sheet == tbsExportacao)
        KxProtege([this] { tbsExportacaoShow(); });
}

void TfrmExportaClienteFornecedor::tbsExportacaoShow()
{
    QStringList filtros;
    if (Filtros->Active()) {
        // Each ticked filter is reached by moving the Filtros cursor to its bookmark, so the
        // cursor ends on the last ticked row. If the dataset is closed, the list stays empty.
        for (const TKxBookmark& marca : dbgFiltros->SelectedBookmarks()) {
            Filtros->GotoBookmark(marca);
            filtros << Filtros->FieldByName(QStringLiteral("PK_FILTRO"))->AsString();
        }
    }
    TExportaClienteFornecedorHandle& h = *m_exportador;
    // Keys are joined with commas: ticking filters 3 and 7 gives "3,7", and no ticks give an empty
    // string.
    h.Filtros = filtros.join(u',');
    h.Caminho = edPath->text().trimmed();
    h.Situacao = situacao->currentText().left(1);
    h.Tipo = rgCliFor->checkedId();
    h.Conteudo = rgConteudo->checkedId();
    h.CodigoContaContabil = codigoContaContabil->isChecked();
    h.FiltraData = cbData->isChecked();
    h.DataInicial = dataInicial->date();
    h.DataFinal = dataFinal->date();
    // The party list is rebuilt from these settings every time the page is shown. The grid is then
    // bound to the dataset the exporter now holds.
    h.CarregaCliFor();
    m_dsClientes->SetDataSet(h.GetDataSet());
    dbgClientes->SetDataSource(m_dsClientes);
}
