#include "frmultimasvendasprodutonnf.h"

#include "produtodao.h"
#include "produtohandle.h"

#include "dm.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "fraperiodo.h"
#include "kxedit.h"
#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxconnection.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "msgstack.h"
#include "runtimesession.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmultimasvendasproduto {

const QString kTitulo = QString::fromUtf8("Últmas Vendas do Produto");

void Campo(TKxClientDataSet* ds, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    ds->FieldDefs().append(def);
}

// The visible columns of the grid in the order the user sees them.
QVector<int> ColunasVisiveis(TKxDbGrid* grid)
{
    QVector<int> colunas;
    QHeaderView* cabecalho = grid->horizontalHeader();
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int coluna = cabecalho->logicalIndex(visual);
        if (coluna < 0 || coluna >= grid->Columns().size() || grid->isColumnHidden(coluna))
            continue;
        const TKxDbGridColumn& c = grid->Columns()[coluna];
        if (!c.Visible || c.IsCheck())
            continue;
        colunas << coluna;
    }
    return colunas;
}

QString TextoCelula(TKxDbGrid* grid, int linha, int coluna)
{
    return grid->model()->data(grid->model()->index(linha, coluna), Qt::DisplayRole).toString();
}

// A CSV cell: quoted when it holds the separator, a quote or a line break.
QString CelulaCsv(const QString& texto)
{
    static const QRegularExpression especiais(QStringLiteral("[;\"\r\n]"));
    if (!texto.contains(especiais))
        return texto;
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

// The user's companies as the look-up's condition; only a list of keys is pasted.
QString CondicaoEmpresas()
{
    const QString empresas = RunTimeSession()->GetERPInfo()->EmpresasUsuario.trimmed();
    static const QRegularExpression chaves(QStringLiteral("^\\d+(\\s*,\\s*\\d+)*$"));
    if (empresas.isEmpty() || !chaves.match(empresas).hasMatch())
        return {};
    return QStringLiteral("PK_Empresas IN (") + empresas + QLatin1Char(')');
}

}  // namespace frmultimasvendasproduto

std::function<QString(const QString&, const QString&)> TFrmUltmasVendasProdutoNNF::PedeArquivo =
    [](const QString& nomePadrao, const QString& filtro) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Exportar"), nomePadrao, filtro);
    };

