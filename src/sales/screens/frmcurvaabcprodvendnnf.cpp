/*
 * Runs a three-page wizard that ranks the products sold in a period, by value or by quantity, in a
 * grid, a printout and a pie chart. Unlike the client form, the company lookup is only shown: the
 * query page passes the session's IdEmpresa to TCurvaABCProdVendaBufferHandle::Carrega, together
 * with the order index, count and period. The chart page and the print button read the buffer the
 * last query-page load filled, and page handlers run only after FormShow has set m_ativado.
 */
#include "frmcurvaabcprodvendnnf.h"

#include "curvaabcprodvendabufferhandle.h"
#include "curvaabcprodvendaprinthandle.h"

#include "erpinfo.h"
#include "fraperiodo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxpiechart.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

TFrmCurvaABCProdVendNNF::TFrmCurvaABCProdVendNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_buffer(std::make_unique<TCurvaABCProdVendaBufferHandle>())
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmCurvaABCProdVendNNF"));
    setWindowTitle(QStringLiteral("Curva ABC de Produtos"));
    resize(820, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Curva ABC de Produtos"));

    TKxFieldDef campo;
    campo.Name = QStringLiteral("FK_EMPRESA");
    campo.DataType = ftInteger;
    m_filtros->FieldDefs().append(campo);
    m_dsFiltros = new TKxDataSource(this);
    m_ds = new TKxDataSource(this);

    auto* campos = new QGridLayout();
    lcEmpresa = new TKxLocateCode(tsBegin);
    lcEmpresa->setObjectName(QStringLiteral("lcEmpresa"));
    lcEmpresa->SetCaption(QStringLiteral("Empresa"));
    lcEmpresa->LocateTable = QStringLiteral("AllEmpresas");
    lcEmpresa->SetLocateKeyField(QStringLiteral("PK_Empresas"));
    lcEmpresa->SetLocateSearchFields(QStringLiteral("NomeEmpresa"));
    // Disabled because tsConsultaShow never reads the filter field; the session company is used
    // directly.
    lcEmpresa->setEnabled(false);
    campos->addWidget(lcEmpresa, 0, 0, 1, 2);
    fraPeriodo = new TfraPeriodo(tsBegin);
    campos->addWidget(fraPeriodo, 1, 0, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Quantidade Máxima"), tsBegin), 2, 0);
    campos->addWidget(new QLabel(QStringLiteral("Ordem"), tsBegin), 2, 1);
    edtQuantidade = new QLineEdit(QStringLiteral("10"), tsBegin);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setMaximumWidth(100);
    campos->addWidget(edtQuantidade, 3, 0);
    cbOrdem = new QComboBox(tsBegin);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    // The index goes to Carrega: 0 for "Valor", 1 for "Quantidade".
    cbOrdem->addItems({QStringLiteral("Valor"), QStringLiteral("Quantidade")});
    campos->addWidget(cbOrdem, 3, 1, Qt::AlignLeft);
    campos->setColumnStretch(1, 1);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(campos);
    inicio->addStretch(1);

    tsConsulta = new QWidget(Pages);
    tsConsulta->setObjectName(QStringLiteral("tsConsulta"));
    Pages->addTab(tsConsulta, QStringLiteral("Consulta"));
    auto* consulta = new QVBoxLayout(tsConsulta);
    grdConsulta = new TKxDbGrid(tsConsulta);
    grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
    consulta->addWidget(grdConsulta);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsConsulta);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    consulta->addWidget(btnImprimir, 0, Qt::AlignRight);

    tsComportamento = new QWidget(Pages);
    tsComportamento->setObjectName(QStringLiteral("tsComportamento"));
    Pages->addTab(tsComportamento, QStringLiteral("Comportamento"));
    Chart = new TKxPieChart(tsComportamento);
    Chart->setObjectName(QStringLiteral("Chart"));
    (new QVBoxLayout(tsComportamento))->addWidget(Chart);
    SetPaginas({tsBegin, tsConsulta, tsComportamento});

    grdConsulta->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        if (!field || grdConsulta->MaskRow() < 0 || !grdConsulta->DataSet())
            return;
        // Titles are compared exactly, so only "Nº" and "Total" are rewritten; "Código " and the
        // other titles with a trailing blank are not.
        if (coluna.Title == QStringLiteral("Nº")) {
            // MaskRow counts from zero, so the first row shows 1.
            text = QString::number(grdConsulta->MaskRow() + 1);
        } else if (coluna.Title == QStringLiteral("Total")) {
            const QVariant valor = grdConsulta->DataSet()->ValueAt(grdConsulta->MaskRow(), field->Index());
            // Formatted as stored, with no negation, from the "Total Liquido" field the Total
            // column is bound to.
            text = FormatMoney(valor.value<TKxDecimal>().ToDouble());
        }
    };
    connect(edtQuantidade, &QLineEdit::editingFinished, this,
            [this] { edtQuantidade->setText(QString::number(QuantidadeMaxima())); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImprimirClick();
        });
    });
}

