// Note numbers: the next number of a series per company, taken under a row
// lock in the transaction that saves the note, never given twice.
#include "notadao.h"
#include "notasaida.h"
#include "notasaidadao.h"

#include "fbdatabase.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxschema.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs the action and returns the message of any EKxError it throws, or the fixed text "<no
// exception>" when it returns normally, so a test can compare the outcome as one string.
// Exceptions of other types are not caught and fail the test.
QString Erro(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Reads only the first column of the first row. A query with no rows gives a null QVariant, which
// the callers turn into -1, 0 or an empty string.
QVariant Valor(TKxConnection* conexao, const QString& sql, const QVariantMap& params = {})
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(conexao, sql, params);
    return linhas.isEmpty() ? QVariant() : linhas[0][0];
}

// An outgoing note (kind 4), or an incoming one (kind 3) issued by the
// company itself or not, numbered in a series of company 1.
void InsereNota(TKxConnection* conexao, qint64 chave, const QString& numero, const QString& serie,
                char tipo = '4', const char* emissaoPropria = "0")
{
    // The header row always belongs to company 1. The number is stored as text, exactly as given,
    // so padded and unpadded forms can be tested separately.
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, TIPODOCUMENTO) "
                               "VALUES (:CHAVE, 1, :NUMERO, :TIPO)"),
                {{QStringLiteral("CHAVE"), chave},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("TIPO"), QString(QLatin1Char(tipo))}});
    // Every note also gets a NOTA row tying it to its series. The number lookups and NUMERORECIBO
    // go through this table.
    kxsql::Exec(conexao, QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (:CHAVE, :SERIE)"),
                {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("SERIE"), serie}});
    // Kind '4' adds the outgoing-note row. Any other kind adds an incoming-note row with the
    // own-issue flag. In NumberInUse, flag "1" makes the number count as taken, while "0" leaves
    // it free.
    if (tipo == '4')
        kxsql::Exec(conexao, QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA) VALUES (:CHAVE)"),
                    {{QStringLiteral("CHAVE"), chave}});
    else
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, EMISSAOPROPRIA) VALUES (:CHAVE, :PROPRIA)"),
                    {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("PROPRIA"), QString::fromLatin1(emissaoPropria)}});
}

// Series "1" (NF-e), followed by series "2"; "3" has no counter; "RPS" numbers
// service receipts. Company 1 counts "1" from 41, "2" from 5, RPS from 17.
const QStringList kSeries{
    "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NFE', '55', '1')",
    "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, FK_SERIE) VALUES ('2', 'SEGUINTE', '1')",
    "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('3', 'SEM CONTADOR')",
    "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('RPS', 'RECIBOS')",
    "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) VALUES (1, 1, '1', 41)",
    "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) VALUES (2, 1, '2', 5)",
    "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
    "VALUES (3, 1, 'RPS', 17)",
};

// Because m_db is a member, gtest builds a new fixture and database object for every test. The
// counters therefore start from the seeded values each time: 41 for "1", 5 for "2" and 17 for
// "RPS".
class NumeracaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The series rows must exist before any test inserts notes or locks a counter. Company 1
        // matches the FK_EMPRESA used by the seed rows and by InsereNota.
        m_db.Execute(kSeries);
        RunTimeSession()->SetCompany(1);
    }

    TKxConnection* Conexao() const { return m_db.Connection(); }

    int Proxima(const QString& serie)
    {
        const QVariant valor =
            Valor(Conexao(), QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_EMPRESA = 1 "
                                            "AND FK_SERIENOTA = :SERIE"),
                  {{QStringLiteral("SERIE"), serie}});
        // Both a missing row and a NULL PROXIMANOTA give -1. For example, series "3" has no
        // counter row, so Proxima("3") is -1.
        return valor.isNull() ? -1 : valor.toInt();
    }

    qint64 UsadosDe(const QString& serie)
    {
        // Counts recorded numbers for the series across all companies. These rows come from
        // advancing a series or numbering a receipt, or from direct inserts in the tests.
        return Valor(Conexao(), QStringLiteral("SELECT COUNT(*) FROM FATNUMERONOTAUSADO WHERE FK_SERIENOTA = :SERIE"),
                     {{QStringLiteral("SERIE"), serie}})
            .toLongLong();
    }

    // The issuing protocol for the note `chave` of series "1", in one
    // transaction: lock, pass over numbers taken, number the note, advance.
    QString Emite(qint64 chave)
    {
        // The transaction is opened before anything else because the locking and advancing calls
        // refuse to run outside one. If anything throws before Commit, leaving the scope undoes
        // the note and the counter move together.
        TKxTransacao transacao(Conexao());
        // Locks the company-1 counter row of series "1". A second connection asking for the same
        // row waits until this transaction ends.
        std::unique_ptr<TKxDataSet> contador = TNotaSaidaDAO::SelecionaSerieComLock(1, QStringLiteral("1"));
        int n = contador->FieldByName(QStringLiteral("PROXIMANOTA"))->AsInteger();
        // Passes over numbers already taken. For example, with the counter at 41 and notes 000041
        // and 000042 already present, n goes 41, 42, 43 and stops at 43.
        while (TNotaSaidaDAO::NumeroJaUsado(1, QStringLiteral("1"), TNotaSaidaDAO::FormataNumero(n)))
            ++n;
        const QString numero = TNotaSaidaDAO::FormataNumero(n);
        // The note is written before the advance because the advance records the number against
        // this note key.
        InsereNota(Conexao(), chave, numero, QStringLiteral("1"));
        // Records the number for the note and moves the counter to one past it: 000043 leaves
        // PROXIMANOTA at 44.
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), numero, chave);
        transacao.Commit();
        return numero;
    }

    TKxTestDatabase m_db;
};

} // namespace

