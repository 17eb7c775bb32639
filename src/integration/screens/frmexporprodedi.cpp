/*
 * Exports products to a text file, either by an EDI layout or split by " ; ", with their inventory
 * at a base date and stock place. The first page's lookups edit a one-row in-memory filter,
 * m_filtro, built in FormCreate. Advancing checks the layout and target file. Entering "Produtos"
 * from the first page lists the products of the code range into a checkable table. Showing the
 * last page hands the filter values, the date, the mode and either every product or the ticked
 * codes to TExportaProdEdi.
 */
#include "frmexporprodedi.h"

#include "exportaprodedi.h"

#include "empresa.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace frmexporprodedi {

// Builds a lookup that searches and displays the same field. A where clause is set only when one
// is given, so an empty string leaves the lookup unfiltered.
TKxLocateCode* Lookup(QWidget* pai, const char* nome, const QString& legenda, const QString& tabela,
                      const QString& chave, const QString& mostra, const QString& onde)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QLatin1String(nome));
    l->SetCaption(legenda);
    l->LocateTable = tabela;
    l->SetLocateKeyField(chave);
    l->SetLocateSearchFields(mostra);
    l->SetLocateDisplayField(mostra);
    if (!onde.isEmpty())
        l->SetLocateWhere(onde);
    return l;
}

} // namespace frmexporprodedi

namespace fpe = frmexporprodedi;

TFrmExporProdEdi::TFrmExporProdEdi(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_exporta(std::make_unique<TExportaProdEdi>())
    , m_filtro(std::make_unique<TKxClientDataSet>())
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmExporProdEdi"));
    setWindowTitle(QStringLiteral("Exportação de Produtos."));
    resize(720, 520);
    // The filter's data source is created here, but it is bound to m_filtro only in FormCreate,
    // once the data set exists.
    m_dsFiltro = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Exportação de Produtos"));
    Label2->setText(QStringLiteral("Exportação de Produtos."));

    pk_layout = fpe::Lookup(tsBegin, "pk_layout", QStringLiteral("Layout"), QStringLiteral("AllEdiLayout"),
                            QStringLiteral("pk_edilayout"), QStringLiteral("descricao"), QStringLiteral("Fk_EdiTipo = 16"));
    Layout(tsBegin)->addWidget(pk_layout);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(new QLabel(QStringLiteral("Arquivo Destino"), tsBegin));
    EdtFile = new QLineEdit(tsBegin);
    EdtFile->setObjectName(QStringLiteral("EdtFile"));
    btnFile = new QToolButton(tsBegin);
    btnFile->setText(QStringLiteral("..."));
    linhaArquivo->addWidget(EdtFile, 1);
    linhaArquivo->addWidget(btnFile);
    Layout(tsBegin)->addLayout(linhaArquivo);
    connect(btnFile, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getSaveFileName(this, QStringLiteral("Arquivo Destino"), EdtFile->text(),
                                                          QStringLiteral("txt (*.txt)"));
        if (!nome.isEmpty())
            EdtFile->setText(nome);
    });

    auto* inventario = new QGroupBox(QStringLiteral("Inventário"), tsBegin);
    auto* campos = new QVBoxLayout(inventario);
    auto* linhaData = new QHBoxLayout;
    linhaData->addWidget(new QLabel(QStringLiteral("Data Base"), inventario));
    Data = new QDateEdit(QDate::currentDate(), inventario);
    Data->setObjectName(QStringLiteral("Data"));
    Data->setCalendarPopup(true);
    linhaData->addWidget(Data);
    linhaData->addStretch();
    campos->addLayout(linhaData);
    ldblcbLocalESt = fpe::Lookup(inventario, "ldblcbLocalESt", QStringLiteral("Local de Estoque"),
                                 QStringLiteral("FatLocalEstoque"), QStringLiteral("pk_localestoque"),
                                 QStringLiteral("descricao"), QString());
    campos->addWidget(ldblcbLocalESt);
    // The same active, non-consumption filter limits both ends of the product range.
    const QString ativos = QStringLiteral("PRODATIVO='1' and UsoConsumo = '0'");
    FK_PRODInicial = fpe::Lookup(inventario, "FK_PRODInicial", QStringLiteral("Produto Inicial"),
                                 QStringLiteral("View_FatProduto"), QStringLiteral("pk_produto"),
                                 QStringLiteral("descricao"), ativos);
    FK_PRODFinal = fpe::Lookup(inventario, "FK_PRODFinal", QStringLiteral("Produto Final"),
                               QStringLiteral("View_FatProduto"), QStringLiteral("pk_produto"),
                               QStringLiteral("descricao"), ativos);
    campos->addWidget(FK_PRODInicial);
    campos->addWidget(FK_PRODFinal);
    Layout(tsBegin)->addWidget(inventario);
    auto* modos = new QHBoxLayout;
    Colunado = new QRadioButton(QStringLiteral("Colunado"), tsBegin);
    Colunado->setObjectName(QStringLiteral("Colunado"));
    Colunado->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Separado \" ; \""), tsBegin);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    modos->addWidget(Colunado);
    modos->addWidget(RadioButton2);
    modos->addStretch();
    Layout(tsBegin)->addLayout(modos);
    Layout(tsBegin)->addStretch();

    TbsProd = NovaPagina(Pages, QStringLiteral("Produtos"), "TbsProd");
    cbTodosClientes = new QCheckBox(QStringLiteral("Todos os Produtos"), TbsProd);
    cbTodosClientes->setObjectName(QStringLiteral("cbTodosClientes"));
    cbTodosClientes->setChecked(true);
    KxDbGrid1 = new QTableWidget(0, 3, TbsProd);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Código"), QStringLiteral("Descrição")});
    KxDbGrid1->horizontalHeader()->setStretchLastSection(true);
    KxDbGrid1->setEnabled(false);
    Layout(TbsProd)->addWidget(cbTodosClientes);
    Layout(TbsProd)->addWidget(KxDbGrid1);
    connect(cbTodosClientes, &QCheckBox::toggled, this, [this](bool todos) { KxDbGrid1->setEnabled(!todos); });

    TbsProcessar = NovaPagina(Pages, QStringLiteral("Processando..."), "TbsProcessar");
    LblCaption = new QLabel(TbsProcessar);
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    Layout(TbsProcessar)->addWidget(LblCaption);
    Layout(TbsProcessar)->addStretch();
}

