#include "frmcotacaorelatorionnf.h"

#include "cotacaodao.h"
#include "cotacaoenvio.h"
#include "cotacaohandle.h"
#include "frmvisualizarelatorio.h"
#include "grfrmpadraowizardpaginas.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace frmcotacaorelatorio {

const QString kTitulo = QStringLiteral("Emissão de Cotações");
const QString kVisao = QStringLiteral("dv");
const QString kFormatoValor = QStringLiteral("###,##0.00");
const char* const kColunasValor[] = {"VALOR_UNITARIO",      "VALOR_FINAL_SUBTOTAL", "VALOR_TOTAL",
                                     "VALOR_FINAL_IPI",     "VALOR_FINAL_COM_IPI",  "VALOR_ICMS",
                                     "VALOR_FINAL_DESCONTO", "VALOR_ENCARGOS"};
constexpr double kLargura = 190;
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignVCenter;

QFont Fonte(double pontos, bool negrito = false)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// A label and its field side by side.
void Rotulado(TRelatorioBanda* banda, const char* rotulo, const char* campo, const QRectF& lugar, double largura = 22)
{
    banda->Texto(QStringLiteral("lbl") + QLatin1String(campo), QRectF(lugar.x(), lugar.y(), largura, lugar.height()),
                 QString::fromUtf8(rotulo))
        ->Fonte = Fonte(7, true);
    banda->Dado(QStringLiteral("db") + QLatin1String(campo), lugar.adjusted(largura, 0, 0, 0), QLatin1String(campo))
        ->Fonte = Fonte(7);
}

struct TColuna {
    const char* Titulo;
    const char* Campo;
    double X;
    double Largura;
    bool Numero;
};

const TColuna kItens[] = {
    {"Item", "ITEM", 0, 9, true},
    {"Código", "ITEM_CODIGO", 11, 22, false},
    {"Descrição", "ITEM_DESCRICAO", 34, 60, false},
    {"Qtd.", "ITEM_QTD", 95, 17, true},
    {"UN.", "ITEM_UNIDADE", 113, 8, false},
    {"% IPI", "ITEM_IPI", 122, 11, true},
    {"Valor Unit.", "VALOR_UNITARIO", 134, 24, true},
    {"Valor Total", "VALOR_TOTAL", 159, 27, true},
    {"", "VENCEDOR", 187, 3, false},
};

}  // namespace frmcotacaorelatorio

namespace fcr = frmcotacaorelatorio;
namespace wzcr = wizardpaginas;

TFaixaCotacoes TFaixaCotacoes::Le(const QString& inicial, const QString& final_)
{
    TFaixaCotacoes faixa;
    const QString ini = inicial.trimmed();
    const QString fim = final_.trimmed();
    if (ini.isEmpty()) {
        faixa.Mensagem = QStringLiteral("É preciso informar a Cotação Inicial");
        return faixa;
    }
    if (fim.isEmpty()) {
        faixa.Mensagem = QStringLiteral("É preciso informar a Cotação Final");
        faixa.FocoFinal = true;
        return faixa;
    }
    bool okIni = false;
    bool okFim = false;
    faixa.Inicial = ini.toLongLong(&okIni);
    faixa.Final = fim.toLongLong(&okFim);
    if (!okIni) {
        faixa.Mensagem = QStringLiteral("Cotação Inicial inválida: informe o número da cotação.");
        return faixa;
    }
    if (!okFim) {
        faixa.Mensagem = QStringLiteral("Cotação Final inválida: informe o número da cotação.");
        faixa.FocoFinal = true;
        return faixa;
    }
    if (faixa.Inicial > faixa.Final) {
        faixa.Mensagem = QStringLiteral("Cotação Inicial não pode ser maior que Cotação Final");
        faixa.FocoFinal = true;
    }
    return faixa;
}

TCotacaoRelatorioImpressao::TCotacaoRelatorioImpressao() : m_projeto(std::make_unique<TRelatorioProjeto>()) {}