// Number 41 is held by an outgoing note and 42 by an incoming note of own issue. Both are skipped,
// so the first free number is 43.
TEST_F(NumeracaoTest, NumbersTakenByOwnIssueNotesArePassedOver)
{
    InsereNota(Conexao(), 501, QStringLiteral("000041"), QStringLiteral("1"));
    InsereNota(Conexao(), 502, QStringLiteral("000042"), QStringLiteral("1"), '3', "1");
    // A supplier's note with the next number takes nothing from our series.
    InsereNota(Conexao(), 503, QStringLiteral("000043"), QStringLiteral("1"), '3', "0");

    EXPECT_EQ(Emite(600), QStringLiteral("000043"));
    EXPECT_EQ(Proxima(QStringLiteral("1")), 44);
    // The used-number table stores NUMERO as a plain number, 43 rather than "000043", together
    // with the key of the note that took it.
    EXPECT_EQ(Valor(Conexao(), QStringLiteral("SELECT FK_PEDIDONOTA FROM FATNUMERONOTAUSADO "
                                              "WHERE FK_EMPRESA = 1 AND FK_SERIENOTA = '1' AND NUMERO = 43"))
                  .toLongLong(),
              600);
    EXPECT_EQ(Emite(601), QStringLiteral("000044"));
    EXPECT_EQ(Proxima(QStringLiteral("1")), 45);
}

// Number 44 exists only in series "2", so it is not taken in series "1". The recorded 60 has no
// note but still counts as used.
TEST_F(NumeracaoTest, NumberInUse)
{
    InsereNota(Conexao(), 501, QStringLiteral("000041"), QStringLiteral("1"));
    InsereNota(Conexao(), 502, QStringLiteral("000042"), QStringLiteral("1"), '3', "1");
    InsereNota(Conexao(), 503, QStringLiteral("000043"), QStringLiteral("1"), '3', "0");
    InsereNota(Conexao(), 504, QStringLiteral("000044"), QStringLiteral("2"));
    // An outgoing note keeps its number even when a supplier's note with the
    // same number is entered after it.
    InsereNota(Conexao(), 505, QStringLiteral("000050"), QStringLiteral("1"));
    InsereNota(Conexao(), 506, QStringLiteral("000050"), QStringLiteral("1"), '3', "0");
    kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO) "
                                          "VALUES (1, '1', 60)"));

    const struct {
        const char* numero;
        bool usado;
    } casos[] = {
        {"000041", true},  {"000042", true}, {"000043", false}, {"000044", false},
        {"000050", true},  {"000060", true}, {"60", true},      {"000061", false},
        {"ABC", false},
    };
    // The check compares numerically: "60" and "000060" both hit the recorded 60. A non-numeric
    // text such as "ABC" simply reports false instead of throwing.
    for (const auto& caso : casos)
        EXPECT_EQ(TNotaSaidaDAO::NumeroJaUsado(1, QStringLiteral("1"), QString::fromLatin1(caso.numero)), caso.usado)
            << caso.numero;
}

