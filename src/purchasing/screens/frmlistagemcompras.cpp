#include "frmlistagemcompras.h"

#include "frmvisualizarelatorio.h"
#include "grfrmpadraowizardpaginas.h"
#include "listagemcomprasimpressao.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace frmlistagemcompras {

const QString kAtencao = QStringLiteral("Atenção");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

template <class T>
T* Nomeado(T* widget, const char* nome)
{
    widget->setObjectName(QString::fromLatin1(nome));
    return widget;
}

enum class TBusca { Produto, Fornecedor, Grupo };

TKxLocateCode* LookUp(QWidget* pai, const char* nome, const QString& legenda, TBusca busca)
{
    auto* lc = Nomeado(new TKxLocateCode(pai), nome);
    lc->SetCaption(legenda);
    switch (busca) {
    case TBusca::Produto:
        lc->LocateTable = QStringLiteral("FatProduto");
        lc->SetLocateKeyField(QStringLiteral("PK_Produto"));
        lc->SetLocateSearchFields(QStringLiteral("DescricaoRed"));
        lc->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
        break;
    case TBusca::Fornecedor:
        lc->LocateTable = QStringLiteral("allclifor");
        lc->SetLocateKeyField(QStringLiteral("pk_clifor"));
        lc->SetLocateSearchFields(QStringLiteral("nome"));
        lc->SetLocateDisplayField(QStringLiteral("nome"));
        lc->SetLocateWhere(QStringLiteral("fornecedor = 1"));
        break;
    case TBusca::Grupo:
        lc->LocateTable = QStringLiteral("fatgrupoprod");
        lc->SetLocateKeyField(QStringLiteral("pk_grupoprod"));
        lc->SetLocateSearchFields(QStringLiteral("Descricao"));
        lc->SetLocateDisplayField(QStringLiteral("Descricao"));
        break;
    }
    return lc;
}

QDate Data(const QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    return texto.isEmpty() ? QDate() : QDate::fromString(texto, kFormatoData);
}

QLineEdit* EditData(QWidget* pai, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(pai), nome);
    e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    return e;
}

// The first columns of each grouping, before the fixed ones.
QVector<TKxDbGridColumn> Colunas(const QString& agrupamento)
{
    namespace wzp = wizardpaginas;
    const TKxDbGridColumn data = wzp::Coluna("DATA_DOCUMENTO", "Data do Documento", 90);
    const TKxDbGridColumn numero = wzp::Coluna("NUMERO", "Número do Pedido", 90);
    const TKxDbGridColumn fornecedor = wzp::Coluna("FORNECEDOR", "Fornecedor", 200);
    const TKxDbGridColumn codigo = wzp::Coluna("PK_PRODUTO", "Cód. Produto", 90);
    const TKxDbGridColumn produto = wzp::Coluna("DESCRICAO_PRODUTO", "Produto", 200);
    const TKxDbGridColumn grupo = wzp::Coluna("GRUPO_PRODUTO", "Grupo de Produto", 140);
    QVector<TKxDbGridColumn> colunas;
    if (agrupamento == QLatin1String("pedido"))
        colunas = {numero, fornecedor, data, codigo, produto, grupo};
    else if (agrupamento == QLatin1String("fornecedor"))
        colunas = {fornecedor, numero, data, codigo, produto, grupo};
    else if (agrupamento == QLatin1String("produto"))
        colunas = {codigo, produto, grupo, numero, fornecedor, data};
    else if (agrupamento == QLatin1String("grupo"))
        colunas = {grupo, codigo, produto, numero, fornecedor, data};
    else
        colunas = {data, numero, fornecedor, codigo, produto, grupo};
    colunas += {wzp::Coluna("VLR_UNITARIO", "Valor Unit.", 80),      wzp::Coluna("QTD_PEDIDO", "QTD. Solicit.", 80),
                wzp::Coluna("QTD_ENTREGUE", "QTD. Entregue", 80),    wzp::Coluna("SALDO", "Saldo", 80),
                wzp::Coluna("VLR_TOTAL_ITEM", "Total do Item", 90), wzp::Coluna("DATA_PREV_ENTREGA", "Data de Entrega", 90),
                wzp::Coluna("EXCEDENTE2", "", 20)};
    return colunas;
}

} // namespace frmlistagemcompras

namespace flc = frmlistagemcompras;
namespace wzp = wizardpaginas;