TCotacaoRelatorioImpressao::~TCotacaoRelatorioImpressao() = default;

bool TCotacaoRelatorioImpressao::Conecta(TKxClientDataSet* dados)
{
    if (!dados || !dados->Active())
        return false;
    auto projeto = std::make_unique<TRelatorioProjeto>();
    projeto->Textos.TituloImpressao = fcr::kTitulo;
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("Report1"));
    relatorio->Titulo = fcr::kTitulo;
    relatorio->Visao().Nome = fcr::kVisao;
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Margens = QMarginsF(10, 10, 10, 10);

    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 14);
    cab->Texto(QStringLiteral("Titulo"), QRectF(0, 0, fcr::kLargura, 6), QStringLiteral("COTAÇÃO DE COMPRA"),
               Qt::AlignCenter)
        ->Fonte = fcr::Fonte(11, true);
    cab->Dado(QStringLiteral("Empresa"), QRectF(0, 7, fcr::kLargura, 5), QStringLiteral("EMPRESA_NOME"),
              Qt::AlignCenter)
        ->Fonte = fcr::Fonte(8, true);

    // Each quotation, then each supplier of it, starts its own block.
    TRelatorioBanda* cotacao = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Cotacao"), 8,
                                                     QStringLiteral("COTACAO_ID"));
    cotacao->Linha(QStringLiteral("linhaCotacao"), QRectF(0, 0.5, fcr::kLargura, 0));
    fcr::Rotulado(cotacao, "Cotação:", "COTACAO_ID", QRectF(0, 2, 50, 5), 16);
    fcr::Rotulado(cotacao, "Data:", "COTACAO_DATA", QRectF(55, 2, 45, 5), 10);
    fcr::Rotulado(cotacao, "Comprador:", "COMPRADOR_NOME", QRectF(105, 2, 85, 5), 18);

    TRelatorioBanda* fornecedor = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo,
                                                        QStringLiteral("Fornecedor"), 38,
                                                        QStringLiteral("FORNECEDOR_NOME"));
    fornecedor->RepeteNovaPagina = true;
    fcr::Rotulado(fornecedor, "Fornecedor:", "FORNECEDOR_NOME", QRectF(0, 1, 120, 4.5));
    fcr::Rotulado(fornecedor, "CNPJ:", "FORNECEDOR_CGC", QRectF(122, 1, 68, 4.5), 12);
    fcr::Rotulado(fornecedor, "Endereço:", "FORNECEDOR_ENDERECO", QRectF(0, 6, 120, 4.5));
    fcr::Rotulado(fornecedor, "Insc. Est.:", "FORNECEDOR_INSCR_ESTAD", QRectF(122, 6, 68, 4.5), 18);
    fcr::Rotulado(fornecedor, "Bairro:", "FORNECEDOR_BAIRRO", QRectF(0, 11, 80, 4.5));
    fcr::Rotulado(fornecedor, "Cidade:", "FORNECEDOR_MUNICIPIO", QRectF(82, 11, 60, 4.5), 13);
    fcr::Rotulado(fornecedor, "UF:", "FORNECEDOR_UF", QRectF(144, 11, 14, 4.5), 6);
    fcr::Rotulado(fornecedor, "CEP:", "FORNECEDOR_CEP", QRectF(160, 11, 30, 4.5), 9);
    fcr::Rotulado(fornecedor, "Contato:", "FORNECEDOR_CONTATO", QRectF(0, 16, 80, 4.5));
    fcr::Rotulado(fornecedor, "Fone:", "FORNECEDOR_TELEFONE", QRectF(82, 16, 54, 4.5), 10);
    fcr::Rotulado(fornecedor, "Fax:", "FORNECEDOR_FAX", QRectF(138, 16, 52, 4.5), 8);
    fcr::Rotulado(fornecedor, "E-mail:", "FORNECEDOR_EMAIL", QRectF(0, 21, 120, 4.5));
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 4.5);
    for (const fcr::TColuna& c : fcr::kItens) {
        const Qt::Alignment alinhamento = c.Numero ? fcr::kDireita : fcr::kEsquerda;
        fornecedor->Texto(QStringLiteral("tit") + QLatin1String(c.Campo), QRectF(c.X, 28, c.Largura, 4.5),
                          QString::fromUtf8(c.Titulo), alinhamento)
            ->Fonte = fcr::Fonte(7, true);
        TRelatorioControle* dado = detalhe->Dado(QLatin1String(c.Campo), QRectF(c.X, 0, c.Largura, 4.5),
                                                 QLatin1String(c.Campo), alinhamento);
        dado->Fonte = fcr::Fonte(7);
        dado->Reticencias = !c.Numero;
        if (QLatin1String(c.Campo) == QLatin1String("ITEM_QTD"))
            dado->Formato = QuantityMask();
    }
    fornecedor->Linha(QStringLiteral("linhaItens"), QRectF(0, 33.5, fcr::kLargura, 0));

    TRelatorioBanda* totais = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Totais"), 40,
                                                    QStringLiteral("FORNECEDOR_NOME"));
    totais->Linha(QStringLiteral("linhaTotais"), QRectF(0, 0.5, fcr::kLargura, 0));
    const struct {
        const char* Rotulo;
        const char* Campo;
        double Y;
    } valores[] = {{"Subtotal:", "VALOR_FINAL_SUBTOTAL", 2},  {"IPI:", "VALOR_FINAL_IPI", 7},
                   {"ICMS:", "VALOR_ICMS", 12},               {"Desconto:", "VALOR_FINAL_DESCONTO", 17},
                   {"Encargos:", "VALOR_ENCARGOS", 22},       {"Total com IPI:", "VALOR_FINAL_COM_IPI", 27}};
    for (const auto& v : valores) {
        totais->Texto(QStringLiteral("lbl") + QLatin1String(v.Campo), QRectF(120, v.Y, 35, 4.5),
                      QString::fromUtf8(v.Rotulo), fcr::kDireita)
            ->Fonte = fcr::Fonte(7, true);
        totais->Dado(QStringLiteral("db") + QLatin1String(v.Campo), QRectF(157, v.Y, 29, 4.5), QLatin1String(v.Campo),
                     fcr::kDireita)
            ->Fonte = fcr::Fonte(7);
    }
    fcr::Rotulado(totais, "Pagamento:", "FORMA_PAGAMENTO", QRectF(0, 2, 115, 4.5), 20);
    totais->Texto(QStringLiteral("lblOBSERVACAO"), QRectF(0, 7, 20, 4.5), QStringLiteral("Observação:"))->Fonte =
        fcr::Fonte(7, true);
    TRelatorioControle* obs =
        totais->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("dbOBSERVACAO"), QRectF(20, 7, 95, 4.5));
    obs->CampoDado = QStringLiteral("OBSERVACAO");
    obs->Fonte = fcr::Fonte(7);

    if (!TRaveReportHandle::ConnectDataSet(dados, &relatorio->Visao()))
        return false;
    m_projeto = std::move(projeto);
    return true;
}