// GetProximoNumeroNota pads to six digits and trims the series key, so " 1 " reads the same row as
// "1". A NULL counter, a series without a row, or an unknown company all give "000000".
TEST_F(NumeracaoTest, NextNumberAndSeriesLookups)
{
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = NULL WHERE FK_SERIENOTA = '2'"));
    const struct {
        int empresa;
        const char* serie;
        const char* esperado;
    } casos[] = {
        {1, "1", "000041"}, {1, " 1 ", "000041"}, {1, "2", "000000"}, {1, "3", "000000"}, {99, "1", "000000"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TNotaSaidaDAO::GetProximoNumeroNota(caso.empresa, QString::fromLatin1(caso.serie)),
                  QString::fromLatin1(caso.esperado))
            << caso.empresa << "/" << caso.serie;
    // Padding never truncates: a seven-digit number keeps all seven digits.
    EXPECT_EQ(TNotaSaidaDAO::FormataNumero(1234567), QStringLiteral("1234567"));

    // The following series is the one whose FK_SERIE names the given series. Row "2" points at
    // "1", so the follower of "1" is "2", and nothing points at "2".
    EXPECT_EQ(TNotaSaidaDAO::GetSerieSeguinte(QStringLiteral("1")), QStringLiteral("2"));
    EXPECT_EQ(TNotaSaidaDAO::GetSerieSeguinte(QStringLiteral("2")), QString());

    std::unique_ptr<TKxDataSet> modelo = TNotaSaidaDAO::GetModeloSerie(QStringLiteral("1")).CriaQuery();
    modelo->Open();
    EXPECT_EQ(modelo->FieldByName(QStringLiteral("MODELODOCTO"))->Value().toString().trimmed(), QStringLiteral("55"));
    EXPECT_EQ(modelo->FieldByName(QStringLiteral("SERIE"))->Value().toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(TNotaDAO::GetModeloSerie(QStringLiteral("1")), QStringLiteral("55"));
    // A key containing a quote and a comment marker finds no series and gives an empty model
    // instead of an error.
    EXPECT_EQ(TNotaDAO::GetModeloSerie(QStringLiteral("X'--")), QString());
}

// With 41 held by a note and 42 recorded without one, the first free number is 43. This mirrors
// the skipping loop in Emite, done inside the DAO.
TEST_F(NumeracaoTest, NextFreeNumberUnderLock)
{
    InsereNota(Conexao(), 501, QStringLiteral("000041"), QStringLiteral("1"));
    kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO) "
                                          "VALUES (1, '1', 42)"));
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = NULL WHERE FK_SERIENOTA = '2'"));
    const struct {
        int empresa;
        const char* serie;
        const char* esperado;
    } casos[] = {
        {1, "1", "000043"}, {1, " 1 ", "000043"}, {1, "2", "000001"}, {99, "1", ""},
    };
    // Each case runs in its own transaction, which is destroyed without Commit, so any lock taken
    // is released before the next case.
    for (const auto& caso : casos) {
        TKxTransacao transacao(Conexao());
        // A NULL counter makes the free-number lookup start from 1, giving "000001", whereas
        // GetProximoNumeroNota shows "000000" for the same NULL. An unknown company gives an empty
        // string.
        EXPECT_EQ(TNotaSaidaDAO::ProximoNumeroLivreComLock(caso.empresa, QString::fromLatin1(caso.serie)),
                  QString::fromLatin1(caso.esperado))
            << caso.empresa << "/" << caso.serie;
    }
    // Reading it moves nothing.
    EXPECT_EQ(Proxima(QStringLiteral("1")), 41);
}

// Advancing from note 700, numbered 000123, moves series "1" to 124. It also sets the follower
// series "2" to 123, the number itself, even though "2" was at 5.
TEST_F(NumeracaoTest, AdvanceMovesTheSeriesAndTellsTheFollowingOne)
{
    InsereNota(Conexao(), 700, QStringLiteral("000123"), QStringLiteral("1"));
    {
        TKxTransacao transacao(Conexao());
        TNotaSaida nota;
        ASSERT_TRUE(nota.LoadByPk(700));
        TNotaSaidaDAO::AvancaNumeroSerie(&nota);
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("1")), 124);
    EXPECT_EQ(Proxima(QStringLiteral("2")), 123);

    // A number below the counter is recorded but never moves it back.
    InsereNota(Conexao(), 701, QStringLiteral("000010"), QStringLiteral("1"));
    {
        TKxTransacao transacao(Conexao());
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("000010"), 701);
        // The direct form takes its arguments in the order number, series, company, note key.
        // Number 20 is also below 124, so the counter stays put, but the number is recorded: 123,
        // 10 and 20 make three rows.
        TNotaSaidaDAO::AvancaNumeroSerieDireto(20, QStringLiteral("1"), 1, 702);
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("1")), 124);
    EXPECT_EQ(UsadosDe(QStringLiteral("1")), 3);

    // A series without a counter row still has its number recorded.
    {
        TKxTransacao transacao(Conexao());
        // Series "3" has no counter row, so nothing is moved. The used-number row is still
        // written.
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("3"), QStringLiteral("7"), 703);
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("3")), -1);
    EXPECT_EQ(UsadosDe(QStringLiteral("3")), 1);

    // A series named as its own follower is not set back to the number used.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATSERIENOTA SET FK_SERIE = '2' WHERE PK_SERIENOTA = '2'"));
    {
        TKxTransacao transacao(Conexao());
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("2"), QStringLiteral("000200"), 704);
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("2")), 201);
}

