/*
 * Loads the open outgoing orders of the chosen customers, or of all of them, into an in-memory
 * order set, with their items in a second set and one stock row per product and place in a third.
 * Serving an order reserves quantity from that cached stock for each item and records it as the
 * quantity to bill. Each order's SLOT then shows whether all, part or none of it was served. The
 * usual order of calls is: search customers and select them, search orders, serve or adjust the
 * orders, then generate the note items. While an operation runs, m_estado leaves Ocioso, so the
 * data-set events skip their work and the operation calls them itself.
 */
#include "pedidosaidaatendimentohandle.h"

#include "pedidosaidaatendimentoparanotahandle.h"

#include "arvoreproduto.h"
#include "empresa.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "movestoquehandle.h"
#include "pedidosaidadao.h"
#include "prefcomercial.h"
#include "reservaprodutodao.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QVector>

namespace pedidosaidaatendimento {

// Appends one field definition; it must run before CreateDataSet. For BCD fields the size passed
// is the scale (kDecimais), and the precision is fixed at 18.
void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0, bool obrigatorio = false)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    def.Required = obrigatorio;
    dados.FieldDefs().append(def);
}

// Quantities and prices keep six decimals: a custom instalment's share of a
// quantity is not rounded.
constexpr int kDecimais = 6;

TKxDecimal Dec(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo))->AsBCD();
}

// Every stored quantity and price is rescaled to kDecimais, so values written here all have the
// same scale whatever the source.
void SetDec(TKxDataSet& dados, const char* campo, const TKxDecimal& valor)
{
    dados.FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor.Rescaled(kDecimais));
}

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

// When the values are equal, b is returned, which holds the same value.
TKxDecimal Minimo(const TKxDecimal& a, const TKxDecimal& b)
{
    return a < b ? a : b;
}

// Restores the data set's position and controls however the walk ends.
class TPosicao final {
public:
    // Keeps the current record and stops control updates, so a walk over every row does not
    // repaint the bound screens at each step.
    explicit TPosicao(TKxDataSet& dados)
        : m_dados(dados)
        , m_marca(dados.GetBookmark())
    {
        m_dados.DisableControls();
    }
    // Goes back only when the bookmark is still valid, because the walk may have deleted that
    // record. Controls are always enabled again.
    ~TPosicao()
    {
        if (m_marca && m_dados.BookmarkValid(m_marca))
            m_dados.GotoBookmark(m_marca);
        m_dados.EnableControls();
    }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TKxDataSet& m_dados;
    TKxBookmark m_marca;
};

} // namespace pedidosaidaatendimento

// The working state of an operation, put back on its way out, failures included.
class TPedidoSaidaAtendimentoHandle::TEstadoGuarda final {
public:
    // Swaps in the operation's state and keeps the old one. Nested guards therefore unwind in
    // reverse, and each one restores what it found. This also happens when an exception leaves the
    // operation.
    TEstadoGuarda(TPedidoSaidaAtendimentoHandle& handle, TEstado estado)
        : m_handle(handle)
        , m_anterior(handle.m_estado)
    {
        handle.m_estado = estado;
    }
    ~TEstadoGuarda() { m_handle.m_estado = m_anterior; }
    TEstadoGuarda(const TEstadoGuarda&) = delete;
    TEstadoGuarda& operator=(const TEstadoGuarda&) = delete;

private:
    TPedidoSaidaAtendimentoHandle& m_handle;
    TEstado m_anterior;
};

// These are the values of an order row's SLOT field: fully served, partly served, or not served.
const QString TPedidoSaidaAtendimentoHandle::SlotTotal = QStringLiteral("TOTAL");
const QString TPedidoSaidaAtendimentoHandle::SlotParcial = QStringLiteral("PARCIAL");
const QString TPedidoSaidaAtendimentoHandle::SlotNaoAtendido = QStringLiteral("NÃO ATENDIDO");

