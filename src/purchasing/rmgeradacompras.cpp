#include "rmgeradacompras.h"

#include "rm.h"
#include "rmdao.h"
#include "rmitem.h"
#include "rmitemprogentrega.h"

#include "cooperador.h"
#include "empresa.h"
#include "erpinfo.h"
#include "itempedidonota.h"
#include "itempedidosaida.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "ocorrenciamanager.h"
#include "prefcomercial.h"
#include "produto.h"
#include "reservaprodutohandle.h"
#include "runtimesession.h"
#include "session.h"
#include "wfprocessohandle.h"
#include "kxsql.h"

#include <cmath>

namespace rmgeradacompras {

const QString kCrLf = QStringLiteral("\r\n");

// Workflow document type of a material requisition.
constexpr int kTipoDocRm = 44;

TPrefComercial* Preferencias()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

struct TProdutoRm {
    QString Descricao;
    QString DescricaoRed;
    QString Unidade;
};

TProdutoRm LeProduto(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto.trimmed()}});
    TProdutoRm lido;
    if (!linhas.isEmpty()) {
        lido.Descricao = kxsql::Text(linhas[0][0]).trimmed();
        lido.DescricaoRed = kxsql::Text(linhas[0][1]).trimmed();
        lido.Unidade = kxsql::Text(linhas[0][2]).trimmed();
    }
    return lido;
}

QDateTime DataDe(const QDateTime& valor)
{
    return QDateTime(valor.date(), QTime(0, 0));
}

} // namespace rmgeradacompras

TRmGeradaCompras::TRmGeradaCompras() = default;

TRmGeradaCompras::~TRmGeradaCompras() = default;

void TRmGeradaCompras::NovaRm(TRm& rm, qint64 pedidoNota, const QString& solicitante)
{
    TPrefComercial* preferencias = rmgeradacompras::Preferencias();
    rm.LoadByPk(-1);
    rm.Append();
    rm.SetFieldAsString(TRm::solicitante, solicitante);
    if (!preferencias->IsFieldNull(TPrefComercial::Fk_CentroCustoRM))
        rm.SetFieldAsInteger(TRm::fk_centrocusto, preferencias->GetFieldAsInteger(TPrefComercial::Fk_CentroCustoRM));
    if (!preferencias->IsFieldNull(TPrefComercial::Fk_FinalidadeRM))
        rm.SetFieldAsInteger(TRm::fk_rmfinalidade, preferencias->GetFieldAsInteger(TPrefComercial::Fk_FinalidadeRM));
    rm.SetFieldAsInteger(TRm::fk_PedidoNota, pedidoNota);
}

void TRmGeradaCompras::CriaRMGerada(qint64 pedidoNota)
{
    // A requisition left from another order, whose reservation never
    // finished, must not take this order's items.
    if (m_rm && m_pedidoNota != pedidoNota)
        m_rm.reset();
    if (m_rm)
        return;
    // The collected requisition names the user by login; the ones of a
    // product tree, made at once, by name.
    auto rm = std::make_unique<TRm>();
    NovaRm(*rm, pedidoNota, RunTimeSession()->GetSession()->GetCooperador()->Login());
    m_rm = std::move(rm);
    m_pedidoNota = pedidoNota;
}

void TRmGeradaCompras::AdicionaItemRMGerada(TItemPedidoSaida* item)
{
    const TPedidoReserva pedido = TReservaProdutoHandle::DadosPedido(item);
    CriaRMGerada(pedido.PedidoNota);
    m_rm->SetFieldAsString(TRm::Observacao,
                           QStringLiteral("Pedido: ") + pedido.Numero + rmgeradacompras::kCrLf
                               + QStringLiteral("Cliente: ") + pedido.NomeCliente);
    TRmItem* itens = m_rm->Itens();
    itens->Append();
    itens->SetFieldAsString(TRmItem::fk_produto, item->GetFieldAsString(TItemPedidoNota::fk_produto));
    itens->SetFieldAsString(TRmItem::descricao, item->GetFieldAsString(TItemPedidoNota::descricao));
    itens->SetFieldAsString(TRmItem::descricaoRed, item->GetFieldAsString(TItemPedidoNota::descricaoRed));
    itens->SetFieldDecimal(TRmItem::quantidade, item->GetFieldAsDecimal(TItemPedidoNota::quantidade));
    itens->SetFieldAsString(TRmItem::fk_unidadefisica, item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica));
    itens->SetFieldAsInteger(TRmItem::Fk_ItemPedidoNota, item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
    TItemProgramacaoEntrega* programacao = item->GetProgramacaoEntrega();
    if (programacao && programacao->Active()) {
        TRmItemProgEntrega* entrega = itens->Entrega();
        for (programacao->First(); !programacao->Eof(); programacao->Next()) {
            entrega->Append();
            entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade,
                                     programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade));
            entrega->SetFieldAsDateTime(
                TRmItemProgEntrega::DataPrevEntregue,
                rmgeradacompras::DataDe(programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega)));
            entrega->Post();
        }
    }
    itens->Post();
}