std::function<void(const TRelatorioDocumento&, const QString&)> TFrmListagemCompras::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmListagemCompras::TFrmListagemCompras(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_filtros(std::make_unique<TKxClientDataSet>())
{
    setWindowTitle(QStringLiteral("Listagem de Compras"));
    resize(820, 560);
    m_dsFiltros = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);
    tsOpcoes = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Opções"));
    MontaOpcoes();
    tsAgrupamento = wzp::NovaPagina(Pages, QStringLiteral("Agrupamento"), "tsAgrupamento");
    MontaAgrupamento();
    tsFiltros = wzp::NovaPagina(Pages, QStringLiteral("Filtros"), "tsFiltros");
    MontaFiltros();
    tsDados = wzp::NovaPagina(Pages, QStringLiteral("Dados"), "tsDados");
    dbgDados = wzp::Grade(tsDados, "dbgDados", m_dsDados, {});
    wzp::Layout(tsDados)->addWidget(dbgDados, 1);
    btnImprimir = flc::Nomeado(new QPushButton(QStringLiteral("Imprimir"), tsDados), "btnImprimir");
    btnImprimir->setEnabled(false);
    wzp::Layout(tsDados)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimirClick(); }); });
    SetPaginas({tsOpcoes, tsAgrupamento, tsFiltros, tsDados});
}

TFrmListagemCompras::~TFrmListagemCompras()
{
    m_dsDados->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmListagemCompras::MontaOpcoes()
{
    auto* caixa = new QGroupBox(QStringLiteral("Selecione os status de pedidos a serem demonstrados na listagem:"),
                                tsOpcoes);
    auto* layout = new QVBoxLayout(caixa);
    chkTodos = flc::Nomeado(new QCheckBox(QStringLiteral("Todos os pedidos"), caixa), "chkTodos");
    chkPendentes = flc::Nomeado(new QCheckBox(QStringLiteral("Pedidos pendentes"), caixa), "chkPendentes");
    chkFinalizados =
        flc::Nomeado(new QCheckBox(QStringLiteral("Pedidos totalmente atendidos"), caixa), "chkFinalizados");
    for (QCheckBox* c : {chkTodos, chkPendentes, chkFinalizados})
        layout->addWidget(c);
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool marcado) {
        for (QCheckBox* c : {chkPendentes, chkFinalizados}) {
            if (marcado)
                c->setChecked(false);
            c->setEnabled(!marcado);
        }
    });
    // Both partial boxes ticked are all the orders.
    auto ambos = [this] {
        if (chkPendentes->isChecked() && chkFinalizados->isChecked())
            chkTodos->setChecked(true);
    };
    connect(chkPendentes, &QCheckBox::toggled, this, ambos);
    connect(chkFinalizados, &QCheckBox::toggled, this, ambos);
    wzp::Layout(tsOpcoes)->addWidget(caixa);
    wzp::Layout(tsOpcoes)->addStretch(1);
}

void TFrmListagemCompras::MontaAgrupamento()
{
    wzp::Layout(tsAgrupamento)->addWidget(new QLabel(QStringLiteral("Selecione o tipo de agrupamento desejado:"),
                                                     tsAgrupamento));
    auto* grupo = new QButtonGroup(tsAgrupamento);
    rbData = flc::Nomeado(new QRadioButton(QStringLiteral("Por Data"), tsAgrupamento), "rbData");
    rbPedido = flc::Nomeado(new QRadioButton(QStringLiteral("Por Pedido"), tsAgrupamento), "rbPedido");
    rbProduto = flc::Nomeado(new QRadioButton(QStringLiteral("Por Produto"), tsAgrupamento), "rbProduto");
    rbFornecedor = flc::Nomeado(new QRadioButton(QStringLiteral("Por Fornecedor"), tsAgrupamento), "rbFornecedor");
    rbGrupo = flc::Nomeado(new QRadioButton(QStringLiteral("Por Grupo de Produtos"), tsAgrupamento), "rbGrupo");
    for (QRadioButton* r : {rbData, rbPedido, rbProduto, rbFornecedor, rbGrupo}) {
        grupo->addButton(r);
        wzp::Layout(tsAgrupamento)->addWidget(r);
    }
    rbData->setChecked(true);
    wzp::Layout(tsAgrupamento)->addStretch(1);
}

