/*
 * Runs a three-page wizard that ranks the clients of one company by what their titles brought in
 * over a period. The first page keeps the chosen company in a one-record filter data set, while
 * the period, maximum count, date kind and address check are read straight from their widgets.
 * Showing the query page hands all of them to TCurvaABCClienteBufferHandle::Carrega and binds its
 * data set to the grid. The chart page and the print button read that same buffer, so they show
 * what the last query-page load left.
 */
#include "frmcurvaabcclientennf.h"

#include "curvaabcclientebufferhandle.h"
#include "curvaabcclienteprinthandle.h"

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

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmcurvaabccliente {

// The user's companies as the look-up's condition; only a list of keys is pasted.
QString CondicaoEmpresas()
{
    // Blanks around the whole list are dropped before the check, so " 1, 3 " is accepted.
    const QString empresas = RunTimeSession()->GetERPInfo()->EmpresasUsuario.trimmed();
    // Only digit keys split by commas, with optional blanks, match: "1, 3" gives "PK_Empresas IN
    // (1, 3)", while "1;3" or "1,a" give no condition.
    static const QRegularExpression chaves(QStringLiteral("^\\d+(\\s*,\\s*\\d+)*$"));
    if (empresas.isEmpty() || !chaves.match(empresas).hasMatch())
        return {};
    return QStringLiteral("PK_Empresas IN (") + empresas + QLatin1Char(')');
}

int Inteiro(const QString& texto, int padrao)
{
    bool ok = false;
    // An empty or non-numeric text, or a number beyond int, fails the ok flag and yields padrao; "
    // 25 " gives 25, and "-5" passes through as -5.
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

}  // namespace frmcurvaabccliente

using namespace frmcurvaabccliente;

TFrmCurvaABCClienteNNF::TFrmCurvaABCClienteNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_buffer(std::make_unique<TCurvaABCClienteBufferHandle>())
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmCurvaABCClienteNNF"));
    setWindowTitle(QStringLiteral("Curva ABC de Cliente"));
    resize(820, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Curva ABC de Cliente"));

    // The single FK_EMPRESA field is defined here so it exists when FormCreate creates the data
    // set and appends its record.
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
    campos->addWidget(lcEmpresa, 0, 0, 1, 2);
    fraPeriodo = new TfraPeriodo(tsBegin);
    campos->addWidget(fraPeriodo, 1, 0, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Quantidade Máxima"), tsBegin), 2, 0);
    edtQuantidade = new QLineEdit(QStringLiteral("10"), tsBegin);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setMaximumWidth(100);
    campos->addWidget(edtQuantidade, 3, 0);
    campos->addWidget(new QLabel(QStringLiteral("Filtrar por:"), tsBegin), 4, 0);
    cbFiltrarPor = new QComboBox(tsBegin);
    cbFiltrarPor->setObjectName(QStringLiteral("cbFiltrarPor"));
    cbFiltrarPor->addItems({QStringLiteral("Data Previsão de Recebimento Títulos"),
                            QStringLiteral("Data Emissão Títulos"),
                            QStringLiteral("Data Ocorrência de Baixa Título (Somente Títulos Pagos)")});
    campos->addWidget(cbFiltrarPor, 5, 0, 1, 2);
    chkEndereco = new QCheckBox(QStringLiteral("Carregar Município e UF do Endereço de Entrega"), tsBegin);
    chkEndereco->setObjectName(QStringLiteral("chkEndereco"));
    campos->addWidget(chkEndereco, 6, 0, 1, 2);
    campos->setColumnStretch(1, 1);
    // The field grid goes under the base page's vertical layout when it has one; a new layout is
    // made only when it has none or another kind.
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

    // The row number, and the totals kept negated shown as they are.
    grdConsulta->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        // Without a field, a mask row or a data set the grid's own text is kept.
        if (!field || grdConsulta->MaskRow() < 0 || !grdConsulta->DataSet())
            return;
        if (coluna.Title == QStringLiteral("Nº")) {
            // MaskRow counts from zero, so the first row shows 1; this column is bound to
            // FK_CLIFOR only to have a field.
            text = QString::number(grdConsulta->MaskRow() + 1);
        } else if (field->FieldName().compare(QStringLiteral("TOTALRECEBIDO"), Qt::CaseInsensitive) == 0) {
            const QVariant valor = grdConsulta->DataSet()->ValueAt(grdConsulta->MaskRow(), field->Index());
            text = FormatMoney(-valor.value<TKxDecimal>().ToDouble());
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

TFrmCurvaABCClienteNNF::~TFrmCurvaABCClienteNNF()
{
    // The data sources are children deleted by the QObject base after m_buffer and m_filtros have
    // freed their data sets, so they are cut loose first.
    m_ds->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmCurvaABCClienteNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsFiltros->SetDataSet(m_filtros.get());
    // A company list that is not plain keys gives an empty condition here.
    lcEmpresa->SetLocateWhere(CondicaoEmpresas());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    fraPeriodo->Inicializa();
}

void TFrmCurvaABCClienteNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    // Until this is set, PaginaExibida ignores every page change, so pages selected during setup
    // load nothing.
    m_ativado = true;
}

int TFrmCurvaABCClienteNNF::QuantidadeMaxima() const
{
    return Inteiro(edtQuantidade->text(), 10);
}

int TFrmCurvaABCClienteNNF::Empresa() const
{
    if (!m_filtros->Active())
        return RunTimeSession()->GetERPInfo()->IdEmpresa;
    TKxField* empresa = m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"));
    // A cleared lookup leaves the field null, passed on as company 0.
    return empresa->IsNull() ? 0 : empresa->AsInteger();
}

void TFrmCurvaABCClienteNNF::PaginaExibida(QWidget* sheet)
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

void TFrmCurvaABCClienteNNF::tsConsultaShow()
{
    // Posts any edit still pending in the lookup so Empresa reads the company just chosen.
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    // The grid is detached while the buffer reloads; the query runs again on every visit to this
    // page.
    m_ds->SetDataSet(nullptr);
    m_buffer->Carrega(Empresa(), QuantidadeMaxima(), fraPeriodo->GetDataInicial(), fraPeriodo->GetDataFinal(),
                      cbFiltrarPor->currentIndex(), chkEndereco->isChecked());
    m_ds->SetDataSet(m_buffer->DataSet());
    grdConsulta->SetDataSource(m_ds);
    // Nº and Código are both bound to FK_CLIFOR; OnBeforeMask replaces the Nº text with the row
    // number.
    grdConsulta->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CLIFOR"), QStringLiteral("Nº"), 40),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CLIFOR"), QStringLiteral("Código"), 70),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome "), 300),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("TOTALRECEBIDO"), QStringLiteral("Total"), 110),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("PERCENTUAL"),
                                                              QStringLiteral("Percentual (%)"), 100)};
    grdConsulta->ColumnsChanged();
}

void TFrmCurvaABCClienteNNF::tsComportamentoShow()
{
    // Slices come from TOTALRECEBIDO and are labelled by NOME, as the last query-page load left
    // them.
    FillChartSeries(Chart, m_buffer->DataSet(), QStringLiteral("TOTALRECEBIDO"), 0, QStringLiteral("NOME"));
}

void TFrmCurvaABCClienteNNF::btnImprimirClick()
{
    // The address check is read at the click, not when the data was loaded.
    TCurvaABCClientePrintHandle impressao(m_buffer.get(), chkEndereco->isChecked());
    impressao.Execute();
}
