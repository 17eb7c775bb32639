#include "frmultimascomprasprodutonnf.h"

#include "produtohandle.h"

#include "dm.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "fraperiodo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "msgstack.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmultimascomprasproduto {

void Campo(TKxClientDataSet* ds, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    ds->FieldDefs().append(def);
}

QString CondicaoEmpresas()
{
    const QString empresas = RunTimeSession()->GetERPInfo()->EmpresasUsuario.trimmed();
    static const QRegularExpression chaves(QStringLiteral("^\\d+(\\s*,\\s*\\d+)*$"));
    if (empresas.isEmpty() || !chaves.match(empresas).hasMatch())
        return {};
    return QStringLiteral("PK_Empresas IN (") + empresas + QLatin1Char(')');
}

}  // namespace frmultimascomprasproduto

TFrmUltmasComprasProdutoNNF::TFrmUltmasComprasProdutoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TProdutoHandle>())
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmUltmasComprasProdutoNNF"));
    setWindowTitle(QStringLiteral("Ultmas Compras do Produto."));
    resize(860, 520);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Últimas Compras"));
    frmultimascomprasproduto::Campo(m_filtros.get(), "FK_EMPRESA", ftInteger);
    frmultimascomprasproduto::Campo(m_filtros.get(), "FK_CLIFOR", ftInteger);
    frmultimascomprasproduto::Campo(m_filtros.get(), "PK_PRODUTO", ftString, 30);
    m_dsFiltros = new TKxDataSource(this);
    m_ds = new TKxDataSource(this);

    auto* campos = new QGridLayout();
    lcEmpresa = new TKxLocateCode(tsBegin);
    lcEmpresa->setObjectName(QStringLiteral("lcEmpresa"));
    lcEmpresa->SetCaption(QStringLiteral("Empresa"));
    lcEmpresa->LocateTable = QStringLiteral("AllEmpresas");
    lcEmpresa->SetLocateKeyField(QStringLiteral("PK_Empresas"));
    lcEmpresa->SetLocateSearchFields(QStringLiteral("NomeEmpresa"));
    campos->addWidget(lcEmpresa, 0, 0);
    chkFornecedorEspecifico = new QCheckBox(QStringLiteral("Fornecedor Especifico"), tsBegin);
    chkFornecedorEspecifico->setObjectName(QStringLiteral("chkFornecedorEspecifico"));
    campos->addWidget(chkFornecedorEspecifico, 1, 0);
    lcFornecedor = new TKxLocateCode(tsBegin);
    lcFornecedor->setObjectName(QStringLiteral("lcFornecedor"));
    lcFornecedor->SetCaption(QStringLiteral("Fornecedor"));
    lcFornecedor->LocateTable = QStringLiteral("AllCliFor");
    lcFornecedor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    lcFornecedor->SetLocateSearchFields(QStringLiteral("Nome"));
    lcFornecedor->setEnabled(false);
    campos->addWidget(lcFornecedor, 2, 0);
    lcProduto = new TKxLocateCode(tsBegin);
    lcProduto->setObjectName(QStringLiteral("lcProduto"));
    lcProduto->SetCaption(QStringLiteral("Produto"));
    lcProduto->LocateTable = QStringLiteral("FatProduto");
    lcProduto->SetLocateKeyField(QStringLiteral("PK_Produto"));
    lcProduto->SetLocateSearchFields(QStringLiteral("Descricao;CodigoAlternativo"));
    campos->addWidget(lcProduto, 3, 0);
    chkbPeriodo = new QCheckBox(QStringLiteral("Consultar por Período"), tsBegin);
    chkbPeriodo->setObjectName(QStringLiteral("chkbPeriodo"));
    chkbPeriodo->setChecked(true);
    campos->addWidget(chkbPeriodo, 4, 0);
    gbPeriodo = new QGroupBox(QStringLiteral(" Período "), tsBegin);
    fraPeriodo = new TfraPeriodo(gbPeriodo);
    (new QVBoxLayout(gbPeriodo))->addWidget(fraPeriodo);
    campos->addWidget(gbPeriodo, 5, 0);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(campos);
    inicio->addStretch(1);

    TbsUltimasCompras = new QWidget(Pages);
    TbsUltimasCompras->setObjectName(QStringLiteral("TbsUltimasCompras"));
    Pages->addTab(TbsUltimasCompras, QString::fromUtf8("Últimas Compras"));
    m_grid = new TKxDbGrid(TbsUltimasCompras);
    m_grid->setObjectName(QStringLiteral("KxDbGrid1"));
    (new QVBoxLayout(TbsUltimasCompras))->addWidget(m_grid);
    SetPaginas({tsBegin, TbsUltimasCompras});

    m_grid->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        TKxClientDataSet* dados = m_grid->DataSet();
        if (!field || !dados || m_grid->MaskRow() < 0)
            return;
        if (coluna.Title == QLatin1String("Unit + Imposto")) {
            // The unit value with its IPI and substitution, exact.
            TKxDecimal total;
            for (const char* nome : {"VLRUNITARIO", "VLRIPI", "VLRSUBST"})
                if (TKxField* parcela = dados->FindField(QString::fromLatin1(nome)))
                    total += dados->ValueAt(m_grid->MaskRow(), parcela->Index()).value<TKxDecimal>();
            text = FormatMoney(total.ToDouble());
        } else if (field->FieldName().compare(QStringLiteral("NOME"), Qt::CaseInsensitive) == 0) {
            TKxField* chave = dados->FindField(QStringLiteral("PK_CLIFOR"));
            const QVariant codigo = chave ? dados->ValueAt(m_grid->MaskRow(), chave->Index()) : QVariant();
            text = codigo.toString() + QStringLiteral(" - ") +
                   dados->ValueAt(m_grid->MaskRow(), field->Index()).toString().trimmed();
        }
    };
    connect(chkFornecedorEspecifico, &QCheckBox::clicked, this, [this] { chkFornecedorEspecificoClick(); });
    connect(chkbPeriodo, &QCheckBox::clicked, this, [this] { gbPeriodo->setEnabled(chkbPeriodo->isChecked()); });
}

