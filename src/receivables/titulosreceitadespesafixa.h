#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;

// The titles one fixed revenue or fixed expense generated, as their list
// shows them, and the deletion of the ones the user marked. The list serves
// both sides, so the table and key it reads are only ever one of the known
// pairs; everything else in its statement is bound.
class TTitulosReceitaDespesaFixa final {
public:
    TTitulosReceitaDespesaFixa() = delete;

    // True for "FinCRec"/"PK_CRec" and "FinCPag"/"PK_CPag" (in any case).
    static bool ParValido(const QString& tabela, const QString& campoChave);

    // The titles of the session company made by the template, cancelled ones
    // left out, newest emission first. Refuses an unknown table or key.
    static std::unique_ptr<TKxDataSet> Lista(const QString& tabela, const QString& campoChave, qint64 chaveOrigem);

    // Only open titles and those of situation 23 may be deleted here.
    static bool SituacaoExcluivel(int situacao);

    struct TMarcado {
        qint64 chave = 0;
        QString numDocto;
        int situacao = 0;
    };
    // Deletes the marked titles, each through `exclui`, in one transaction: a
    // title in a situation that may not be deleted rolls back all of them.
    static void Exclui(const QVector<TMarcado>& marcados, const std::function<void(qint64)>& exclui);
};