TFrmCurvaABCProdVendNNF::~TFrmCurvaABCProdVendNNF()
{
    // The child data sources outlive m_buffer and m_filtros during destruction, so they are
    // detached from their data sets first.
    m_ds->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmCurvaABCProdVendNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    // The record is preset to the session company only for the disabled lookup to show it.
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    fraPeriodo->Inicializa();
}

void TFrmCurvaABCProdVendNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    // Until this is set, PaginaExibida ignores page changes made during setup.
    m_ativado = true;
}

int TFrmCurvaABCProdVendNNF::QuantidadeMaxima() const
{
    bool ok = false;
    const int valor = edtQuantidade->text().trimmed().toInt(&ok);
    // Any text that is not an int, empty included, gives 10; a negative passes through.
    return ok ? valor : 10;
}

void TFrmCurvaABCProdVendNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    KxProtege([&] {
        if (sheet == tsConsulta)
            tsConsultaShow();
        else if (sheet == tsComportamento)
            tsComportamentoShow();
    });
}

void TFrmCurvaABCProdVendNNF::tsConsultaShow()
{
    // Detaches the grid while the buffer reloads; the query runs again on every visit to this
    // page.
    m_ds->SetDataSet(nullptr);
    m_buffer->Carrega(RunTimeSession()->GetERPInfo()->IdEmpresa, QuantidadeMaxima(), cbOrdem->currentIndex(),
                      fraPeriodo->GetDataInicial(), fraPeriodo->GetDataFinal());
    m_ds->SetDataSet(m_buffer->DataSet());
    grdConsulta->SetDataSource(m_ds);
    // Nº and Código are both bound to the "Código" field; OnBeforeMask replaces the Nº text with
    // the row number.
    grdConsulta->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Código"), QStringLiteral("Nº"), 40),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Código"), QStringLiteral("Código "), 110),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Descrição"), QStringLiteral("Descrição "), 300),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Quantidade"), QStringLiteral("Quantidade "), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Total Liquido"), QStringLiteral("Total"), 110)};
    grdConsulta->ColumnsChanged();
}

void TFrmCurvaABCProdVendNNF::tsComportamentoShow()
{
    // Called on the shared buffer each time this page is shown, before the chart reads "Total
    // Liquido" values labelled by "Descrição".
    m_buffer->RemoveBarrasDosCodigos();
    FillChartSeries(Chart, m_buffer->DataSet(), QStringLiteral("Total Liquido"), 0, QStringLiteral("Descrição"));
}

void TFrmCurvaABCProdVendNNF::btnImprimirClick()
{
    // Prints the rows of the same buffer the grid and chart show.
    TCurvaABCProdVendaPrintHandle impressao(m_buffer.get());
    impressao.Execute();
}