TFrmUltmasVendasProdutoNNF::TFrmUltmasVendasProdutoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TProdutoHandle>())
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmUltmasVendasProdutoNNF"));
    setWindowTitle(frmultimasvendasproduto::kTitulo);
    resize(860, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral(" Filtros "));
    frmultimasvendasproduto::Campo(m_filtros.get(), "FK_EMPRESA", ftInteger);
    frmultimasvendasproduto::Campo(m_filtros.get(), "FK_CLIFOR", ftInteger);
    frmultimasvendasproduto::Campo(m_filtros.get(), "TIPODOCUMENTO", ftInteger);
    frmultimasvendasproduto::Campo(m_filtros.get(), "PK_PRODUTO", ftString, 30);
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
    chkbClienteEspecifico = new QCheckBox(QStringLiteral("Cliente Especifico"), tsBegin);
    chkbClienteEspecifico->setObjectName(QStringLiteral("chkbClienteEspecifico"));
    campos->addWidget(chkbClienteEspecifico, 1, 0, 1, 2);
    lcCliente = new TKxLocateCode(tsBegin);
    lcCliente->setObjectName(QStringLiteral("lcCliente"));
    lcCliente->SetCaption(QStringLiteral("Cliente"));
    lcCliente->LocateTable = QStringLiteral("AllCliFor");
    lcCliente->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    lcCliente->SetLocateSearchFields(QStringLiteral("Nome"));
    lcCliente->setEnabled(false);
    campos->addWidget(lcCliente, 2, 0, 1, 2);
    lcProduto = new TKxLocateCode(tsBegin);
    lcProduto->setObjectName(QStringLiteral("lcProduto"));
    lcProduto->SetCaption(QStringLiteral("Produto"));
    lcProduto->LocateTable = QStringLiteral("FatProduto");
    lcProduto->SetLocateKeyField(QStringLiteral("PK_Produto"));
    lcProduto->SetLocateSearchFields(QStringLiteral("Descricao"));
    campos->addWidget(lcProduto, 3, 0, 1, 2);
    chkbPeriodo = new QCheckBox(QStringLiteral("Consultar por Período"), tsBegin);
    chkbPeriodo->setObjectName(QStringLiteral("chkbPeriodo"));
    chkbPeriodo->setChecked(true);
    campos->addWidget(chkbPeriodo, 4, 0);
    gbPeriodo = new QGroupBox(QStringLiteral(" Período "), tsBegin);
    fraPeriodo = new TfraPeriodo(gbPeriodo);
    (new QVBoxLayout(gbPeriodo))->addWidget(fraPeriodo);
    campos->addWidget(gbPeriodo, 5, 0);
    auto* documentos = new QGroupBox(QStringLiteral("Documentos"), tsBegin);
    auto* layoutDocumentos = new QVBoxLayout(documentos);
    rgDocumentos = new QButtonGroup(this);
    const QList<QPair<QString, int>> tipos = {{QStringLiteral("Notas Fiscais"), TProdutoDAO::tvNotaSaida},
                                              {QStringLiteral("Pedidos"), TProdutoDAO::tvPedido},
                                              {QString::fromUtf8("Orçamentos"), TProdutoDAO::tvOrcamento},
                                              {QStringLiteral("SAT"), TProdutoDAO::tvSat},
                                              {QStringLiteral("Todos"), TProdutoDAO::tvTodos}};
    for (const auto& tipo : tipos) {
        auto* opcao = new QRadioButton(tipo.first, documentos);
        rgDocumentos->addButton(opcao, tipo.second);
        layoutDocumentos->addWidget(opcao);
    }
    rgDocumentos->button(TProdutoDAO::tvNotaSaida)->setChecked(true);
    campos->addWidget(documentos, 4, 1, 2, 1);
    campos->setColumnStretch(0, 1);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(campos);
    inicio->addStretch(1);

    TbsUltimasVendas = new QWidget(Pages);
    TbsUltimasVendas->setObjectName(QStringLiteral("TbsUltimasVendas"));
    Pages->addTab(TbsUltimasVendas, QString::fromUtf8("Últimas Vendas do Produto"));
    auto* resultado = new QVBoxLayout(TbsUltimasVendas);
    m_grid = new TKxDbGrid(TbsUltimasVendas);
    m_grid->setObjectName(QStringLiteral("KxDbGrid1"));
    resultado->addWidget(m_grid);
    auto* exportar = new QHBoxLayout();
    exportar->addStretch(1);
    rbHtml = new QRadioButton(QStringLiteral("HTML"), TbsUltimasVendas);
    rbHtml->setChecked(true);
    rbCsv = new QRadioButton(QStringLiteral("CSV"), TbsUltimasVendas);
    btnExport = new QPushButton(QStringLiteral("Exportar"), TbsUltimasVendas);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    exportar->addWidget(rbHtml);
    exportar->addWidget(rbCsv);
    exportar->addWidget(btnExport);
    resultado->addLayout(exportar);
    SetPaginas({tsBegin, TbsUltimasVendas});

    m_grid->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        TKxClientDataSet* dados = m_grid->DataSet();
        if (!field || !dados || m_grid->MaskRow() < 0)
            return;
        const QString nome = field->FieldName().toUpper();
        const QVariant valor = dados->ValueAt(m_grid->MaskRow(), field->Index());
        if (nome == QLatin1String("NOME")) {
            TKxField* chave = dados->FindField(QStringLiteral("PK_CLIFOR"));
            const QVariant codigo = chave ? dados->ValueAt(m_grid->MaskRow(), chave->Index()) : QVariant();
            text = codigo.toString() + QStringLiteral(" - ") + valor.toString().trimmed();
        } else if (nome == QLatin1String("VLRUNITARIO")) {
            text = FormatByMask(QStringLiteral(",0.00"), valor.value<TKxDecimal>().ToDouble());
        } else if (nome == QLatin1String("QUANTIDADE")) {
            text = FormatByMask(QStringLiteral(",0.0000"), valor.value<TKxDecimal>().ToDouble());
        }
    };
    connect(chkbClienteEspecifico, &QCheckBox::clicked, this, [this] { KxProtege([this] { chkbClienteEspecificoClick(); }); });
    connect(chkbPeriodo, &QCheckBox::clicked, this, [this] { chkbPeriodoClick(); });
    connect(fraPeriodo->dataInicial, &QLineEdit::editingFinished, this, [this] { DataIniExit(); });
    connect(fraPeriodo->dataFinal, &QLineEdit::editingFinished, this, [this] { DataIniExit(); });
    connect(btnExport, &QPushButton::clicked, this,
            [this] { KxProtege([this] { btnExportClick(rbCsv->isChecked() ? 1 : 0); }); });
}

