#include "frmselecionafornecedorcotacao.h"

#include "cotacao.h"
#include "cotacaobufferhandle.h"
#include "cotacaodao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmSelecionaFornecedorCotacao::TFrmSelecionaFornecedorCotacao(TCotacaoBufferHandle& buffer, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_buffer(buffer)
{
    setObjectName(QStringLiteral("FrmSelecionaFornecedorCotacao"));
    setWindowTitle(QString::fromUtf8("Selecionar Fornecedores da Cotação"));
    lblTitulo->setText(QString::fromUtf8("Selecione os Fornecedores para o Item da Cotação"));
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);

    auto* filtros = new QGroupBox(QStringLiteral("Filtros de Fornecedores"), tsBegin);
    filtros->setObjectName(QStringLiteral("gbFiltros"));
    auto* linhaFiltros = new QHBoxLayout(filtros);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), filtros);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbTodos->setChecked(true);
    rbDoItem = new QRadioButton(QStringLiteral("Do Item"), filtros);
    rbDoItem->setObjectName(QStringLiteral("rbDoItem"));
    linhaFiltros->addWidget(rbTodos);
    linhaFiltros->addWidget(rbDoItem);
    linhaFiltros->addStretch(1);
    cbTodosItens = new QCheckBox(QStringLiteral("Levar os fornecedores para todos os Itens?"), tsBegin);
    cbTodosItens->setObjectName(QStringLiteral("cbTodosItens"));
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Busca por Nome (contendo):"), tsBegin));
    edtBusca = new QLineEdit(tsBegin);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    busca->addWidget(edtBusca, 1);

    grdFornecedores = new QTableWidget(tsBegin);
    grdFornecedores->setObjectName(QStringLiteral("grdFornecedores"));
    grdFornecedores->setColumnCount(3);
    grdFornecedores->setHorizontalHeaderLabels(
        {QStringLiteral("Selecionar"), QString::fromUtf8("Código"), QStringLiteral("Fornecedor ")});
    grdFornecedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFornecedores->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFornecedores->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFornecedores->horizontalHeader()->setStretchLastSection(true);

    layout->addWidget(filtros);
    layout->addWidget(cbTodosItens);
    layout->addLayout(busca);
    layout->addWidget(grdFornecedores, 1);

    const auto seguro = [](const std::function<void()>& acao) {
        KxProtege([&] {
            acao();
        });
    };
    connect(rbTodos, &QRadioButton::clicked, this, [this, seguro] { seguro([this] { rbTodosClick(); }); });
    connect(rbDoItem, &QRadioButton::clicked, this, [this, seguro] { seguro([this] { rbDoItemClick(); }); });
    connect(edtBusca, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto)
            edtBusca->setText(maiusculo);
        edtBuscaChange(maiusculo);
    });
    // The transfer runs before the base closes the form.
    connect(btnFinish, &QPushButton::pressed, this, [this, seguro] { seguro([this] { Finalizar(); }); });
    CarregaLista();
}

TFrmSelecionaFornecedorCotacao::~TFrmSelecionaFornecedorCotacao() = default;

int TFrmSelecionaFornecedorCotacao::Executa(TCotacao& cotacao, TCotacaoBufferHandle& buffer)
{
    buffer.Prepara(&cotacao);
    bool todosItens = false;
    {
        TFrmSelecionaFornecedorCotacao form(buffer);
        form.exec();
        todosItens = form.cbTodosItens->isChecked();
    }
    return buffer.Aplica(todosItens);
}

void TFrmSelecionaFornecedorCotacao::CarregaLista()
{
    const TSqlComando comando = TCotacaoDAO::SQLFornecedoresSelecao(rbDoItem->isChecked(), m_buffer.Produto());
    const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    grdFornecedores->setRowCount(0);
    grdFornecedores->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        grdFornecedores->setItem(i, 0, marca);
        grdFornecedores->setItem(i, 1, new QTableWidgetItem(kxsql::Text(linhas[i].value(0)).trimmed()));
        grdFornecedores->setItem(i, 2, new QTableWidgetItem(kxsql::Text(linhas[i].value(1)).trimmed()));
    }
    if (!linhas.isEmpty())
        grdFornecedores->selectRow(0);
}

int TFrmSelecionaFornecedorCotacao::FornecedorDaLinha(int linha) const
{
    const QTableWidgetItem* item = linha >= 0 ? grdFornecedores->item(linha, 1) : nullptr;
    return item ? item->text().toInt() : 0;
}

void TFrmSelecionaFornecedorCotacao::rbTodosClick()
{
    edtBusca->clear();
    CarregaLista();
}

void TFrmSelecionaFornecedorCotacao::rbDoItemClick()
{
    edtBusca->clear();
    // The supplier highlighted in the whole list may be registered for the product first.
    const int destacado = FornecedorDaLinha(grdFornecedores->currentRow());
    TCotacaoBufferHandle::OfereceCadastro(destacado, m_buffer.Produto());
    CarregaLista();
}

void TFrmSelecionaFornecedorCotacao::edtBuscaChange(const QString& texto)
{
    if (texto.isEmpty())
        return;
    for (int i = 0; i < grdFornecedores->rowCount(); ++i)
        if (grdFornecedores->item(i, 2)->text().startsWith(texto, Qt::CaseInsensitive)) {
            grdFornecedores->selectRow(i);
            return;
        }
}

bool TFrmSelecionaFornecedorCotacao::Marca(int fornecedor, bool marcado)
{
    for (int i = 0; i < grdFornecedores->rowCount(); ++i)
        if (FornecedorDaLinha(i) == fornecedor) {
            grdFornecedores->item(i, 0)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

void TFrmSelecionaFornecedorCotacao::Finalizar()
{
    if (m_transferido)
        return;
    m_transferido = true;
    const int total = grdFornecedores->rowCount();
    TKxWaitGuard espera(QStringLiteral("Aguarde... transferido Fornecedores"), total);
    for (int i = 0; i < total; ++i) {
        if (grdFornecedores->item(i, 0)->checkState() == Qt::Checked) {
            const int fornecedor = FornecedorDaLinha(i);
            m_buffer.Adiciona(fornecedor, grdFornecedores->item(i, 2)->text());
            TCotacaoBufferHandle::OfereceCadastro(fornecedor, m_buffer.Produto());
        }
        KxWaitStep();
    }
}
