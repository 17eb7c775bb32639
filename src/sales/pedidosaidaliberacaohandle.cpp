/*
 * Drives the batch release of sales orders over two queries owned by the handle, one of clients
 * and one of their orders. PesquisarClientes fills the client list and clears the selection,
 * SelecionaCliente builds the selection as string keys, and PesquisarPedidos then loads the orders
 * of that selection or of all clients. CalculaLimiteUtilizado writes a credit figure into each row
 * of an order list. LiberarPedidos walks the loaded orders, loads each ticked one, checks its
 * commission and hands it to the order facade. TPercurso keeps the walked data set's row and
 * quiets its controls during the walks of those two methods.
 */
#include "pedidosaidaliberacaohandle.h"

#include "pedidosaidafacade.h"

#include "config.h"
#include "crecdao.h"
#include "empresa.h"
#include "itempedidonota.h"
#include "itempedidosaida.h"
#include "itempedidonotavendedor.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "pedidonotavendedor.h"
#include "pedidosaida.h"
#include "pedidosaidadao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QHash>

const QString TPedidoSaidaLiberacaoHandle::MsgClienteNaoInformado = QStringLiteral("-Cliente não Informado!");

namespace pedidosaidaliberacaohandle {

// A general setting is on when its trimmed, upper-cased text is "1", "S" or "T"; " s " counts as
// on, while "N", empty or any other text counts as off.
bool ConfiguracaoLigada(const QString& nome)
{
    const QString valor = GetConfigGeral()->GetValue(nome).toString().trimmed().toUpper();
    return valor == QLatin1String("1") || valor == QLatin1String("S") || valor == QLatin1String("T");
}

// False when the session has no active, non-empty company, or when its commercial preferences are
// missing, inactive or empty.
bool UtilizaLimiteCredito()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* preferencia = empresa->GetPrefComercial();
    return preferencia && preferencia->Active() && !preferencia->IsEmpty()
           && preferencia->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito);
}

// The data set's controls quiet and its row kept while it is walked.
class TPercurso final {
public:
    explicit TPercurso(TKxClientDataSet* dados)
        : m_dados(dados)
    {
        m_dados->DisableControls();
        m_marca = m_dados->GetBookmark();
    }
    // The row is restored only when a bookmark was taken and is still valid; controls are
    // re-enabled in every case, including when the walk ends in an exception.
    ~TPercurso()
    {
        if (m_marca != 0 && m_dados->BookmarkValid(m_marca))
            m_dados->GotoBookmark(m_marca);
        m_dados->EnableControls();
    }
    // Copying is refused so one walk never re-enables controls or jumps back twice.
    TPercurso(const TPercurso&) = delete;
    TPercurso& operator=(const TPercurso&) = delete;

private:
    TKxClientDataSet* m_dados;
    TKxBookmark m_marca = 0;
};

} // namespace pedidosaidaliberacaohandle

// Defined here rather than in the header because the unique_ptr members hold TKxDataSet, which the
// header only declares.
TPedidoSaidaLiberacaoHandle::TPedidoSaidaLiberacaoHandle() = default;
TPedidoSaidaLiberacaoHandle::~TPedidoSaidaLiberacaoHandle() = default;

void TPedidoSaidaLiberacaoHandle::PesquisarClientes()
{
    m_selecionados.clear();
    // The first search creates the query; later ones apply the new SQL to the same object, so a
    // data source bound through SetDataSourceClientes keeps pointing at it.
    if (!m_clientes)
        m_clientes = TPedidoSaidaDAO::SqlClientesLiberacao(m_empresa, m_data).CriaQuery();
    else
        TPedidoSaidaDAO::SqlClientesLiberacao(m_empresa, m_data).AplicaEm(m_clientes.get());
    m_clientes->Open();
}

void TPedidoSaidaLiberacaoHandle::SelecionaCliente(qint64 cliente, bool selecionado)
{
    const QString chave = QString::number(cliente);
    // Removing first keeps at most one copy of a key; unticking removes it.
    m_selecionados.removeAll(chave);
    if (selecionado)
        m_selecionados << chave;
}

void TPedidoSaidaLiberacaoHandle::PesquisarPedidos()
{
    QVector<qint64> clientes;
    // With all clients chosen the key list goes out empty; otherwise an empty selection is refused
    // before any query runs.
    if (!m_todosClientes) {
        if (m_selecionados.isEmpty())
            throw EKxError(MsgClienteNaoInformado);
        for (const QString& chave : m_selecionados)
            clientes << chave.toLongLong();
    }
    const TSqlComando comando = TPedidoSaidaDAO::SqlPedidosLiberacao(m_empresa, clientes);
    if (!m_pedidos) {
        m_pedidos = comando.CriaQuery();
        m_pedidos->Open();
        return;
    }
    // Controls stay quiet while the SQL is swapped and reopened; on failure they are re-enabled
    // before the error propagates.
    m_pedidos->DisableControls();
    try {
        comando.AplicaEm(m_pedidos.get());
        m_pedidos->Open();
        m_pedidos->First();
    } catch (...) {
        m_pedidos->EnableControls();
        throw;
    }
    m_pedidos->EnableControls();
}