void TCotacaoRelatorioImpressao::Prepara(bool semDados)
{
    TRaveReportHandle::PrepareReport(m_projeto.get(), fcr::kVisao, false, QString());
    if (semDados)
        return;
    for (const char* campo : fcr::kColunasValor)
        TRaveReportHandle::SetFieldDisplayFormat(QLatin1String(campo), fcr::kFormatoValor, fcr::kVisao,
                                                 m_projeto.get());
}

TRelatorioDocumento TCotacaoRelatorioImpressao::Gera() const
{
    TRelatorio* relatorio = m_projeto->Relatorio(1);
    return relatorio ? relatorio->Gera() : TRelatorioDocumento();
}

void TCotacaoRelatorioImpressao::GeraPDF(const QString& fileName) const
{
    Gera().GeraPDF(fileName);
}

std::function<void(const TRelatorioDocumento&, const QString&)> TFrmCotacaoRelatorioNNF::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmCotacaoRelatorioNNF::TFrmCotacaoRelatorioNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmCotacaoRelatorioNNF"));
    setWindowTitle(fcr::kTitulo);
    resize(860, 560);
    Label2->hide();
    m_dsDados = new TKxDataSource(this);
    tsFiltros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsFiltros), QStringLiteral("Filtros"));

    auto* campos = new QGridLayout();
    const auto pesquisa = [this](QLineEdit* destino, const char* nome) {
        auto* busca = new TLookUpForm(tsFiltros);
        busca->setObjectName(QLatin1String(nome));
        busca->SetConnection(GetDefaultConnection());
        busca->ReturnFromField = QStringLiteral("Número");
        busca->SetReturnToEdit(destino);
        busca->UseOrderBy = false;
        busca->BeforeExecute = [](TLookUpForm* lk) {
            const TSqlComando comando = TCotacaoDAO::SQLListaRelatorio(false);
            lk->SetSQL({comando.Sql});
            for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
                TKxSearchParam& parametro = lk->Parameters().ParamByName(it.key());
                parametro.DataType = ftInteger;
                parametro.Value = it.value();
            }
        };
        return busca;
    };
    edCotacaoInicial = new QLineEdit(tsFiltros);
    edCotacaoInicial->setObjectName(QStringLiteral("edCotacaoInicial"));
    edCotacaoFinal = new QLineEdit(tsFiltros);
    edCotacaoFinal->setObjectName(QStringLiteral("edCotacaoFinal"));
    for (QLineEdit* e : {edCotacaoInicial, edCotacaoFinal})
        e->setMaximumWidth(140);
    lkfCotacaoInicial = pesquisa(edCotacaoInicial, "lkfCotacaoInicial");
    lkfCotacaoFinal = pesquisa(edCotacaoFinal, "lkfCotacaoFinal");
    campos->addWidget(new QLabel(QStringLiteral("Cotação Inicial"), tsFiltros), 0, 0);
    campos->addWidget(edCotacaoInicial, 0, 1);
    campos->addWidget(lkfCotacaoInicial, 0, 2);
    campos->addWidget(new QLabel(QStringLiteral("Cotação Final"), tsFiltros), 1, 0);
    campos->addWidget(edCotacaoFinal, 1, 1);
    campos->addWidget(lkfCotacaoFinal, 1, 2);
    chkSomenteVencedores = new QCheckBox(QStringLiteral("Somente Vencedores"), tsFiltros);
    chkSomenteVencedores->setObjectName(QStringLiteral("chkSomenteVencedores"));
    chkSemDados = new QCheckBox(QStringLiteral("Sem Dados"), tsFiltros);
    chkSemDados->setObjectName(QStringLiteral("chkSemDados"));
    campos->addWidget(chkSomenteVencedores, 2, 0, 1, 3);
    campos->addWidget(chkSemDados, 3, 0, 1, 3);
    campos->setColumnStretch(3, 1);
    btnEnviarEmail = new QPushButton(QStringLiteral("Enviar por e-mail"), tsFiltros);
    btnEnviarEmail->setObjectName(QStringLiteral("btnEnviarEmail"));
    btnEnviarEmail->hide();
    QVBoxLayout* filtros = wzcr::Layout(tsFiltros);
    filtros->addLayout(campos);
    filtros->addStretch(1);
    connect(chkSomenteVencedores, &QCheckBox::toggled, this, [this](bool marcado) { chkSemDados->setEnabled(!marcado); });

    tsImpressao = wzcr::NovaPagina(Pages, QStringLiteral("Impressão"), "tsImpressao");
    dbgCotacoes = wzcr::Grade(tsImpressao, "dbgCotacoes", m_dsDados,
                              {wzcr::Coluna("COTACAO_ID", "Cotação", 60), wzcr::Coluna("COTACAO_DATA", "Data", 80),
                               wzcr::Coluna("ITEM_DESCRICAO", "Item", 200), wzcr::Coluna("ITEM_UNIDADE", "UN.", 40),
                               wzcr::Coluna("ITEM_QTD", "Qtd.", 70), wzcr::Coluna("FORNECEDOR_NOME", "Fornecedor", 180),
                               wzcr::Coluna("COMPRADOR_NOME", "Comprador", 120),
                               wzcr::Coluna("VALOR_UNITARIO", "Valor Unit.", 90),
                               wzcr::Coluna("VALOR_FINAL_SUBTOTAL", "Valor Total", 90)});
    wzcr::Layout(tsImpressao)->addWidget(dbgCotacoes, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsImpressao);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wzcr::Layout(tsImpressao)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimirClick(); }); });
    SetPaginas({tsFiltros, tsImpressao});
}