TFrmUltmasComprasProdutoNNF::~TFrmUltmasComprasProdutoNNF()
{
    m_ds->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmUltmasComprasProdutoNNF::Executa(const QString& produto)
{
    TFrmUltmasComprasProdutoNNF tela(KxMainWindow());
    tela.SetProduto(produto.trimmed());
    tela.CreateForm();
    KxExecModal(&tela);
}

void TFrmUltmasComprasProdutoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
    m_filtros->Post();
    m_filtros->Edit();
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcEmpresa->SetLocateWhere(frmultimascomprasproduto::CondicaoEmpresas());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    lcFornecedor->SetLocateWhere(QStringLiteral("Fornecedor = '1'"));
    lcFornecedor->SetDataSource(m_dsFiltros);
    lcFornecedor->SetDataField(QStringLiteral("FK_CLIFOR"));
    lcProduto->SetDataSource(m_dsFiltros);
    lcProduto->SetDataField(QStringLiteral("PK_PRODUTO"));
    if (TMsgStack* pilha = DM() ? DM()->MsgStack() : nullptr) {
        TMsgObject objeto;
        TParamsArray parametros;
        if (pilha->Pop(this, objeto, parametros) && !parametros.isEmpty())
            m_produto = parametros.first().toString().trimmed();
    }
    if (!m_produto.isEmpty())
        m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(m_produto);
    const QDate hoje = GetDefaultConnection()->DATE();
    fraPeriodo->SetDataInicial(hoje.addMonths(-1));
    fraPeriodo->SetDataFinal(hoje);
}

void TFrmUltmasComprasProdutoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

void TFrmUltmasComprasProdutoNNF::SetProduto(const QString& produto)
{
    m_produto = produto;
    if (m_filtros->Active())
        m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(produto);
}

QString TFrmUltmasComprasProdutoNNF::Produto() const
{
    return m_filtros->Active() ? m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString().trimmed() : m_produto;
}

int TFrmUltmasComprasProdutoNNF::Fornecedor() const
{
    return m_filtros->Active() ? m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger() : 0;
}

int TFrmUltmasComprasProdutoNNF::Empresa() const
{
    if (!m_filtros->Active())
        return RunTimeSession()->GetERPInfo()->IdEmpresa;
    return m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger();
}

void TFrmUltmasComprasProdutoNNF::chkFornecedorEspecificoClick()
{
    lcFornecedor->setEnabled(chkFornecedorEspecifico->isChecked());
    if (chkFornecedorEspecifico->isChecked())
        lcFornecedor->setFocus();
    else if (m_filtros->Active())
        m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
}

void TFrmUltmasComprasProdutoNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado || sheet != TbsUltimasCompras)
        return;
    KxProtege([&] {
        TbsUltimasComprasShow();
    });
}

void TFrmUltmasComprasProdutoNNF::TbsUltimasComprasShow()
{
    if (m_filtros->Active()) {
        m_filtros->CheckBrowseMode();
        m_filtros->Edit();
    }
    const bool periodo = chkbPeriodo->isChecked();
    m_ds->SetDataSet(nullptr);
    m_handle->AbreUltimasCompras(Produto(), Empresa(), periodo ? fraPeriodo->GetDataInicial() : QDate(),
                                 periodo ? fraPeriodo->GetDataFinal() : QDate(), Fornecedor());
    m_handle->LigaDataSource(m_ds);
    m_grid->SetDataSource(m_ds);
    m_grid->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMERO"), QStringLiteral("Numero Nota"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMPEDIDO"), QStringLiteral("Pedido Origem"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATAEMISSAO"), QString::fromUtf8("Data Emissão"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATAENTRADA"), QStringLiteral("Data Entrada"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Fornecedor"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN"), 40),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRUNITARIO"), QString::fromUtf8("Valor Unitário"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRIPI"), QStringLiteral("Valor IPI"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRSUBST"), QStringLiteral("Valor Subst"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRUNITARIO"), QStringLiteral("Unit + Imposto"), 90)};
    m_grid->ColumnsChanged();
}
