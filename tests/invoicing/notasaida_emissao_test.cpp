// Issuing an outgoing note: numbered under the series lock, billed whole
// (stock, titles, billed quantities, commissions, counter) or not at all,
// with the questions and the print dialog asked before anything is written.
#include "emissao_fixture.h"

#include "kxsql.h"

#include <functional>

namespace {

using TEmissao = std::function<void(TNotaSaida*)>;

TEST_F(EmissaoTest, IssueBillsEveryPartOfTheNoteInOneGo)
{
    NotaPronta(1, 1, 3);
    auto nota = Carrega(1);
    Emite(nota.get());

    EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 2);
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero), QStringLiteral("000041"));
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS || ':' || P.NUMERO || ':' || N.DATAEMISSAO || ':' || S.DATASAIDA "
                    "FROM NOTASAIDA S JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA "
                    "JOIN NOTA N ON N.PK_PEDIDONOTA = S.PK_PEDIDONOTA WHERE S.PK_PEDIDONOTA = 1"),
              QStringLiteral("2:000041:2026-03-10:2026-03-10"));
    EXPECT_EQ(Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1"), QStringLiteral("42"));
    EXPECT_EQ(Texto("SELECT NUMERO || '/' || FK_PEDIDONOTA FROM FATNUMERONOTAUSADO"), QStringLiteral("41/1"));
    EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || CAST(SUM(QUANTSAIDA) AS INTEGER) FROM FATMOVESTOQUE M "
                    "JOIN ITEMNOTAMOVESTOQUELINK L ON L.FK_MOVESTOQUE = M.PK_MOVESTOQUE"),
              QStringLiteral("3/6"));
    EXPECT_EQ(Titulos(1), QStringLiteral("60.00|60.00|60.00"));
    EXPECT_EQ(Texto("SELECT CAST(SUM(QUANTFATURADA) AS INTEGER) FROM ITEMPEDIDO WHERE PK_ITEMPEDIDONOTA > 5000000"),
              QStringLiteral("6"));
    EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || SUM(VALORCREDITO) FROM FATCOMISSAO"), QStringLiteral("1/9.00"));
}

TEST_F(EmissaoTest, StatusGatesOfEachEntryPoint)
{
    const TEmissao faturarComNumero = [this](TNotaSaida* n) { Emite(n); };
    const TEmissao imprimir = [](TNotaSaida* n) { TNotaSaidaFacade::Imprimir(n); };
    const TEmissao imprimirComData = [](TNotaSaida* n) {
        TNotaSaidaFacade::ImprimirComData(n, QString(), QString(), QString(), -2, QDate(2026, 3, 10));
    };
    const QString naoFatura = QString::fromUtf8("-Status da nota não permite faturamento!");
    const QString naoImprime = QString::fromUtf8("-Status da Nota não permite impressão!");
    const QString prefixo = QStringLiteral("Erro no faturamento da NF. ");
    struct Caso {
        const char* Nome;
        int Status;
        TEmissao Emissao;
        QString Erro;  // empty: issued
    };
    const QVector<Caso> casos = {
        {"typed, NF-e screen", 1, faturarComNumero, {}},
        {"from the billing wizard, NF-e screen", 9, faturarComNumero, {}},
        {"typed, print action answered No", 1, imprimir, {}},
        {"from the billing wizard, batch print", 9, imprimirComData, {}},
        // An issued note passed the print check and was billed a second time.
        {"issued, NF-e screen", 2, faturarComNumero, prefixo + naoFatura},
        {"issued, print action", 2, imprimir, naoFatura},
        {"issued, batch print", 2, imprimirComData, naoFatura},
        {"cancelled after billing, print action", 4, imprimir, naoImprime},
        {"cancelled before billing, batch print", 10, imprimirComData, naoImprime},
        {"cancelled after billing, NF-e screen", 4, faturarComNumero, prefixo + naoFatura},
        {"cancelled before billing, NF-e screen", 10, faturarComNumero, prefixo + naoFatura},
    };
    int chave = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        NotaPronta(++chave, caso.Status, 1);
        auto nota = Carrega(chave);
        const QString antes = Retrato();
        EXPECT_EQ(MensagemDe([&] { caso.Emissao(nota.get()); }),
                  caso.Erro.isEmpty() ? QStringLiteral("<no exception>") : caso.Erro);
        if (caso.Erro.isEmpty()) {
            EXPECT_EQ(Texto(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1")
                                .arg(chave)),
                      QStringLiteral("2"));
        } else {
            EXPECT_EQ(Retrato(), antes);
            EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), caso.Status);
        }
    }
}