// The default working date comes from the connection. The AfterScroll handler keeps the item range
// on the current order, and the AfterPost handler recomputes that order's SLOT. Both act only
// while idle, because batch operations scroll and post many rows and call these steps explicitly
// when they finish.
TPedidoSaidaAtendimentoHandle::TPedidoSaidaAtendimentoHandle()
    : m_clientes(std::make_unique<TKxDataSet>())
    , m_pedidos(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_estoques(std::make_unique<TKxDataSet>())
    , m_paraNota(std::make_unique<TPedidoSaidaAtendimentoParaNotaHandle>())
{
    m_empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(1);
    m_data = GetDefaultConnection()->DATE();
    CriaItens();
    CriaEstoques();
    m_pedidos->AfterScroll = [this](TKxClientDataSet*) {
        if (m_estado == Ocioso)
            RestringeItens();
    };
    m_itens->AfterPost = [this](TKxClientDataSet*) {
        if (m_estado == Ocioso)
            AtualizaSituacaoPedido();
    };
}

TPedidoSaidaAtendimentoHandle::~TPedidoSaidaAtendimentoHandle() = default;

// The index starts with the order key, so a range on that one value lists a single order's items,
// sorted by item number.
void TPedidoSaidaAtendimentoHandle::CriaItens()
{
    namespace pa = pedidosaidaatendimento;
    TKxDataSet& i = *m_itens;
    pa::Campo(i, "fk_pedidoNota", ftInteger, 0, true);
    pa::Campo(i, "fk_itemPedidoNota", ftInteger, 0, true);
    pa::Campo(i, "fk_produto", ftString, 30);
    pa::Campo(i, "fk_LocalEstoque", ftInteger);
    pa::Campo(i, "numeroItem", ftInteger);
    pa::Campo(i, "descricao", ftString, 1000);
    pa::Campo(i, "quantidade", ftBCD, pa::kDecimais);
    pa::Campo(i, "fk_unidadeFisica", ftString, 5);
    pa::Campo(i, "vlrUnitario", ftBCD, pa::kDecimais);
    pa::Campo(i, "vlrUnitarioLiquido", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantFaturada", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantNecessaria", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantPendente", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantFaturar", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantProgramada", ftBCD, pa::kDecimais);
    pa::Campo(i, "quantAtendidaEst", ftBCD, pa::kDecimais);
    pa::Campo(i, "Servico", ftBoolean);
    pa::Campo(i, "CodigoAlternativo", ftString, 20);
    pa::Campo(i, "Margem", ftBCD, pa::kDecimais);
    i.CreateDataSet();
    i.SetIndexFields(QStringLiteral("fk_pedidoNota;numeroItem"));
}

// One cached row per product and place. It holds the balance read once and the quantity this
// screen has reserved from it, and every order's items draw on it.
void TPedidoSaidaAtendimentoHandle::CriaEstoques()
{
    namespace pa = pedidosaidaatendimento;
    TKxDataSet& e = *m_estoques;
    pa::Campo(e, "fk_produto", ftString, 30);
    pa::Campo(e, "QuantEstoque", ftBCD, pa::kDecimais);
    pa::Campo(e, "fk_LocalEstoque", ftInteger);
    pa::Campo(e, "ReservaLocal", ftBCD, pa::kDecimais);
    e.CreateDataSet();
    e.SetIndexFields(QStringLiteral("fk_produto;fk_LocalEstoque"));
}

// The note handle receives the working date only while programming is in use, and an empty date
// otherwise. Both setters keep to that rule.
void TPedidoSaidaAtendimentoHandle::SetUsaProgramacao(bool usa)
{
    m_usaProgramacao = usa;
    m_paraNota->SetDataProgramacao(m_usaProgramacao ? m_data : QDate());
}

void TPedidoSaidaAtendimentoHandle::SetDataProgramacao(const QDate& data)
{
    m_data = data;
    m_paraNota->SetDataProgramacao(m_usaProgramacao ? m_data : QDate());
}

// The selection is cleared because the customer list it refers to is replaced. The query follows
// the mode and the order key found by LocalizaPedido.
void TPedidoSaidaAtendimentoHandle::PesquisarClientes()
{
    m_selecionados.clear();
    const TSqlComando comando = m_usaProgramacao ? TPedidoSaidaDAO::SqlClientesProgramacao(m_empresa, m_data, m_pedido)
                                                 : TPedidoSaidaDAO::SqlClientesAtendimento(m_empresa, m_data, m_pedido);
    comando.AplicaEm(m_clientes.get());
    m_clientes->Open();
}

// Keys are kept as text. Selecting the same customer twice keeps one entry, and deselecting
// removes it.
void TPedidoSaidaAtendimentoHandle::SelecionaCliente(qint64 cliente, bool selecionado)
{
    const QString chave = QString::number(cliente);
    if (selecionado) {
        if (!m_selecionados.contains(chave))
            m_selecionados << chave;
    } else {
        m_selecionados.removeAll(chave);
    }
}

// A key of zero or less means the number was not found. In that case m_pedido keeps its previous
// value.
bool TPedidoSaidaAtendimentoHandle::LocalizaPedido(const QString& numero)
{
    const qint64 chave = TPedidoSaidaDAO::GetPedidoPorNumero(numero.trimmed(), m_empresa);
    if (chave <= 0)
        return false;
    m_pedido = chave;
    return true;
}

// With no orders, the items are narrowed to the key -1 instead of being left unranged. The range
// is set again only when it differs, which avoids a needless refresh.
void TPedidoSaidaAtendimentoHandle::RestringeItens()
{
    if (!m_pedidos->Active() || m_pedidos->IsEmpty()) {
        m_itens->SetRange({qint64(-1)}, {qint64(-1)});
        return;
    }
    const qint64 pedido = m_pedidos->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt();
    if (!m_itens->RangeIs({pedido}))
        m_itens->SetRange({pedido}, {pedido});
}

// The Pesquisando state mutes the events while every order row is edited, posted or deleted.
// Items, stock and messages are cleared first, and the range is cancelled so the duplicate check
// in CarregaItens sees all items.
void TPedidoSaidaAtendimentoHandle::PesquisarPedidos()
{
    namespace pa = pedidosaidaatendimento;
    TEstadoGuarda estado(*this, Pesquisando);
    m_itens->CancelRange();
    m_itens->EmptyDataSet();
    m_estoques->EmptyDataSet();
    m_bloqueados.clear();

    QVector<qint64> clientes;
    // Unless all customers are wanted, at least one must be selected; otherwise the search throws
    // before any query runs.
    if (!m_todosClientes) {
        for (const QString& chave : std::as_const(m_selecionados))
            clientes << chave.toLongLong();
        if (clientes.isEmpty())
            throw EKxError(QStringLiteral("-Cliente não Informado!"));
    }
    const TSqlComando comando =
        m_usaProgramacao ? TPedidoSaidaDAO::SqlPedidosProgramacao(m_empresa, m_data, clientes, m_pedido)
                         : TPedidoSaidaDAO::SqlPedidosAtendimento(m_empresa, m_data, clientes, m_pedido);
    m_pedidos->DisableControls();
    m_itens->DisableControls();
    try {
        comando.AplicaEm(m_pedidos.get());
        m_pedidos->Open();
        TKxWaitGuard espera(QStringLiteral("Aguarde Pesquisando Pedidos..."), m_pedidos->RecordCount());
        QStringList bloqueados;
        m_pedidos->First();
        while (!m_pedidos->Eof()) {
            KxWaitStep();
            const int especial = pa::F(*m_pedidos, "fk_condPagtoEspec")->AsInteger();
            m_pedidos->Edit();
            pa::F(*m_pedidos, "SLOT")->SetAsString(SlotNaoAtendido);
            // Orders with special payment condition 5 or 7 get "N"; all others get "A".
            pa::F(*m_pedidos, "Agrupado")->SetAsString(especial == 5 || especial == 7 ? QStringLiteral("N")
                                                                                      : QStringLiteral("A"));
            m_pedidos->Post();
            // Blocked orders are removed from the list. Their customer is reported once, however
            // many orders it has. Delete already moves to the next row, so the loop continues
            // without calling Next.
            if (pa::F(*m_pedidos, "Situacao")->AsString().trimmed() == QLatin1String("B")) {
                const QString cliente = pa::F(*m_pedidos, "pk_cliFor")->AsString();
                if (!bloqueados.contains(cliente)) {
                    bloqueados << cliente;
                    m_bloqueados += QStringLiteral("Cliente: ") + cliente + QLatin1Char('-')
                        + pa::F(*m_pedidos, "nome")->AsString().trimmed()
                        + QStringLiteral(" Está Bboqueado. Seus pedidos não estarão na lista.\r\n");
                }
                m_pedidos->Delete();
                continue;
            }
            CarregaItens(pa::F(*m_pedidos, "pk_pedidoNota")->AsLargeInt(), pa::Dec(*m_pedidos, "margemliquida"));
            m_pedidos->Next();
        }
        // The event was muted during the loop, so the item range is set here for the first order.
        m_pedidos->First();
        RestringeItens();
    } catch (...) {
        m_pedidos->EnableControls();
        m_itens->EnableControls();
        throw;
    }
    m_pedidos->EnableControls();
    m_itens->EnableControls();
    // In automatic mode every order is served right away. The blocked-customer message is shown
    // last.
    if (m_automatico)
        AtendeTodosPedidos();
    if (!m_bloqueados.isEmpty())
        Mensagem(m_bloqueados);
}

void TPedidoSaidaAtendimentoHandle::CarregaItens(qint64 pedido, const TKxDecimal& margem)
{
    namespace pa = pedidosaidaatendimento;
    const TSqlComando comando = m_usaProgramacao ? TPedidoSaidaDAO::SqlItensProgramacao(pedido, m_data)
                                                 : TPedidoSaidaDAO::SqlItensAtendimento(pedido);
    std::unique_ptr<TKxDataSet> itens = comando.CriaQuery();
    itens->Open();
    // In programming mode, sums per item key (the first column) the second column minus the third,
    // across the lines of the working date.
    QHash<qint64, TKxDecimal> programado;
    if (m_usaProgramacao) {
        std::unique_ptr<TKxDataSet> linhas = TPedidoSaidaDAO::SqlProgramacaoItens(pedido, m_data).CriaQuery();
        linhas->Open();
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            programado[linhas->Fields(0)->AsLargeInt()] += linhas->Fields(1)->AsBCD() - linhas->Fields(2)->AsBCD();
    }
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const qint64 chave = pa::F(*itens, "pk_itemPedidoNota")->AsLargeInt();
        // An item already loaded is skipped, so each item appears only once in the set.
        if (m_itens->Locate(QStringLiteral("fk_itemPedidoNota"), chave))
            continue;
        // "AtivaImprEspelho" would bill only part of the price on the fiscal
        // series: the note always carries the operation's whole value.
        const TKxDecimal preco = pa::Dec(*itens, "vlrUnitario");
        const TKxDecimal quantidade = pa::Dec(*itens, "quantidade");
        const TKxDecimal faturada = pa::Dec(*itens, "quantFaturada");
        const QString produto = pa::F(*itens, "fk_produto")->AsString().trimmed();
        const QString unidade = pa::F(*itens, "fk_unidadeFisica")->AsString().trimmed();
        QString tipoBaixa;
        const int local =
            TEstoque::LocalEstoqueOperacao(pa::F(*itens, "fk_operFisica")->AsInteger(), QStringLiteral("S"), &tipoBaixa);
        m_itens->Append();
        pa::F(*m_itens, "fk_pedidoNota")->SetAsLargeInt(pedido);
        pa::F(*m_itens, "fk_itemPedidoNota")->SetAsLargeInt(chave);
        pa::F(*m_itens, "fk_produto")->SetAsString(produto);
        pa::F(*m_itens, "numeroItem")->SetAsInteger(pa::F(*itens, "numeroItem")->AsInteger());
        pa::F(*m_itens, "descricao")->SetAsString(pa::F(*itens, "descricao")->AsString());
        pa::SetDec(*m_itens, "quantidade", quantidade);
        pa::F(*m_itens, "fk_unidadeFisica")->SetAsString(unidade);
        pa::SetDec(*m_itens, "vlrUnitario", preco);
        pa::SetDec(*m_itens, "vlrUnitarioLiquido", preco);
        pa::SetDec(*m_itens, "quantFaturada", faturada);
        // Pending means ordered minus billed. For example, 10 ordered and 4 billed gives 6
        // pending. In ordinary mode that 6 is also the needed quantity; in programming mode the
        // programmed sum is needed instead.
        pa::SetDec(*m_itens, "quantPendente", quantidade - faturada);
        pa::SetDec(*m_itens, "Margem", margem);
        // Trimmed to 20 characters to fit the field defined in CriaItens.
        pa::F(*m_itens, "CodigoAlternativo")->SetAsString(pa::F(*itens, "CodigoAlternativo")->AsString().left(20));
        const TKxDecimal programada = programado.value(chave);
        pa::SetDec(*m_itens, "quantProgramada", programada);
        pa::SetDec(*m_itens, "quantNecessaria", m_usaProgramacao ? programada : quantidade - faturada);
        pa::SetDec(*m_itens, "quantFaturar", {});
        pa::SetDec(*m_itens, "quantAtendidaEst", {});
        pa::F(*m_itens, "fk_LocalEstoque")->SetAsInteger(local);
        pa::F(*m_itens, "Servico")->SetAsBoolean(pa::F(*itens, "produtoServico")->AsString().trimmed()
                                                 == QLatin1String("S"));
        // Stock is cached while the item row is still being inserted, before Post.
        CarregaEstoque(produto, local, unidade, tipoBaixa);
        m_itens->Post();
    }
}

void TPedidoSaidaAtendimentoHandle::CarregaEstoque(const QString& produto, int local, const QString& unidade,
                                                   const QString& tipoBaixa)
{
    namespace pa = pedidosaidaatendimento;
    // A product and place pair is read once. Later items use the cached row and whatever
    // reservation it has built up.
    if (m_estoques->Locate(QStringLiteral("fk_produto;fk_LocalEstoque"), QVariantList{produto, local}))
        return;
    TKxDecimal quantidade;
    // An item without a place moves no stock: there is no balance to read.
    if (local > 0) {
        const QDate hoje = GetDefaultConnection()->DATE();
        // For the "C" kind of stock issue, the product's tree is exploded for one unit, and the
        // stock is the quantity the place can produce. Otherwise it is the balance available
        // today, converted into the item's unit.
        if (tipoBaixa.trimmed().toUpper() == QLatin1String("C")) {
            TArvoreProduto componentes;
            TMovEstoqueHandle::ExplodeArvoreProduto(produto, 0, TKxDecimal::FromInt(1), componentes);
            quantidade = TMovEstoqueHandle::QuantidadeProduzivel(componentes, local);
        } else {
            quantidade = TEstoque::SaldoDisponivel(produto, local, hoje);
            if (!unidade.isEmpty()) {
                try {
                    quantidade = ConverteQuantidadeUnidade(produto, unidade, true, quantidade);
                } catch (const EKxError&) {
                    // A unit without a registered factor is taken as the stock unit.
                }
            }
        }
    }
    m_estoques->Append();
    pa::F(*m_estoques, "fk_produto")->SetAsString(produto);
    pa::F(*m_estoques, "fk_LocalEstoque")->SetAsInteger(local);
    pa::SetDec(*m_estoques, "QuantEstoque", quantidade);
    pa::SetDec(*m_estoques, "ReservaLocal", {});
    m_estoques->Post();
}

// The answer is cached per product for the life of the handle, so each product is asked about only
// once.
bool TPedidoSaidaAtendimentoHandle::PermiteNegativo(const QString& produto)
{
    const auto it = m_negativo.constFind(produto);
    if (it != m_negativo.constEnd())
        return *it;
    const bool permite = TEstoque::PermiteEstoqueNegativo(produto);
    m_negativo.insert(produto, permite);
    return permite;
}

// Free stock is the cached balance minus what this screen has already reserved. Items without a
// place, or products allowed to go negative, get the whole request. Otherwise the item's own
// existing reservation is added to the free stock, and the smaller of that sum and the request is
// taken. For example, balance 10, reserved 7, own reservation 2 and a request of 8 give free stock
// 3, a reach of 5, and 5 taken. A reach of zero or less takes nothing.
TKxDecimal TPedidoSaidaAtendimentoHandle::BaixaEstoque(const QString& produto, int local, qint64 item,
                                                       const TKxDecimal& desejada)
{
    namespace pa = pedidosaidaatendimento;
    const bool existe =
        m_estoques->Locate(QStringLiteral("fk_produto;fk_LocalEstoque"), QVariantList{produto, local});
    TKxDecimal disponivel;
    if (existe)
        disponivel = pa::Dec(*m_estoques, "QuantEstoque") - pa::Dec(*m_estoques, "ReservaLocal");
    TKxDecimal tomada;
    if (local <= 0 || PermiteNegativo(produto)) {
        tomada = desejada;
    } else {
        const TKxDecimal proprio = TReservaProdutoDAO::SaldoReservaItemProduto(item, local, produto,
                                                                                QStringLiteral("PV"));
        const TKxDecimal alcance = disponivel + proprio;
        tomada = alcance.Sign() > 0 ? pa::Minimo(desejada, alcance) : TKxDecimal();
    }
    // The quantity taken is added to the cached reservation even when negative stock is allowed,
    // so later items see less free stock. With no cached row, nothing is recorded.
    if (existe) {
        m_estoques->Edit();
        pa::SetDec(*m_estoques, "ReservaLocal", pa::Dec(*m_estoques, "ReservaLocal") + tomada);
        m_estoques->Post();
    }
    return tomada;
}

// Releases at most what is reserved, so the reservation never drops below zero. For example, 3
// reserved and a release of 5 leaves 0.
void TPedidoSaidaAtendimentoHandle::LiberaEstoque(const QString& produto, int local, const TKxDecimal& quantidade)
{
    namespace pa = pedidosaidaatendimento;
    if (!m_estoques->Locate(QStringLiteral("fk_produto;fk_LocalEstoque"), QVariantList{produto, local}))
        return;
    const TKxDecimal reservada = pa::Dec(*m_estoques, "ReservaLocal");
    const TKxDecimal liberada = pa::Minimo(quantidade, reservada);
    m_estoques->Edit();
    pa::SetDec(*m_estoques, "ReservaLocal", reservada - liberada);
    m_estoques->Post();
}

// Works on the current item row. Services skip the stock and receive the whole request. The
// quantity to bill and the quantity served both take the amount actually obtained.
void TPedidoSaidaAtendimentoHandle::AtendeItem(const TKxDecimal& desejada)
{
    namespace pa = pedidosaidaatendimento;
    TKxDecimal faturar = desejada;
    if (!pa::F(*m_itens, "Servico")->AsBoolean())
        faturar = BaixaEstoque(pa::F(*m_itens, "fk_produto")->AsString(), pa::F(*m_itens, "fk_LocalEstoque")->AsInteger(),
                               pa::F(*m_itens, "fk_itemPedidoNota")->AsLargeInt(), desejada);
    m_itens->Edit();
    pa::SetDec(*m_itens, "quantFaturar", faturar);
    pa::SetDec(*m_itens, "quantAtendidaEst", faturar);
    m_itens->Post();
}

// Returns the served quantity, not the possibly edited quantity to bill, because the served
// quantity is what was reserved. Both then go back to the default.
void TPedidoSaidaAtendimentoHandle::LiberaItem()
{
    namespace pa = pedidosaidaatendimento;
    if (!pa::F(*m_itens, "Servico")->AsBoolean())
        LiberaEstoque(pa::F(*m_itens, "fk_produto")->AsString(), pa::F(*m_itens, "fk_LocalEstoque")->AsInteger(),
                      pa::Dec(*m_itens, "quantAtendidaEst"));
    m_itens->Edit();
    pa::SetDec(*m_itens, "quantFaturar", {});
    pa::SetDec(*m_itens, "quantAtendidaEst", {});
    m_itens->Post();
}

// Asks for each item's needed quantity in item order, then sets the order's SLOT explicitly,
// because AfterPost is muted during the walk.
void TPedidoSaidaAtendimentoHandle::AtendePedido()
{
    namespace pa = pedidosaidaatendimento;
    TEstadoGuarda estado(*this, Atendendo);
    RestringeItens();
    {
        pa::TPosicao posicao(*m_itens);
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            AtendeItem(pa::Dec(*m_itens, "quantNecessaria"));
    }
    AtualizaSituacaoPedido();
}

// Orders are served in row order, so earlier rows take the shared stock first. The range is set
// again afterwards because restoring the order position happens while AfterScroll is still muted.
void TPedidoSaidaAtendimentoHandle::AtendeTodosPedidos()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_pedidos->Active() || m_pedidos->IsEmpty())
        return;
    TKxWaitGuard espera(QStringLiteral("Aguarde Tentando Atender Pedidos ..."), m_pedidos->RecordCount());
    TEstadoGuarda estado(*this, Atendendo);
    {
        pa::TPosicao posicao(*m_pedidos);
        for (m_pedidos->First(); !m_pedidos->Eof(); m_pedidos->Next()) {
            KxWaitStep();
            AtendePedido();
        }
    }
    RestringeItens();
}

