#include "frmcarteirapedidosanalitico.h"

#include "frmvisualizarelatorio.h"
#include "grfrmpadraowizardpaginas.h"
#include "relatoriopadraocompras.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"
#include "runtimesession.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace frmcarteira {

const QString kTitulo = QStringLiteral("Carteira de Pedidos Analítico");
const QString kVisao = QStringLiteral("dv");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
constexpr double kLargura = 259.4;
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignVCenter;

QFont Fonte(double pontos, bool negrito = false)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

struct TColunaImp {
    const char* Titulo;
    const char* Campo;
    double X;
    double Largura;
    bool Numero;
};

const TColunaImp kColunas[] = {
    {"Num. do Pedido", "NUMERO_PEDIDO", 0, 30, false},
    {"Nome Fornecedor", "FORNECEDOR", 30, 80, false},
    {"Quant. Encomendada", "QTD_PREV_ENTREGA", 110, 35, true},
    {"Data Prev. Recebto.", "DATA_PREV_ENTREGA", 150, 30, false},
    {"Quant. Recebida", "QTD_ENTREGUE", 185, 35, true},
    {"Saldo a Receber", "SALDO", 224.4, 35, true},
};

void Somas(TRelatorioBanda* banda, const QString& rotulo, TRelatorioSoma soma)
{
    banda->Linha(QStringLiteral("linha"), QRectF(110, 0.5, kLargura - 110, 0));
    banda->Texto(QStringLiteral("rotSoma"), QRectF(60, 1, 45, 4), rotulo, kDireita)->Fonte = Fonte(7, true);
    for (const TColunaImp& c : kColunas) {
        if (!c.Numero || QLatin1String(c.Campo) == QLatin1String("DATA_PREV_ENTREGA"))
            continue;
        TRelatorioControle* total = banda->Dado(QStringLiteral("soma") + QLatin1String(c.Campo),
                                                QRectF(c.X, 1, c.Largura, 4), QLatin1String(c.Campo), kDireita);
        total->Soma = soma;
        total->Fonte = Fonte(7, true);
    }
}

QDate Data(const QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    return texto.isEmpty() ? QDate() : QDate::fromString(texto, kFormatoData);
}

TKxLocateCode* LookUp(QWidget* pai, const char* nome, const QString& legenda, bool produto)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QLatin1String(nome));
    lc->SetCaption(legenda);
    if (produto) {
        lc->LocateTable = QStringLiteral("FatProduto");
        lc->SetLocateKeyField(QStringLiteral("PK_Produto"));
        lc->LocateKeyFieldAlias = QStringLiteral("Codigo");
        lc->SetLocateSearchFields(QStringLiteral("DescricaoRed"));
        lc->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
        lc->LocateColumnGrid = QStringLiteral("Descrição");
    } else {
        lc->LocateTable = QStringLiteral("allclifor");
        lc->SetLocateKeyField(QStringLiteral("pk_clifor"));
        lc->SetLocateSearchFields(QStringLiteral("nome"));
        lc->SetLocateDisplayField(QStringLiteral("nome"));
        lc->SetLocateWhere(QStringLiteral("fornecedor = 1"));
    }
    return lc;
}

} // namespace frmcarteira

namespace fcp = frmcarteira;
namespace wzc = wizardpaginas;

TCarteiraPedidosImpressao::TCarteiraPedidosImpressao() : m_projeto(std::make_unique<TRelatorioProjeto>()) {}

TCarteiraPedidosImpressao::~TCarteiraPedidosImpressao() = default;