void TRmGeradaCompras::AdicionaComponentes(TRm& rm, const QVector<TRmComponente>& componentes,
                                           const TKxDecimal& multiplicador, TItemPedidoSaida* entregas)
{
    TRmItem* itens = rm.Itens();
    TItemProgramacaoEntrega* programacao = entregas ? entregas->GetProgramacaoEntrega() : nullptr;
    for (const TRmComponente& componente : componentes) {
        // Each component in its own stock unit, as its stock is kept.
        const rmgeradacompras::TProdutoRm produto = rmgeradacompras::LeProduto(componente.Produto);
        itens->Append();
        itens->SetFieldAsString(TRmItem::fk_produto, componente.Produto);
        itens->SetFieldAsString(TRmItem::descricao, produto.Descricao);
        itens->SetFieldAsString(TRmItem::descricaoRed, produto.DescricaoRed);
        itens->SetFieldDecimal(TRmItem::quantidade, multiplicador * componente.Qtd);
        itens->SetFieldAsString(TRmItem::fk_unidadefisica, produto.Unidade);
        if (programacao && programacao->Active()) {
            TRmItemProgEntrega* entrega = itens->Entrega();
            for (programacao->First(); !programacao->Eof(); programacao->Next()) {
                entrega->Append();
                entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade,
                                         programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade)
                                             * componente.Qtd);
                entrega->SetFieldAsDateTime(
                    TRmItemProgEntrega::DataPrevEntregue,
                    rmgeradacompras::DataDe(programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega)));
                entrega->Post();
            }
        }
        itens->Post();
    }
}

void TRmGeradaCompras::AdicionaArvoreRMGerada(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item)
{
    const TPedidoReserva pedido = TReservaProdutoHandle::DadosPedido(item);
    CriaRMGerada(pedido.PedidoNota);
    // The serials registered for the order are not kept yet: the line stays empty.
    m_rm->SetFieldAsString(TRm::Observacao,
                           QStringLiteral("Pedido: ") + pedido.Numero + rmgeradacompras::kCrLf
                               + QStringLiteral("Num. Serie: ") + rmgeradacompras::kCrLf + QStringLiteral("Cliente: ")
                               + pedido.NomeCliente);
    AdicionaComponentes(*m_rm, componentes, item->GetFieldAsDecimal(TItemPedidoNota::quantidade), item);
}

void TRmGeradaCompras::Salva(TRm& rm)
{
    rm.Post();
    rm.ApplyUpdates(0);
}

void TRmGeradaCompras::SalvaRMGerada()
{
    // Checked and kept, written once when finished: written again in the
    // same transaction, its rows would be inserted a second time.
    if (m_rm)
        m_rm->Post();
}

void TRmGeradaCompras::FinalizaRMGerada(TItemPedidoSaida* item)
{
    if (!m_rm)
        return;
    Salva(*m_rm);
    const qint64 chave = m_rm->PKValue().toLongLong();
    TOcorrenciaManager ocorrencia;
    if (ocorrencia.CarregaMapa(95)) {
        ocorrencia.Texto = QStringLiteral("Nova Requisição de Material gerada: ") + QString::number(chave);
        ocorrencia.Referencia
            = TWfProcessoHandle::MontaReferencia(chave, QString::number(chave), QString(), QStringLiteral("ACTRM"), 0, 0);
        ocorrencia.IdDoc = chave;
        ocorrencia.TipoDoc = rmgeradacompras::kTipoDocRm;
        ocorrencia.GeraTarefa();
    }
    const TPedidoReserva pedido = TReservaProdutoHandle::DadosPedido(item);
    TWfProcessoHandle::RegistraFollowUp(pedido.PedidoNota, pedido.CliFor, TWfProcessoHandle::HistoricoPadrao,
                                        GetDefaultConnection()->DATETIME(),
                                        QStringLiteral("Nova Rm Gerada") + QString::number(chave));
    TRMDAO::InserePrioridade(chave);
    m_rm.reset();
    m_pedidoNota = 0;
}

