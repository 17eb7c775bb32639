/*
 * Shows and edits the accessory lines of the open return that answer one exit accessory line; all
 * of them are kept in the shared TEntradaEquipamento. Seleciona stores the product and the exit
 * key, refills the stock-location list for that product, and then calls FiltraItens, which
 * rebuilds the table from the Acessorios dataset. Inclui and Exclui change the return through
 * TEntradaEquipamento and then call FiltraItens again. The table is therefore only ever a copy of
 * the dataset and is never edited in place.
 */
#include "manentradaacessorioitem.h"

#include "entradaequipamento.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manentradaacessorioitem {

// Null, zero and negative values give an empty cell, so the formatting below only ever sees a
// positive number and needs no sign handling.
QString Quantidade(TKxField* campo)
{
    // "###,###,##0.00" above 0, nothing otherwise.
    if (campo->IsNull() || !(campo->AsBCD() > TKxDecimal::FromInt(0)))
        return QString();
    // Two decimals are forced, so the text reads as digits, a dot and two digits; the dot search
    // below still falls back to "00" if the text carries no dot.
    const QString s = campo->AsBCD().Rescaled(2).ToString();
    const int ponto = int(s.indexOf(QLatin1Char('.')));
    QString inteiro = ponto < 0 ? s : s.left(ponto);
    const QString decimais = ponto < 0 ? QStringLiteral("00") : s.mid(ponto + 1);
    // Separators go in from the right end leftwards, so each insert leaves the earlier positions
    // valid. For example, "1234567" of size 7 gets a dot at 4 and then at 1, giving "1.234.567",
    // so 1234567.5 ends as "1.234.567,50". Three or fewer integer digits get no separator.
    for (int i = int(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return inteiro + QLatin1Char(',') + decimais;
}

} // namespace manentradaacessorioitem

TmanEntradaAcessorioItem::TmanEntradaAcessorioItem(QWidget* parent, TEntradaEquipamento* entrada)
    : QWidget(parent)
    , m_entrada(entrada)
{
    setObjectName(QStringLiteral("fraEntradaProdutoItem"));
    auto* layout = new QVBoxLayout(this);
    // The grid is read-only: rows come only from FiltraItens, and column 0 carries the line key
    // that Exclui needs.
    dbg = new QTableWidget(0, 4, this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({QStringLiteral("Código Acessório"), QStringLiteral("Descrição do Acessório"),
                                    QStringLiteral("Quantidade Entrada"), QStringLiteral("Motivo")});
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->verticalHeader()->setVisible(false);
    layout->addWidget(dbg);
    auto* edicao = new QGridLayout();
    FK_ACESSORIO = new QLineEdit(this);
    FK_ACESSORIO->setObjectName(QStringLiteral("FK_ACESSORIO"));
    // The accessory code is filled from the selected exit line through Seleciona, not typed.
    FK_ACESSORIO->setReadOnly(true);
    FK_LOCALESTOQUE = new QComboBox(this);
    FK_LOCALESTOQUE->setObjectName(QStringLiteral("FK_LOCALESTOQUE"));
    QtdeEntrada = new QLineEdit(this);
    QtdeEntrada->setObjectName(QStringLiteral("QtdeEntrada"));
    btIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    edicao->addWidget(new QLabel(QStringLiteral("Código do Acessório"), this), 0, 0);
    edicao->addWidget(new QLabel(QStringLiteral("Local de Estoque"), this), 0, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Quantidatde Entrada"), this), 0, 2);
    edicao->addWidget(FK_ACESSORIO, 1, 0);
    edicao->addWidget(FK_LOCALESTOQUE, 1, 1);
    edicao->addWidget(QtdeEntrada, 1, 2);
    edicao->addWidget(btIncluir, 1, 3);
    edicao->addWidget(btExcluir, 1, 4);
    layout->addLayout(edicao);
    // Both buttons run their work inside KxProtege, as every handler of the return screen does.
    connect(btIncluir, &QPushButton::clicked, this, [this] { KxProtege([&] { Inclui(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { KxProtege([&] { Exclui(); }); });
}

TmanEntradaAcessorioItem::~TmanEntradaAcessorioItem() = default;

void TmanEntradaAcessorioItem::Seleciona(const QString& produto, qint64 saidaAcessorio)
{
    m_produto = produto;
    m_saidaAcessorio = saidaAcessorio;
    FK_ACESSORIO->setText(produto);
    // The combo is emptied first, so an empty product leaves no stock location to choose. Each
    // item holds the location key as data, which Inclui reads back.
    FK_LOCALESTOQUE->clear();
    if (!produto.isEmpty())
        for (const auto& [chave, descricao] :
             TEntradaEquipamento::LocaisEstoque(produto, RunTimeSession()->GetERPInfo()->IdEmpresa))
            FK_LOCALESTOQUE->addItem(descricao, chave);
    // This runs even for an empty product, so the table is refiltered with exit key 0.
    FiltraItens();
}

void TmanEntradaAcessorioItem::FiltraItens()
{
    // The table is cleared before the active check, so a closed dataset shows an empty table
    // rather than stale rows.
    dbg->setRowCount(0);
    TKxDataSet* q = m_entrada->Acessorios();
    if (!q->Active())
        return;
    const qint64 entrada = m_entrada->Entrada();
    // The loop walks every record of the shared dataset and moves its current record. Only lines
    // of this return and of the selected exit accessory line are shown.
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("FK_ENTRADAEQUIPAMENTO"))->AsLargeInt() != entrada ||
            q->FieldByName(QStringLiteral("FK_SAIDAACESSORIOITEM"))->AsLargeInt() != m_saidaAcessorio)
            continue;
        const int i = dbg->rowCount();
        dbg->insertRow(i);
        const QString codigo = q->FieldByName(QStringLiteral("FK_ACESSORIO"))->AsString().trimmed();
        auto* item = new QTableWidgetItem(codigo);
        // The line's primary key rides on column 0, so Exclui can delete the right record without
        // going back to the dataset.
        item->setData(Qt::UserRole, q->FieldByName(QStringLiteral("PK_ENTRADAACESSORIOITEM"))->AsLargeInt());
        dbg->setItem(i, 0, item);
        dbg->setItem(i, 1, new QTableWidgetItem(TEntradaEquipamento::DescricaoProduto(codigo)));
        dbg->setItem(i, 2, new QTableWidgetItem(manentradaacessorioitem::Quantidade(
                               q->FieldByName(QStringLiteral("QTDEENTRADA")))));
        const QString motivo = q->FieldByName(QStringLiteral("MOTIVO"))->AsString().trimmed();
        // "S" shows as NORMAL, any other non-empty code as TROCA, and an empty code as blank.
        dbg->setItem(i, 3, new QTableWidgetItem(motivo.isEmpty()                ? QString()
                                                : motivo == QLatin1String("S") ? QStringLiteral("NORMAL")
                                                                                : QStringLiteral("TROCA")));
    }
}

void TmanEntradaAcessorioItem::Inclui()
{
    TKxDecimal quantidade;
    // A decimal comma is turned into a dot before parsing, so "2,5" reads as 2.5. Empty or
    // unparsable text becomes zero and is still passed on.
    if (!TKxDecimal::TryParse(QtdeEntrada->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &quantidade))
        quantidade = TKxDecimal::FromInt(0);
    // With no location in the combo, currentData is invalid and the key sent is 0.
    m_entrada->AdicionaAcessorio(m_saidaAcessorio, quantidade, FK_LOCALESTOQUE->currentData().toLongLong());
    QtdeEntrada->clear();
    FiltraItens();
}

void TmanEntradaAcessorioItem::Exclui()
{
    // This needs a current row with a code cell, otherwise nothing happens; the user must also
    // confirm.
    const int linha = dbg->currentRow();
    if (linha < 0 || !dbg->item(linha, 0))
        return;
    if (Pergunta(QStringLiteral("Confirma Exclusão?")) != IDYES)
        return;
    m_entrada->ExcluiAcessorio(dbg->item(linha, 0)->data(Qt::UserRole).toLongLong());
    FiltraItens();
}