// Frees every item of the current order and marks the order not served.
void TPedidoSaidaAtendimentoHandle::CancelaAtendimento()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_pedidos->Active() || m_pedidos->IsEmpty())
        return;
    TEstadoGuarda estado(*this, Cancelando);
    RestringeItens();
    {
        pa::TPosicao posicao(*m_itens);
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            LiberaItem();
    }
    m_pedidos->Edit();
    pa::F(*m_pedidos, "SLOT")->SetAsString(SlotNaoAtendido);
    m_pedidos->Post();
}

// Cancels first so that the order's earlier reservation is returned before being taken again. It
// returns the number of items left with a positive quantity to bill, or 0 when there are no
// orders.
int TPedidoSaidaAtendimentoHandle::TentaAtenderPedido()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_pedidos->Active() || m_pedidos->IsEmpty())
        return 0;
    CancelaAtendimento();
    AtendePedido();
    // The items of this order only: serving it left the item set on them.
    int atendidos = 0;
    pa::TPosicao posicao(*m_itens);
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
        if (pa::Dec(*m_itens, "quantFaturar").Sign() > 0)
            ++atendidos;
    return atendidos;
}

// Commits an edit still pending in the grid, so the typed quantity can be read.
void TPedidoSaidaAtendimentoHandle::PostItem()
{
    if (m_itens->State() == dsEdit || m_itens->State() == dsInsert)
        m_itens->Post();
}

