#include "frmcurvaabcfornecedoresnnf.h"

#include "curvaabcfornecedoresbufferhandle.h"
#include "curvaabcfornecedoresprinthandle.h"
#include "datamascarada.h"
#include "grfrmpadraowizardpaginas.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxpiechart.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcurvaabcfornecedores {

// The user's companies as the look-up's condition; only a list of keys is pasted.
QString CondicaoEmpresas()
{
    const QString empresas = RunTimeSession()->GetERPInfo()->EmpresasUsuario.trimmed();
    static const QRegularExpression chaves(QStringLiteral("^\\d+(\\s*,\\s*\\d+)*$"));
    if (empresas.isEmpty() || !chaves.match(empresas).hasMatch())
        return {};
    return QStringLiteral("PK_Empresas IN (") + empresas + QLatin1Char(')');
}

}  // namespace frmcurvaabcfornecedores

namespace fcabc = frmcurvaabcfornecedores;
namespace wzabc = wizardpaginas;

TFrmCurvaABCFornecedoresNNF::TFrmCurvaABCFornecedoresNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_buffer(std::make_unique<TCurvaABCFornecedoresBufferHandle>())
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmCurvaABCFornecedoresNNF"));
    setWindowTitle(QStringLiteral("Curva ABC de Fornecedores"));
    resize(820, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Curva ABC de Fornecedores"));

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
    lcEmpresa->SetLocateDisplayField(QStringLiteral("NomeEmpresa"));
    campos->addWidget(lcEmpresa, 0, 0, 1, 3);
    dtInicial = new TDataMascarada(QStringLiteral("Data Inicial"), QStringLiteral("DataInicial"), tsBegin);
    dtFinal = new TDataMascarada(QStringLiteral("Data Final"), QStringLiteral("DataFinal"), tsBegin);
    campos->addWidget(dtInicial, 1, 0);
    campos->addWidget(dtFinal, 1, 1);
    chkSomentePagos = new QCheckBox(QStringLiteral("Somente Titulos Pagos"), tsBegin);
    chkSomentePagos->setObjectName(QStringLiteral("chkSomentePagos"));
    campos->addWidget(chkSomentePagos, 2, 0, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Quantidade Máxima"), tsBegin), 3, 0);
    edtQuantidade = new QLineEdit(QStringLiteral("10"), tsBegin);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setMaximumWidth(100);
    campos->addWidget(edtQuantidade, 4, 0);
    campos->setColumnStretch(2, 1);
    QVBoxLayout* inicio = wzabc::Layout(tsBegin);
    inicio->addLayout(campos);
    inicio->addStretch(1);

    tsConsulta = wzabc::NovaPagina(Pages, QStringLiteral("Consulta"), "tsConsulta");
    grdConsulta = wzabc::Grade(tsConsulta, "grdConsulta", m_ds,
                               {wzabc::Coluna("FK_CLIFOR", "Nº", 40), wzabc::Coluna("FK_CLIFOR", "Código", 70),
                                wzabc::Coluna("NOME", "Nome ", 360), wzabc::Coluna("TOTALPAGO", "Total", 120)});
    wzabc::Layout(tsConsulta)->addWidget(grdConsulta, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsConsulta);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wzabc::Layout(tsConsulta)->addWidget(btnImprimir, 0, Qt::AlignRight);

    tsComportamento = wzabc::NovaPagina(Pages, QStringLiteral("Comportamento"), "tsComportamento");
    Chart = new TKxPieChart(tsComportamento);
    Chart->setObjectName(QStringLiteral("Chart"));
    wzabc::Layout(tsComportamento)->addWidget(Chart, 1);
    SetPaginas({tsBegin, tsConsulta, tsComportamento});

    // The row's position, and the negated totals shown as positive amounts.
    grdConsulta->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        if (!field || grdConsulta->MaskRow() < 0 || !grdConsulta->DataSet())
            return;
        if (coluna.Title == QStringLiteral("Nº")) {
            text = QString::number(grdConsulta->MaskRow() + 1);
        } else if (field->FieldName().compare(QStringLiteral("TOTALPAGO"), Qt::CaseInsensitive) == 0) {
            const QVariant valor = grdConsulta->DataSet()->ValueAt(grdConsulta->MaskRow(), field->Index());
            text = FormatMoney(-valor.value<TKxDecimal>().ToDouble());
        }
    };
    connect(edtQuantidade, &QLineEdit::editingFinished, this,
            [this] { edtQuantidade->setText(QString::number(QuantidadeMaxima())); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
}

TFrmCurvaABCFornecedoresNNF::~TFrmCurvaABCFornecedoresNNF()
{
    m_ds->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmCurvaABCFornecedoresNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcEmpresa->SetLocateWhere(fcabc::CondicaoEmpresas());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->SetData(hoje);
    dtFinal->SetData(hoje);
}

void TFrmCurvaABCFornecedoresNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

int TFrmCurvaABCFornecedoresNNF::QuantidadeMaxima() const
{
    bool ok = false;
    const int valor = edtQuantidade->text().trimmed().toInt(&ok);
    return ok ? valor : 10;
}

int TFrmCurvaABCFornecedoresNNF::Empresa() const
{
    if (!m_filtros->Active())
        return RunTimeSession()->GetERPInfo()->IdEmpresa;
    m_filtros->CheckBrowseMode();
    TKxField* empresa = m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"));
    return empresa->IsNull() ? 0 : empresa->AsInteger();
}

void TFrmCurvaABCFornecedoresNNF::SetEmpresa(int empresa)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(empresa);
    m_filtros->Post();
}

// A count of no supplier at all would list nothing: refused before the ranking opens.
bool TFrmCurvaABCFornecedoresNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsConsulta || QuantidadeMaxima() > 0)
        return true;
    CaixaMensagem(QStringLiteral("Informe uma quantidade de fornecedores maior que zero."), QStringLiteral("Atenção"),
                  MB_ICONEXCLAMATION, MB_OK);
    edtQuantidade->setFocus();
    return false;
}

void TFrmCurvaABCFornecedoresNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    if (sheet == tsConsulta)
        KxProtege([this] { tsConsultaShow(); });
    else if (sheet == tsComportamento)
        KxProtege([this] { tsComportamentoShow(); });
}

void TFrmCurvaABCFornecedoresNNF::tsConsultaShow()
{
    m_ds->SetDataSet(nullptr);
    m_buffer->CarregaCurva(Empresa(), QuantidadeMaxima(), chkSomentePagos->isChecked(), dtFinal->Data(),
                           dtInicial->Data());
    m_ds->SetDataSet(m_buffer->DadosCurva());
    grdConsulta->Rebind();
}

void TFrmCurvaABCFornecedoresNNF::tsComportamentoShow()
{
    FillChartSeries(Chart, m_buffer->DadosCurva(), QStringLiteral("TOTALPAGO"), 0, QStringLiteral("NOME"));
}

void TFrmCurvaABCFornecedoresNNF::btnImprimirClick()
{
    TCurvaABCFornecedoresPrintHandle impressao(m_buffer.get());
    impressao.Execute();
}
