/*
 * Shows and edits the machine lines of the open return that answer one exit equipment line; they
 * are kept in the shared TEntradaEquipamento's Maquinas dataset. Seleciona stores the machine
 * number and the exit key, renames the reading label after the machine's meter, fills the stock
 * locations and unit from the machine's product, and calls FiltraItens to rebuild the table.
 * Inclui and Exclui change the return through TEntradaEquipamento and then refilter, so the table
 * never holds changes of its own.
 */
#include "manentradaequipamentoitem.h"

#include "classequipamento.h"
#include "entradaequipamento.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtextutils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manentradaequipamentoitem {

QString Quantidade(TKxField* campo)
{
    // Null, zero and negative readings show as blank.
    if (campo->IsNull() || !(campo->AsBCD() > TKxDecimal::FromInt(0)))
        return QString();
    QString s = campo->AsBCD().ToString();
    // Trailing zeros are cut only after a decimal point, and a bare point goes too: "1500.250"
    // gives "1500,25" and "12.000" gives "12", while "300" keeps its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Motivo(const QString& motivo)
{
    // "S" shows as NORMAL, any other non-empty code as TROCA, and an empty code stays blank.
    if (motivo.isEmpty())
        return QString();
    return motivo == QLatin1String("S") ? QStringLiteral("NORMAL") : QStringLiteral("TROCA");
}

} // namespace manentradaequipamentoitem

