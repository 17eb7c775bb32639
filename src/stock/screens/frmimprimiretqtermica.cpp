#include "frmimprimiretqtermica.h"

#include "imprimiretqtermicahandle.h"

#include "etiqueta.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmimprimiretqtermica {

void ProtegidoEtiqueta(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

// Closes the port however the printing ends.
class TPortaAberta {
public:
    explicit TPortaAberta(TImprimirEtqTermicaHandle& handle) : m_handle(handle) {}
    ~TPortaAberta() { m_handle.FechaPorta(); }
    TPortaAberta(const TPortaAberta&) = delete;
    TPortaAberta& operator=(const TPortaAberta&) = delete;

private:
    TImprimirEtqTermicaHandle& m_handle;
};

}  // namespace frmimprimiretqtermica

using namespace frmimprimiretqtermica;

TFrmImprimirEtqTermica::TFrmImprimirEtqTermica(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmImprimirEtqTermica"));
    setWindowTitle(QStringLiteral("Impressão de Etiqueta - Impressora Térmica"));
    resize(820, 560);
    m_dsResultado = new TKxDataSource(this);
    m_dsFaixa = new TKxDataSource(this);

    auto* principal = new QVBoxLayout(ClientArea());
    pgcEtiquetas = new QTabWidget(ClientArea());
    principal->addWidget(pgcEtiquetas);

    // By order.
    tsPedido = new QWidget(pgcEtiquetas);
    tsPedido->setObjectName(QStringLiteral("tsPedido"));
    pgcEtiquetas->addTab(tsPedido, QStringLiteral("Impressão por Pedido"));
    auto* pedido = new QVBoxLayout(tsPedido);
    auto* paramPedido = new QFormLayout;
    cbModeloPedido = new QComboBox(tsPedido);
    cbModeloPedido->setObjectName(QStringLiteral("cbModeloPedido"));
    paramPedido->addRow(QStringLiteral("Modelo da Etiqueta"), cbModeloPedido);
    auto* numero = new QHBoxLayout;
    edtNumeroPedido = new QLineEdit(tsPedido);
    edtNumeroPedido->setObjectName(QStringLiteral("edtNumeroPedido"));
    lkfPedido = new TLookUpForm(tsPedido);
    lkfPedido->setObjectName(QStringLiteral("lkfPedido"));
    lkfPedido->SetSQL({TEtiquetaDAO::SqlPedidos()});
    lkfPedido->ReturnFromField = QStringLiteral("NUMERO");
    lkfPedido->SetReturnToEdit(edtNumeroPedido);
    btnBuscarPedido = new QPushButton(QStringLiteral("Buscar"), tsPedido);
    numero->addWidget(edtNumeroPedido);
    numero->addWidget(lkfPedido);
    numero->addWidget(btnBuscarPedido);
    numero->addStretch(1);
    paramPedido->addRow(QStringLiteral("Número do Pedido"), numero);
    pedido->addLayout(paramPedido);
    grdPedido = new TKxDbGrid(tsPedido);
    grdPedido->setObjectName(QStringLiteral("grdPedido"));
    pedido->addWidget(grdPedido);
    auto* rodapePedido = new QHBoxLayout;
    rodapePedido->addWidget(new QLabel(QStringLiteral("Quantidade "), tsPedido));
    edtQuantidade = new QLineEdit(tsPedido);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setMaximumWidth(100);
    rodapePedido->addWidget(edtQuantidade);
    rodapePedido->addStretch(1);
    btnTodosPedido = new QPushButton(QStringLiteral("Todos"), tsPedido);
    btnImprimirPedido = new QPushButton(QStringLiteral("Imprimir"), tsPedido);
    rodapePedido->addWidget(btnTodosPedido);
    rodapePedido->addWidget(btnImprimirPedido);
    pedido->addLayout(rodapePedido);

    // By product range.
    tsProdutos = new QWidget(pgcEtiquetas);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    pgcEtiquetas->addTab(tsProdutos, QStringLiteral("Impressão por Produtos"));
    auto* produtos = new QVBoxLayout(tsProdutos);
    auto* paramProdutos = new QFormLayout;
    cbModeloProdutos = new QComboBox(tsProdutos);
    cbModeloProdutos->setObjectName(QStringLiteral("cbModeloProdutos"));
    paramProdutos->addRow(QStringLiteral("Modelo da Etiqueta"), cbModeloProdutos);
    const auto produto = [this](const QString& nome) {
        auto* lc = new TKxLocateCode(tsProdutos);
        lc->setObjectName(nome);
        lc->LocateTable = QStringLiteral("VIEW_FATPRODUTO");
        lc->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
        lc->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        return lc;
    };
    lcProdutoInicial = produto(QStringLiteral("lcProdutoInicial"));
    lcProdutoFinal = produto(QStringLiteral("lcProdutoFinal"));
    paramProdutos->addRow(QStringLiteral("Produto Inicial"), lcProdutoInicial);
    paramProdutos->addRow(QStringLiteral("Produto Final"), lcProdutoFinal);
    btnBuscarProdutos = new QPushButton(QStringLiteral("Buscar"), tsProdutos);
    paramProdutos->addRow(QString(), btnBuscarProdutos);
    produtos->addLayout(paramProdutos);
    grdProdutos = new TKxDbGrid(tsProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    produtos->addWidget(grdProdutos);
    auto* rodapeProdutos = new QHBoxLayout;
    rodapeProdutos->addStretch(1);
    btnTodosProdutos = new QPushButton(QStringLiteral("Todos"), tsProdutos);
    btnImprimirProdutos = new QPushButton(QStringLiteral("Imprimir"), tsProdutos);
    rodapeProdutos->addWidget(btnTodosProdutos);
    rodapeProdutos->addWidget(btnImprimirProdutos);
    produtos->addLayout(rodapeProdutos);

    connect(edtNumeroPedido, &QLineEdit::returnPressed, this, [this] { ProtegidoEtiqueta([this] { btnBuscarPedidoClick(); }); });
    connect(btnBuscarPedido, &QPushButton::clicked, this, [this] { ProtegidoEtiqueta([this] { btnBuscarPedidoClick(); }); });
    connect(btnBuscarProdutos, &QPushButton::clicked, this,
            [this] { ProtegidoEtiqueta([this] { btnBuscarProdutosClick(); }); });
    connect(btnImprimirPedido, &QPushButton::clicked, this,
            [this] { ProtegidoEtiqueta([this] { btnImprimirPedidoClick(); }); });
    connect(btnImprimirProdutos, &QPushButton::clicked, this,
            [this] { ProtegidoEtiqueta([this] { btnImprimirProdutosClick(); }); });
    connect(btnTodosPedido, &QPushButton::clicked, this, [this] { Todos(grdPedido); });
    connect(btnTodosProdutos, &QPushButton::clicked, this, [this] { Todos(grdProdutos); });
    connect(edtQuantidade, &QLineEdit::editingFinished, this, [this] { ProtegidoEtiqueta([this] { edtQuantidadeExit(); }); });
}

TFrmImprimirEtqTermica::~TFrmImprimirEtqTermica()
{
    m_dsResultado->SetDataSet(nullptr);
    m_dsFaixa->SetDataSet(nullptr);
}

void TFrmImprimirEtqTermica::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    const QStringList modelos = TEtiquetaDAO::Modelos();
    cbModeloPedido->addItems(modelos);
    cbModeloProdutos->addItems(modelos);
    cbModeloPedido->setCurrentIndex(modelos.isEmpty() ? -1 : 0);
    cbModeloProdutos->setCurrentIndex(-1);
    lkfPedido->SetConnection(GetDefaultConnection());
    m_resultado.reset(TKxDataSet::CreateQuery(QString(), this));
    Handle = std::make_unique<TImprimirEtqTermicaHandle>();

    m_faixa = std::make_unique<TKxDataSet>(this);
    for (const char* nome : {"Fk_ProdI", "Fk_ProdF"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftString;
        def.Size = 30;
        m_faixa->FieldDefs().push_back(def);
    }
    m_faixa->CreateDataSet();
    m_faixa->Append();
    m_dsFaixa->SetDataSet(m_faixa.get());
    for (TKxLocateCode* lc : {lcProdutoInicial, lcProdutoFinal}) {
        lc->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
        lc->SetDataSource(m_dsFaixa);
    }
    lcProdutoInicial->SetDataField(QStringLiteral("Fk_ProdI"));
    lcProdutoFinal->SetDataField(QStringLiteral("Fk_ProdF"));
}

void TFrmImprimirEtqTermica::MostraEm(TKxDbGrid* grade, bool pedido)
{
    // One result set serves both tabs: the other tab's grid lets it go.
    grdPedido->SetDataSource(nullptr);
    grdProdutos->SetDataSource(nullptr);
    m_dsResultado->SetDataSet(nullptr);
    m_dsResultado->SetDataSet(m_resultado.get());
    grade->SetDataSource(m_dsResultado);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    if (pedido)
        grade->Columns() = {coluna(QStringLiteral("NUMERO"), QStringLiteral("Pedido"), 80),
                            coluna(QStringLiteral("DESCRICAORED"), QStringLiteral("Produto"), 220),
                            coluna(QStringLiteral("CODIGOBARRA"), QStringLiteral("Código de Barra"), 120),
                            coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade "), 80),
                            coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 220)};
    else
        grade->Columns() = {coluna(QStringLiteral("PK_PRODUTO"), QStringLiteral("Código"), 120),
                            coluna(QStringLiteral("DESCRICAORED"), QStringLiteral("Produto"), 260),
                            coluna(QStringLiteral("CODIGOBARRA"), QStringLiteral("Código de Barra"), 140)};
    grade->ColumnsChanged();
    grade->SetCheckField(true);
    if (grade->CheckColumnIndex() >= 0)
        grade->Columns()[grade->CheckColumnIndex()].Title = QStringLiteral("Seleciona");
    grade->ColumnsChanged();
}

