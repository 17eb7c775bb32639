#pragma once

#include "custompatch.h"
#include "patchrequisicoes.h"

#include <QString>

// Rebuilds the average-cost rows of a period from its stock movements, either
// through the database's posting procedure or, when the general configuration
// asks for the simplified table, computing the running average here. Asked
// interactively through TPatchRequisicoes::PedeFiltros, or unattended, one job per line of
// "Recalculo_Sequencia.txt", each job logged under "log".
class TPatchRecalcPrecoMedioPorData final : public TCustomPatch {
public:
    TPatchRecalcPrecoMedioPorData();
    void Executa() override;

    // The jobs come from the sequence file and nobody is asked anything: set,
    // or the program was started with "RECALC" as its third argument.
    static bool Desassistido;
    // Folder of the sequence file and of the "log" folder; empty is the
    // program's folder when writable, else the user's data folder.
    static QString Pasta;

    // The average-cost rows of the period's movements are deleted and the
    // deletion committed; a new transaction is left open.
    void ApagaPrecoMedioPeriodo(const TFiltroPrecoMedio& filtro);
    // Posts the period's movements again in date order, committing every 1000.
    void RecalculaPrecoMedio(const TFiltroPrecoMedio& filtro);

private:
    void ExecutaInterativo();
    void ExecutaSequencia();
};
