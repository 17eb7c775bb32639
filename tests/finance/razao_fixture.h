#pragma once
// What the ledger tests share: a database with two accounts, movements written
// with plain SQL as any writer would, and the balances compared with a
// rebuild from the movements.

#include "kxconnection.h"
#include "kxvalues.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

namespace razaotest {

// The account tables belong to the bank registers; a test creates the
// columns it reads only when that script has not made them.
inline void GaranteContas(TKxTestDatabase& db)
{
    const auto existe = kxsql::Select(db.Connection(),
                                      QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                                     "'ALLCONTACORRENTE'"));
    if (existe.isEmpty()) {
        db.Execute({"CREATE TABLE ALLCONTACORRENTE (PK_CONTACORRENTE INTEGER NOT NULL PRIMARY KEY, "
                    "FK_EMPRESAS INTEGER, NUMERO VARCHAR(15), SALDOMINIMO NUMERIC(18,4))"});
    }
    const auto visao = kxsql::Select(db.Connection(),
                                     QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                                    "'VIEWALLCONTACORRENTE'"));
    if (visao.isEmpty()) {
        db.Execute({"CREATE VIEW VIEWALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CONTA) AS "
                    "SELECT PK_CONTACORRENTE, FK_EMPRESAS, NUMERO FROM ALLCONTACORRENTE"});
    }
}

// Inserts an account with the columns every version of the table has.
inline void NovaConta(TKxConnection* conexao, int conta, const QString& numero, const QString& minimo = "0")
{
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, SALDOMINIMO) "
                               "VALUES (:K, 1, :N, CAST(:M AS NUMERIC(18,4)))"),
                {{"K", conta}, {"N", numero}, {"M", minimo}});
}

struct Mov {
    int chave;
    int conta;
    QDate data;
    const char* tipo;
    const char* valor;
    int situacao = 1;
    QDate conciliacao = QDate();
    int origem = 1000;
    int origemId = 0;
};

inline void InsereMov(TKxConnection* conexao, const Mov& m)
{
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                               "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, DTCONCILIACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                               "FK_TIPODOC, NUMDOCTO, NUMDOCTOORIGEM) VALUES (:K, 1, :C, :D, CAST(:V AS "
                               "NUMERIC(18,4)), :T, :S, :DC, :O, :OI, 1000, :N, :N2)"),
                {{"K", m.chave},
                 {"C", m.conta},
                 {"D", m.data},
                 {"V", QString::fromLatin1(m.valor)},
                 {"T", QString::fromLatin1(m.tipo)},
                 {"S", m.situacao},
                 {"DC", m.conciliacao.isValid() ? QVariant(m.conciliacao) : QVariant()},
                 {"O", m.origem},
                 {"OI", m.origemId},
                 {"N", QStringLiteral("M%1").arg(m.chave)},
                 {"N2", QStringLiteral("M%1").arg(m.chave)}});
}

// The stored balance: the latest row on or before the date, "0.0000" when none.
inline QString Guardado(TKxConnection* conexao, int conta, int conciliado, const QDate& data)
{
    const auto linhas = kxsql::Select(conexao,
                                      QStringLiteral("SELECT FIRST 1 CAST(VALORSALDO AS VARCHAR(30)) FROM "
                                                     "FINCONTACORRENTESALDO WHERE FK_CONTACORRENTE = :C AND "
                                                     "CONCILIADO = :F AND DTSALDO <= :D ORDER BY DTSALDO DESC"),
                                      {{"C", conta}, {"F", QString::number(conciliado)}, {"D", data}});
    return linhas.isEmpty() ? QStringLiteral("0.0000") : linhas[0][0].toString();
}

// The balance a rebuild gives: the signed sum of the counted movements.
inline QString Refeito(TKxConnection* conexao, int conta, int conciliado, const QDate& data)
{
    const QString sql = conciliado == 0
        ? QStringLiteral("SELECT CAST(COALESCE(SUM(IIF(TIPOMOVTO = 'C', VALORMOVTO, -VALORMOVTO)), 0) AS "
                         "NUMERIC(18,4)) FROM FINMOVCTACORR WHERE FK_CONTACORRENTE = :C AND FK_SITUACAO IN (1, 2) "
                         "AND DTMOVTO <= :D")
        : QStringLiteral("SELECT CAST(COALESCE(SUM(IIF(TIPOMOVTO = 'C', VALORMOVTO, -VALORMOVTO)), 0) AS "
                         "NUMERIC(18,4)) FROM FINMOVCTACORR WHERE FK_CONTACORRENTE = :C AND FK_SITUACAO = 2 "
                         "AND COALESCE(DTCONCILIACAO, DTMOVTO) <= :D");
    const auto linhas = kxsql::Select(conexao, "SELECT CAST(X AS VARCHAR(30)) FROM (" + sql + ") T(X)",
                                      {{"C", conta}, {"D", data}});
    return linhas[0][0].toString();
}

// Every balance of the accounts, both kinds, on every day from `de` to `ate`,
// as "conta/kind/dd=value" of the days where stored and rebuilt differ.
inline QStringList Diferencas(TKxConnection* conexao, const QList<int>& contas, const QDate& de, const QDate& ate)
{
    QStringList diferencas;
    for (int conta : contas) {
        for (int conciliado = 0; conciliado <= 1; ++conciliado) {
            for (QDate dia = de; dia <= ate; dia = dia.addDays(1)) {
                const QString guardado = Guardado(conexao, conta, conciliado, dia);
                const QString refeito = Refeito(conexao, conta, conciliado, dia);
                if (guardado != refeito)
                    diferencas << QStringLiteral("%1/%2/%3: guardado %4, refeito %5")
                                      .arg(conta)
                                      .arg(conciliado)
                                      .arg(dia.toString("dd/MM"), guardado, refeito);
            }
        }
    }
    return diferencas;
}

// Every stored balance of the accounts, both kinds, on every day of the range.
inline QStringList Fotografia(TKxConnection* conexao, const QList<int>& contas, const QDate& de, const QDate& ate)
{
    QStringList saldos;
    for (int conta : contas)
        for (int conciliado = 0; conciliado <= 1; ++conciliado)
            for (QDate dia = de; dia <= ate; dia = dia.addDays(1))
                saldos << Guardado(conexao, conta, conciliado, dia);
    return saldos;
}

// The balance-rebuild patch: empty the table, then post every counted
// movement again through the procedure.
inline void RefazSaldos(TKxConnection* conexao)
{
    TKxTransacao tx(conexao);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM FINCONTACORRENTESALDO"));
    for (const kxsql::TRow& m : kxsql::Select(
             conexao, QStringLiteral("SELECT TIPOMOVTO, VALORMOVTO, DTMOVTO, FK_CONTACORRENTE, FK_SITUACAO, "
                                     "COALESCE(DTCONCILIACAO, DTMOVTO) FROM FINMOVCTACORR WHERE FK_SITUACAO IN (1, 2)"))) {
        kxsql::Exec(conexao, QStringLiteral("EXECUTE PROCEDURE SP_ATTSALDOCTACORR(:T, :V, :D, :C, '0')"),
                    {{"T", m[0]}, {"V", m[1]}, {"D", m[2]}, {"C", m[3]}});
        if (m[4].toInt() == 2)
            kxsql::Exec(conexao, QStringLiteral("EXECUTE PROCEDURE SP_ATTSALDOCTACORR(:T, :V, :D, :C, '1')"),
                        {{"T", m[0]}, {"V", m[1]}, {"D", m[5]}, {"C", m[3]}});
    }
    tx.Commit();
}

} // namespace razaotest
