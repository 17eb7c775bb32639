#include "frmsimulacaonecessidadematprima.h"

#include "simulacaodenecessidadehandle.h"

#include "exceldatasethandle.h"
#include "htmlhandle.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsysutils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace frmsimulacaonecessidade {

const QString kTitulo = QStringLiteral("Simulação de Necessidade de Matéria Prima");
const QString kNomePagina = QStringLiteral("ExplodeProd.html");

// The page as the listing builds it, with the red mark of the equivalents'
// lines made markup again. Only that fixed mark is put back: every other text
// of a row stays escaped.
QString Pagina(const QString& html)
{
    QString pagina = html;
    pagina.replace(QStringLiteral("&lt;Font color=&quot;red&quot;&gt;"), QStringLiteral("<font color=\"red\">"));
    return pagina;
}

}  // namespace frmsimulacaonecessidade

std::function<QString(QWidget*)> TFrmSimulacaoNecessidadeMatPrima::EscolheArquivoExcel = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar para Excel"), QString(),
                                        QStringLiteral("Planilha (*.xlsx)"));
};

TFrmSimulacaoNecessidadeMatPrima::TFrmSimulacaoNecessidadeMatPrima(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TSimulacaoDeNecessidadeHandle>()),
      m_produto(std::make_unique<TKxDataSet>())
{
    using namespace frmsimulacaonecessidade;
    setObjectName(QStringLiteral("FrmSimulacaoNecessidadeMatPrima"));
    setWindowTitle(QStringLiteral("Simulação de Necessidade de Matéria Prima."));
    resize(820, 600);
    m_dsProduto = new TKxDataSource(this);
    m_dsLocais = new TKxDataSource(this);

    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Parâmetros para a Explosão do Produto"));
    auto* inicio = tsBegin->layout() ? static_cast<QVBoxLayout*>(tsBegin->layout()) : new QVBoxLayout(tsBegin);
    // The page opens with the product: the hidden introduction leaves the layout, so the
    // product's caption gets its room at the top.
    inicio->removeWidget(Label2);
    PK_PRODUTO = new TKxLocateCode(tsBegin);
    PK_PRODUTO->setObjectName(QStringLiteral("PK_PRODUTO"));
    PK_PRODUTO->SetCaption(QStringLiteral("Produto"));
    PK_PRODUTO->LocateTable = QStringLiteral("FatProduto");
    PK_PRODUTO->SetLocateKeyField(QStringLiteral("Pk_Produto"));
    PK_PRODUTO->SetLocateDisplayField(QStringLiteral("Descricao"));
    PK_PRODUTO->SetLocateSearchFields(QStringLiteral("Descricao;CodigoAlternativo"));
    PK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    PK_PRODUTO->SetDataSource(m_dsProduto);
    PK_PRODUTO->SetDataField(QStringLiteral("pk_produto"));
    inicio->addWidget(PK_PRODUTO);
    auto* quantidade = new QFormLayout;
    EdtQtdProduzir = new QLineEdit(tsBegin);
    EdtQtdProduzir->setObjectName(QStringLiteral("EdtQtdProduzir"));
    EdtQtdProduzir->setAlignment(Qt::AlignRight);
    quantidade->addRow(QStringLiteral("Quantidade a Produzir"), EdtQtdProduzir);
    inicio->addLayout(quantidade);

    auto* grupoLocais = new QGroupBox(QStringLiteral("Considerar Saldo dos Locais de Estoque Selecionados"), tsBegin);
    auto* locais = new QVBoxLayout(grupoLocais);
    dbgLocEstoque = new TKxDbGrid(grupoLocais);
    dbgLocEstoque->setObjectName(QStringLiteral("dbgLocEstoque"));
    dbgLocEstoque->SetDataSource(m_dsLocais);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgLocEstoque->Columns() = {seleciona, coluna(QStringLiteral("Código"), QStringLiteral("Código"), 70),
                                coluna(QStringLiteral("Descrição"), QStringLiteral("Descrição"), 400)};
    dbgLocEstoque->ColumnsChanged();
    dbgLocEstoque->SetCheckField(true);
    dbgLocEstoque->setEditTriggers(QAbstractItemView::NoEditTriggers);
    locais->addWidget(dbgLocEstoque);
    inicio->addWidget(grupoLocais, 1);

    auto* grupoOpcoes = new QGroupBox(QStringLiteral("Opções"), tsBegin);
    auto* opcoes = new QHBoxLayout(grupoOpcoes);
    ChkTotNivel = new QCheckBox(QStringLiteral("Totaliza Nível"), grupoOpcoes);
    ChkTotNivel->setObjectName(QStringLiteral("ChkTotNivel"));
    CkbVisProdutoEquiv = new QCheckBox(QStringLiteral("Visualiza Produtos Equivalentes"), grupoOpcoes);
    CkbVisProdutoEquiv->setObjectName(QStringLiteral("CkbVisProdutoEquiv"));
    opcoes->addWidget(ChkTotNivel);
    opcoes->addWidget(CkbVisProdutoEquiv);
    opcoes->addStretch(1);
    inicio->addWidget(grupoOpcoes);

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* resultado = new QVBoxLayout(TabSheet1);
    WBrowser = new QTextBrowser(TabSheet1);
    WBrowser->setObjectName(QStringLiteral("WBrowser"));
    WBrowser->setOpenLinks(false);
    resultado->addWidget(WBrowser, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("Exportar para Excel"), TabSheet1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton1);
    botoes->addStretch(1);
    resultado->addLayout(botoes);
    Pages->addTab(TabSheet1, QStringLiteral("Simulação de Necessidade de Materia Prima"));
    SetPaginas({tsBegin, TabSheet1});

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { KxProtege([this] { SpeedButton1Click(); }); });
}