void TRmGeradaCompras::DescartaRMGerada()
{
    m_rm.reset();
    m_pedidoNota = 0;
}

void TRmGeradaCompras::GeraRMPorUnidade(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item)
{
    const TPedidoReserva pedido = TReservaProdutoHandle::DadosPedido(item);
    const QString produtoPedido
        = rmgeradacompras::LeProduto(item->GetFieldAsString(TItemPedidoNota::fk_produto)).DescricaoRed;
    const double quantidade = item->GetFieldAsDecimal(TItemPedidoNota::quantidade).ToDouble();
    const int unidades = int(std::floor(quantidade));
    for (int n = 0; n < unidades; ++n) {
        TRm rm;
        NovaRm(rm, pedido.PedidoNota, RunTimeSession()->GetERPInfo()->NomeCooperador);
        rm.SetFieldAsString(TRm::Observacao,
                            QStringLiteral("Pedido: ") + pedido.Numero + rmgeradacompras::kCrLf
                                + QStringLiteral("Num. Serie: ") + rmgeradacompras::kCrLf + QStringLiteral("Produto: ")
                                + produtoPedido + rmgeradacompras::kCrLf + QStringLiteral("Cliente: ")
                                + pedido.NomeCliente);
        AdicionaComponentes(rm, componentes, TKxDecimal(1, 0), nullptr);
        Salva(rm);
        TRMDAO::InserePrioridade(rm.PKValue().toLongLong());
    }
}

void TRmGeradaCompras::GeraRMArvore(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item)
{
    const TPedidoReserva pedido = TReservaProdutoHandle::DadosPedido(item);
    const QString produtoPedido
        = rmgeradacompras::LeProduto(item->GetFieldAsString(TItemPedidoNota::fk_produto)).DescricaoRed;
    TRm rm;
    NovaRm(rm, pedido.PedidoNota, RunTimeSession()->GetERPInfo()->NomeCooperador);
    rm.SetFieldAsString(TRm::Observacao,
                        QStringLiteral("Pedido: ") + pedido.Numero + rmgeradacompras::kCrLf
                            + QStringLiteral("Num. Serie: ") + rmgeradacompras::kCrLf + QStringLiteral("Produto: ")
                            + produtoPedido + rmgeradacompras::kCrLf + QStringLiteral("Cliente: ")
                            + pedido.NomeCliente);
    AdicionaComponentes(rm, componentes, item->GetFieldAsDecimal(TItemPedidoNota::quantidade), nullptr);
    Salva(rm);
    TRMDAO::InserePrioridade(rm.PKValue().toLongLong());
}

bool TRmGeradaCompras::ExcluiRMsAbertasPedido(qint64 pedidoNota)
{
    const QVector<kxsql::TRow> chaves = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT PK_RM FROM RM WHERE FK_PEDIDONOTA = :PEDIDO ORDER BY PK_RM"),
        {{QStringLiteral("PEDIDO"), pedidoNota}});
    // Every requisition is checked before any is touched: one already being
    // served keeps them all.
    std::vector<std::unique_ptr<TRm>> requisicoes;
    for (const kxsql::TRow& chave : chaves) {
        auto rm = std::make_unique<TRm>();
        if (!rm->LoadByPk(kxsql::Key(chave[0])) || rm->IsEmpty()
            || rm->GetFieldAsInteger(TRm::fk_RmStatus) != TRm::StatusAberta)
            return false;
        requisicoes.push_back(std::move(rm));
    }
    for (const std::unique_ptr<TRm>& rm : requisicoes) {
        rm->Delete();
        rm->ApplyUpdates(0);
    }
    return true;
}