// Takes the typed quantity to bill, frees the item's old reservation, and requests the typed
// amount, which the stock may cut down. For example, with balance 10, 3 reserved by this item and
// 12 typed, the release brings the reservation to 0 and 10 are taken. The SLOT is updated after
// the guard ends.
void TPedidoSaidaAtendimentoHandle::ReatendeItem()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_itens->Active() || m_itens->IsEmpty())
        return;
    {
        TEstadoGuarda estado(*this, Atendendo);
        PostItem();
        const TKxDecimal digitada = pa::Dec(*m_itens, "quantFaturar");
        LiberaItem();
        AtendeItem(digitada);
    }
    AtualizaSituacaoPedido();
}

namespace pedidosaidaatendimento {

// Checks in this order: place 0, service, fully served, partly served, not served. For example, 4
// served of 6 needed is partial, and 0 served is not served even when 0 was needed.
int Situacao(int localEstoque, bool servico, const TKxDecimal& atendida, const TKxDecimal& necessaria)
{
    if (localEstoque == 0)
        return TPedidoSaidaAtendimentoHandle::SituacaoSemEstoque;
    if (servico)
        return TPedidoSaidaAtendimentoHandle::SituacaoServico;
    if (atendida.Sign() > 0 && atendida >= necessaria)
        return TPedidoSaidaAtendimentoHandle::SituacaoSuficiente;
    if (atendida.Sign() > 0)
        return TPedidoSaidaAtendimentoHandle::SituacaoParcial;
    return TPedidoSaidaAtendimentoHandle::SituacaoNaoAtendido;
}

// A raw value that is not already a decimal goes through double, rounded to 4 decimals.
TKxDecimal DecimalDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    return TKxDecimal::FromDouble(valor.toDouble(), 4);
}

} // namespace pedidosaidaatendimento