TFrmCotacaoRelatorioNNF::~TFrmCotacaoRelatorioNNF()
{
    m_dsDados->SetDataSet(nullptr);
}

void TFrmCotacaoRelatorioNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    chkSomenteVencedores->setChecked(false);
    chkSemDados->setChecked(false);
}

bool TFrmCotacaoRelatorioNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsImpressao)
        return true;
    const TFaixaCotacoes faixa = TFaixaCotacoes::Le(edCotacaoInicial->text(), edCotacaoFinal->text());
    if (!faixa.Falhou())
        return true;
    CaixaMensagem(faixa.Mensagem, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    QLineEdit* foco = faixa.FocoFinal ? edCotacaoFinal : edCotacaoInicial;
    if (foco->isVisible())
        foco->setFocus();
    return false;
}

void TFrmCotacaoRelatorioNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsImpressao)
        KxProtege([this] { tsImpressaoShow(); });
}

void TFrmCotacaoRelatorioNNF::tsImpressaoShow()
{
    const TFaixaCotacoes faixa = TFaixaCotacoes::Le(edCotacaoInicial->text(), edCotacaoFinal->text());
    if (faixa.Falhou())
        return;
    const bool vencedores = chkSomenteVencedores->isChecked();
    const bool semDados = !vencedores && chkSemDados->isChecked();
    m_dsDados->SetDataSet(nullptr);
    m_dados = TCotacaoDAO::SQLRelatorioCotacao(faixa.Inicial, faixa.Final, vencedores, semDados, false, 0, 0, false)
                  .CriaQuery();
    {
        TKxWaitGuard espera(QStringLiteral("Abrindo..."));
        m_dados->DisableControls();
        try {
            m_dados->Open();
        } catch (...) {
            m_dados->EnableControls();
            throw;
        }
        m_dados->EnableControls();
    }
    // The sheet preparation writes into the rows it was given.
    for (int i = 0; i < m_dados->FieldCount(); ++i)
        m_dados->Fields(i)->ReadOnly = false;
    if (!semDados)
        TCotacaoHandle::CalculaValoresRelatorio(m_dados.get());
    m_semDadosAberto = semDados;
    m_dsDados->SetDataSet(m_dados.get());
    dbgCotacoes->Rebind();
}

bool TFrmCotacaoRelatorioNNF::ImprimirClick()
{
    if (!m_dados || !m_dados->Active())
        return false;
    m_dados->DisableControls();
    try {
        TCotacaoHandle::NumeraItensRelatorio(m_dados.get());
        TCotacaoHandle::DefineTipoRelatorio(m_semDadosAberto, m_dados.get());
        m_dados->First();
    } catch (...) {
        m_dados->EnableControls();
        throw;
    }
    m_dados->EnableControls();
    auto impressao = std::make_unique<TCotacaoRelatorioImpressao>();
    if (!impressao->Conecta(m_dados.get()))
        return false;
    impressao->Prepara(m_semDadosAberto);
    TCotacaoEnvio::FormataDadosFornecedor(m_dados.get());
    m_impressao = std::move(impressao);
    Visualiza(m_impressao->Gera(), fcr::kTitulo);
    return true;
}