TEST_F(NumeracaoTest, NonNumericNumbersAreRefusedAndTheCounterStays)
{
    // The refused inputs include non-digits, empty and blank text, signs, zero in either form,
    // decimals, and values at or beyond the largest 32-bit int.
    for (const char* numero : {"12A", "ABC", "", "  ", "-5", "0", "000000", "1.5", "99999999999", "2147483647"}) {
        TKxTransacao transacao(Conexao());
        EXPECT_EQ(Erro([&] {
                      TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QString::fromLatin1(numero), 800);
                  }),
                  QStringLiteral("-Número de nota inválido para a série: ") + QString::fromLatin1(numero));
        EXPECT_EQ(Proxima(QStringLiteral("1")), 41) << numero;
        // Committing after each refusal shows that the failed call left nothing to commit: the
        // counter stays at 41 and no number is recorded.
        transacao.Commit();
    }
    for (int numero : {0, -3}) {
        TKxTransacao transacao(Conexao());
        // The direct form uses the same refusal text, with the number written by QString::number,
        // so -3 appears as "-3".
        EXPECT_EQ(Erro([&] { TNotaSaidaDAO::AvancaNumeroSerieDireto(numero, QStringLiteral("1"), 1, 800); }),
                  QStringLiteral("-Número de nota inválido para a série: ") + QString::number(numero));
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("1")), 41);
    EXPECT_EQ(UsadosDe(QStringLiteral("1")), 0);
}

