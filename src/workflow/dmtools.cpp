/*
 * Decides whether the logged user may go on with an operation of a given value. The operation
 * passes when the value is within the user's approval limit or is already authorized. A pending
 * request brings only a message. Otherwise the user may send a new request for the document, and
 * the operation is still refused.
 */
#include "dmtools.h"

#include "checkalcada.h"
#include "checkautorizacao.h"

#include "kxmessagesink.h"

bool TDMTools::VerificaAlcada(int tipoAlcada, int tipoDoc, qint64 idDoc, const TKxDecimal& valor,
                              const QString& numDoc, const QString& atividade, const QString& infoDoc)
{
    if (CheckAlcada()->ValorNaAlcada(tipoAlcada, valor))
        return true;
    TCheckAutorizacao* autorizacao = CheckAutorizacao();
    if (autorizacao->Autorizado(idDoc, tipoDoc, atividade, 0))
        return true;
    if (autorizacao->Solicitado(idDoc, tipoDoc, atividade, TKxDecimal(0, 4))) {
        Mensagem(QStringLiteral("Você não tem Alçada para realizar esta tarefa. Já Existem autorizações pendentes."), 0);
        return false;
    }
    if (Pergunta(QStringLiteral("Você não tem Alçada para realizar esta tarefa. Deseja Solicitar Autorização?")) == IDYES) {
        autorizacao->NovaSolicitacao(atividade, tipoDoc, QString(), tipoAlcada);
        autorizacao->AdicionaDocumento(idDoc, numDoc, valor, infoDoc);
        autorizacao->EnviaSolicitacao();
    }
    return false;
}

TDMTools* DMTools()
{
    // A function-local static, built on the first call and shared by every caller.
    static TDMTools instance;
    return &instance;
}
