/*
 * Loads the product sales ranking that TProdutoDAO builds into one owned data set, and can rewrite
 * the loaded codes in place. The kept dates are those of the last load.
 */
#include "curvaabcprodvendabufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "produtodao.h"
#include "sqlcomando.h"

TCurvaABCProdVendaBufferHandle::TCurvaABCProdVendaBufferHandle()
    : m_dados(std::make_unique<TKxDataSet>())
{
}

TCurvaABCProdVendaBufferHandle::~TCurvaABCProdVendaBufferHandle() = default;

TKxField* TCurvaABCProdVendaBufferHandle::Campo(const QString& nome) const
{
    return m_dados->FieldByName(nome);
}

void TCurvaABCProdVendaBufferHandle::Carrega(int empresa, int maximo, int ordem, const QDate& dataInicial,
                                             const QDate& dataFinal)
{
    m_dados->Close();
    // Only ordem 1 passes true, which selects the quantity order.
    TProdutoDAO::SqlCurvaABC(empresa, maximo, dataInicial, dataFinal, ordem == 1).AplicaEm(m_dados.get());
    m_dados->Open();
    m_dataInicial = dataInicial;
    m_dataFinal = dataFinal;
}

void TCurvaABCProdVendaBufferHandle::RemoveBarrasDosCodigos()
{
    // With nothing loaded there is nothing to rewrite.
    if (!m_dados->Active())
        return;
    TKxField* codigo = m_dados->FieldByName(QStringLiteral("Código"));
    for (m_dados->First(); !m_dados->Eof(); m_dados->Next()) {
        const QString texto = codigo->AsString();
        // Rows whose code has no slash are never put in edit.
        if (!texto.contains(QLatin1Char('/')))
            continue;
        m_dados->Edit();
        // The code is edited on a copy, since texto is const and QString::remove changes the
        // string it is called on.
        codigo->SetAsString(QString(texto).remove(QLatin1Char('/')));
        m_dados->Post();
    }
    // The cursor goes back to the first row after the pass.
    m_dados->First();
}