void TFrmImprimirEtqTermica::btnBuscarPedidoClick()
{
    TEtiquetaDAO::SqlItensPedido(edtNumeroPedido->text()).AplicaEm(m_resultado.get());
    m_resultado->Open();
    MostraEm(grdPedido, true);
    m_todosPedido = false;
    MostraQuantidade();
}

void TFrmImprimirEtqTermica::btnBuscarProdutosClick()
{
    if (m_faixa->Active())
        m_faixa->CheckBrowseMode();
    TEtiquetaDAO::SqlProdutosFaixa(m_faixa->FieldByName(QStringLiteral("Fk_ProdI"))->AsString(),
                                   m_faixa->FieldByName(QStringLiteral("Fk_ProdF"))->AsString())
        .AplicaEm(m_resultado.get());
    m_resultado->Open();
    MostraEm(grdProdutos, false);
    m_todosProdutos = false;
}

void TFrmImprimirEtqTermica::MostraQuantidade()
{
    if (m_resultado->Active() && !m_resultado->IsEmpty() && m_resultado->FindField(QStringLiteral("QUANTIDADE")))
        edtQuantidade->setText(m_resultado->FieldByName(QStringLiteral("QUANTIDADE"))->AsString());
    else
        edtQuantidade->clear();
}

void TFrmImprimirEtqTermica::edtQuantidadeExit()
{
    if (!m_resultado->Active() || m_resultado->IsEmpty() || !m_resultado->FindField(QStringLiteral("QUANTIDADE")))
        return;
    TKxDecimal quantidade;
    if (!TKxDecimal::TryParse(edtQuantidade->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &quantidade))
        throw EKxError(QStringLiteral("-Quantidade inválida: \"%1\".").arg(edtQuantidade->text().trimmed()));
    m_resultado->Edit();
    m_resultado->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsBCD(quantidade);
    m_resultado->Post();
}

