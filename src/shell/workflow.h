#pragma once

#include "kxvalues.h"

#include <QString>

#include <functional>

class TCheckAcess;
class TCheckAlcada;
class TCheckAutorizacao;
class TTarefaManager;

// The program-wide managers of rights, approval limits, authorisations and
// tasks, and the approval-limit gate built on them.
class TWorkFlow final {
public:
    TCheckAcess* GetCheckAcess();
    // Nil until the approval-limit, authorisation and task areas register them.
    TCheckAlcada* GetCheckAlcada();
    TCheckAutorizacao* GetCheckAutorizacao();
    TTarefaManager* GetTarefaManager();

    enum TResultadoAlcada { AlcadaPermitida = 1, AlcadaSolicitada = 2, AlcadaRecusada = 3 };

    // Whether an operation of `valor` may pass: 1 within the user's limit or
    // already authorised, 2 an authorisation was requested, 3 refused.
    int VerificaAlcada(int tipoAlcada, int tipoDoc, int idDoc, const TKxDecimal& valor, const QString& numDoc,
                       const QString& atividade, const QString& infoDoc);

    // What the approval-limit and authorisation areas install. Without a limit
    // checker no operation is limited.
    struct TAlcadaHooks {
        std::function<bool(int tipoAlcada, const TKxDecimal& valor)> ValorNaAlcada;
        std::function<bool(int idDoc, int tipoDoc, const QString& atividade)> Autorizado;
        // Creates, fills and sends a request; true when it was sent.
        std::function<bool(const QString& atividade, int tipoDoc, int tipoAlcada, int idDoc, const QString& numDoc,
                           const QString& infoDoc, const TKxDecimal& valor)>
            SolicitaAutorizacao;
    };
    static TAlcadaHooks AlcadaHooks;
};