TmanEntradaEquipamentoItem::TmanEntradaEquipamentoItem(QWidget* parent, TEntradaEquipamento* entrada)
    : QWidget(parent)
    , m_entrada(entrada)
{
    setObjectName(QStringLiteral("fraEntradaEquipamentoItem"));
    auto* layout = new QVBoxLayout(this);
    dbg = new QTableWidget(0, 5, this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({QStringLiteral("Número Equipamento"), QStringLiteral("Descrição do Equipamento"),
                                    QStringLiteral("Quantidade Controle"), QStringLiteral("Motivo"),
                                    QStringLiteral("Nro. O.S.")});
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->verticalHeader()->setVisible(false);
    layout->addWidget(dbg);
    auto* edicao = new QGridLayout();
    FK_EQUIPAMENTO = new QLineEdit(this);
    FK_EQUIPAMENTO->setObjectName(QStringLiteral("FK_EQUIPAMENTO"));
    FK_LOCALESTOQUE = new QComboBox(this);
    FK_LOCALESTOQUE->setObjectName(QStringLiteral("FK_LOCALESTOQUE"));
    // The unit field is display only; Seleciona fills it from the machine's product.
    FK_UNIDADEFISICA = new QLineEdit(this);
    FK_UNIDADEFISICA->setObjectName(QStringLiteral("FK_UNIDADEFISICA"));
    FK_UNIDADEFISICA->setReadOnly(true);
    FK_UNIDADEFISICA->setEnabled(false);
    QTDECONTROLEENTRADA = new QLineEdit(this);
    QTDECONTROLEENTRADA->setObjectName(QStringLiteral("QTDECONTROLEENTRADA"));
    // The label is kept as a member so Seleciona can rename it after the machine's meter.
    lblQtdeControle = new QLabel(QStringLiteral("Qtde. Controle Entrada"), this);
    btIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    edicao->addWidget(new QLabel(QStringLiteral("Equipamento"), this), 0, 0);
    edicao->addWidget(new QLabel(QStringLiteral("Local de Estoque"), this), 0, 1);
    edicao->addWidget(new QLabel(QStringLiteral("Unidade"), this), 0, 2);
    edicao->addWidget(lblQtdeControle, 0, 3);
    edicao->addWidget(FK_EQUIPAMENTO, 1, 0);
    edicao->addWidget(FK_LOCALESTOQUE, 1, 1);
    edicao->addWidget(FK_UNIDADEFISICA, 1, 2);
    edicao->addWidget(QTDECONTROLEENTRADA, 1, 3);
    edicao->addWidget(btIncluir, 1, 4);
    edicao->addWidget(btExcluir, 1, 5);
    layout->addLayout(edicao);
    connect(btIncluir, &QPushButton::clicked, this, [this] { KxProtege([&] { Inclui(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { KxProtege([&] { Exclui(); }); });
}

TmanEntradaEquipamentoItem::~TmanEntradaEquipamentoItem() = default;

void TmanEntradaEquipamentoItem::Seleciona(const QString& equipamento, qint64 saidaItem)
{
    m_equipamento = equipamento;
    m_saidaItem = saidaItem;
    FK_EQUIPAMENTO->setText(equipamento);
    FK_LOCALESTOQUE->clear();
    // Both fields are cleared first, so an empty number leaves no location and no unit; the label
    // keeps its last text in that case.
    FK_UNIDADEFISICA->clear();
    if (!equipamento.isEmpty()) {
        auto classe = TEntidadeCustom::Create<TClassEquipamento>();
        const QString medidor = classe->NomeMedidor(equipamento).trimmed();
        // An empty meter name falls back to the default label; otherwise the name passed through
        // Capitalize is shown.
        lblQtdeControle->setText(medidor.isEmpty() ? QStringLiteral("Qtde. Controle Entrada") : Capitalize(medidor));
        // The locations and unit come from the machine's product, not from the machine number
        // itself.
        const QString produtoMaquina = TEntradaEquipamento::ProdutoEquipamento(equipamento);
        for (const auto& [chave, descricao] : TEntradaEquipamento::LocaisEstoque(produtoMaquina))
            FK_LOCALESTOQUE->addItem(descricao, chave);
        FK_UNIDADEFISICA->setText(TEntradaEquipamento::UnidadeProduto(produtoMaquina));
    }
    // This runs even for an empty number, refiltering with exit key 0.
    FiltraItens();
}

void TmanEntradaEquipamentoItem::FiltraItens()
{
    // The table is cleared before the active check, so a closed dataset shows an empty table.
    dbg->setRowCount(0);
    TKxDataSet* q = m_entrada->Maquinas();
    if (!q->Active())
        return;
    const qint64 entrada = m_entrada->Entrada();
    // The loop walks every record and moves the shared dataset's current record. It keeps only
    // lines of this return and of the selected exit line.
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("FK_ENTRADAEQUIPAMENTO"))->AsLargeInt() != entrada ||
            q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTOITEM"))->AsLargeInt() != m_saidaItem)
            continue;
        const int i = dbg->rowCount();
        dbg->insertRow(i);
        const QString numero = q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString().trimmed();
        auto* item = new QTableWidgetItem(numero);
        // The line's primary key rides on column 0 for Exclui.
        item->setData(Qt::UserRole, q->FieldByName(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"))->AsLargeInt());
        dbg->setItem(i, 0, item);
        dbg->setItem(i, 1, new QTableWidgetItem(TEntradaEquipamento::DescricaoEquipamento(numero)));
        dbg->setItem(i, 2, new QTableWidgetItem(manentradaequipamentoitem::Quantidade(
                               q->FieldByName(QStringLiteral("QTDECONTROLEENTRADA")))));
        dbg->setItem(i, 3, new QTableWidgetItem(manentradaequipamentoitem::Motivo(
                               q->FieldByName(QStringLiteral("MOTIVO"))->AsString().trimmed())));
        TKxField* os = q->FieldByName(QStringLiteral("FK_OS"));
        // A null work-order field shows as blank.
        dbg->setItem(i, 4, new QTableWidgetItem(os->IsNull() ? QString() : os->AsString()));
    }
}

void TmanEntradaEquipamentoItem::Inclui()
{
    TKxDecimal leitura;
    // A comma becomes a dot, so "1234,5" parses as 1234.5. Empty or unparsable input is sent as
    // zero.
    if (!TKxDecimal::TryParse(QTDECONTROLEENTRADA->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')),
                              &leitura))
        leitura = TKxDecimal::FromInt(0);
    // This sends the trimmed text of the field at click time, not the number stored by Seleciona.
    // It also sends the combo's key, which is 0 when the combo is empty.
    m_entrada->AdicionaMaquina(m_saidaItem, FK_EQUIPAMENTO->text().trimmed(), leitura,
                               FK_LOCALESTOQUE->currentData().toLongLong());
    QTDECONTROLEENTRADA->clear();
    FiltraItens();
}

void TmanEntradaEquipamentoItem::Exclui()
{
    // This needs a current row with a number cell and the user's confirmation.
    const int linha = dbg->currentRow();
    if (linha < 0 || !dbg->item(linha, 0))
        return;
    if (Pergunta(QStringLiteral("Confirma Exclusão?")) != IDYES)
        return;
    m_entrada->ExcluiMaquina(dbg->item(linha, 0)->data(Qt::UserRole).toLongLong());
    FiltraItens();
}
