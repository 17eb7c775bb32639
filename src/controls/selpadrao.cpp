/*
 * Shows the rows of any query in a grid with a check column and mirrors the ticks into a caller's
 * data set. Prepara runs Sql, fills the grid and keeps each row's key in m_keys and m_values, then
 * MarcaSelecionados ticks the rows found in QueryDestino. ItemChanged records the tick order, and
 * AplicaSelecao, run by Ok, rewrites the destination. QueryDestino must be set and open before
 * Prepara, MarcaSelecionados or AplicaSelecao.
 */
#include "selpadrao.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace selpadrao {

const QColor SkyBlue(0xA6, 0xCA, 0xF0);  // clSkyBlue
const QColor InfoBk(0xFF, 0xFF, 0xE1);   // clInfoBk

// Puts a data set back on its row and its controls on again, however the walk ends.
class TWalkGuard {
public:
    // The bookmark is taken before controls are disabled. The destructor returns to it only when
    // it is nonzero and still valid, so a walk that deleted the starting row leaves the cursor
    // where the walk ended.
    explicit TWalkGuard(TKxClientDataSet* dataSet) : m_dataSet(dataSet), m_bookmark(dataSet->GetBookmark())
    {
        m_dataSet->DisableControls();
    }
    ~TWalkGuard()
    {
        if (m_bookmark && m_dataSet->BookmarkValid(m_bookmark))
            m_dataSet->GotoBookmark(m_bookmark);
        m_dataSet->EnableControls();
    }
    TWalkGuard(const TWalkGuard&) = delete;
    TWalkGuard& operator=(const TWalkGuard&) = delete;

private:
    TKxClientDataSet* m_dataSet;
    TKxBookmark m_bookmark;
};

}  // namespace selpadrao

TSelPadrao::TSelPadrao(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("SelPadrao"));
    resize(658, 323);
    qOrigem = TKxDataSet::CreateQuery(QString(), this);
    qOrigem->setObjectName(QStringLiteral("qOrigem"));
    qOrigem->SetCommandUpperCase(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dbg = new QTableWidget(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setColumnCount(1);
    dbg->setHorizontalHeaderLabels({QStringLiteral("Seleciona")});
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->setAlternatingRowColors(true);
    dbg->verticalHeader()->hide();
    QPalette palette = dbg->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, selpadrao::InfoBk);
    dbg->setPalette(palette);
    dbg->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(selpadrao::SkyBlue.name()));
    layout->addWidget(dbg, 1);

    auto* bottom = new QWidget(this);
    auto* bar = new QHBoxLayout(bottom);
    bar->addStretch(1);
    KxButton1 = new QPushButton(QStringLiteral("&Ok"), bottom);
    KxButton1->setObjectName(QStringLiteral("KxButton1"));
    KxButton2 = new QPushButton(QStringLiteral("&Cancelar"), bottom);
    KxButton2->setObjectName(QStringLiteral("KxButton2"));
    bar->addWidget(KxButton1);
    bar->addWidget(KxButton2);
    layout->addWidget(bottom);

    connect(KxButton1, &QPushButton::clicked, this, [this] { KxButton1Click(); });
    connect(KxButton2, &QPushButton::clicked, this, [this] { KxButton2Click(); });
    connect(dbg, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { ItemChanged(item); });
}

TSelPadrao::~TSelPadrao() = default;

// Example: the text  a, "b""c" ,d,  gives a, b"c, d and a final empty item. A doubled quote inside
// quotes is one quote, a blank ends an unquoted item just as a comma does, and a,,b gives an empty
// middle item.
QStringList TSelPadrao::SplitCommaText(const QString& text)
{
    QStringList items;
    const int n = text.size();
    auto isBlank = [&](int i) { return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= ' '; };
    int p = 0;
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (text.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && text.at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const int start = p;
            while (p < n && text.at(p).unicode() > ' ' && text.at(p) != QLatin1Char(','))
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (isBlank(p))
            ++p;
        if (p < n && text.at(p) == QLatin1Char(',')) {
            // A comma that is the last character adds the empty item the main loop would otherwise
            // never reach.
            if (p + 1 == n)
                items.append(QString());
            do
                ++p;
            while (isBlank(p));
        }
    }
    return items;
}

void TSelPadrao::Prepara()
{
    qOrigem->Close();
    qOrigem->SetCommandText(Sql);
    qOrigem->Open();

    const QStringList campos = SplitCommaText(Campos);
    const QStringList titulos = SplitCommaText(Titulos);
    QVector<TKxField*> fields;
    for (const QString& campo : campos)
        fields.append(qOrigem->FieldByName(campo));
    TKxField* key = qOrigem->FieldByName(CampoOrigem);

    // While m_filling is set, ItemChanged ignores check changes, so m_tickOrder starts empty and
    // only the ticks made by MarcaSelecionados enter it.
    m_filling = true;
    dbg->clear();
    dbg->setColumnCount(1 + fields.size());
    QStringList headers{QStringLiteral("Seleciona")};
    for (int i = 0; i < fields.size(); ++i)
        headers.append(i < titulos.size() ? titulos.at(i) : fields.at(i)->FieldName());
    dbg->setHorizontalHeaderLabels(headers);
    m_keys.clear();
    m_values.clear();
    m_tickOrder.clear();
    {
        selpadrao::TWalkGuard guard(qOrigem);
        dbg->setRowCount(qOrigem->RecordCount());
        // The grid row index equals the record's position in the walk, and m_keys and m_values are
        // appended in the same order, so row r's key is m_keys[r].
        int row = 0;
        for (qOrigem->First(); !qOrigem->Eof(); qOrigem->Next(), ++row) {
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            check->setCheckState(Qt::Unchecked);
            dbg->setItem(row, 0, check);
            for (int c = 0; c < fields.size(); ++c) {
                auto* cell = new QTableWidgetItem(fields.at(c)->DisplayText());
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                dbg->setItem(row, c + 1, cell);
            }
            m_keys.append(key->AsString());
            m_values.append(key->Value());
        }
    }
    m_filling = false;
    dbg->resizeColumnsToContents();
    MarcaSelecionados();
}