TEST_F(EmissaoTest, NumbersAlreadyTakenInTheSeriesAreSkipped)
{
    struct Caso {
        const char* Nome;
        QStringList Ocupados;  // "S" outgoing, "P" own-issue incoming, "F" a supplier's note, then the number
        const char* Numero;
        const char* Proxima;
    };
    const QVector<Caso> casos = {
        {"outgoing 41 and own-issue incoming 42", {"S000041", "P000042"}, "000043", "44"},
        {"a supplier's note 41 does not take the number", {"F000041"}, "000041", "42"},
        {"none", {}, "000041", "42"},
    };
    int chave = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 41", "DELETE FROM FATNUMERONOTAUSADO",
                      "UPDATE PEDIDONOTA SET NUMERO = 'X' || PK_PEDIDONOTA WHERE PK_PEDIDONOTA <> 500"});
        for (const QString& ocupado : caso.Ocupados) {
            const int pk = ++chave;
            const QChar tipo = ocupado.at(0);
            if (tipo == QLatin1Char('S')) {
                InsereNota(pk, true, {{QStringLiteral("NUMERO"), ocupado.mid(1)}}, 2);
            } else {
                InsereNota(pk, false, {{QStringLiteral("NUMERO"), ocupado.mid(1)}}, 2);
                if (tipo == QLatin1Char('P'))
                    m_db.Execute({QStringLiteral("UPDATE NOTAENTRADA SET EMISSAOPROPRIA = '1' WHERE PK_PEDIDONOTA = %1")
                                      .arg(pk)});
            }
        }
        NotaPronta(++chave, 1, 1);
        auto nota = Carrega(chave);
        Emite(nota.get());
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero), QString::fromLatin1(caso.Numero));
        EXPECT_EQ(Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 1"),
                  QString::fromLatin1(caso.Proxima));
    }
}

TEST_F(EmissaoTest, PrintDialogIsAskedBeforeAnythingIsWrittenAndCancellingChangesNothing)
{
    NotaPronta(1);
    auto nota = Carrega(1);
    bool emTransacao = true;
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& selecao) {
        emTransacao = m_db.Connection()->InTransaction();
        EXPECT_EQ(selecao.NextNumber, QStringLiteral("000041"));
        EXPECT_EQ(selecao.GroupName, QStringLiteral("NF SAIDA (COMPLETO)"));
        return false;
    });
    m_dialogo->Answer(IDYES);
    const QString antes = Retrato();
    EXPECT_FALSE(TNotaSaidaFacade::Imprimir(nota.get()));
    EXPECT_FALSE(emTransacao);
    EXPECT_EQ(m_dialogo->Texts().last(), QString::fromUtf8("-Impressão cancelada!"));
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 1);
}

TEST_F(EmissaoTest, NoPrintingStillIssuesAndMovesTheFollowingSeries)
{
    // Series "2" follows series "1": it is told the number just issued.
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, FK_SERIE) VALUES ('2', 'DOIS', '1', '1')",
                  "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
                  "VALUES (2, 1, '2', 7)",
                  "UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 120 WHERE PK_SERIENOTAEMPRESA = 1"});
    NotaPronta(1);
    auto nota = Carrega(1);
    bool nfse = false;
    TNotaSaidaFacade::Hooks.EnviaNFSe = [&](TNotaSaida*) { nfse = true; };
    m_dialogo->Answer(IDNO);
    EXPECT_TRUE(TNotaSaidaFacade::Imprimir(nota.get()));
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero), QStringLiteral("000120"));
    EXPECT_EQ(Texto("SELECT LIST(PROXIMANOTA, ',') FROM (SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                    "WHERE FK_SERIENOTA IN ('1', '2') ORDER BY PK_SERIENOTAEMPRESA)"),
              QStringLiteral("121,120"));
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
    EXPECT_FALSE(nfse) << "not a service note";
}

