/*
 * Drives the batch release of quotations. CarregaClientes lists clients for the company and
 * processing date, and MarcaCliente keeps the ticked client keys as strings. CarregaOrcamentos
 * reads the quotations of those clients, or of all of them. LiberaMarcados releases the ticked
 * quotation keys one at a time through Liberacao and then reloads the list. Both query datasets
 * are created on the first load and reused afterwards, so data sources bound through LigaClientes
 * and LigaOrcamentos keep pointing at the same objects. Binding before the first load passes a
 * null dataset.
 */
#include "orcamentoliberacaohandle.h"

#include "pedidosaidafacade.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "pedidosaida.h"
#include "pedidosaidadao.h"

const QString TOrcamentoLiberacaoHandle::MsgClienteNaoInformado = QStringLiteral("-Cliente não Informado!");

// The default release forwards to the order facade. Assigning another function to Liberacao
// changes what LiberaMarcados does for each quotation.
TOrcamentoLiberacaoHandle::TOrcamentoLiberacaoHandle()
    : Liberacao([](TPedidoSaida& orcamento) { TPedidoSaidaFacade::LiberarOrcamento(orcamento); })
{
}

TOrcamentoLiberacaoHandle::~TOrcamentoLiberacaoHandle() = default;

void TOrcamentoLiberacaoHandle::CarregaClientes()
{
    // The ticks are dropped on every reload, because the new client list may not contain them.
    m_marcados.clear();
    const TSqlComando comando = TPedidoSaidaDAO::SqlClientesOrcamentosLiberacao(Empresa, m_data);
    // Only the first call creates the dataset. Later calls apply the new command to the same
    // object, so bound data sources stay valid.
    if (!m_clientes)
        m_clientes = comando.CriaQuery();
    else
        comando.AplicaEm(m_clientes.get());
    m_clientes->Open();
}

void TOrcamentoLiberacaoHandle::MarcaCliente(qint64 cliente, bool marcado)
{
    const QString chave = QString::number(cliente);
    // Each key is kept only once: ticking twice adds nothing, and unticking removes the key.
    if (!marcado)
        m_marcados.removeAll(chave);
    else if (!m_marcados.contains(chave))
        m_marcados << chave;
}

void TOrcamentoLiberacaoHandle::CarregaOrcamentos()
{
    QVector<qint64> clientes;
    if (!TodosClientes) {
        if (m_marcados.isEmpty())
            throw EKxError(MsgClienteNaoInformado);
        for (const QString& chave : m_marcados)
            clientes << chave.toLongLong();
    }
    const TSqlComando comando = TPedidoSaidaDAO::SqlOrcamentosLiberacao(Empresa, clientes);
    if (!m_orcamentos) {
        m_orcamentos = comando.CriaQuery();
        m_orcamentos->Open();
        return;
    }
    // Controls stay disabled while the query is replaced. The catch re-enables them before
    // rethrowing, so a failed reload does not leave bound controls frozen.
    m_orcamentos->DisableControls();
    try {
        comando.AplicaEm(m_orcamentos.get());
        m_orcamentos->Open();
        m_orcamentos->First();
    } catch (...) {
        m_orcamentos->EnableControls();
        throw;
    }
    m_orcamentos->EnableControls();
}

void TOrcamentoLiberacaoHandle::LigaClientes(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_clientes.get());
}

void TOrcamentoLiberacaoHandle::LigaOrcamentos(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_orcamentos.get());
}

void TOrcamentoLiberacaoHandle::LiberaMarcados(const QVector<qint64>& marcados, const std::function<void()>& progresso)
{
    if (!m_orcamentos || !m_orcamentos->Active())
        return;
    // The keys in list order, read before the first release changes anything.
    QVector<qint64> ordem;
    TKxField* id = m_orcamentos->FieldByName(QStringLiteral("ID"));
    // Walking the dataset makes the releases follow the grid order, not the order of `marcados`.
    // Each ID the grid shows is taken once, and keys the grid does not show are ignored.
    for (m_orcamentos->First(); !m_orcamentos->Eof(); m_orcamentos->Next())
        if (marcados.contains(id->AsLargeInt()))
            ordem << id->AsLargeInt();
    try {
        for (const qint64 chave : ordem) {
            if (progresso)
                progresso();
            TPedidoSaida orcamento;
            // A key whose quotation no longer loads, or loads empty, is skipped instead of
            // stopping the run.
            if (!orcamento.LoadByPk(chave) || orcamento.IsEmpty())
                continue;
            Liberacao(orcamento);
        }
    } catch (...) {
        // The list is reloaded even on failure, so it shows the quotations released before the
        // error as gone.
        CarregaOrcamentos();
        throw;
    }
    CarregaOrcamentos();
}
