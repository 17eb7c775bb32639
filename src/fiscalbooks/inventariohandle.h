#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TKxClientDataSet;
class TKxDataSource;

// The data of two fiscal books over stock: the inventory book P7 of a date
// (every product of an inventory group with its stock valued at average cost,
// the goods of third parties and at third parties in groups of their own) and
// the stock movement book P3 of a period (every movement per product and day
// with the running stock and the period's subtotals). Each book replaces the
// contents of its table.
class TInventarioHandle final {
public:
    TInventarioHandle();
    ~TInventarioHandle();
    TInventarioHandle(const TInventarioHandle&) = delete;
    TInventarioHandle& operator=(const TInventarioHandle&) = delete;

    static constexpr const char* GrupoDeTerceiros = "9998";
    static constexpr const char* GrupoEmTerceiros = "9999";

    // The name of an inventory group code ("0" to "8", "9998", "9999"); empty when unknown.
    static QString NomeGrupo(const QString& codigo);

    void GeraModeloP7(int empresa, const QDate& data);
    void SetDataSourceP7(TKxDataSource* dataSource);
    TKxClientDataSet* ModeloP7() const { return m_p7.get(); }

    // The company argument is kept for the callers; the movements are those of `empresa`.
    void GeraModeloP3(int empresa, const QString& produtoInicial, const QString& grupos, bool marca,
                      const QString& produtoFinal, const QDate& dataFinal, const QDate& dataInicial);
    void SetDataSourceP3(TKxDataSource* dataSource);
    TKxClientDataSet* ModeloP3() const { return m_p3.get(); }

    // Appends the nine groups to a table with the text columns
    // pk_grupoinventario and grupoinventario.
    static void CarregaGrupos(TKxClientDataSet* dataSet);

private:
    void CriaTabelas();

    std::unique_ptr<TKxClientDataSet> m_p7;
    std::unique_ptr<TKxClientDataSet> m_p3;
};
