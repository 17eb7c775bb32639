#include "workflow.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "tarefamanager.h"

#include "kxmessagesink.h"

TCheckAcess* TWorkFlow::GetCheckAcess()
{
    return CheckAcess();
}

TCheckAlcada* TWorkFlow::GetCheckAlcada()
{
    return CheckAlcada();
}

TCheckAutorizacao* TWorkFlow::GetCheckAutorizacao()
{
    return CheckAutorizacao();
}

TTarefaManager* TWorkFlow::GetTarefaManager()
{
    return TarefaManager();
}

int TWorkFlow::VerificaAlcada(int tipoAlcada, int tipoDoc, int idDoc, const TKxDecimal& valor, const QString& numDoc,
                              const QString& atividade, const QString& infoDoc)
{
    if (GetCheckAlcada()->ValorNaAlcada(tipoAlcada, valor))
        return AlcadaPermitida;
    TCheckAutorizacao* autorizacao = GetCheckAutorizacao();
    if (autorizacao->Autorizado(idDoc, tipoDoc, atividade, 0))
        return AlcadaPermitida;
    if (Pergunta(QStringLiteral("Você não tem Alçada para realizar esta tarefa. Deseja Solicitar Autorização?")) != IDYES)
        return AlcadaRecusada;
    autorizacao->NovaSolicitacao(atividade, tipoDoc, QString(), tipoAlcada);
    autorizacao->AdicionaDocumento(idDoc, numDoc, valor, infoDoc);
    return autorizacao->EnviaSolicitacao() ? AlcadaSolicitada : AlcadaRecusada;
}