// A failure after any step of the issue leaves the database as it was and
// the note as stored; the same note is issued once the cause is gone.
TEST_F(EmissaoTest, FailureAfterAnyStepOfTheIssueLeavesNothingBehind)
{
    struct Passo {
        const char* Nome;
        const char* Tabela;
        const char* Evento;
    };
    const QVector<Passo> passos = {
        {"series counter locked", "FATSERIENOTAEMPRESA", "BEFORE UPDATE"},
        {"note stamped and numbered", "PEDIDONOTA", "BEFORE UPDATE"},
        {"status", "NOTASAIDA", "BEFORE UPDATE"},
        {"stock", "FATMOVESTOQUE", "BEFORE INSERT"},
        {"average cost", "FATPRECOMEDIO", "BEFORE INSERT"},
        {"titles", "FINCREC", "BEFORE INSERT"},
        {"billed quantities", "ITEMPEDIDO", "BEFORE UPDATE"},
        {"commission forecasts", "FATCOMISSAO", "BEFORE INSERT"},
        {"number recorded as used", "FATNUMERONOTAUSADO", "BEFORE INSERT"},
    };
    m_db.Execute({"CREATE EXCEPTION E_FALHA_TESTE 'falha injetada'"});
    NotaPronta(1, 1, 2);
    auto nota = Carrega(1);
    const QString antes = Retrato();
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        m_db.Execute({QStringLiteral("CREATE TRIGGER T_FALHA_TESTE FOR %1 ACTIVE %2 POSITION 0 AS BEGIN "
                                     "EXCEPTION E_FALHA_TESTE; END")
                          .arg(QString::fromLatin1(passo.Tabela), QString::fromLatin1(passo.Evento))});
        const QString erro = MensagemDe([&] { Emite(nota.get()); });
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro no faturamento da NF. "))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QStringLiteral("falha injetada"))) << erro.toStdString();
        EXPECT_EQ(Retrato(), antes);
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 1);
        m_db.Execute({"DROP TRIGGER T_FALHA_TESTE"});
    }
    Emite(nota.get());
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero), QStringLiteral("000041"));
    EXPECT_EQ(Titulos(1), QStringLiteral("40.00|40.00|40.00"));
}

// The occurrences run after the commit: their failure is a warning, the
// note stays issued.
TEST_F(EmissaoTest, FailingOccurrenceAfterTheCommitLeavesTheNoteIssued)
{
    m_db.Execute({"CREATE EXCEPTION E_FALHA_TESTE 'tarefa recusada'",
                  "UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (35, 'NOTA EMITIDA') "
                  "MATCHING (PK_OCORRENCIATIPO)",
                  "UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) "
                  "VALUES (35, '1', 0, 1) MATCHING (FK_OCORRENCIATIPO)",
                  "CREATE TRIGGER T_FALHA_TESTE FOR WFTAREFA ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                  "EXCEPTION E_FALHA_TESTE; END"});
    NotaPronta(1);
    auto nota = Carrega(1);
    EXPECT_EQ(MensagemDe([&] { Emite(nota.get()); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(Texto("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 1"), QStringLiteral("2"));
    ASSERT_GT(m_dialogo->Count(), 0);
    EXPECT_TRUE(m_dialogo->Last().Text.startsWith(QString::fromUtf8("A nota 000041 foi emitida, mas")))
        << m_dialogo->Last().Text.toStdString();
}

} // namespace