TLookUpForm* TFrmListagemCompras::BuscaPedido(QLineEdit* edit)
{
    auto* busca = new TLookUpForm(tsFiltros);
    busca->Title = QStringLiteral("Pesquisar ...");
    busca->ReturnFromField = QStringLiteral("Número");
    busca->SetReturnToEdit(edit);
    busca->BeforeExecute = [this](TLookUpForm* b) {
        // The state chosen on the first page, and the company, bound.
        const TSqlComando comando =
            TListagemComprasFacade::SqlNumerosPedido(RunTimeSession()->GetERPInfo()->IdEmpresa, Estado());
        b->SetSQL({comando.Sql});
        TKxSearchParam& empresa = b->Parameters().ParamByName(QStringLiteral("EMPRESA"));
        empresa.DataType = ftInteger;
        empresa.Value = comando.Params.value(QStringLiteral("EMPRESA"));
    };
    return busca;
}

void TFrmListagemCompras::MontaFiltros()
{
    PK_ProdutoInicial = flc::LookUp(tsFiltros, "PK_ProdutoInicial", QStringLiteral("Produto Inicial"), flc::TBusca::Produto);
    PK_ProdutoFinal = flc::LookUp(tsFiltros, "PK_ProdutoFinal", QStringLiteral("Produto Final"), flc::TBusca::Produto);
    pk_cliforinicial =
        flc::LookUp(tsFiltros, "pk_cliforinicial", QStringLiteral("Fornecedor Inicial"), flc::TBusca::Fornecedor);
    pk_cliforfinal = flc::LookUp(tsFiltros, "pk_cliforfinal", QStringLiteral("Fornecedor Final"), flc::TBusca::Fornecedor);
    pk_gpini = flc::LookUp(tsFiltros, "pk_gpini", QStringLiteral("Grupo Inicial"), flc::TBusca::Grupo);
    pk_gpfim = flc::LookUp(tsFiltros, "pk_gpfim", QStringLiteral("Grupo Final"), flc::TBusca::Grupo);
    for (TKxLocateCode* lc : {PK_ProdutoInicial, PK_ProdutoFinal, pk_cliforinicial, pk_cliforfinal, pk_gpini, pk_gpfim})
        wzp::Layout(tsFiltros)->addWidget(lc);

    auto* form = new QFormLayout();
    edtPedidoInicial = flc::Nomeado(new QLineEdit(tsFiltros), "edtPedidoInicial");
    edtPedidoFinal = flc::Nomeado(new QLineEdit(tsFiltros), "edtPedidoFinal");
    lkPedidoInicial = BuscaPedido(edtPedidoInicial);
    lkPedidoFinal = BuscaPedido(edtPedidoFinal);
    for (const auto& [edit, busca, legenda] :
         {std::tuple{edtPedidoInicial, lkPedidoInicial, QStringLiteral("Pedido Inicial")},
          std::tuple{edtPedidoFinal, lkPedidoFinal, QStringLiteral("Pedido Final")}}) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(edit);
        linha->addWidget(busca);
        form->addRow(legenda, linha);
    }
    edtDataInicial = flc::EditData(tsFiltros, "edtDataInicial");
    edtDataFinal = flc::EditData(tsFiltros, "edtDataFinal");
    form->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    form->addRow(QStringLiteral("Data Final"), edtDataFinal);
    wzp::Layout(tsFiltros)->addLayout(form);

    pnlEntrega = flc::Nomeado(new QWidget(tsFiltros), "pnlEntrega");
    auto* entrega = new QFormLayout(pnlEntrega);
    entrega->setContentsMargins(0, 0, 0, 0);
    edtEntregaInicial = flc::EditData(pnlEntrega, "edtEntregaInicial");
    edtEntregaFinal = flc::EditData(pnlEntrega, "edtEntregaFinal");
    entrega->addRow(QStringLiteral("Prog. Entrega Inicial"), edtEntregaInicial);
    entrega->addRow(QStringLiteral("Prog. Entrega Final"), edtEntregaFinal);
    wzp::Layout(tsFiltros)->addWidget(pnlEntrega);
    wzp::Layout(tsFiltros)->addStretch(1);
}

void TFrmListagemCompras::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->FieldDefs() = {flc::Campo(QStringLiteral("PK_ProdutoInicial"), ftString, 30),
                              flc::Campo(QStringLiteral("PK_ProdutoFinal"), ftString, 30),
                              flc::Campo(QStringLiteral("pk_cliforinicial"), ftInteger),
                              flc::Campo(QStringLiteral("pk_cliforfinal"), ftInteger),
                              flc::Campo(QStringLiteral("pk_gpini"), ftInteger),
                              flc::Campo(QStringLiteral("pk_gpfim"), ftInteger)};
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    for (TKxLocateCode* lc : {PK_ProdutoInicial, PK_ProdutoFinal, pk_cliforinicial, pk_cliforfinal, pk_gpini, pk_gpfim}) {
        lc->SetDataSource(m_dsFiltros);
        lc->SetDataField(lc->objectName());
    }
}

