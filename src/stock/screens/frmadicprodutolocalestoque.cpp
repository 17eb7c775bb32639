#include "frmadicprodutolocalestoque.h"

#include "dmprod.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAdicProdutoLocalEstoque::TFrmAdicProdutoLocalEstoque(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmAdicProdutoLocalEstoque"));
    SetCaption(QStringLiteral("Selecione os produtos para adicionar no Local de Estoque"));
    auto* layout = new QVBoxLayout(this);

    grdProdutos = new TKxDbGrid(this);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->SetDataSource(DmProd()->dsSelProduto);
    TKxDbGridColumn check;
    check.FieldName = QStringLiteral("Check");
    check.Title = QStringLiteral("Selecionado");
    check.Width = 80;
    check.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdProdutos->Columns() = {check, coluna(QStringLiteral("PK_PRODUTO"), QStringLiteral("Código"), 130),
                              coluna(QStringLiteral("DESCRICAORED"), QStringLiteral("Descrição"), 380)};
    grdProdutos->ColumnsChanged();
    grdProdutos->SetCheckField(true);
    grdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProdutos->OnAfterSelect = [this](TKxDbGrid*) { AtualizaBotoes(); };
    grdProdutos->OnAfterState = [this](bool) { AtualizaBotoes(); };
    layout->addWidget(grdProdutos, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("&Marca Todos"));
    btnDesmarcaTodos = botao("btnDesmarcaTodos", QStringLiteral("&Desmarca Todos"));
    botoes->addStretch(1);
    btnAdicionar = botao("btnAdicionar", QStringLiteral("&Adicionar"));
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"));
    layout->addLayout(botoes);

    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        if (grdProdutos->SelectedCount() > 0)
            accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 480);
    AtualizaBotoes();
}

TFrmAdicProdutoLocalEstoque::~TFrmAdicProdutoLocalEstoque() = default;

void TFrmAdicProdutoLocalEstoque::FormShow()
{
    TFormPadraoGeral::FormShow();
    grdProdutos->Rebind();
    AtualizaBotoes();
}

void TFrmAdicProdutoLocalEstoque::AtualizaBotoes()
{
    btnAdicionar->setEnabled(grdProdutos->SelectedCount() > 0);
}

void TFrmAdicProdutoLocalEstoque::MarcaTodos(bool marcar)
{
    TKxClientDataSet* produtos = grdProdutos->DataSet();
    if (!produtos || !produtos->Active() || produtos->IsEmpty()) {
        Mensagem(QStringLiteral("Não há produtos para vincular a esta automação !!!"), 0);
        return;
    }
    grdProdutos->SelectAllRows(marcar);
    produtos->First();
    AtualizaBotoes();
}

QStringList TFrmAdicProdutoLocalEstoque::ProdutosSelecionados()
{
    QStringList codigos;
    TKxClientDataSet* produtos = grdProdutos->DataSet();
    if (!produtos || !produtos->Active())
        return codigos;
    for (TKxBookmark marca : grdProdutos->SelectedBookmarks()) {
        if (!produtos->BookmarkValid(marca))
            continue;
        produtos->GotoBookmark(marca);
        codigos << produtos->FieldByName(QStringLiteral("PK_PRODUTO"))->AsString().trimmed();
    }
    return codigos;
}
