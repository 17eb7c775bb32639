#include "frmetiquetaprodutoimpressaonnf.h"

#include "etiqueta.h"
#include "etiquetadata.h"
#include "etiquetagrade.h"
#include "etiquetaimpressaohandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "lookupform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmetiquetaproduto {

const QString kMarcarTodosProduto = QStringLiteral("&Marcar todos");

void ProtegidoProduto(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

QComboBox* OpcoesProduto(QWidget* pai, std::initializer_list<std::pair<const char*, const char*>> itens,
                         const char* padrao)
{
    auto* combo = new QComboBox(pai);
    for (const auto& [texto, valor] : itens)
        combo->addItem(QString::fromUtf8(texto), QString::fromLatin1(valor));
    combo->setCurrentIndex(combo->findData(QString::fromLatin1(padrao)));
    return combo;
}

}  // namespace frmetiquetaproduto

TFrmEtiquetaProdutoImpressaoNNF::TFrmEtiquetaProdutoImpressaoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TEtiquetaImpressaoHandle>())
{
    using namespace frmetiquetaproduto;
    setObjectName(QStringLiteral("FrmEtiquetaProdutoImpressaoNNF"));
    setWindowTitle(QStringLiteral("Impressão de Etiqueta de Produto"));
    resize(760, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção"));
    m_dsDados = new TKxDataSource(this);
    // The product screen prints the code with the product mask.
    m_handle->MascaraCodigo = true;

    auto* form = new QFormLayout;
    cbTipoEtiqueta = new QComboBox(tsBegin);
    form->addRow(QStringLiteral("Tipo de Etiqueta"), cbTipoEtiqueta);
    // A text with its search form beside it, returning one column of the picked row.
    const auto comBusca = [this, form](const QString& titulo, QLineEdit*& edit, TLookUpForm*& busca,
                                       const QString& sql, const QString& retorno) {
        edit = new QLineEdit(tsBegin);
        busca = new TLookUpForm(tsBegin);
        busca->SetSQL({sql});
        busca->ReturnFromField = retorno;
        busca->SetReturnToEdit(edit);
        auto* linha = new QHBoxLayout;
        linha->addWidget(edit);
        linha->addWidget(busca);
        form->addRow(titulo, linha);
    };
    const QString produtos = QStringLiteral("SELECT pk_Produto, DescricaoRed FROM FatProduto");
    const QString enderecos = QStringLiteral("SELECT Fk_Produto AS Produto, EnderecoFisico FROM FatProdLocalEst");
    comBusca(QStringLiteral("Código Inicial"), edtProdutoInicial, lkProdutoInicial, produtos,
             QStringLiteral("pk_Produto"));
    comBusca(QStringLiteral("Código Final"), edtProdutoFinal, lkProdutoFinal, produtos, QStringLiteral("pk_Produto"));
    comBusca(QStringLiteral("Endereço Físico Inicial"), edtEnderecoInicial, lkEnderecoInicial, enderecos,
             QStringLiteral("EnderecoFisico"));
    comBusca(QStringLiteral("Endereço Físico Final"), edtEnderecoFinal, lkEnderecoFinal, enderecos,
             QStringLiteral("EnderecoFisico"));
    cbFornecedor = new QComboBox(tsBegin);
    cbGrupoProd = new QComboBox(tsBegin);
    form->addRow(QStringLiteral("Fornecedores"), cbFornecedor);
    form->addRow(QStringLiteral("Grupo de Produto"), cbGrupoProd);
    edtNFEntrada = new QLineEdit(tsBegin);
    form->addRow(QStringLiteral("N.F. Entrada (ID / Número)"), edtNFEntrada);
    cbSituacao = OpcoesProduto(tsBegin, {{"Ativos", "1"}, {"Inativos", "0"}, {"Todos", "T"}}, "T");
    cbTipo = OpcoesProduto(tsBegin, {{"Produto", "P"}, {"Serviço", "S"}, {"Todos", "T"}}, "T");
    cbOrdem = OpcoesProduto(tsBegin,
                            {{"Código", "pk_Produto"}, {"Descrição", "Descricao"}, {"Endereço_Fisico", "enderecoFisico"}},
                            "Descricao");
    form->addRow(QStringLiteral("Situação"), cbSituacao);
    form->addRow(QStringLiteral("Tipo "), cbTipo);
    form->addRow(QStringLiteral("Ordem"), cbOrdem);
    seCopias = new QSpinBox(tsBegin);
    seCopias->setRange(1, 99);
    form->addRow(QStringLiteral("Nº Copias"), seCopias);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(form);
    inicio->addStretch(1);

    tsDados = new QWidget(Pages);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    Pages->addTab(tsDados, QStringLiteral("Dados"));
    auto* dados = new QVBoxLayout(tsDados);
    dbgDados = new TKxDbGrid(tsDados);
    dados->addWidget(dbgDados);
    auto* botoes = new QHBoxLayout;
    btnMarcar = new QPushButton(kMarcarTodosProduto, tsDados);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Etiquetas"), tsDados);
    botoes->addWidget(btnMarcar);
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    dados->addLayout(botoes);
    SetPaginas({tsBegin, tsDados});

    connect(btnMarcar, &QPushButton::clicked, this, [this] { ProtegidoProduto([this] { btnMarcarClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ProtegidoProduto([this] { btnImprimirClick(); }); });
}

TFrmEtiquetaProdutoImpressaoNNF::~TFrmEtiquetaProdutoImpressaoNNF()
{
    m_dsDados->SetDataSet(nullptr);
}

void TFrmEtiquetaProdutoImpressaoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    for (TLookUpForm* busca : {lkProdutoInicial, lkProdutoFinal, lkEnderecoInicial, lkEnderecoFinal})
        busca->SetConnection(GetDefaultConnection());
    cbTipoEtiqueta->clear();
    std::unique_ptr<TKxDataSet> lista = TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo + "02", false);
    for (lista->First(); !lista->Eof(); lista->Next())
        cbTipoEtiqueta->addItem(lista->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                                lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed());
    cbTipoEtiqueta->setCurrentIndex(-1);
    cbFornecedor->clear();
    cbFornecedor->addItem(QString(), 0);
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), TEtiquetaDAO::SqlFornecedores()))
        cbFornecedor->addItem(kxsql::Text(r[0]).trimmed(), r[1].toInt());
    cbGrupoProd->clear();
    cbGrupoProd->addItem(QString(), 0);
    std::unique_ptr<TKxDataSet> grupos(TKxDataSet::CreateQuery(TEtiquetaDAO::SqlGruposProduto()));
    grupos->Open();
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        cbGrupoProd->addItem(grupos->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed(),
                             grupos->FieldByName(QStringLiteral("PK_GRUPOPROD"))->AsInteger());
}

void TFrmEtiquetaProdutoImpressaoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

QString TFrmEtiquetaProdutoImpressaoNNF::ChaveConfig() const
{
    return cbTipoEtiqueta->currentData().toString();
}

int TFrmEtiquetaProdutoImpressaoNNF::Nota() const
{
    return edtNFEntrada->text().trimmed().toInt();
}

bool TFrmEtiquetaProdutoImpressaoNNF::ValidaSelecao()
{
    const auto falha = [](const QString& texto, QWidget* controle) {
        Mensagem(texto);
        controle->setFocus();
        return false;
    };
    const bool nota = Nota() != 0;
    if (edtProdutoInicial->text().trimmed().isEmpty() && edtEnderecoInicial->text().trimmed().isEmpty() && !nota)
        return falha(QStringLiteral("Informe o produto inicial, ou uma Nota de Entrada."), edtProdutoInicial);
    if (edtProdutoFinal->text().trimmed().isEmpty() && edtEnderecoFinal->text().trimmed().isEmpty() && !nota)
        return falha(QStringLiteral("Informe o produto final, ou uma Nota de Entrada."), edtProdutoFinal);
    if (ChaveConfig().isEmpty())
        return falha(QStringLiteral("Informe o tipo de etiqueta."), cbTipoEtiqueta);
    if (cbTipo->currentIndex() < 0)
        return falha(QStringLiteral("Informe o tipo."), cbTipo);
    if (cbSituacao->currentIndex() < 0 && !nota)
        return falha(QStringLiteral("Informe a siutação, ou uma Nota de Entrada."), cbSituacao);
    if (edtProdutoFinal->text().trimmed() < edtProdutoInicial->text().trimmed())
        return falha(QStringLiteral("Produto final menor que produto inicial."), edtProdutoInicial);
    return true;
}

bool TFrmEtiquetaProdutoImpressaoNNF::PodeAvancar(QWidget* nextPage)
{
    return nextPage != tsDados || ValidaSelecao();
}

void TFrmEtiquetaProdutoImpressaoNNF::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == tsDados)
        frmetiquetaproduto::ProtegidoProduto([this] { tsDadosShow(); });
}

void TFrmEtiquetaProdutoImpressaoNNF::tsDadosShow()
{
    btnMarcar->setText(frmetiquetaproduto::kMarcarTodosProduto);
    m_dsDados->SetDataSet(nullptr);
    m_handle->AbreProdutos(edtProdutoInicial->text(), edtProdutoFinal->text(), Nota(),
                           cbOrdem->currentData().toString(), ChaveConfig(), cbSituacao->currentData().toString(),
                           cbTipo->currentData().toString(), cbFornecedor->currentData().toInt(),
                           cbGrupoProd->currentData().toInt(), edtEnderecoInicial->text(), edtEnderecoFinal->text());
    m_handle->LigaDataSource(m_dsDados);
    dbgDados->SetDataSource(m_dsDados);
    etiquetagrade::MontaColunas(dbgDados, m_handle->Consulta(), 180, true);
}

void TFrmEtiquetaProdutoImpressaoNNF::MarcaLinhas()
{
    // The grid's ticks become the rows' print marks.
    etiquetagrade::MarcaLinhas(dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaProdutoImpressaoNNF::btnMarcarClick()
{
    etiquetagrade::AlternaTodos(btnMarcar, frmetiquetaproduto::kMarcarTodosProduto, dbgDados, m_handle->Consulta());
}

void TFrmEtiquetaProdutoImpressaoNNF::btnImprimirClick()
{
    MarcaLinhas();
    m_handle->Imprime(seCopias->value(), ChaveConfig());
}