QString TFrmListagemCompras::Estado() const
{
    return TListagemComprasHandle::Estado(chkTodos->isChecked(), chkPendentes->isChecked(), chkFinalizados->isChecked());
}

QString TFrmListagemCompras::Agrupamento() const
{
    if (rbPedido->isChecked())
        return QStringLiteral("pedido");
    if (rbProduto->isChecked())
        return QStringLiteral("produto");
    if (rbFornecedor->isChecked())
        return QStringLiteral("fornecedor");
    if (rbGrupo->isChecked())
        return QStringLiteral("grupo");
    return QStringLiteral("data");
}

TFiltrosListagemDigitados TFrmListagemCompras::Filtros() const
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    auto texto = [this](const char* campo) {
        const TKxField* f = m_filtros->Active() ? m_filtros->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    TFiltrosListagemDigitados f;
    f.ProdutoInicial = texto("PK_ProdutoInicial");
    f.ProdutoFinal = texto("PK_ProdutoFinal");
    f.FornecedorInicial = texto("pk_cliforinicial");
    f.FornecedorFinal = texto("pk_cliforfinal");
    f.GrupoInicial = texto("pk_gpini");
    f.GrupoFinal = texto("pk_gpfim");
    f.PedidoInicial = edtPedidoInicial->text();
    f.PedidoFinal = edtPedidoFinal->text();
    f.DataInicial = flc::Data(edtDataInicial);
    f.DataFinal = flc::Data(edtDataFinal);
    if (Estado() != QLatin1String("finalizados")) {
        f.EntregaInicial = flc::Data(edtEntregaInicial);
        f.EntregaFinal = flc::Data(edtEntregaFinal);
    }
    return f;
}

void TFrmListagemCompras::SetProdutos(const QString& inicial, const QString& final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("PK_ProdutoInicial"))->SetAsString(inicial);
    m_filtros->FieldByName(QStringLiteral("PK_ProdutoFinal"))->SetAsString(final_);
    m_filtros->Post();
}

void TFrmListagemCompras::SetFornecedores(int inicial, int final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("pk_cliforinicial"))->SetAsInteger(inicial);
    m_filtros->FieldByName(QStringLiteral("pk_cliforfinal"))->SetAsInteger(final_);
    m_filtros->Post();
}

void TFrmListagemCompras::SetGrupos(int inicial, int final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("pk_gpini"))->SetAsInteger(inicial);
    m_filtros->FieldByName(QStringLiteral("pk_gpfim"))->SetAsInteger(final_);
    m_filtros->Post();
}

void TFrmListagemCompras::Aviso(const QString& texto, QWidget* foco)
{
    CaixaMensagem(texto, flc::kAtencao, MB_ICONEXCLAMATION, MB_OK);
    if (foco && foco->isVisible())
        foco->setFocus();
}

QWidget* TFrmListagemCompras::CampoDoFiltro(const QString& nome) const
{
    const QList<QPair<const char*, QWidget*>> campos = {
        {"ProdutoFinal", PK_ProdutoFinal},       {"FornecedorInicial", pk_cliforinicial},
        {"FornecedorFinal", pk_cliforfinal},     {"DataInicial", edtDataInicial},
        {"DataFinal", edtDataFinal},             {"PedidoInicial", edtPedidoInicial},
        {"PedidoFinal", edtPedidoFinal},         {"GrupoInicial", pk_gpini},
        {"GrupoFinal", pk_gpfim},                {"EntregaInicial", edtEntregaInicial},
        {"EntregaFinal", edtEntregaFinal}};
    for (const auto& [campo, widget] : campos)
        if (nome == QLatin1String(campo))
            return widget;
    return PK_ProdutoInicial;
}