bool TCarteiraPedidosImpressao::Conecta(TKxDataSet* dados)
{
    if (!dados || !dados->Active())
        return false;
    auto projeto = std::make_unique<TRelatorioProjeto>();
    projeto->Textos.TituloImpressao = fcp::kTitulo;
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("Report1"));
    relatorio->Titulo = fcp::kTitulo;
    relatorio->Visao().Nome = fcp::kVisao;
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Papel = TRelatorioPapel::Carta;
    pagina->Orientacao = QPageLayout::Landscape;

    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 0);
    const double topo = relatoriopadraocompras::CabecalhoPadrao(cab, fcp::kLargura);
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(35, 0, fcp::kLargura - 160, 6), fcp::kTitulo, Qt::AlignCenter)
        ->Fonte = fcp::Fonte(11, true);
    cab->Texto(QStringLiteral("Periodo"), QRectF(0, topo, 120, 4), QString())->Fonte = fcp::Fonte(7);
    cab->Texto(QStringLiteral("Produtos"), QRectF(0, topo + 4, 120, 4), QString())->Fonte = fcp::Fonte(7);
    cab->Texto(QStringLiteral("Finalizados"), QRectF(0, topo + 8, 120, 4), QString())->Fonte = fcp::Fonte(7);
    cab->Linha(QStringLiteral("linhaCab"), QRectF(0, topo + 12.5, fcp::kLargura, 0));
    cab->Altura = topo + 13.5;
    relatoriopadraocompras::RodapePadrao(pagina, fcp::kLargura);

    const QString grupoCampo = QStringLiteral("PK_PRODUTO");
    TRelatorioBanda* grupo =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GroupHeader"), 11, grupoCampo);
    grupo->RepeteNovaPagina = true;
    grupo->Texto(QStringLiteral("rotCodigo"), QRectF(0, 1, 25, 4), QStringLiteral("Cód. Produto:"))->Fonte =
        fcp::Fonte(8, true);
    grupo->Dado(QStringLiteral("codigo"), QRectF(25, 1, 35, 4), grupoCampo)->Fonte = fcp::Fonte(8, true);
    grupo->Texto(QStringLiteral("rotDescricao"), QRectF(62, 1, 20, 4), QStringLiteral("Descrição:"))->Fonte =
        fcp::Fonte(8, true);
    grupo->Dado(QStringLiteral("descricao"), QRectF(82, 1, 170, 4), QStringLiteral("DESCRICAO_PRODUTO"))->Fonte =
        fcp::Fonte(8, true);
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detail"), 4.5);
    for (const fcp::TColunaImp& c : fcp::kColunas) {
        grupo->Texto(QStringLiteral("tit") + QLatin1String(c.Campo), QRectF(c.X, 6, c.Largura, 4),
                     QString::fromUtf8(c.Titulo), c.Numero ? fcp::kDireita : fcp::kEsquerda)
            ->Fonte = fcp::Fonte(7, true);
        detalhe->Dado(QLatin1String(c.Campo), QRectF(c.X, 0.5, c.Largura, 4), QLatin1String(c.Campo),
                      c.Numero ? fcp::kDireita : fcp::kEsquerda)
            ->Fonte = fcp::Fonte(7);
    }
    grupo->Linha(QStringLiteral("linhaGrupo"), QRectF(0, 10.5, fcp::kLargura, 0));
    fcp::Somas(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooter"), 6, grupoCampo),
               QStringLiteral("Sub Totais:"), TRelatorioSoma::Grupo);
    fcp::Somas(pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Summary"), 6),
               QStringLiteral("Total Geral:"), TRelatorioSoma::Relatorio);
    if (!TRaveReportHandle::ConnectDataSet(dados, &relatorio->Visao()))
        return false;
    m_projeto = std::move(projeto);
    return true;
}

void TCarteiraPedidosImpressao::Prepara(const QString& periodo, const QString& produtos, const QString& finalizados)
{
    relatoriopadraocompras::PreenchePadrao(m_projeto.get(), fcp::kVisao);
    for (const char* campo : {"QTD_PREV_ENTREGA", "QTD_ENTREGUE", "SALDO"})
        TRaveReportHandle::SetFieldDisplayFormat(QLatin1String(campo), QStringLiteral("###,##0.000"), fcp::kVisao,
                                                 m_projeto.get());
    TRaveReportHandle::SetText(QStringLiteral("Periodo"), QStringLiteral("Cab"), periodo, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("Produtos"), QStringLiteral("Cab"), produtos, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("Finalizados"), QStringLiteral("Cab"), finalizados, m_projeto.get(), 1);
}

TRelatorioDocumento TCarteiraPedidosImpressao::Gera() const
{
    TRelatorio* relatorio = m_projeto->Relatorio(1);
    if (!relatorio)
        return {};
    TRelatorioDocumento documento = relatorio->Gera();
    relatoriopadraocompras::NumeraPaginas(documento);
    return documento;
}

void TCarteiraPedidosImpressao::GeraPDF(const QString& fileName) const
{
    Gera().GeraPDF(fileName);
}

