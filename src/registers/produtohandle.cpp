/*
 * Opens the product purchase and sales lists built by TProdutoDAO and holds the open dataset; each
 * Abre call replaces the held query, and LigaDataSource binds whichever one is held at that
 * moment.
 */
#include "produtohandle.h"

#include "produtodao.h"

#include "kxdataset.h"
#include "kxdatasource.h"

namespace {
constexpr int kLimiteUltimasCompras = 50;
}

TProdutoHandle::TProdutoHandle() = default;

TProdutoHandle::~TProdutoHandle() = default;

void TProdutoHandle::Abre(std::unique_ptr<TKxDataSet> query)
{
    // Opened before ownership is taken, so an Open that throws leaves the previously held query in
    // place.
    query->Open();
    m_query = std::move(query);
}

void TProdutoHandle::AbreUltimasCompras(const QString& produto, int empresa, const QDate& de, const QDate& ate,
                                        int fornecedor)
{
    // Fifty is above one, so the rows are ordered by entry date.
    Abre(TProdutoDAO::SqlUltimasCompras(produto, empresa, fornecedor, de, ate, kLimiteUltimasCompras).CriaQuery());
}

void TProdutoHandle::AbreUltimasVendas(const QString& produto, int empresa, int tipo, const QDate& de,
                                       const QDate& ate, int cliente, bool todasAsDatas)
{
    Abre(TProdutoDAO::SqlUltimasVendas(produto, empresa, cliente, de, ate, tipo, todasAsDatas).CriaQuery());
}

void TProdutoHandle::LigaDataSource(TKxDataSource* dataSource)
{
    if (dataSource)
        dataSource->SetDataSet(m_query.get());
}