TFrmExporProdEdi::~TFrmExporProdEdi() = default;

void TFrmExporProdEdi::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // Each definition becomes a column of the in-memory filter row. A size of 0 is used for the
    // integer fields.
    const auto campo = [this](const char* nome, TFieldType tipo, int tamanho = 0) {
        TKxFieldDef d;
        d.Name = QLatin1String(nome);
        d.DataType = tipo;
        d.Size = tamanho;
        m_filtro->FieldDefs().append(d);
    };
    campo("pk_layout", ftInteger);
    campo("local", ftInteger);
    campo("inicial", ftString, 30);
    campo("final", ftString, 30);
    // The data set is created and one row appended before the lookups are bound. The lookups then
    // edit that single row, and ListaProdutos and Processa read it.
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro->SetDataSet(m_filtro.get());
    const QList<QPair<TKxLocateCode*, const char*>> ligacoes{
        {pk_layout, "pk_layout"}, {ldblcbLocalESt, "local"}, {FK_PRODInicial, "inicial"}, {FK_PRODFinal, "final"}};
    for (const auto& [lookup, nome] : ligacoes) {
        lookup->SetDataSource(m_dsFiltro);
        lookup->SetDataField(QLatin1String(nome));
    }
    // The stock-place lookup, created with no where clause, is limited to the session's company.
    // For company 3 the clause becomes "fk_empresas=3".
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    ldblcbLocalESt->SetLocateWhere(QStringLiteral("fk_empresas=%1").arg(empresa));
    SetPaginas({tsBegin, TbsProd, TbsProcessar});
}

bool TFrmExporProdEdi::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TbsProd)
        return true;
    // Checked only when moving onto "Produtos". A layout above 0 is needed only in the column
    // mode, while the target file is always needed. For example, with "Separado" chosen, no layout
    // and file "x.txt", the move passes.
    const TKxField* layout = m_filtro->FieldByName(QStringLiteral("pk_layout"));
    if ((Colunado->isChecked() && (layout->IsNull() || layout->AsInteger() <= 0)) || EdtFile->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe os parametros"));
        return false;
    }
    return true;
}

void TFrmExporProdEdi::PaginaExibida(QWidget* sheet)
{
    // The list is rebuilt only when arriving from the first page, so coming back from a later page
    // keeps the ticks already made.
    if (sheet == TbsProd && PaginaAnterior() == tsBegin)
        KxProtege([this] { ListaProdutos(); });
    else if (sheet == TbsProcessar)
        KxProtege([this] { Processa(); });
}

// The range bounds are trimmed before they go to the exporter. The table is cleared and refilled
// with one unticked row per product: the tick box, then the code and description.
void TFrmExporProdEdi::ListaProdutos()
{
    m_exporta->ProdutoInicial = m_filtro->FieldByName(QStringLiteral("inicial"))->AsString().trimmed();
    m_exporta->ProdutoFinal = m_filtro->FieldByName(QStringLiteral("final"))->AsString().trimmed();
    TKxDataSet* produtos = m_exporta->AbreProdutos();
    KxDbGrid1->setRowCount(0);
    for (produtos->First(); !produtos->Eof(); produtos->Next()) {
        const int linha = KxDbGrid1->rowCount();
        KxDbGrid1->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        KxDbGrid1->setItem(linha, 0, marca);
        KxDbGrid1->setItem(linha, 1, new QTableWidgetItem(produtos->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString().trimmed()));
        KxDbGrid1->setItem(linha, 2, new QTableWidgetItem(produtos->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed()));
    }
}

void TFrmExporProdEdi::Processa()
{
    m_exporta->Colunado = Colunado->isChecked();
    // An empty optional means every product. A list, possibly empty when nothing is ticked,
    // restricts the export to those codes.
    std::optional<QStringList> escolhidos;
    if (!cbTodosClientes->isChecked()) {
        TKxWaitGuard espera(QStringLiteral("Preparando registros selecionados..."), KxDbGrid1->rowCount());
        escolhidos = QStringList();
        // Each ticked code is added once, even if it appears on more rows. The wait indicator
        // steps once per row, matching the count given to its guard.
        for (int i = 0; i < KxDbGrid1->rowCount(); ++i) {
            if (KxDbGrid1->item(i, 0)->checkState() == Qt::Checked && !escolhidos->contains(KxDbGrid1->item(i, 1)->text()))
                escolhidos->append(KxDbGrid1->item(i, 1)->text());
            KxWaitStep();
        }
    }
    const TKxField* local = m_filtro->FieldByName(QStringLiteral("local"));
    const TKxField* layout = m_filtro->FieldByName(QStringLiteral("pk_layout"));
    // A null stock place or layout is passed as 0.
    m_exporta->Exporta(EdtFile->text().trimmed(), escolhidos, Data->date(), local->IsNull() ? 0 : local->AsInteger(),
                       layout->IsNull() ? 0 : layout->AsInteger());
    LblCaption->setText(QStringLiteral("Processo Concluido."));
}