bool TFrmListagemCompras::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsAgrupamento && Estado().isEmpty()) {
        Aviso(QStringLiteral("Selecione ao menos uma opção."), chkTodos);
        return false;
    }
    if (nextPage == tsDados) {
        // A date typed that cannot be read is never taken for a blank one.
        const QList<QPair<QLineEdit*, const char*>> datas = {
            {edtDataInicial, "Data Inicial inválida."},
            {edtDataFinal, "Data Final inválida."},
            {edtEntregaInicial, "Prog. Entrega Inicial inválida."},
            {edtEntregaFinal, "Prog. Entrega Final inválida."}};
        for (const auto& [edit, mensagem] : datas) {
            if (edit->isVisibleTo(this) && !edit->text().trimmed().isEmpty() && !flc::Data(edit).isValid()) {
                Aviso(QString::fromUtf8(mensagem), edit);
                return false;
            }
        }
        const TFalhaListagem falha =
            TListagemComprasHandle::ValidaFiltros(Filtros(), Estado() == QLatin1String("finalizados"));
        if (falha.Falhou()) {
            Aviso(falha.Mensagem, CampoDoFiltro(falha.Campo));
            return false;
        }
    }
    return true;
}

void TFrmListagemCompras::LimpaFiltros()
{
    m_filtros->Edit();
    for (int i = 0; i < m_filtros->FieldCount(); ++i)
        m_filtros->Fields(i)->Clear();
    m_filtros->Post();
    m_filtros->Edit();
    for (QLineEdit* e : {edtPedidoInicial, edtPedidoFinal, edtDataInicial, edtDataFinal, edtEntregaInicial, edtEntregaFinal})
        e->clear();
}

void TFrmListagemCompras::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tsOpcoes) {
            for (QCheckBox* c : {chkTodos, chkPendentes, chkFinalizados})
                c->setChecked(false);
            chkTodos->setFocus();
        } else if (sheet == tsAgrupamento) {
            rbData->setChecked(true);
            rbData->setFocus();
        } else if (sheet == tsFiltros) {
            pnlEntrega->setVisible(Estado() != QLatin1String("finalizados"));
            LimpaFiltros();
            PK_ProdutoInicial->setFocus();
        } else if (sheet == tsDados) {
            tsDadosShow();
        }
    });
}

void TFrmListagemCompras::tsDadosShow()
{
    const QString agrupamento = Agrupamento();
    m_dsDados->SetDataSet(nullptr);
    m_dados = TListagemComprasFacade::SqlListagem(RunTimeSession()->GetERPInfo()->IdEmpresa,
                                                  TListagemComprasHandle::Filtro(Filtros(), agrupamento, Estado()))
                  .CriaQuery();
    btnImprimir->setEnabled(false);
    TListagemComprasHandle::AbreListagem(m_dados.get());
    if (!m_dados->IsEmpty()) {
        TListagemComprasHandle::OrdenaListagem(m_dados.get(), agrupamento);
        btnImprimir->setEnabled(true);
    }
    m_dsDados->SetDataSet(m_dados.get());
    dbgDados->Columns() = flc::Colunas(agrupamento);
    dbgDados->Rebind();
    dbgDados->ColumnsChanged();
    if (btnImprimir->isEnabled() && btnImprimir->isVisible())
        btnImprimir->setFocus();
}

bool TFrmListagemCompras::ImprimirClick()
{
    if (!m_dados || !m_dados->Active() || m_dados->IsEmpty())
        return false;
    const QString agrupamento = Agrupamento();
    auto impressao = std::make_unique<TListagemComprasImpressao>(agrupamento);
    {
        TKxWaitGuard espera(QStringLiteral("Processando..."));
        if (!impressao->Conecta(m_dados.get()))
            return false;
        const TFiltrosListagemDigitados f = Filtros();
        const auto chave = [](const QString& t) { return t.trimmed() == QLatin1String("0") ? QString() : t.trimmed(); };
        impressao->Prepara(Estado(),
                           TListagemComprasImpressao::TextoProdutos(f.ProdutoInicial.trimmed(), f.ProdutoFinal.trimmed(),
                                                                    chave(f.GrupoInicial), chave(f.GrupoFinal)),
                           TListagemComprasImpressao::TextoFornecedoresPeriodo(
                               chave(f.FornecedorInicial), chave(f.FornecedorFinal), f.DataInicial, f.DataFinal),
                           TListagemComprasImpressao::TextoPedidosEntrega(f.PedidoInicial.trimmed(),
                                                                          f.PedidoFinal.trimmed(), f.EntregaInicial,
                                                                          f.EntregaFinal));
    }
    m_impressao = std::move(impressao);
    Visualiza(m_impressao->Gera(), TListagemComprasImpressao::Titulo(agrupamento));
    return true;
}