// The direct advance used to swallow its failure and let the issue go on
// with the counter behind the note just numbered; now the failure reaches
// the caller, says what failed, and the caller's rollback leaves nothing.
TEST_F(NumeracaoTest, DirectAdvanceFailureReachesTheCallerWhoRollsBack)
{
    // The message is captured inside the scope, but checked only after the transaction has ended
    // without Commit.
    QString erro;
    {
        TKxTransacao transacao(Conexao());
        InsereNota(Conexao(), 850, QStringLiteral("000041"), QStringLiteral("1"));
        // A series key longer than the column: the server refuses the write.
        erro = Erro([&] { TNotaSaidaDAO::AvancaNumeroSerieDireto(41, QStringLiteral("SERIE-LONGA"), 1, 850); });
    }
    // The caller sees a message that names the failed save. The same rollback then removes the
    // note inserted earlier in the scope.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Houve um erro ao salvar o número da Nota. "))) << erro.toStdString();
    EXPECT_EQ(Valor(Conexao(), QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 850")).toInt(), 0);
    EXPECT_EQ(Valor(Conexao(), QStringLiteral("SELECT COUNT(*) FROM FATNUMERONOTAUSADO")).toInt(), 0);
    EXPECT_EQ(Proxima(QStringLiteral("1")), 41);
}

TEST_F(NumeracaoTest, ANumberIsNeverGivenToTwoNotes)
{
    // The first issue takes 41, since nothing is used yet, and leaves the counter at 42.
    EXPECT_EQ(Emite(900), QStringLiteral("000041"));
    const QString repetido = QStringLiteral("-O número 000041 da série 1 já foi usado por outra nota.");

    // A second note given the issued number (a counter set back by hand, an
    // issue that skipped the check): refused, and its whole issue undone.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 30 WHERE PK_SERIENOTAEMPRESA = 1"));
    {
        TKxTransacao transacao(Conexao());
        InsereNota(Conexao(), 901, QStringLiteral("000041"), QStringLiteral("1"));
        EXPECT_EQ(Erro([&] { TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("000041"), 901); }),
                  repetido);
        EXPECT_EQ(Erro([&] { TNotaSaidaDAO::AvancaNumeroSerieDireto(41, QStringLiteral("1"), 1, 901); }), repetido);
    }
    // The scope ended without Commit, so note 901 is gone. The counter keeps the hand-set 30
    // because the refused advance never moved it.
    EXPECT_EQ(Valor(Conexao(), QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 901")).toInt(), 0);
    EXPECT_EQ(Proxima(QStringLiteral("1")), 30);

    // The database itself refuses the pair, whoever writes it.
    EXPECT_NE(Erro([&] {
                  // This insert bypasses the DAO. The test only requires that the database raises
                  // some error for a second note on the same company, series and number.
                  kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, "
                                                        "NUMERO, FK_PEDIDONOTA) VALUES (1, '1', 41, 902)"));
              }),
              QStringLiteral("<no exception>"));

    // The note that holds the number may record it again (a reprint).
    {
        TKxTransacao transacao(Conexao());
        // Note 900 records "41" again and is accepted because it is the holder. The counter goes
        // from 30 to 42, one past the number.
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("41"), 900);
        transacao.Commit();
    }
    EXPECT_EQ(Proxima(QStringLiteral("1")), 42);

    // A number recorded with no note is claimed by the first note recording
    // it; a second note is refused.
    {
        TKxTransacao transacao(Conexao());
        // Called without a note key, this records 70 with no note. Note 903 then claims it by
        // advancing with its key.
        TNotaSaidaDAO::AvancaNumeroSerieDireto(70, QStringLiteral("1"), 1);
        InsereNota(Conexao(), 903, QStringLiteral("000070"), QStringLiteral("1"));
        TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("000070"), 903);
        transacao.Commit();
    }
    {
        TKxTransacao transacao(Conexao());
        // Note 904 is refused, and the message shows the number padded to 000070 even though it
        // was given as "70".
        EXPECT_EQ(Erro([&] { TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("70"), 904); }),
                  QStringLiteral("-O número 000070 da série 1 já foi usado por outra nota."));
    }
    // Nor is a recorded number without a note handed to a note while another
    // note carries it.
    {
        // The unowned 80 is recorded, then two notes carry 000080. Note 906 is refused because
        // note 905 already carries the number, although neither has claimed the record. Nothing is
        // committed here.
        TKxTransacao transacao(Conexao());
        TNotaSaidaDAO::AvancaNumeroSerieDireto(80, QStringLiteral("1"), 1);
        InsereNota(Conexao(), 905, QStringLiteral("000080"), QStringLiteral("1"));
        InsereNota(Conexao(), 906, QStringLiteral("000080"), QStringLiteral("1"));
        EXPECT_EQ(Erro([&] { TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("80"), 906); }),
                  QStringLiteral("-O número 000080 da série 1 já foi usado por outra nota."));
    }
}

TEST_F(NumeracaoTest, NumberingRefusesToRunOutsideATransaction)
{
    InsereNota(Conexao(), 950, QStringLiteral("000041"), QStringLiteral("1"));
    // The four calls that lock or write numbering state are each run with no transaction open.
    // Every one must throw a message naming the transaction that saves the note.
    const std::function<void()> acoes[] = {
        [] { TNotaSaidaDAO::SelecionaSerieComLock(1, QStringLiteral("1")); },
        [] { TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("000041"), 950); },
        [] { TNotaSaidaDAO::AvancaNumeroSerieDireto(41, QStringLiteral("1"), 1, 950); },
        [] { TNotaSaidaDAO::NumeraRPS(1, 950); },
    };
    for (const auto& acao : acoes)
        EXPECT_TRUE(Erro(acao).contains(QStringLiteral("dentro da transação que grava a nota")));
    // Counters and the used-number table are unchanged after the refusals, for both the note
    // series and the receipt series.
    EXPECT_EQ(Proxima(QStringLiteral("1")), 41);
    EXPECT_EQ(Proxima(QStringLiteral("RPS")), 17);
    EXPECT_EQ(UsadosDe(QStringLiteral("1")) + UsadosDe(QStringLiteral("RPS")), 0);
    // Only shown outside one: no lock is needed to show it.
    EXPECT_EQ(TNotaSaidaDAO::GetProximoNumeroNota(1, QStringLiteral("1")), QStringLiteral("000041"));
}

