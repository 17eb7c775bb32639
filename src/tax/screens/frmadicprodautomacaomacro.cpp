#include "frmadicprodautomacaomacro.h"

#include "dmprod.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAdicProdAutomacaoMacro::TFrmAdicProdAutomacaoMacro(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAdicProdAutomacaoMacro"));
    setWindowTitle(QStringLiteral("Selecione os produtos para incluir a Automação de Formulas Fiscais"));
    qSelProdAutomacao = DmProd()->qSelProdAutomacao;
    qSelProdAutomacao->Close();
    qSelProdAutomacao->Open();

    auto* layout = new QVBoxLayout(this);
    grdProdutos = new TKxDbGrid(this);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->SetDataSource(DmProd()->dsSelProdAutomacao);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdProdutos->Columns() = {coluna(QStringLiteral("PK_PRODUTO"), QStringLiteral("Código Produto"), 140),
                              coluna(QStringLiteral("DESCRICAORED"), QStringLiteral("Descrição Reduzida"), 320)};
    grdProdutos->ColumnsChanged();
    grdProdutos->SetCheckField(true);
    layout->addWidget(grdProdutos, 1);

    auto* botoes = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar &todos"), this);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar todos"), this);
    btnAdicionar = new QPushButton(QStringLiteral("&Adicionar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch(1);
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnAdicionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

TFrmAdicProdAutomacaoMacro::~TFrmAdicProdAutomacaoMacro()
{
    qSelProdAutomacao->Close();
}

void TFrmAdicProdAutomacaoMacro::MarcaTodos(bool marca)
{
    const TKxBookmark atual = qSelProdAutomacao->GetBookmark();
    grdProdutos->SelectAllRows(marca);
    if (atual)
        qSelProdAutomacao->GotoBookmark(atual);
}

QStringList TFrmAdicProdAutomacaoMacro::Selecionados() const
{
    QStringList chaves;
    const int coluna = qSelProdAutomacao->FieldByName(QStringLiteral("PK_PRODUTO"))->Index();
    for (int row = 0; row < qSelProdAutomacao->RecordCount(); ++row)
        if (grdProdutos->RowTicked(row))
            chaves << qSelProdAutomacao->ValueAt(row, coluna).toString();
    return chaves;
}
