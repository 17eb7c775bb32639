#include "kxgerador.h"

#include "kxconnection.h"

#include <QString>

void KxAvancaGerador(TKxConnection* connection, const QString& tableName, qint64 chaveDigitada, bool distributed)
{
    TKxConnection* conexao = connection ? connection : TKxConnection::GetDefault();
    qint64 alvo = chaveDigitada;
    const qint64 dbId = TKxConnection::GetDbId();
    if (distributed && dbId > 0) {
        // Generated keys are raw * 100 + database number + base: the raw
        // value whose key is the typed one or the last below it.
        const qint64 resto = chaveDigitada - dbId - qMax<qint64>(TKxConnection::GetBaseGenerator(), 0);
        if (resto < 0)
            return;
        alvo = resto / 100;
    }
    if (alvo <= 0)
        return;
    // One value taken the ordinary way also drops the keys this program
    // holds in reserve for the table, which may lie below the typed key.
    const QVector<qint64> atual = conexao->NextIDs(tableName, 1, false);
    if (atual.isEmpty() || atual.first() >= alvo)
        return;
    conexao->GenId(tableName, alvo - atual.first());
}
