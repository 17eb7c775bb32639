#pragma once

#include "kxvalues.h"

#include <QString>

class TCheckAcess;
class TCheckAlcada;
class TCheckAutorizacao;
class TTarefaManager;

// The program-wide managers of rights, approval limits, authorisations and
// tasks, and the approval-limit gate built on them.
class TWorkFlow final {
public:
    // Each created on first use and kept until FreeManagers.
    TCheckAcess* GetCheckAcess();
    TCheckAlcada* GetCheckAlcada();
    TCheckAutorizacao* GetCheckAutorizacao();
    TTarefaManager* GetTarefaManager();

    enum TResultadoAlcada { AlcadaPermitida = 1, AlcadaSolicitada = 2, AlcadaRecusada = 3 };

    // Whether an operation of `valor` may pass: 1 within the user's limit or
    // already authorised, 2 an authorisation was requested, 3 refused.
    int VerificaAlcada(int tipoAlcada, int tipoDoc, int idDoc, const TKxDecimal& valor, const QString& numDoc,
                       const QString& atividade, const QString& infoDoc);
};