// Notes 960 to 962 are numbered in series "1". Their receipt numbers come from the separate RPS
// counter, which starts at 17.
TEST_F(NumeracaoTest, ServiceReceiptNumbers)
{
    InsereNota(Conexao(), 960, QStringLiteral("000041"), QStringLiteral("1"));
    InsereNota(Conexao(), 961, QStringLiteral("000042"), QStringLiteral("1"));
    InsereNota(Conexao(), 962, QStringLiteral("000043"), QStringLiteral("1"));
    const auto recibo = [&](qint64 chave) {
        return Valor(Conexao(), QStringLiteral("SELECT NUMERORECIBO FROM NOTA WHERE PK_PEDIDONOTA = :CHAVE"),
                     {{QStringLiteral("CHAVE"), chave}});
    };
    // 18 was taken by an earlier issue: passed over.
    kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO, "
                                          "FK_PEDIDONOTA) VALUES (1, 'RPS', 18, 1)"));
    {
        TKxTransacao transacao(Conexao());
        TNotaSaida nota;
        ASSERT_TRUE(nota.LoadByPk(960));
        // NumeraRPS returns the receipt number it gave and writes it to NOTA.NUMERORECIBO. The
        // first receipt takes 17; the second passes over the recorded 18 and takes 19, leaving the
        // counter at 20.
        EXPECT_EQ(TNotaSaidaDAO::NumeraRPS(&nota), 17);
        EXPECT_EQ(TNotaSaidaDAO::NumeraRPS(1, 961), 19);
        transacao.Commit();
    }
    // A note not saved gets no number, and the counter does not move for it.
    {
        TKxTransacao transacao(Conexao());
        // Key 99999 has no saved note, so the call throws. The scope ends without Commit, so the
        // counter stays at 20.
        EXPECT_TRUE(Erro([] { TNotaSaidaDAO::NumeraRPS(1, 99999); }).contains(QStringLiteral("não está gravada")));
    }
    EXPECT_EQ(recibo(960).toString(), QStringLiteral("17"));
    EXPECT_EQ(recibo(961).toString(), QStringLiteral("19"));
    EXPECT_EQ(Proxima(QStringLiteral("RPS")), 20);

    // No number when the counter is not above 0, or when there is no row.
    for (const char* estado : {"UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 0 WHERE PK_SERIENOTAEMPRESA = 3",
                               "UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = NULL WHERE PK_SERIENOTAEMPRESA = 3",
                               "DELETE FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 3"}) {
        kxsql::Exec(Conexao(), QString::fromLatin1(estado));
        TKxTransacao transacao(Conexao());
        EXPECT_EQ(TNotaSaidaDAO::NumeraRPS(1, 962), 0) << estado;
        transacao.Commit();
        EXPECT_TRUE(recibo(962).isNull()) << estado;
    }
}

// A second workstation asking for the counter while the first holds it waits
// for the first to end, then reads the number the first left, not the one it
// found when it started waiting.
TEST_F(NumeracaoTest, SecondWorkstationWaitsAndReadsTheAdvancedNumber)
{
    // The second connection is used only by the thread and stands for another workstation on the
    // same database.
    TKxConnection* segunda = m_db.NewConnection();
    InsereNota(Conexao(), 980, QStringLiteral("000041"), QStringLiteral("1"));

    // Read inside a transaction, the next number is locked like the counter row.
    Conexao()->StartTransaction();
    // Reading the next number inside a transaction takes the counter lock, so the thread below has
    // to wait.
    ASSERT_EQ(TNotaSaidaDAO::GetProximoNumeroNota(1, QStringLiteral("1")), QStringLiteral("000041"));

    // The thread writes lida and terminou, and the main thread reads them, so both are atomic. The
    // error text is read only after join, which orders it.
    std::atomic<int> lida{-1};
    std::atomic<bool> terminou{false};
    QString erro;
    std::thread estacao([&] {
        try {
            segunda->StartTransaction();
            // This blocks on the row lock until the main connection commits. The thread then sees
            // the advanced counter, 42, not the 41 shown before.
            std::unique_ptr<TKxDataSet> outro = TNotaSaidaDAO::SelecionaSerieComLock(1, QStringLiteral("1"), segunda);
            lida = outro->FieldByName(QStringLiteral("PROXIMANOTA"))->AsInteger();
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
            // The rollback after an error is wrapped so that a second failure cannot escape the
            // thread, which would terminate the process.
            try {
                segunda->Rollback();
            } catch (const EKxError&) {
            }
        }
        terminou = true;
    });
    // Without the lock it would have read 41 at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // After 400 ms the thread must still be blocked. Committing first releases it.
    EXPECT_FALSE(terminou);
    TNotaSaidaDAO::AvancaNumeroSerie(1, QStringLiteral("1"), QStringLiteral("000041"), 980);
    Conexao()->Commit();
    // The follower's counter is the number itself, even where it would go back.
    EXPECT_EQ(Proxima(QStringLiteral("2")), 41);
    estacao.join();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(lida, 42);
}