TFrmSimulacaoNecessidadeMatPrima::~TFrmSimulacaoNecessidadeMatPrima()
{
    m_dsProduto->SetDataSet(nullptr);
    m_dsLocais->SetDataSet(nullptr);
    // The page is only ever left behind while the form is open.
    if (!m_arquivoHtml.isEmpty())
        QFile::remove(m_arquivoHtml);
}

QString TFrmSimulacaoNecessidadeMatPrima::ArquivoPagina(const QString& pastaPrograma, const QString& pastaDados)
{
    const QString programa = pastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : pastaPrograma;
    const QFileInfo info(programa);
    // A name of this form's own: the program's folder is shared by every
    // session that runs it (users of one terminal server, parallel runs).
    if (!programa.isEmpty() && info.isDir() && info.isWritable())
        return KxArquivoUnico(programa, frmsimulacaonecessidade::kNomePagina);
    const QString dados =
        pastaDados.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : pastaDados;
    if (!QDir().mkpath(dados))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta ") + dados);
    return KxArquivoUnico(dados, frmsimulacaonecessidade::kNomePagina);
}

void TFrmSimulacaoNecessidadeMatPrima::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_produto->FieldDefs().push_back({QStringLiteral("pk_produto"), ftString, 30, 0, false, {}});
    m_produto->CreateDataSet();
    m_produto->Append();
    m_dsProduto->SetDataSet(m_produto.get());
    m_locais = TSimulacaoDeNecessidadeHandle::GetLocaisEstoque();
    m_dsLocais->SetDataSet(m_locais.get());
    dbgLocEstoque->SetDataSource(m_dsLocais);
}

void TFrmSimulacaoNecessidadeMatPrima::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_produto->State() != dsInsert && m_produto->State() != dsEdit)
        m_produto->Edit();
    PK_PRODUTO->SetValorCampo(m_produtoInicial);
}

QString TFrmSimulacaoNecessidadeMatPrima::ProdutoEscolhido() const
{
    return m_produto->Active() ? m_produto->FieldByName(QStringLiteral("pk_produto"))->AsString().trimmed() : QString();
}