int TPedidoSaidaAtendimentoHandle::SituacaoItem()
{
    namespace pa = pedidosaidaatendimento;
    return pa::Situacao(pa::F(*m_itens, "fk_LocalEstoque")->AsInteger(), pa::F(*m_itens, "Servico")->AsBoolean(),
                        pa::Dec(*m_itens, "quantAtendidaEst"), pa::Dec(*m_itens, "quantNecessaria"));
}

// Reads row linha directly without moving the cursor. A service flag is accepted as "1", "S" or
// "true", case-insensitive, because the raw value's form may vary.
int TPedidoSaidaAtendimentoHandle::SituacaoItem(int linha) const
{
    namespace pa = pedidosaidaatendimento;
    const auto valor = [&](const char* campo) {
        return m_itens->ValueAt(linha, pa::F(*m_itens, campo)->Index());
    };
    const QVariant servico = valor("Servico");
    const bool ehServico = servico.toString().trimmed() == QLatin1String("1") ||
                           servico.toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ||
                           servico.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return pa::Situacao(valor("fk_LocalEstoque").toInt(), ehServico, pa::DecimalDe(valor("quantAtendidaEst")),
                        pa::DecimalDe(valor("quantNecessaria")));
}

// Any partly served item makes the order PARCIAL, and nothing served across all its items makes it
// NÃO ATENDIDO. Otherwise it is TOTAL. For example, items served 6 of 6 and 0 of 2 give TOTAL,
// because 0 of 2 counts as not served rather than partial and the sum served is positive.
void TPedidoSaidaAtendimentoHandle::AtualizaSituacaoPedido()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_pedidos->Active() || m_pedidos->IsEmpty())
        return;
    TEstadoGuarda estado(*this, Atendendo);
    QString situacao = SlotTotal;
    TKxDecimal atendida;
    {
        pa::TPosicao posicao(*m_itens);
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            if (SituacaoItem() == SituacaoParcial)
                situacao = SlotParcial;
            atendida += pa::Dec(*m_itens, "quantAtendidaEst");
        }
    }
    if (atendida.IsZero())
        situacao = SlotNaoAtendido;
    // The row is written only when the SLOT changes.
    if (pa::F(*m_pedidos, "SLOT")->AsString() == situacao)
        return;
    m_pedidos->Edit();
    pa::F(*m_pedidos, "SLOT")->SetAsString(situacao);
    m_pedidos->Post();
}

