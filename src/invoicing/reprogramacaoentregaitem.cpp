#include "reprogramacaoentregaitem.h"

#include "itempedido.h"
#include "itempedidoentrada.h"
#include "itempedidonota.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "pedidoentrada.h"

const QString TReprogramacaoEntregaItem::MsgProgramacaoFinalizada =
    QStringLiteral("Programação finalizada, não pode ser alterada.");
const QString TReprogramacaoEntregaItem::MsgSemQuantidade = QStringLiteral("Não existe quantidade a reprogramar.");

TReprogramacaoEntregaItem::TReprogramacaoEntregaItem() = default;

TReprogramacaoEntregaItem::~TReprogramacaoEntregaItem()
{
    if (!m_ativa)
        return;
    try {
        Descarta();
    } catch (...) {
        // Nothing more can be done on the way out.
    }
}

void TReprogramacaoEntregaItem::Inicia(qint64 pedido, qint64 item)
{
    if (m_ativa)
        Descarta();
    m_conexao = GetDefaultConnection();
    m_conexao->StartTransaction();
    m_ativa = true;
    m_aReprogramar = TKxDecimal();
    try {
        m_pedido = std::make_unique<TPedidoEntrada>();
        if (!m_pedido->LoadByPk(pedido) || m_pedido->IsEmpty())
            throw EKxError(QStringLiteral("-Pedido de compra não encontrado."));
        m_item = m_pedido->GetItensEntrada();
        if (!m_item->LocatePK(item))
            throw EKxError(QStringLiteral("-Item do pedido não encontrado."));
        FinalizaProgramacoes();
    } catch (...) {
        Descarta();
        throw;
    }
}

TItemProgramacaoEntrega* TReprogramacaoEntregaItem::Programacoes() const
{
    auto* itemPedido = qobject_cast<TItemPedido*>(m_item);
    return itemPedido ? itemPedido->GetProgramacaoEntrega() : nullptr;
}

void TReprogramacaoEntregaItem::FinalizaProgramacoes()
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    TKxDataSet* dados = programacoes->GetInternalDataSet();
    dados->SetFiltered(false);
    // The closed rows are written with the new ones, in the transaction
    // already open: nothing of either is kept unless both are.
    programacoes->DisableValidation();
    try {
        const QDateTime agora = QDateTime::currentDateTime();
        for (programacoes->First(); !programacoes->Eof(); programacoes->Next()) {
            if (programacoes->GetFieldAsString(TItemProgramacaoEntrega::finalizado) == QLatin1String("1"))
                continue;
            m_aReprogramar += programacoes->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade) -
                              programacoes->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue);
            programacoes->Edit();
            programacoes->SetFieldAsString(TItemProgramacaoEntrega::finalizado, QStringLiteral("1"));
            programacoes->SetFieldAsDateTime(TItemProgramacaoEntrega::dataFinalizado, agora);
            programacoes->Post();
        }
    } catch (...) {
        programacoes->EnableValidation();
        throw;
    }
    programacoes->EnableValidation();
    // Only the rows added from now on are shown.
    dados->SetFilter(QStringLiteral("dataFinalizado IS NULL"));
    dados->SetFiltered(true);
    programacoes->First();
}

TKxDecimal TReprogramacaoEntregaItem::QuantidadeReprogramada() const
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    if (!programacoes || !programacoes->Active())
        return {};
    return programacoes->TotalProgramado();
}

bool TReprogramacaoEntregaItem::PossuiNovas() const
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    return programacoes && programacoes->Active() &&
           (programacoes->GetInternalDataSet()->RecordCount() > 0 || programacoes->IsEditing());
}

bool TReprogramacaoEntregaItem::Nova()
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    if (programacoes->IsEditing())
        programacoes->Post();
    AntesNova();
    programacoes->Append();
    return AposNova();
}

void TReprogramacaoEntregaItem::AntesNova()
{
    m_reprogramadaAntes = QuantidadeReprogramada();
}

bool TReprogramacaoEntregaItem::AposNova()
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    const TKxDecimal restante = m_aReprogramar - m_reprogramadaAntes;
    if (!(restante > TKxDecimal())) {
        if (programacoes->IsEditing())
            programacoes->Cancel();
        Mensagem(MsgSemQuantidade);
        return false;
    }
    programacoes->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, restante);
    return true;
}

void TReprogramacaoEntregaItem::VerificaEdicao() const
{
    TItemProgramacaoEntrega* programacoes = Programacoes();
    if (programacoes && !programacoes->IsEmpty() &&
        programacoes->GetFieldAsString(TItemProgramacaoEntrega::finalizado) == QLatin1String("1"))
        throw EKxError(MsgProgramacaoFinalizada);
}

void TReprogramacaoEntregaItem::Aplica()
{
    if (!m_ativa)
        return;
    TItemProgramacaoEntrega* programacoes = Programacoes();
    if (programacoes->IsEditing())
        programacoes->Post();
    programacoes->GetInternalDataSet()->SetFiltered(false);
    programacoes->ApplyUpdates(0);
    m_conexao->Commit();
    m_ativa = false;
}

void TReprogramacaoEntregaItem::Descarta()
{
    if (!m_ativa)
        return;
    m_ativa = false;
    m_conexao->Rollback();
    m_item = nullptr;
    m_pedido.reset();
}