// ---------------------------------------------------------------------------
// Workstations issuing at once

namespace {

// One committed issue: the note number and the receipt number it received.
struct TEmissao {
    int numero = 0;
    int recibo = 0;
};

// Eight workstations, each on its own connection and thread, issue notes of
// one company and series at once; every third issue is rolled back on
// purpose after it has taken its numbers. Returns what was committed.
std::vector<TEmissao> OitoEstacoes(const TFbConnectParams& params, int notasPorEstacao, QStringList& erros)
{
    // The station count also appears as the literal 8 in Gravadas. The two must stay equal for the
    // expected totals to match.
    constexpr int kEstacoes = 8;
    std::mutex guarda;
    std::vector<TEmissao> gravadas;
    std::atomic<int> prontas{0};
    // Each station builds and opens its own connection, so the stations take real row locks
    // against each other, not inside one session.
    const auto estacao = [&](int indice) {
        TKxConnection conexao;
        conexao.SetServer(params.Server);
        conexao.SetDataBase(params.Database);
        conexao.SetUserName(params.UserName);
        conexao.SetPassword(params.Password);
        try {
            conexao.Open();
        } catch (const EKxError& e) {
            std::lock_guard<std::mutex> lock(guarda);
            erros << e.Message();
            ++prontas;
            return;
        }
        // A spin barrier: no station starts issuing until all eight have connected, so the issues
        // overlap as much as possible.
        ++prontas;
        while (prontas < kEstacoes)
            std::this_thread::yield();
        for (int i = 0; i < notasPorEstacao; ++i) {
            // The rollback pattern varies by station. Station 0 rolls back issues 2 and 5, and
            // station 1 rolls back issues 1 and 4, so some rollback is happening at most moments.
            const bool desfaz = (i + indice) % 3 == 2;
            try {
                conexao.StartTransaction();
                std::unique_ptr<TKxDataSet> contador =
                    TNotaSaidaDAO::SelecionaSerieComLock(1, QStringLiteral("1"), &conexao);
                int n = contador->FieldByName(QStringLiteral("PROXIMANOTA"))->AsInteger();
                while (TNotaSaidaDAO::NumeroJaUsado(1, QStringLiteral("1"), TNotaSaidaDAO::FormataNumero(n), &conexao))
                    ++n;
                // The note key is taken from the connection's NextID for PEDIDONOTA, so each
                // station inserts a note key of its own.
                const qint64 chave = conexao.NextID(QStringLiteral("PEDIDONOTA"), false);
                InsereNota(&conexao, chave, TNotaSaidaDAO::FormataNumero(n), QStringLiteral("1"));
                // The direct advance records the number and moves the counter while the lock is
                // held. A rollback undoes both, and the next issue gets the same number again,
                // which is why the committed sequence has no gaps.
                TNotaSaidaDAO::AvancaNumeroSerieDireto(n, QStringLiteral("1"), 1, chave, &conexao);
                const int recibo = TNotaSaidaDAO::NumeraRPS(1, chave, &conexao);
                if (desfaz) {
                    // A rolled-back issue has taken both a note number and a receipt, and gives
                    // both back.
                    conexao.Rollback();
                } else {
                    conexao.Commit();
                    // Only committed issues are pushed, under the mutex shared with the error
                    // list.
                    std::lock_guard<std::mutex> lock(guarda);
                    gravadas.push_back({n, recibo});
                }
            } catch (const EKxError& e) {
                // After any failure the transaction is rolled back, ignoring errors from the
                // rollback itself. The station records the message and moves on to its next issue.
                try {
                    conexao.Rollback();
                } catch (const EKxError&) {
                }
                std::lock_guard<std::mutex> lock(guarda);
                erros << e.Message();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kEstacoes; ++i)
        threads.emplace_back(estacao, i);
    for (std::thread& t : threads)
        t.join();
    return gravadas;
}

// Committed numbers and receipts run 1, 2, 3, ... with no repeat and no gap,
// the counters stand right after them, and each is recorded once.
void ConfereSequencias(TKxConnection* conexao, std::vector<TEmissao> gravadas, int esperadas)
{
    // The vector is taken by value so it can be sorted here. A size mismatch stops this function
    // before the per-index checks read past the end.
    ASSERT_EQ(int(gravadas.size()), esperadas);
    std::vector<int> numeros, recibos;
    for (const TEmissao& e : gravadas) {
        numeros.push_back(e.numero);
        recibos.push_back(e.recibo);
    }
    std::sort(numeros.begin(), numeros.end());
    std::sort(recibos.begin(), recibos.end());
    // After sorting, number i must equal i + 1. Any repeat or gap breaks the run from 1.
    for (int i = 0; i < esperadas; ++i) {
        EXPECT_EQ(numeros[i], i + 1);
        EXPECT_EQ(recibos[i], i + 1);
    }
    const auto valor = [&](const char* sql) { return Valor(conexao, QString::fromLatin1(sql)).toInt(); };
    // Both counters start at 1, so after n committed issues each must stand at n + 1.
    EXPECT_EQ(valor("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = '1'"), esperadas + 1);
    EXPECT_EQ(valor("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'RPS'"), esperadas + 1);
    // Each committed issue records two numbers, its note number and its receipt. Rolled-back
    // issues must leave no rows.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FATNUMERONOTAUSADO"), 2 * esperadas);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO) FROM PEDIDONOTA"), esperadas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA WHERE NUMERORECIBO IS NOT NULL"), esperadas);
}

// Per workstation, the issues kept: those not rolled back on purpose.
int Gravadas(int notasPorEstacao)
{
    // Counts kept issues with the same rule as OitoEstacoes. For 6 notes, any six consecutive
    // values of i + indice contain two that are 2 mod 3, so each station keeps 4, giving 32. For 9
    // notes each keeps 6, giving 48.
    int total = 0;
    for (int indice = 0; indice < 8; ++indice)
        for (int i = 0; i < notasPorEstacao; ++i)
            total += (i + indice) % 3 == 2 ? 0 : 1;
    return total;
}

// Starts both the note series and the receipt series at 1, as ConfereSequencias expects.
const QStringList kContadoresDoZero{
    "UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 1 WHERE FK_SERIENOTA IN ('1', 'RPS')",
};

} // namespace

TEST_F(NumeracaoTest, EightWorkstationsEmbeddedNeverShareANumber)
{
    // The counters are reset after SetUp has seeded 41 and 17.
    m_db.Execute(kContadoresDoZero);
    TFbConnectParams params;
    // No server is set, so each station opens the fixture's database file by path as SYSDBA, with
    // no password assigned.
    params.Database = m_db.Path();
    params.UserName = QStringLiteral("SYSDBA");
    constexpr int kNotas = 6;
    QStringList erros;
    const std::vector<TEmissao> gravadas = OitoEstacoes(params, kNotas, erros);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    ConfereSequencias(Conexao(), gravadas, Gravadas(kNotas));
}

TEST(NumeracaoServidor, EightWorkstationsThroughTheServerNeverShareANumber)
{
    // This test runs only against a server named in the environment; otherwise it is skipped. It
    // needs its own database, so it uses plain TEST without the fixture.
    const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
    const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";

    TFbConnectParams params;
    params.Server = server;
    // A UUID in the file name keeps concurrent or repeated runs from sharing a database on the
    // server.
    params.Database = dir + QStringLiteral("/numeracao-") + QUuid::createUuid().toString(QUuid::Id128) +
                      QStringLiteral(".fdb");
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    TKxSchema::CreateDatabase(params, false);
    {
        // principal is installed as the default connection only inside this block. The default is
        // cleared before principal is destroyed at the block's end.
        TKxConnection::SetDefault(nullptr);
        TKxConnection principal;
        TKxConnection::SetDefault(&principal);
        principal.SetServer(params.Server);
        principal.SetDataBase(params.Database);
        principal.SetUserName(params.UserName);
        principal.SetPassword(params.Password);
        // Seeds the series and their counters, then resets the note and receipt counters to 1, on
        // the new database.
        for (const QString& sql : kSeries + kContadoresDoZero)
            kxsql::Exec(&principal, sql);

        constexpr int kNotas = 9;
        QElapsedTimer tempo;
        tempo.start();
        QStringList erros;
        const std::vector<TEmissao> gravadas = OitoEstacoes(params, kNotas, erros);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        ConfereSequencias(&principal, gravadas, Gravadas(kNotas));
        // All 72 issues, 8 stations of 9 each, must finish within 30 seconds.
        EXPECT_LT(tempo.elapsed(), 30000);
        principal.Close();
        TKxConnection::SetDefault(nullptr);
    }
    // The test database is attached again and dropped, so the server directory does not keep one
    // file per run.
    TFbDatabase cleanup;
    cleanup.Attach(params);
    cleanup.Drop();
}