// The range is cancelled to search every order's items, and the search stops at the first positive
// quantity to bill. The range is set again before the position is restored.
bool TPedidoSaidaAtendimentoHandle::ExisteItemAFaturar()
{
    namespace pa = pedidosaidaatendimento;
    if (!m_itens->Active())
        return false;
    TEstadoGuarda estado(*this, Atendendo);
    bool existe = false;
    {
        pa::TPosicao posicao(*m_itens);
        m_itens->CancelRange();
        for (m_itens->First(); !m_itens->Eof() && !existe; m_itens->Next())
            existe = pa::Dec(*m_itens, "quantFaturar").Sign() > 0;
        RestringeItens();
    }
    return existe;
}

// Builds the note handle's item list from scratch. It copies each order's header into every item
// with a positive quantity to bill, then generates the notes of the series once all positions are
// restored.
void TPedidoSaidaAtendimentoHandle::GeraItensNotas(const QString& serie)
{
    namespace pa = pedidosaidaatendimento;
    using TItem = TPedidoSaidaAtendimentoParaNotaHandle::TItem;
    const bool umaNotaPorParcela = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsBoolean(
        TPrefComercial::GerarUmaNFcadaCustom);
    TEstadoGuarda estado(*this, Atendendo);
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde... computando itens a faturar."), m_pedidos->RecordCount());
        m_paraNota->LimpaItens();
        pa::TPosicao posicaoPedidos(*m_pedidos);
        pa::TPosicao posicaoItens(*m_itens);
        for (m_pedidos->First(); !m_pedidos->Eof(); m_pedidos->Next()) {
            KxWaitStep();
            RestringeItens();
            TItem base;
            base.Pedido = pa::F(*m_pedidos, "pk_pedidoNota")->AsLargeInt();
            base.Cliente = pa::F(*m_pedidos, "pk_cliFor")->AsLargeInt();
            base.PercDesconto = pa::Dec(*m_pedidos, "percDesconto");
            base.CondPagto = pa::F(*m_pedidos, "fk_condPagto")->AsLargeInt();
            base.CondPagtoEspec = pa::F(*m_pedidos, "fk_condPagtoEspec")->AsInteger();
            base.DesdobramentoIPI = pa::F(*m_pedidos, "desdobramentoIPI")->AsString().trimmed();
            base.OperNota = pa::F(*m_pedidos, "fk_operNota")->AsLargeInt();
            base.EndEntrega = pa::F(*m_pedidos, "fk_endEntrega")->AsLargeInt();
            base.TipoFrete = pa::F(*m_pedidos, "tipoFrete")->AsString().trimmed();
            base.Transp = pa::F(*m_pedidos, "fk_transp")->AsLargeInt();
            base.TranspRedesp = pa::F(*m_pedidos, "fk_transpRedesp")->AsLargeInt();
            base.Agrupar = pa::F(*m_pedidos, "Agrupado")->AsString().trimmed();
            // "AtivaImprEspelho" would take another condition on the fiscal
            // series: the order's own condition holds whatever the option.
            QVector<QPair<TKxDecimal, QDate>> parcelas;
            // Splits are made only for special condition 7 when the company prefers one note per
            // custom instalment. The instalments are read by payment date and then key.
            const bool porParcela = base.CondPagtoEspec == 7 && umaNotaPorParcela;
            if (porParcela) {
                std::unique_ptr<TKxDataSet> query =
                    TSqlComando{QStringLiteral("SELECT percentual, datapagto FROM pedidonotacondpagto "
                                               "WHERE fk_PedidoNota = :PEDIDO ORDER BY datapagto, pk_pedidonotacondpagto"),
                                {{QStringLiteral("PEDIDO"), base.Pedido}}}
                        .CriaQuery();
                query->Open();
                for (query->First(); !query->Eof(); query->Next())
                    parcelas.append({query->Fields(0)->AsBCD(), query->Fields(1)->AsDateTime().date()});
            }
            for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
                const TKxDecimal faturar = pa::Dec(*m_itens, "quantFaturar");
                if (faturar.Sign() <= 0)
                    continue;
                TItem item = base;
                item.ItemPedido = pa::F(*m_itens, "fk_itemPedidoNota")->AsLargeInt();
                item.Descricao = pa::F(*m_itens, "descricao")->AsString();
                item.VlrUnitario = pa::Dec(*m_itens, "vlrUnitarioLiquido");
                // Each instalment gets the quantity times its percentage over 100, with no
                // rounding. For example, 10 units split 30% and 70% give 3 and 7. An order without
                // instalment rows falls back to one entry.
                if (porParcela && !parcelas.isEmpty()) {
                    for (const auto& parcela : std::as_const(parcelas)) {
                        item.Quantidade = faturar * parcela.first / TKxDecimal::FromInt(100);
                        item.DataPagto = parcela.second;
                        m_paraNota->AdicionaItem(item);
                    }
                } else {
                    item.Quantidade = faturar;
                    m_paraNota->AdicionaItem(item);
                }
            }
        }
    }
    m_paraNota->GerarNotas(serie);
}
