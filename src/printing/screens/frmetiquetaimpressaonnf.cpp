#include "frmetiquetaimpressaonnf.h"

#include "etiquetadata.h"
#include "etiquetagrade.h"
#include "etiquetaimpressaohandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmetiquetaimpressao {

const QString kMarcarTodos = QStringLiteral("&Marcar todos");

void ProtegidoImpressao(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

QComboBox* Opcoes(QWidget* pai, const char* nome, std::initializer_list<std::pair<const char*, const char*>> itens,
                  const char* padrao)
{
    auto* combo = new QComboBox(pai);
    combo->setObjectName(QString::fromLatin1(nome));
    for (const auto& [texto, valor] : itens)
        combo->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
    combo->setCurrentIndex(combo->findData(QString::fromLatin1(padrao)));
    return combo;
}

}  // namespace frmetiquetaimpressao

TFrmEtiquetaImpressaoNNF::TFrmEtiquetaImpressaoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TEtiquetaImpressaoHandle>())
{
    using namespace frmetiquetaimpressao;
    setObjectName(QStringLiteral("FrmEtiquetaImpressaoNNF"));
    setWindowTitle(QStringLiteral("Impressão de Etiqueta"));
    resize(760, 520);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção"));
    m_dsSelecao = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);

    auto* form = new QFormLayout;
    const auto codigo = [this](const char* nome, const QString& titulo) {
        auto* lc = new TKxLocateCode(tsBegin);
        lc->setObjectName(QString::fromLatin1(nome));
        lc->SetCaption(titulo);
        lc->LocateTable = QStringLiteral("ALLCLIFOR");
        lc->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
        lc->SetLocateSearchFields(QStringLiteral("NOMERESUMIDO"));
        lc->BeforeSearch = [this](QObject*) { CondicaoPesquisa(); };
        return lc;
    };
    auto* tipo = new QFormLayout;
    cbTipoEtiqueta = new QComboBox(tsBegin);
    cbTipoEtiqueta->setObjectName(QStringLiteral("cbTipoEtiqueta"));
    tipo->addRow(QStringLiteral("Tipo de Etiqueta"), cbTipoEtiqueta);
    // The captioned look-ups keep their captions above them, each in a row of its own.
    auto* codigos = new QVBoxLayout;
    lcCliForInicial = codigo("lcCliForInicial", QStringLiteral("Código Inicial"));
    lcCliForFinal = codigo("lcCliForFinal", QStringLiteral("Código Final"));
    codigos->addWidget(lcCliForInicial);
    codigos->addWidget(lcCliForFinal);
    cbTipoPessoa = Opcoes(tsBegin, "cbTipoPessoa", {{"Físico", "F"}, {"Juridíco", "J"}, {"Todos", "T"}}, "T");
    form->addRow(QStringLiteral("Tipo de Pessoa"), cbTipoPessoa);
    cbSituacao = Opcoes(tsBegin, "cbSituacao",
                        {{"Ativos", "A"}, {"Inativos", "I"}, {"Bloqueado", "B"}, {"Todos", "T"}}, "T");
    form->addRow(QStringLiteral("Situação"), cbSituacao);
    cbOrdem = Opcoes(tsBegin, "cbOrdem",
                     {{"Nome", "Nome"}, {"Endereço", "Endereco"}, {"Municipio", "Municipio"}, {"Bairro", "Bairro"},
                      {"Estado", "FK_UF"}, {"Cep", "Cep"}},
                     "Nome");
    form->addRow(QStringLiteral("Ordem"), cbOrdem);
    seCopias = new QSpinBox(tsBegin);
    seCopias->setObjectName(QStringLiteral("seCopias"));
    seCopias->setRange(1, 99);
    seCopias->setValue(1);
    form->addRow(QStringLiteral("Nº Copias"), seCopias);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(tipo);
    inicio->addLayout(codigos);
    inicio->addLayout(form);
    inicio->addStretch(1);

    tsDados = new QWidget(Pages);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    Pages->addTab(tsDados, QStringLiteral("Dados"));
    auto* dados = new QVBoxLayout(tsDados);
    dbgDados = new TKxDbGrid(tsDados);
    dbgDados->setObjectName(QStringLiteral("dbgDados"));
    dados->addWidget(dbgDados);
    auto* botoes = new QHBoxLayout;
    btnMarcar = new QPushButton(kMarcarTodos, tsDados);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Etiquetas"), tsDados);
    botoes->addWidget(btnMarcar);
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    dados->addLayout(botoes);
    SetPaginas({tsBegin, tsDados});

    connect(btnMarcar, &QPushButton::clicked, this, [this] { ProtegidoImpressao([this] { btnMarcarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ProtegidoImpressao([this] { btnImprimirClick(); }); });
}

TFrmEtiquetaImpressaoNNF::~TFrmEtiquetaImpressaoNNF()
{
    m_dsDados->SetDataSet(nullptr);
    m_dsSelecao->SetDataSet(nullptr);
}

void TFrmEtiquetaImpressaoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_selecao = std::make_unique<TKxDataSet>(this);
    for (const char* nome : {"fk_CliForInicial", "fk_CliForFinal"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftInteger;
        m_selecao->FieldDefs().push_back(def);
    }
    m_selecao->CreateDataSet();
    m_selecao->Append();
    m_dsSelecao->SetDataSet(m_selecao.get());
    lcCliForInicial->SetDataSource(m_dsSelecao);
    lcCliForInicial->SetDataField(QStringLiteral("fk_CliForInicial"));
    lcCliForFinal->SetDataSource(m_dsSelecao);
    lcCliForFinal->SetDataField(QStringLiteral("fk_CliForFinal"));
    cbTipoEtiqueta->clear();
    std::unique_ptr<TKxDataSet> lista = TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo + "01", false);
    for (lista->First(); !lista->Eof(); lista->Next())
        cbTipoEtiqueta->addItem(lista->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                                lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed());
    cbTipoEtiqueta->setCurrentIndex(-1);
}

void TFrmEtiquetaImpressaoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

QString TFrmEtiquetaImpressaoNNF::ChaveConfig() const
{
    return cbTipoEtiqueta->currentData().toString();
}

void TFrmEtiquetaImpressaoNNF::CondicaoPesquisa()
{
    if (ChaveConfig().isEmpty()) {
        Mensagem(QStringLiteral("Informe o tipo de etiqueta."));
        throw EKxAbort();
    }
    TEtiquetaData dados(ChaveConfig());
    dados.Load();
    QString condicao;
    if (dados.TipoEtiqueta == QLatin1String("Cliente"))
        condicao = QStringLiteral(" Cliente = '1'");
    else if (dados.TipoEtiqueta == QLatin1String("Vendedor"))
        condicao = QStringLiteral(" Vendedor = '1'");
    else if (dados.TipoEtiqueta == QLatin1String("Fornecedor"))
        condicao = QStringLiteral(" Fornecedor = '1'");
    else if (dados.TipoEtiqueta == QLatin1String("Transportadora"))
        condicao = QStringLiteral(" TRANSPORTADORA = '1'");
    lcCliForInicial->SetLocateWhere(condicao);
    lcCliForFinal->SetLocateWhere(condicao);
}

int TFrmEtiquetaImpressaoNNF::Codigo(const char* campo) const
{
    if (m_selecao->Active())
        m_selecao->CheckBrowseMode();
    return m_selecao->FieldByName(QString::fromLatin1(campo))->AsInteger();
}

bool TFrmEtiquetaImpressaoNNF::ValidaSelecao()
{
    const auto falha = [](const QString& texto, QWidget* controle) {
        Mensagem(texto);
        controle->setFocus();
        return false;
    };
    const int inicial = Codigo("fk_CliForInicial");
    const int final = Codigo("fk_CliForFinal");
    if (inicial == 0)
        return falha(QStringLiteral("Informe o cliente inicial."), lcCliForInicial);
    if (final == 0)
        return falha(QStringLiteral("Informe o cliente final."), lcCliForFinal);
    if (ChaveConfig().isEmpty())
        return falha(QStringLiteral("Informe o tipo de etiqueta."), cbTipoEtiqueta);
    if (cbTipoPessoa->currentIndex() < 0)
        return falha(QStringLiteral("Informe o tipo de pessoa."), cbTipoPessoa);
    if (cbSituacao->currentIndex() < 0)
        return falha(QStringLiteral("Informe a siutação."), cbSituacao);
    if (final < inicial)
        return falha(QStringLiteral("Cliente final menor que cliente inicial."), lcCliForInicial);
    return true;
}

bool TFrmEtiquetaImpressaoNNF::PodeAvancar(QWidget* nextPage)
{
    return nextPage != tsDados || ValidaSelecao();
}

void TFrmEtiquetaImpressaoNNF::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == tsDados)
        frmetiquetaimpressao::ProtegidoImpressao([this] { tsDadosShow(); });
}

void TFrmEtiquetaImpressaoNNF::tsDadosShow()
{
    btnMarcar->setText(frmetiquetaimpressao::kMarcarTodos);
    m_dsDados->SetDataSet(nullptr);
    m_handle->AbreCliFor(Codigo("fk_CliForInicial"), Codigo("fk_CliForFinal"), cbOrdem->currentData().toString(),
                         ChaveConfig(), cbSituacao->currentData().toString(), cbTipoPessoa->currentData().toString());
    m_handle->LigaDataSource(m_dsDados);
    dbgDados->SetDataSource(m_dsDados);
    etiquetagrade::MontaColunas(dbgDados, m_handle->Consulta(), 200, false);
}

void TFrmEtiquetaImpressaoNNF::MarcaLinhas()
{
    // The grid's ticks become the rows' print marks.
    etiquetagrade::MarcaLinhas(dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaImpressaoNNF::btnMarcarClick()
{
    etiquetagrade::AlternaTodos(btnMarcar, frmetiquetaimpressao::kMarcarTodos, dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaImpressaoNNF::btnImprimirClick()
{
    MarcaLinhas();
    m_handle->Imprime(seCopias->value(), ChaveConfig());
}