std::function<void(const TRelatorioDocumento&, const QString&)> TFrmCarteiraPedidosAnalitico::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmCarteiraPedidosAnalitico::TFrmCarteiraPedidosAnalitico(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_filtros(std::make_unique<TKxClientDataSet>())
{
    setWindowTitle(fcp::kTitulo);
    resize(820, 560);
    m_dsFiltros = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);
    tsOpcoes = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Opções"));
    PK_ProdutoInicial = fcp::LookUp(tsOpcoes, "PK_ProdutoInicial", QStringLiteral("Produto Inicial"), true);
    PK_ProdutoFinal = fcp::LookUp(tsOpcoes, "PK_ProdutoFinal", QStringLiteral("Produto Final"), true);
    auto* form = new QFormLayout();
    edtDataInicial = new QLineEdit(tsOpcoes);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new QLineEdit(tsOpcoes);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    for (QLineEdit* e : {edtDataInicial, edtDataFinal})
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    form->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    form->addRow(QStringLiteral("Data Final"), edtDataFinal);
    chkTodosFornecedores = new QCheckBox(QStringLiteral("Todos os Fornecedores"), tsOpcoes);
    chkTodosFornecedores->setObjectName(QStringLiteral("chkTodosFornecedores"));
    pk_clifor = fcp::LookUp(tsOpcoes, "pk_clifor", QStringLiteral("Fornecedor"), false);
    chkPedidosFinalizados = new QCheckBox(QStringLiteral("Exibir Pedidos Finalizados"), tsOpcoes);
    chkPedidosFinalizados->setObjectName(QStringLiteral("chkPedidosFinalizados"));
    chkItemFinalizado = new QCheckBox(QStringLiteral("Exibir Item Finalizado"), tsOpcoes);
    chkItemFinalizado->setObjectName(QStringLiteral("chkItemFinalizado"));
    QVBoxLayout* opcoes = wzc::Layout(tsOpcoes);
    opcoes->addWidget(PK_ProdutoInicial);
    opcoes->addWidget(PK_ProdutoFinal);
    opcoes->addLayout(form);
    opcoes->addWidget(chkTodosFornecedores);
    opcoes->addWidget(pk_clifor);
    opcoes->addWidget(chkPedidosFinalizados);
    opcoes->addWidget(chkItemFinalizado);
    opcoes->addStretch(1);
    connect(chkTodosFornecedores, &QCheckBox::toggled, this, [this](bool marcado) { pk_clifor->setEnabled(!marcado); });

    tsCarteira = wzc::NovaPagina(Pages, QStringLiteral("Carteira"), "tsCarteira");
    dbgCarteira = wzc::Grade(tsCarteira, "dbgCarteira", m_dsDados,
                             {wzc::Coluna("PK_PRODUTO", "Cód. Produto", 90),
                              wzc::Coluna("DESCRICAO_PRODUTO", "Descrição", 200),
                              wzc::Coluna("NUMERO_PEDIDO", "Núm. Pedido", 80),
                              wzc::Coluna("FORNECEDOR", "Nome Fornecedor", 200),
                              wzc::Coluna("QTD_PREV_ENTREGA", "Quant. Encomendada", 100),
                              wzc::Coluna("DATA_PREV_ENTREGA", "Data Prev. Recebto.", 100),
                              wzc::Coluna("QTD_ENTREGUE", "Quant. Recebida", 100),
                              wzc::Coluna("SALDO", "Saldo a Receber", 100)});
    wzc::Layout(tsCarteira)->addWidget(dbgCarteira, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsCarteira);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wzc::Layout(tsCarteira)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimirClick(); }); });
    SetPaginas({tsOpcoes, tsCarteira});
}

TFrmCarteiraPedidosAnalitico::~TFrmCarteiraPedidosAnalitico()
{
    m_dsDados->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmCarteiraPedidosAnalitico::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->FieldDefs() = {fcp::Campo(QStringLiteral("PK_ProdutoInicial"), ftString, 30),
                              fcp::Campo(QStringLiteral("PK_ProdutoFinal"), ftString, 30),
                              fcp::Campo(QStringLiteral("pk_clifor"), ftInteger)};
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    const QList<QPair<TKxLocateCode*, const char*>> ligacoes = {
        {PK_ProdutoInicial, "PK_ProdutoInicial"}, {PK_ProdutoFinal, "PK_ProdutoFinal"}, {pk_clifor, "pk_clifor"}};
    for (const auto& [lc, campo] : ligacoes) {
        lc->SetDataSource(m_dsFiltros);
        lc->SetDataField(QString::fromLatin1(campo));
    }
}

TOpcoesCarteira TFrmCarteiraPedidosAnalitico::Opcoes() const
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    auto texto = [this](const char* campo) {
        const TKxField* f = m_filtros->Active() ? m_filtros->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    TOpcoesCarteira o;
    o.ProdutoInicial = texto("PK_ProdutoInicial");
    o.ProdutoFinal = texto("PK_ProdutoFinal");
    o.Fornecedor = texto("pk_clifor");
    o.TodosFornecedores = chkTodosFornecedores->isChecked();
    o.DataInicial = fcp::Data(edtDataInicial);
    o.DataFinal = fcp::Data(edtDataFinal);
    return o;
}

