#include "cotacaohandle.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaofornecedor.h"
#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"
#include "cotacaotomadaprog.h"

#include "kxrounding.h"

#include <QDate>
#include <QHash>

int TCotacaoHandle::CompradorPadrao()
{
    return TCotacaoDAO::CompradorPadrao();
}

void TCotacaoHandle::GeraEntregaItem(TCotacaoItem& item)
{
    TCotacaoItemProgEntrega* entrega = item.Entrega();
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty())
        return;
    entrega->Append();
    entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega,
                                QDateTime(QDate::currentDate(), QTime(0, 0)));
    entrega->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade,
                             item.GetFieldAsDecimal(TCotacaoItem::Quantidade));
    entrega->Post();
}

void TCotacaoHandle::GeraEntregaTomada(TCotacaoTomada& tomada)
{
    TCotacaoTomadaProg* entrega = tomada.EntregaReal();
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty())
        return;
    entrega->Append();
    entrega->SetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega, QDateTime(QDate::currentDate(), QTime(0, 0)));
    entrega->SetFieldDecimal(TCotacaoTomadaProg::Quantidade, tomada.GetFieldAsDecimal(TCotacaoTomada::Quantidade));
    entrega->Post();
}

void TCotacaoHandle::IncluiFornecedorCotacao(TCotacaoTomada& tomada)
{
    auto* item = qobject_cast<TCotacaoItem*>(tomada.parent());
    auto* cotacao = item ? qobject_cast<TCotacao*>(item->parent()) : nullptr;
    if (!cotacao)
        return;
    TCotacaoFornecedor* fornecedores = cotacao->CotacaoFornecedor();
    const int fornecedor = tomada.GetFieldAsInteger(TCotacaoTomada::fk_Clifor);
    if (fornecedores->Locate({TCotacaoFornecedor::fk_CliFor}, {fornecedor}))
        return;
    fornecedores->Append();
    fornecedores->SetFieldAsInteger(TCotacaoFornecedor::fk_CliFor, fornecedor);
    fornecedores->Post();
}

void TCotacaoHandle::RateiaEncargos(TCotacao& cotacao)
{
    TCotacaoFornecedor* fornecedores = cotacao.CotacaoFornecedor();
    TCotacaoItem* itens = cotacao.Itens();
    if (!fornecedores->Active() || fornecedores->IsEmpty() || !itens->Active())
        return;
    TCotacaoTomada* tomadas = itens->Tomada();

    // Each supplier's share per offer.
    QHash<int, TKxDecimal> cotas;
    fornecedores->PushBookmark();
    itens->PushBookmark();
    try {
        for (fornecedores->First(); !fornecedores->Eof(); fornecedores->Next()) {
            const int fornecedor = fornecedores->GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor);
            int linhas = 0;
            for (itens->First(); !itens->Eof(); itens->Next())
                for (tomadas->First(); !tomadas->Eof(); tomadas->Next())
                    if (tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor) == fornecedor)
                        ++linhas;
            const TKxDecimal encargo = fornecedores->GetFieldAsDecimal(TCotacaoFornecedor::EncargoFinan);
            cotas.insert(fornecedor, linhas == 0 ? encargo
                                                 : RoundByMask(QStringLiteral(".0000"),
                                                               encargo / TKxDecimal::FromInt(linhas)));
        }
        for (itens->First(); !itens->Eof(); itens->Next()) {
            for (tomadas->First(); !tomadas->Eof(); tomadas->Next()) {
                const auto cota = cotas.constFind(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor));
                if (cota == cotas.constEnd())
                    continue;
                tomadas->Edit();
                tomadas->SetFieldMoney(TCotacaoTomada::EncargoFinan, cota.value());
                tomadas->Post();
            }
            tomadas->ApplyUpdates(0);
        }
    } catch (...) {
        itens->PopBookmark();
        fornecedores->PopBookmark();
        throw;
    }
    itens->PopBookmark();
    fornecedores->PopBookmark();
}