void TSelPadrao::CheckDestino() const
{
    if (!QueryDestino)
        throw EKxError(QStringLiteral("-Query Destino não definida."));
    if (!QueryDestino->Active())
        throw EKxError(QStringLiteral("-A query destino não esta ativa."));
}

void TSelPadrao::MarcaSelecionados()
{
    CheckDestino();
    // Every row is unticked first, which leaves m_tickOrder empty through ItemChanged. Then each
    // destination row ticks every list row with the same key text, so the tick order follows the
    // destination's row order.
    for (int row = 0; row < m_keys.size(); ++row)
        SetMarcado(row, false);
    TKxField* destino = QueryDestino->FieldByName(CampoDestino);
    selpadrao::TWalkGuard guard(QueryDestino);
    for (QueryDestino->First(); !QueryDestino->Eof(); QueryDestino->Next()) {
        const QString key = destino->AsString();
        for (int row = 0; row < m_keys.size(); ++row)
            if (m_keys.at(row) == key)
                SetMarcado(row, true);
    }
}

bool TSelPadrao::Marcado(int row) const
{
    const QTableWidgetItem* item = dbg->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void TSelPadrao::SetMarcado(int row, bool marcado)
{
    if (QTableWidgetItem* item = dbg->item(row, 0))
        item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);  // ItemChanged keeps the order
}

void TSelPadrao::ItemChanged(QTableWidgetItem* item)
{
    if (m_filling || item->column() != 0)
        return;
    const int row = item->row();
    // Calling removeAll before append keeps each row once and moves a re-ticked row to the end.
    // Ticking 3, then 1, unticking 3 and ticking 3 again leaves [1, 3].
    m_tickOrder.removeAll(row);
    if (item->checkState() == Qt::Checked)
        m_tickOrder.append(row);
}

QString TSelPadrao::ListaSelecionados() const
{
    QStringList keys;
    for (int row : m_tickOrder)
        keys.append(m_keys.at(row));
    // Returns an empty string when nothing is ticked.
    return keys.join(QLatin1Char(','));
}

void TSelPadrao::AplicaSelecao()
{
    CheckDestino();
    TKxField* destino = QueryDestino->FieldByName(CampoDestino);
    // The ticked keys as a list, never the joined text: a key may hold a comma.
    QStringList ticked;
    QVariantList tickedValues;
    // A key ticked on two rows counts once, with the value read on its first-ticked row. m_values
    // keeps the field's own type for SetValue, while m_keys holds its text for comparison.
    for (int row : m_tickOrder) {
        if (!ticked.contains(m_keys.at(row))) {
            ticked.append(m_keys.at(row));
            tickedValues.append(m_values.at(row));
        }
    }
    const QSet<QString> shown(m_keys.cbegin(), m_keys.cend());
    const QSet<QString> tickedSet(ticked.cbegin(), ticked.cend());

    QueryDestino->CheckBrowseMode();
    QueryDestino->DisableControls();
    try {
        QSet<QString> present;
        QueryDestino->First();
        // The loop relies on Delete leaving the cursor on the following row, so only a kept row
        // calls Next. A key the list never showed is kept and counted present. Example: the list
        // shows 1, 2 and 3, the destination holds 2, 3 and 9, and 1 and 2 are ticked; then 3 is
        // deleted, 2 and 9 stay, and 1 is appended.
        while (!QueryDestino->Eof()) {
            const QString key = destino->AsString();
            if (shown.contains(key) && !tickedSet.contains(key)) {
                QueryDestino->Delete();
            } else {
                present.insert(key);
                QueryDestino->Next();
            }
        }
        for (int i = 0; i < ticked.size(); ++i) {
            if (present.contains(ticked.at(i)))
                continue;
            QueryDestino->Append();
            destino->SetValue(tickedValues.at(i));
            QueryDestino->Post();
            present.insert(ticked.at(i));
        }
    } catch (...) {
        // A failure in Append or Post can leave the row in insert or edit state; it is cancelled
        // so the data set is browsing again before the error goes on.
        if (QueryDestino->State() == dsInsert || QueryDestino->State() == dsEdit)
            QueryDestino->Cancel();
        QueryDestino->EnableControls();
        throw;
    }
    QueryDestino->EnableControls();
}

void TSelPadrao::FormShow()
{
    // The base show runs first; the caption is replaced only when Titulo is set.
    TFormPadraoGeral::FormShow();
    if (!Titulo.isEmpty())
        setWindowTitle(Titulo);
}

void TSelPadrao::KxButton1Click()
{
    try {
        AplicaSelecao();
    } catch (const EKxAbort&) {
        return;
    } catch (const EKxError& e) {
        Mensagem(e.Message(), 0);
        return;
    }
    accept();
}

void TSelPadrao::KxButton2Click()
{
    reject();
}