void TFrmCarteiraPedidosAnalitico::SetProdutos(const QString& inicial, const QString& final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("PK_ProdutoInicial"))->SetAsString(inicial);
    m_filtros->FieldByName(QStringLiteral("PK_ProdutoFinal"))->SetAsString(final_);
    m_filtros->Post();
}

void TFrmCarteiraPedidosAnalitico::SetFornecedor(int fornecedor)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("pk_clifor"))->SetAsInteger(fornecedor);
    m_filtros->Post();
}

bool TFrmCarteiraPedidosAnalitico::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsCarteira)
        return true;
    for (QLineEdit* e : {edtDataInicial, edtDataFinal}) {
        if (!e->text().trimmed().isEmpty() && !fcp::Data(e).isValid()) {
            CaixaMensagem(e == edtDataInicial ? QStringLiteral("Data Inicial inválida.")
                                              : QStringLiteral("Data Final inválida."),
                          QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
            e->setFocus();
            return false;
        }
    }
    const TFalhaCarteira falha = TCarteiraPedidosHandle::Valida(Opcoes());
    if (!falha.Falhou())
        return true;
    CaixaMensagem(falha.Mensagem, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    QWidget* foco = falha.Campo == QLatin1String("Fornecedor")       ? static_cast<QWidget*>(pk_clifor)
                    : falha.Campo == QLatin1String("ProdutoFinal")   ? static_cast<QWidget*>(PK_ProdutoFinal)
                    : falha.Campo == QLatin1String("DataInicial")    ? static_cast<QWidget*>(edtDataInicial)
                    : falha.Campo == QLatin1String("DataFinal")      ? static_cast<QWidget*>(edtDataFinal)
                                                                     : static_cast<QWidget*>(PK_ProdutoInicial);
    if (foco->isVisible())
        foco->setFocus();
    return false;
}

void TFrmCarteiraPedidosAnalitico::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsCarteira)
        KxProtege([this] { tsCarteiraShow(); });
}

void TFrmCarteiraPedidosAnalitico::tsCarteiraShow()
{
    const TOpcoesCarteira o = Opcoes();
    TFiltroCarteiraPedidos filtro;
    filtro.ProdutoInicial = o.ProdutoInicial.trimmed();
    filtro.ProdutoFinal = o.ProdutoFinal.trimmed();
    filtro.TodosFornecedores = o.TodosFornecedores;
    filtro.Fornecedor = o.Fornecedor.trimmed().toInt();
    filtro.DataInicial = o.DataInicial;
    filtro.DataFinal = o.DataFinal;
    filtro.PedidosFinalizados = chkPedidosFinalizados->isChecked();
    filtro.ItensFinalizados = chkItemFinalizado->isChecked();
    m_dsDados->SetDataSet(nullptr);
    m_dados = TCarteiraPedidosAnaliticoFacade::SqlCarteira(RunTimeSession()->GetERPInfo()->IdEmpresa, filtro).CriaQuery();
    TCarteiraPedidosHandle::AbreCarteira(m_dados.get());
    TCarteiraPedidosHandle::CalculaSaldos(m_dados.get());
    m_dsDados->SetDataSet(m_dados.get());
    // The grid follows the new rows only when bound again.
    dbgCarteira->Rebind();
}

bool TFrmCarteiraPedidosAnalitico::ImprimirClick()
{
    if (!m_dados || !m_dados->Active())
        return false;
    auto impressao = std::make_unique<TCarteiraPedidosImpressao>();
    if (!impressao->Conecta(m_dados.get()))
        return false;
    const TOpcoesCarteira o = Opcoes();
    const QString periodo = o.DataInicial.isNull() ? QStringLiteral(" ")
                                                    : QStringLiteral("Período: de ") + o.DataInicial.toString(fcp::kFormatoData) +
                                                          QStringLiteral(" até ") + o.DataFinal.toString(fcp::kFormatoData);
    const QString produtos = o.ProdutoInicial.trimmed().isEmpty()
                                 ? QStringLiteral(" ")
                                 : QStringLiteral("Produtos: de ") + o.ProdutoInicial.trimmed() + QStringLiteral(" até ") +
                                       o.ProdutoFinal.trimmed();
    impressao->Prepara(periodo, produtos,
                       chkPedidosFinalizados->isChecked() ? QStringLiteral(" contendo produtos finalizados ")
                                                          : QStringLiteral(" "));
    m_impressao = std::move(impressao);
    Visualiza(m_impressao->Gera(), fcp::kTitulo);
    return true;
}
