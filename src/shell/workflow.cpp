/*
 * Supplies the workflow managers and the approval-limit gate. Rights come from CheckAcess, while
 * the limit, authorisation and task managers are nil here. VerificaAlcada runs the installed
 * AlcadaHooks in a fixed order: limit, earlier authorisation, the user's question, then the
 * request.
 */
#include "workflow.h"

#include "checkacess.h"

#include "kxmessages.h"

TWorkFlow::TAlcadaHooks TWorkFlow::AlcadaHooks;

TCheckAcess* TWorkFlow::GetCheckAcess()
{
    return CheckAcess();
}

TCheckAlcada* TWorkFlow::GetCheckAlcada()
{
    return nullptr;
}

TCheckAutorizacao* TWorkFlow::GetCheckAutorizacao()
{
    return nullptr;
}

TTarefaManager* TWorkFlow::GetTarefaManager()
{
    return nullptr;
}

int TWorkFlow::VerificaAlcada(int tipoAlcada, int tipoDoc, int idDoc, const TKxDecimal& valor, const QString& numDoc,
                              const QString& atividade, const QString& infoDoc)
{
    // With no limit checker installed every value passes; when one is installed, the authorisation
    // check runs only for values outside the limit.
    if (!AlcadaHooks.ValorNaAlcada || AlcadaHooks.ValorNaAlcada(tipoAlcada, valor))
        return AlcadaPermitida;
    if (AlcadaHooks.Autorizado && AlcadaHooks.Autorizado(idDoc, tipoDoc, atividade))
        return AlcadaPermitida;
    // Any answer but yes refuses without calling SolicitaAutorizacao; a request that was not sent
    // also ends refused.
    if (Pergunta(QStringLiteral("Você não tem Alçada para realizar esta tarefa. Deseja Solicitar Autorização?")) != IDYES)
        return AlcadaRecusada;
    if (AlcadaHooks.SolicitaAutorizacao
        && AlcadaHooks.SolicitaAutorizacao(atividade, tipoDoc, tipoAlcada, idDoc, numDoc, infoDoc, valor))
        return AlcadaSolicitada;
    return AlcadaRecusada;
}
