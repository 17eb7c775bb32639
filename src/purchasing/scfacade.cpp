/*
 * Runs the state changes of a purchase request for the screens. Each change first checks what it
 * needs: the approval limit, or that no item is in process. ExecutaESalva then runs the handle's
 * process and saves the request inside one transaction. When the process or the save throws, the
 * transaction is never committed, the request is reloaded by the key it had on entry, and the
 * error goes on to the caller. The SQL methods pass straight through to TScDAO.
 */
#include "scfacade.h"

#include "sc.h"
#include "scdao.h"
#include "schandle.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "workflow.h"

namespace {

// The process and the save of the request, both or neither.
template <class F>
void ExecutaESalva(TSC& sc, F processo)
{
    // Read before the process runs, so the reload in the handler uses the key the request had on
    // entry.
    const QVariant chave = sc.PKValue();
    try {
        TKxTransacao transacao;
        processo(sc);
        // Validation stays off through Post and ApplyUpdates, so the save does not reject what the
        // process wrote. It is switched back on whether the save succeeds or throws.
        sc.DisableValidation();
        try {
            if (sc.IsEditing())
                sc.Post();
            sc.ApplyUpdates(0);
        } catch (...) {
            sc.EnableValidation();
            throw;
        }
        sc.EnableValidation();
        // Reached only when the process and the save both succeeded.
        transacao.Commit();
    } catch (...) {
        // The request shows again what the database kept.
        try {
            // A failing reload is swallowed, so the caller sees the original error rather than the
            // reload's.
            sc.LoadByPk(chave);
        } catch (...) {
        }
        throw;
    }
}

} // namespace

void TScFacade::Liberar(TSC& sc)
{
    const qint64 chave = sc.PKValue().toLongLong();
    // The answer chooses the path. AlcadaPermitida releases at once and AlcadaSolicitada sets the
    // request waiting. Any other answer leaves the request untouched, with no transaction opened.
    const int resposta = RunTimeSession()->GetWorkFlow()->VerificaAlcada(
        16, TScHandle::TipoDocSc, int(chave), TKxDecimal(), QString::number(chave), QStringLiteral("actSC"),
        QStringLiteral("."));
    if (resposta == TWorkFlow::AlcadaPermitida)
        EfetuaLiberacao(sc);
    else if (resposta == TWorkFlow::AlcadaSolicitada)
        AguardarLiberacao(sc);
}

void TScFacade::LiberarPorCodigo(qint64 chave)
{
    TSC sc;
    // An unknown key does nothing.
    if (sc.LoadByPk(chave))
        Liberar(sc);
}

void TScFacade::EfetuaLiberacao(TSC& sc)
{
    ExecutaESalva(sc, [](TSC& s) { TScHandle::Liberar(s); });
}

void TScFacade::AguardarLiberacao(TSC& sc)
{
    ExecutaESalva(sc, [](TSC& s) { TScHandle::AguardarLiberacao(s); });
}

void TScFacade::Cancelar(TSC& sc)
{
    // Checked before any transaction, so a refusal writes nothing and does not reload the request.
    if (!TScHandle::SemItensEmTramite(sc.PKValue().toLongLong())) {
        Mensagem(QStringLiteral("Atenção, não é possível Cancelar essa S.C., pois existem ítens em trâmite."));
        return;
    }
    ExecutaESalva(sc, [](TSC& s) { TScHandle::Cancelar(s); });
}

void TScFacade::EstornarLiberacao(TSC& sc)
{
    if (!TScHandle::SemItensEmTramite(sc.PKValue().toLongLong())) {
        Mensagem(QStringLiteral("Atenção, não é possível o estorno dessa S.C., pois existem ítens em trâmite."));
        return;
    }
    // The status and its log row, both or neither.
    ExecutaESalva(sc, [](TSC& s) { TScHandle::EstornarLiberacao(s); });
}

void TScFacade::Finalizar(TSC& sc)
{
    ExecutaESalva(sc, [](TSC& s) { TScHandle::Finalizar(s); });
}

TSqlComando TScFacade::SQLPesquisa(int empresa, const QList<int>& status)
{
    return TScDAO::SQLPesquisa(empresa, status);
}

TSqlComando TScFacade::SQLSolicitacoesDaRM(qint64 rm)
{
    return TScDAO::SQLSolicitacoesDaRM(rm);
}

TSqlComando TScFacade::SQLPedidosCotacoes(qint64 sc)
{
    return TScDAO::SQLPedidosCotacoes(sc);
}
