/*
 * Links the notes to the processing service orders through the static Hooks, which are filled in
 * from outside. GeraOS refuses when its hook is empty, while AtualizaOrdens quietly does nothing.
 */
#include "osbeneficiamentoservico.h"

#include "itemnota.h"
#include "itemnotasaida.h"
#include "nota.h"
#include "pedidonota.h"

#include "kxexception.h"

TOsBeneficiamentoServico::THooks TOsBeneficiamentoServico::Hooks;

void TOsBeneficiamentoServico::GeraOS(TNotaEntrada* nota)
{
    if (!Hooks.GeraOS)
        throw EKxError(QStringLiteral("-As O.S. de beneficiamento não estão disponíveis nesta instalação."));
    Hooks.GeraOS(nota);
}

void TOsBeneficiamentoServico::AtualizaOrdens(TNota* notaSaida)
{
    if (!Hooks.GeraCertificado || !notaSaida)
        return;
    TItemPedidoNota* itens = notaSaida->GetItems();
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    const QString numero = notaSaida->GetFieldAsString(TPedidoNota::numero).trimmed();
    TKxDataSet* dados = itens->GetInternalDataSet();
    // Controls are switched off and the bookmark is taken before walking the items. Both are
    // restored on the normal path and in the catch before rethrowing, so a failing hook leaves the
    // list on its original row.
    dados->DisableControls();
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (auto* item = qobject_cast<TItemNotaSaida*>(itens))
                Hooks.GeraCertificado(item, numero);
        }
    } catch (...) {
        itens->PopBookmark();
        dados->EnableControls();
        throw;
    }
    itens->PopBookmark();
    dados->EnableControls();
}
