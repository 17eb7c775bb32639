/*
 * Gives the time 00:00 to each internal stock control whose HORA is null, updating one row at a
 * time by key and showing a message for each control.
 */
#include "patchatribuehoracontroleinterno.h"

#include "kxconnection.h"
#include "kxsql.h"

TPatchAtribueHoraControleInterno::TPatchAtribueHoraControleInterno()
    : TCustomPatch(13, QStringLiteral("Inicializar o campo HORA do controle interno de estoque"))
{
}

void TPatchAtribueHoraControleInterno::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    // Only null times are read, so a second run finds nothing and changes nothing; a control with
    // an empty but not null time is left as it is.
    const QVector<kxsql::TRow> controles =
        kxsql::Select(conexao, QStringLiteral("SELECT PK_CONTROLEINTERNOEST FROM FATCONTROLEINTERNOEST "
                                              "WHERE HORA IS NULL ORDER BY PK_CONTROLEINTERNOEST"));
    IniciaProgresso(controles.size());
    for (const kxsql::TRow& controle : controles) {
        EnviaMensagem(QStringLiteral("Alterando o controle interno ") + kxsql::Text(controle[0]));
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATCONTROLEINTERNOEST SET HORA = '00:00' WHERE PK_CONTROLEINTERNOEST = :CHAVE"),
                    {{QStringLiteral("CHAVE"), controle[0]}});
        Avanca();
    }
}
