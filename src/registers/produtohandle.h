#pragma once

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TKxDataSource;

// Opens a product's last purchases or last sales for the screens that list
// them, and keeps the query while the screen lives. A new opening replaces
// the query of the previous one.
class TProdutoHandle final {
public:
    TProdutoHandle();
    ~TProdutoHandle();
    TProdutoHandle(const TProdutoHandle&) = delete;
    TProdutoHandle& operator=(const TProdutoHandle&) = delete;

    // Up to 50 purchases; null dates: no period. fornecedor 0: every supplier.
    void AbreUltimasCompras(const QString& produto, int empresa, const QDate& de, const QDate& ate, int fornecedor);
    // The sales of the document kind (0: all); null dates: the last month,
    // unless todasAsDatas asks for every date.
    void AbreUltimasVendas(const QString& produto, int empresa, int tipo, const QDate& de, const QDate& ate,
                           int cliente, bool todasAsDatas = false);
    void LigaDataSource(TKxDataSource* dataSource);
    TKxDataSet* DataSet() const { return m_query.get(); }

private:
    void Abre(std::unique_ptr<TKxDataSet> query);

    std::unique_ptr<TKxDataSet> m_query;
};