void TFrmImprimirEtqTermica::Todos(TKxDbGrid* grade)
{
    bool& todos = grade == grdPedido ? m_todosPedido : m_todosProdutos;
    todos = !todos;
    grade->SelectAllRows(todos);
}

void TFrmImprimirEtqTermica::btnImprimirPedidoClick()
{
    if (!m_resultado->Active() || grdPedido->DataSource() != m_dsResultado)
        return;
    Handle->Modelo = cbModeloPedido->currentText();
    Handle->Inicia();
    TPortaAberta porta(*Handle);
    for (int linha = 0; linha < m_resultado->RecordCount(); ++linha) {
        if (!grdPedido->RowTicked(linha))
            continue;
        m_resultado->SetRecNo(linha + 1);
        const auto texto = [this](const char* campo) {
            return m_resultado->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
        };
        Handle->ImprimeEtiquetaPedido(
            texto("NUMERO"), texto("CODIGOBARRA"),
            TImprimirEtqTermicaHandle::QuantidadeEtiquetas(m_resultado->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD()),
            texto("DESCRICAORED"), texto("NOME"));
    }
    m_resultado->First();
}

void TFrmImprimirEtqTermica::btnImprimirProdutosClick()
{
    if (!m_resultado->Active() || grdProdutos->DataSource() != m_dsResultado)
        return;
    Handle->Modelo = cbModeloProdutos->currentText();
    Handle->Inicia();
    TPortaAberta porta(*Handle);
    const int descricao = m_resultado->FieldByName(QStringLiteral("DESCRICAORED"))->Index();
    const int codigo = m_resultado->FieldByName(QStringLiteral("CODIGOBARRA"))->Index();
    for (int linha = 0; linha < m_resultado->RecordCount(); ++linha) {
        if (!grdProdutos->RowTicked(linha))
            continue;
        Handle->ImprimeEtiquetaProduto(m_resultado->ValueAt(linha, codigo).toString().trimmed(),
                                       m_resultado->ValueAt(linha, descricao).toString().trimmed());
    }
    m_resultado->First();
}
