/*
 * Gives a new workflow number to each category and report-model row whose WFID repeats the WFID of
 * the row before it in the same table, and keeps the first row of each run unchanged. Executa
 * reads both tables once and remembers the largest WFID. It then steps the GR_WORKFLOWID generator
 * until it reaches that value. Last, it walks each table's rows in WFID order and renumbers every
 * repeat with the generator's next value. The rows read in the first pass are reused in the second
 * pass by table index, so linhas and Tabelas must keep the same order.
 */
#include "patchcorrigeduvoworkflowid.h"

#include "kxconnection.h"
#include "kxsql.h"

namespace {

// One table to check: its name, its key column, and the progress text shown while its rows are
// walked.
struct TTabelaWfid {
    const char* Tabela;
    const char* Chave;
    const char* Mensagem;
};

// Fixed names only: nothing from outside reaches these statements' text.
const TTabelaWfid Tabelas[] = {
    {"GRCAT", "PK_CAT", "Verificando categorias..."},
    {"GRQUERY", "PK_QUERY", "Verificando modelos de relatório..."},
};

// Returns the key in column 0 and the WFID in column 1. Sorting by WFID puts equal numbers next to
// each other, and sorting by key inside a run decides which row keeps the number: the row with the
// lowest key.
QVector<kxsql::TRow> Linhas(TKxConnection* conexao, const TTabelaWfid& tabela)
{
    return kxsql::Select(conexao, QStringLiteral("SELECT %1, WFID FROM %2 WHERE WFID IS NOT NULL ORDER BY WFID, %1")
                                      .arg(QLatin1String(tabela.Chave), QLatin1String(tabela.Tabela)));
}

} // namespace

TPatchCorrigeDUVOWorkFLowID::TPatchCorrigeDUVOWorkFLowID()
    : TCustomPatch(15, QStringLiteral("Corrigir o ID do WorkFlow no Gerador de Relatórios"))
{
}

void TPatchCorrigeDUVOWorkFLowID::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Consultando o banco de dados..."));
    // Holds one row list per entry of Tabelas, at the same index, so the second pass can read
    // linhas[t].
    QVector<QVector<kxsql::TRow>> linhas;
    // Starts at 0, so when no table has a WFID the generator is never stepped.
    qint64 maior = 0;
    int total = 0;
    for (const TTabelaWfid& tabela : Tabelas) {
        linhas.append(Linhas(conexao, tabela));
        for (const kxsql::TRow& linha : linhas.constLast())
            maior = qMax(maior, linha[1].toLongLong());
        // The progress total counts every row of both tables, because the second pass steps once
        // per row.
        total += linhas.constLast().size();
    }
    IniciaProgresso(total);
    EnviaMensagem(QStringLiteral("Procurando o proximo numero de ID..."));
    // Example: if the generator stands at 40 and the largest WFID is 55, NextID is called until it
    // returns 55 or more. The numbers handed out below then come after that point.
    qint64 atual = conexao->GenId(QStringLiteral("GR_WORKFLOWID"), 0);
    while (atual < maior)
        atual = conexao->NextID(QStringLiteral("GR_WORKFLOWID"), false);
    EnviaMensagem(QStringLiteral("Atualizando o numero de ID..."));
    for (int t = 0; t < int(std::size(Tabelas)); ++t) {
        EnviaMensagem(QString::fromUtf8(Tabelas[t].Mensagem));
        // Starts invalid for each table, so a table's first row is never renumbered and repeats
        // are only looked for within one table.
        QVariant anterior;
        for (const kxsql::TRow& linha : linhas[t]) {
            // Compares with the previous row's original WFID, because anterior takes linha[1] even
            // after an update. Example: with three rows sharing 7, the second and third rows each
            // get their own new number.
            if (anterior.isValid() && linha[1].toLongLong() == anterior.toLongLong())
                kxsql::Exec(conexao,
                            QStringLiteral("UPDATE %1 SET WFID = :WFID WHERE %2 = :CHAVE")
                                .arg(QLatin1String(Tabelas[t].Tabela), QLatin1String(Tabelas[t].Chave)),
                            {{QStringLiteral("WFID"), conexao->NextID(QStringLiteral("GR_WORKFLOWID"), false)},
                             {QStringLiteral("CHAVE"), linha[0]}});
            anterior = linha[1];
            Avanca();
        }
    }
}