TKxDataSet* TFrmSimulacaoNecessidadeMatPrima::Resultado() const
{
    return m_handle->Resultado();
}

void TFrmSimulacaoNecessidadeMatPrima::MontaLocaisEscolhidos()
{
    m_locaisEscolhidos.clear();
    if (!m_locais || !m_locais->Active())
        return;
    const TKxBookmark atual = m_locais->GetBookmark();
    for (const TKxBookmark marca : dbgLocEstoque->SelectedBookmarks()) {
        m_locais->GotoBookmark(marca);
        m_locaisEscolhidos << m_locais->FieldByName(QStringLiteral("Código"))->AsString().trimmed();
    }
    if (atual > 0)
        m_locais->GotoBookmark(atual);
    dbgLocEstoque->viewport()->update();
}

bool TFrmSimulacaoNecessidadeMatPrima::PodeAvancar(QWidget* nextPage)
{
    Q_UNUSED(nextPage);
    if (Pages->currentWidget() != tsBegin)
        return true;
    bool pode = true;
    if (ProdutoEscolhido().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 0);
        pode = false;
    }
    MontaLocaisEscolhidos();
    if (m_locaisEscolhidos.isEmpty()) {
        Mensagem(QStringLiteral("É necessário selecionar ao menos um local de estoque."), 0);
        pode = false;
    }
    TKxDecimal quantidade;
    if (!TKxDecimal::TryParse(EdtQtdProduzir->text().trimmed(), &quantidade) || quantidade < TKxDecimal(1, 0)) {
        Mensagem(QStringLiteral("Quantidade a produizir não pode ser menor que 1."), 0);
        pode = false;
    }
    return pode;
}

void TFrmSimulacaoNecessidadeMatPrima::PaginaExibida(QWidget* sheet)
{
    if (sheet == TabSheet1 && FormCriado())
        KxProtege([this] { TabSheet1Show(); });
}

void TFrmSimulacaoNecessidadeMatPrima::TabSheet1Show()
{
    using namespace frmsimulacaonecessidade;
    WBrowser->clear();
    TKxDecimal quantidade;
    TKxDecimal::TryParse(EdtQtdProduzir->text().trimmed(), &quantidade);
    TKxDataSet* resultado = m_handle->ExplodeProduto(ProdutoEscolhido(), 0, quantidade, m_locaisEscolhidos,
                                                     CkbVisProdutoEquiv->isChecked());
    resultado->FieldByName(QStringLiteral("VlrTotalNivel"))->Visible = ChkTotNivel->isChecked();
    THtmlHandle html;
    html.Border = 0;
    html.BuildReport(resultado, kTitulo);
    resultado->First();
    if (m_arquivoHtml.isEmpty())
        m_arquivoHtml = ArquivoPagina();
    QSaveFile arquivo(m_arquivoHtml);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(Pagina(html.Html()).toUtf8()) < 0 || !arquivo.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo ") + m_arquivoHtml);
    WBrowser->setSource(QUrl::fromLocalFile(m_arquivoHtml));
    WBrowser->reload();
}

void TFrmSimulacaoNecessidadeMatPrima::SpeedButton1Click()
{
    TKxDataSet* resultado = m_handle->Resultado();
    if (!resultado || !resultado->Active() || resultado->IsEmpty())
        return;
    QString arquivo = EscolheArquivoExcel ? EscolheArquivoExcel(this) : QString();
    if (arquivo.trimmed().isEmpty())
        return;
    if (!arquivo.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".xlsx");
    TExcelDataSetHandle excel;
    excel.SetCaption(frmsimulacaonecessidade::kTitulo);
    excel.FormatoNumero = QStringLiteral("#.##0,00000_);(#.##0,00000)");
    excel.SetArquivo(arquivo);
    excel.Exporta(resultado, windowTitle());
}