void TPedidoSaidaLiberacaoHandle::SetDataSourceClientes(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_clientes.get());
}

void TPedidoSaidaLiberacaoHandle::SetDataSourcePedidos(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_pedidos.get());
}

TKxField* TPedidoSaidaLiberacaoHandle::CampoCliente(const QString& nome) const
{
    return m_clientes ? m_clientes->FieldByName(nome) : nullptr;
}

TKxField* TPedidoSaidaLiberacaoHandle::CampoPedido(const QString& nome) const
{
    return m_pedidos ? m_pedidos->FieldByName(nome) : nullptr;
}

void TPedidoSaidaLiberacaoHandle::CalculaLimiteUtilizado(TKxClientDataSet* pedidos)
{
    using namespace pedidosaidaliberacaohandle;
    if (!pedidos || !pedidos->Active() || pedidos->IsEmpty() || !UtilizaLimiteCredito())
        return;
    TPercurso percurso(pedidos);
    // Every order of a client shows the same figure: ask once per client.
    QHash<QString, TKxDecimal> disponivel;
    TKxField* utilizado = pedidos->FieldByName(QStringLiteral("LimiteUtilizado"));
    // The field may be read-only in the query; it is opened for the writes and put back to its
    // earlier state on both exits.
    const bool somenteLeitura = utilizado->ReadOnly;
    utilizado->ReadOnly = false;
    try {
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            const int empresa = pedidos->FieldByName(QStringLiteral("fk_empresa"))->AsInteger();
            const qint64 cliente = pedidos->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt();
            // The key pairs company and client, e.g. company 1 and client 42 give "1/42", so one
            // client under two companies is asked twice.
            const QString chave = QString::number(empresa) + QLatin1Char('/') + QString::number(cliente);
            if (!disponivel.contains(chave)) {
                auto credito = TCRecDAO::SqlCreditoCliente(empresa, cliente).CriaQuery();
                credito->Open();
                TKxDecimal valor;
                // With no credit row, the default-constructed decimal is stored and used.
                if (!credito->IsEmpty())
                    valor = credito->FieldByName(QStringLiteral("CREDITODISPONIVEL"))->AsBCD();
                disponivel.insert(chave, valor);
            }
            pedidos->Edit();
            // Example: a limit of 5000.00 with 1200.00 available gives 3800.00 used.
            utilizado->SetAsBCD(pedidos->FieldByName(QStringLiteral("LimiteCredito"))->AsBCD() - disponivel.value(chave));
            pedidos->Post();
        }
    } catch (...) {
        // An edit left open by the failure is cancelled, so the data set is back in browse state.
        if (pedidos->State() != dsBrowse)
            pedidos->Cancel();
        utilizado->ReadOnly = somenteLeitura;
        throw;
    }
    utilizado->ReadOnly = somenteLeitura;
}

bool TPedidoSaidaLiberacaoHandle::PedidoSemComissao(TPedidoSaida& pedido)
{
    using namespace pedidosaidaliberacaohandle;
    if (!ConfiguracaoLigada(QStringLiteral("AlertaComissaoPedidoVenda")))
        return false;
    // With commission per fiscal note, only the order's seller rows matter; otherwise the first
    // item's commission rows decide, and an order with no items counts as lacking commission.
    if (ConfiguracaoLigada(QStringLiteral("ComissaoPorNotaFiscal"))) {
        TPedidoNotaVendedor* vendedores = pedido.GetVendedores();
        return !vendedores || !vendedores->Active() || vendedores->IsEmpty();
    }
    TItemPedidoNota* itens = pedido.GetItems();
    if (!itens || !itens->Active() || itens->IsEmpty())
        return true;
    // This moves the items' cursor to the first row, and only that item's commission is checked.
    itens->First();
    TItemPedidoNotaVendedor* comissao = itens->GetComissaoVendedor();
    return !comissao || !comissao->Active() || comissao->IsEmpty();
}

void TPedidoSaidaLiberacaoHandle::LiberarPedidos(const QVector<qint64>& selecionados,
                                                 const std::function<void()>& progresso)
{
    if (!m_pedidos || !m_pedidos->Active())
        return;
    pedidosaidaliberacaohandle::TPercurso percurso(m_pedidos.get());
    for (m_pedidos->First(); !m_pedidos->Eof(); m_pedidos->Next()) {
        // The callback runs for every row walked, ticked or not.
        if (progresso)
            progresso();
        const qint64 chave = m_pedidos->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt();
        if (!selecionados.contains(chave))
            continue;
        TPedidoSaida pedido;
        // A key that no longer loads, or loads empty, is skipped without notice.
        if (!pedido.LoadByPk(chave) || pedido.IsEmpty())
            continue;
        // A "no" to the question skips only this order; the loop goes on with the next row.
        if (PedidoSemComissao(pedido)
            && Pergunta(QStringLiteral("Comissão não foi lançada, confirma a liberação sem comissão ?\n\r\n\rPedido: ")
                        + pedido.GetFieldAsString(TPedidoNota::numero).trimmed())
                   != IDYES)
            continue;
        TPedidoSaidaFacade::EfetivarLiberacao(pedido);
    }
}
