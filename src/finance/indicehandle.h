#pragma once

#include <QDate>
#include <QString>
#include <memory>

class TIndice;
class TKxDataSet;
class TKxDataSource;
class TItemPedidoNota;
class TPedidoNota;

// Prices of orders expressed in an economic index become money when the order
// is billed: the index value of the billing date multiplies them. An instance
// keeps a table of an index's monthly values with their compound
// accumulation, for the accumulated-index report.
class TIndiceHandle final {
public:
    TIndiceHandle();
    ~TIndiceHandle();
    TIndiceHandle(const TIndiceHandle&) = delete;
    TIndiceHandle& operator=(const TIndiceHandle&) = delete;

    // Indice, Periodo ("mm/yyyy"), Valor and Acumulado (percent, from the first
    // month loaded through the row's month), four decimals.
    TKxDataSet* Tabela() const { return m_tabela.get(); }
    // Appends one row per month of the index from the month of dataIni
    // through the month of dataFim (the month's largest value; for the last
    // month only a value dated on its first day). The table keeps what an
    // earlier call loaded.
    void CarregaValores(const QString& indice, const QDate& dataIni, const QDate& dataFim);
    void SetDataSource(TKxDataSource* fonte);
    // Empties the table, so that a new computation does not list a month twice.
    void Limpa();

    // Stores the complete months the index is missing, read from its page on
    // the configured site: after the month of its latest value, or the 12
    // months before the current one when it has none. A month the page does
    // not show yet stores nothing and is read again next time. `hoje` stands
    // for the server's date when given.
    void AtualizaIndiceWeb(const QString& indice, const QDate& hoje = QDate());

    // The whole update: each currency index (international code, multiplicable)
    // gets the day's local-currency value of one unit from the exchange-rate
    // feed, each monthly index without code its missing months from the web.
    // A day or month already stored is skipped.
    static void AtualizaIndicesMoedas(const QDate& hoje = QDate());

    // The one authority to trust for both sources (tests); empty: the system's.
    static QString CaConsultas;
    // Where a month's value sits after its key on the index's page, tried in order.
    static const int DeslocamentosValor[3];

    // Reads the index's value dated exactly on `data` (none when the index or
    // that day's value is missing). When it is above 0, the item of key
    // `itemKey` among `itensNota` gets its unit price (and so its value) and
    // unit discount multiplied, and `nota`, when given, its discount and
    // financial charge values (kept as percentages of the goods, so they are
    // recomputed from the multiplied values), freight, insurance and other
    // expenses. Either object may be null; nothing changes without an index.
    static void ConverteIndice(TItemPedidoNota* itensNota, TPedidoNota* nota, int itemKey, const QDate& data,
                               TIndice* indice);

private:
    std::unique_ptr<TKxDataSet> m_tabela;
};