TFrmUltmasVendasProdutoNNF::~TFrmUltmasVendasProdutoNNF()
{
    m_ds->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmUltmasVendasProdutoNNF::Executa(const QString& valor, const QString& tipo)
{
    const QString tipoMaiusculo = tipo.trimmed().toUpper();
    if (tipoMaiusculo != QLatin1String("P") && tipoMaiusculo != QLatin1String("C")) {
        KxShowMessage(QString::fromUtf8("Parâmetro [") + tipo + QString::fromUtf8("] inválido!"));
        return;
    }
    TFrmUltmasVendasProdutoNNF tela(KxMainWindow());
    if (tipoMaiusculo == QLatin1String("P"))
        tela.SetProduto(valor.trimmed());
    else
        tela.SetCliente(valor.trimmed().toInt());
    tela.CreateForm();
    KxExecModal(&tela);
}

void TFrmUltmasVendasProdutoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
    m_filtros->FieldByName(QStringLiteral("TIPODOCUMENTO"))->SetAsInteger(TProdutoDAO::tvNotaSaida);
    m_filtros->Post();
    m_filtros->Edit();
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcEmpresa->SetLocateWhere(frmultimasvendasproduto::CondicaoEmpresas());
    lcEmpresa->SetDataSource(m_dsFiltros);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    lcCliente->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    lcCliente->SetDataSource(m_dsFiltros);
    lcCliente->SetDataField(QStringLiteral("FK_CLIFOR"));
    lcProduto->SetDataSource(m_dsFiltros);
    lcProduto->SetDataField(QStringLiteral("PK_PRODUTO"));
    const QDate hoje = GetDefaultConnection()->DATE();
    fraPeriodo->SetDataInicial(hoje.addMonths(-2));
    fraPeriodo->SetDataFinal(hoje);
    // The product screen hands its product over by message.
    if (TMsgStack* pilha = DM() ? DM()->MsgStack() : nullptr) {
        TMsgObject objeto;
        TParamsArray parametros;
        if (pilha->Pop(this, objeto, parametros) && !parametros.isEmpty())
            m_produto = parametros.first().toString().trimmed();
    }
    // The client screen hands its client over as a property.
    const QVariant cliFor = property("CliFor");
    if (cliFor.isValid() && cliFor.toInt() > 0)
        m_cliente = cliFor.toInt();
    if (!m_produto.isEmpty())
        m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(m_produto);
    if (m_cliente > 0)
        m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(m_cliente);
}

void TFrmUltmasVendasProdutoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (!m_ativado) {
        if (m_cliente > 0) {
            chkbClienteEspecifico->setChecked(true);
            lcCliente->setEnabled(true);
            setWindowTitle(QString::fromUtf8("Últimas Vendas por Cliente"));
        }
    }
    m_ativado = true;
}

void TFrmUltmasVendasProdutoNNF::SetProduto(const QString& produto)
{
    m_produto = produto;
    if (m_filtros->Active())
        m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(produto);
}

void TFrmUltmasVendasProdutoNNF::SetCliente(int cliente)
{
    m_cliente = cliente;
}

QString TFrmUltmasVendasProdutoNNF::Produto() const
{
    return m_filtros->Active() ? m_filtros->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString().trimmed() : m_produto;
}

int TFrmUltmasVendasProdutoNNF::Cliente() const
{
    return m_filtros->Active() ? m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger() : m_cliente;
}

int TFrmUltmasVendasProdutoNNF::TipoDocumento() const
{
    const int tipo = rgDocumentos->checkedId();
    return tipo < 0 ? TProdutoDAO::tvTodos : tipo;
}

int TFrmUltmasVendasProdutoNNF::Empresa() const
{
    if (!m_filtros->Active())
        return RunTimeSession()->GetERPInfo()->IdEmpresa;
    return m_filtros->FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger();
}

void TFrmUltmasVendasProdutoNNF::chkbClienteEspecificoClick()
{
    lcCliente->setEnabled(chkbClienteEspecifico->isChecked());
    if (chkbClienteEspecifico->isChecked()) {
        lcCliente->setFocus();
    } else if (m_filtros->Active()) {
        m_filtros->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
    }
}

void TFrmUltmasVendasProdutoNNF::chkbPeriodoClick()
{
    gbPeriodo->setEnabled(chkbPeriodo->isChecked());
}

bool TFrmUltmasVendasProdutoNNF::DataIniExit()
{
    if (!chkbPeriodo->isChecked())
        return true;
    try {
        if (fraPeriodo->GetDataInicial() <= fraPeriodo->GetDataFinal())
            return true;
    } catch (const EKxError&) {
        return true;  // the frame refuses a text that is no date when it is left
    }
    Mensagem(QString::fromUtf8("A Data Inicial está Maior que a Data Final!"));
    fraPeriodo->dataInicial->setFocus();
    return false;
}

bool TFrmUltmasVendasProdutoNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TbsUltimasVendas)
        return true;
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    if (m_filtros->Active() && m_filtros->State() == dsBrowse)
        m_filtros->Edit();
    if (Cliente() == 0 && Produto().isEmpty()) {
        lcProduto->setFocus();
        Mensagem(QStringLiteral("Defina o Produto ou o Cliente"));
        return false;
    }
    return DataIniExit();
}

void TFrmUltmasVendasProdutoNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado || sheet != TbsUltimasVendas)
        return;
    KxProtege([this] { TbsUltimasVendasShow(); });
}

void TFrmUltmasVendasProdutoNNF::TbsUltimasVendasShow()
{
    const bool periodo = chkbPeriodo->isChecked();
    m_ds->SetDataSet(nullptr);
    m_handle->AbreUltimasVendas(Produto(), Empresa(), TipoDocumento(), periodo ? fraPeriodo->GetDataInicial() : QDate(),
                                periodo ? fraPeriodo->GetDataFinal() : QDate(), Cliente(), !periodo);
    m_handle->LigaDataSource(m_ds);
    m_grid->SetDataSource(m_ds);
    m_grid->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("ORIGEM"), QStringLiteral("Tp."), 40),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("PEDIDO"), QStringLiteral("Doc. Origem"), 80),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMERO"), QStringLiteral("Numero"), 70),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("STATUS"), QStringLiteral("Status"), 90),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtd"), 80),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRUNITARIO"), QString::fromUtf8("Valor Unitário"), 90),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATAGERACAO"), QString::fromUtf8("Emissão"), 120),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Cliente"), 220),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 220)};
    m_grid->ColumnsChanged();
}

void TFrmUltmasVendasProdutoNNF::btnExportClick(int formato)
{
    if (!m_grid->DataSet())
        return;
    const bool html = formato == 0;
    const QString arquivo = PedeArquivo ? PedeArquivo(html ? QStringLiteral("UltimasVendas.html") : QStringLiteral("UltimasVendas.csv"),
                                                      html ? QStringLiteral("Arquivo Html (*.html)")
                                                           : QStringLiteral("Arquivo csv (*.csv)"))
                                        : QString();
    if (arquivo.trimmed().isEmpty())
        return;
    if (html)
        ExportaHtml(m_grid, arquivo, QStringLiteral("Kova ERP - Ultimas vendas do Produto"));
    else
        ExportaCsv(m_grid, arquivo);
}

void TFrmUltmasVendasProdutoNNF::ExportaHtml(TKxDbGrid* grid, const QString& arquivo, const QString& titulo)
{
    // The grid's texts go into a table of their own, one text column per
    // visible column; the page writer escapes every one of them.
    const QVector<int> colunas = frmultimasvendasproduto::ColunasVisiveis(grid);
    TKxClientDataSet tabela;
    for (int i = 0; i < colunas.size(); ++i) {
        TKxFieldDef def;
        def.Name = QStringLiteral("C%1").arg(i);
        def.DataType = ftString;
        def.Size = 1000;
        tabela.FieldDefs().append(def);
    }
    tabela.CreateDataSet();
    for (int i = 0; i < colunas.size(); ++i)
        tabela.Fields(i)->DisplayLabel = grid->Columns()[colunas[i]].Title;
    const int linhas = grid->model()->rowCount();
    for (int linha = 0; linha < linhas; ++linha) {
        tabela.Append();
        for (int i = 0; i < colunas.size(); ++i)
            tabela.Fields(i)->SetAsString(frmultimasvendasproduto::TextoCelula(grid, linha, colunas[i]));
        tabela.Post();
    }
    THtmlHandle pagina;
    pagina.BuildReport(&tabela, titulo);
    pagina.SaveToFile(arquivo);
}

void TFrmUltmasVendasProdutoNNF::ExportaCsv(TKxDbGrid* grid, const QString& arquivo)
{
    const QVector<int> colunas = frmultimasvendasproduto::ColunasVisiveis(grid);
    QStringList texto;
    QStringList cabecalho;
    for (int coluna : colunas)
        cabecalho << frmultimasvendasproduto::CelulaCsv(grid->Columns()[coluna].Title);
    texto << cabecalho.join(QLatin1Char(';'));
    const int linhas = grid->model()->rowCount();
    for (int linha = 0; linha < linhas; ++linha) {
        QStringList celulas;
        for (int coluna : colunas)
            celulas << frmultimasvendasproduto::CelulaCsv(frmultimasvendasproduto::TextoCelula(grid, linha, coluna));
        texto << celulas.join(QLatin1Char(';'));
    }
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += texto.join(QStringLiteral("\r\n")).toUtf8();
    bytes += "\r\n";
    // Written under a temporary name and renamed when complete.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size() || !saida.commit())
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") +
                       saida.errorString());
}
