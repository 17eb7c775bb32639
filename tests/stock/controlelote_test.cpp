// Stock lots of a document: entries create or relocate lots, exits take from
// balances summed from the movements, transfers move lots by the setting,
// the serial numbers of an outgoing note become one note message, and an
// exit above the lot's balance read under its lock is refused.
#include "controlelote_fixture.h"

#include "prodcontrolelotedao.h"

TEST_F(ControleLoteTest, EntriesCreateLotsOrFindTheSameLotByInternalNumbering)
{
    struct Caso {
        const char* Interno;  // GerarNumLoteInterno
        const char* Lotes;
        int NumerosInternos;
    };
    // With setting 0, lot A typed at place 1 and again at place 2 yields two lots and no internal
    // numbers. With setting 1, the second entry finds the same lot and moves it, leaving only A@2
    // and one internal number.
    const Caso casos[] = {
        {"0", "A@1 A@2", 0},
        {"1", "A@2", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Interno);
        // Empties the tables so each case starts with no lots and can reuse documents 100 and 101.
        m_db.Execute({"DELETE FROM FATMOVCTRLLOTE", "DELETE FROM FATPRODCTRLLOTE", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM PEDIDONOTA"});
        Config("GERARNUMLOTEINTERNO", caso.Interno);
        Documento(100, 21, "1");
        Documento(101, 22, "1");
        for (const int documento : {100, 101}) {
            TProdControleLoteHandle handle;
            handle.CarregaItens("E", "NE", documento, nullptr, nullptr, nullptr, false);
            // An entry loads no existing lots to choose from; lots come only from typing.
            EXPECT_EQ(handle.Lotes()->RecordCount(), 0);
            Digita(handle, "A", documento == 100 ? 1 : 2, "1");
            handle.GravaMovimentos("E", "NE", documento, false);
        }
        EXPECT_EQ(Lotes(), QString::fromLatin1(caso.Lotes));
        // Counts lots whose internal number has the generated form: 0 with setting 0, 1 with
        // setting 1.
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATPRODCTRLLOTE WHERE NUMLOTEINTERNO SIMILAR TO 'BB981516[0-9]{7}'"),
                  QString::number(caso.NumerosInternos));
        // Either way there is one entry of 1 per document, so two in all.
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATMOVCTRLLOTE WHERE TIPO = 'E' AND QTDE = 1"), "2");
        // Created empty: the column is never the balance.
        EXPECT_EQ(Texto("SELECT MAX(QTDEDISPONIVEL) FROM FATPRODCTRLLOTE"), "0.000000");
        // No warranty typed: a year from today.
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATPRODCTRLLOTE WHERE DATAGARANTIA = CURRENT_DATE + 365"),
                  QString::number(caso.NumerosInternos ? 1 : 2));
    }
}

TEST_F(ControleLoteTest, AnExitTakesFromTheBalanceOfTheMovementsOnly)
{
    struct Caso {
        const char* Nome;
        const char* Saida;
        const char* Saldo;
        const char* Movimento;
    };
    // Lot of balance 5 with a column of 7. An exit of 3 leaves 2.0000, and an exit of "2.5" leaves
    // 2.5000, which shows the decimal point is read as one.
    const Caso casos[] = {
        {"3 of 5", "3", "2.0000", "NS S 3.0000"},
        {"a fraction, with a decimal point", "2.5", "2.5000", "NS S 2.5000"},
    };
    // Pre-incremented, so the cases use documents 201 and 202.
    int documento = 200;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM FATMOVCTRLLOTE", "DELETE FROM FATPRODCTRLLOTE"});
        Lote(1, "L1", 1, "5", "7");
        Documento(++documento, 20, caso.Saida);
        TProdControleLoteHandle handle;
        handle.CarregaItens("S", "NS", documento, nullptr, nullptr, nullptr, false);
        ASSERT_EQ(handle.Lotes()->RecordCount(), 1);
        // The offered 5.0000 (TKxDecimal(50000, 4)) comes from the movements and not from the
        // column's 7.
        EXPECT_EQ(handle.Lotes()->FieldByName("qtdeDisp")->AsBCD(), TKxDecimal(50000, 4));
        EXPECT_EQ(handle.Itens()->FieldByName("qtde")->AsBCD(), TKxDecimal::FromDouble(QString::fromLatin1(caso.Saida).toDouble(), 4));
        Escolhe(handle, "L1", caso.Saida);
        // As these checks show, a third argument of 1 sums the chosen quantity (3 or 2.5), while 2
        // sums the offered balance (5).
        EXPECT_EQ(handle.TotalLotes("LT", 1, 1), TKxDecimal::FromDouble(QString::fromLatin1(caso.Saida).toDouble(), 4));
        EXPECT_EQ(handle.TotalLotes("LT", 1, 2), TKxDecimal(50000, 4));
        handle.GravaMovimentos("S", "NS", documento, false);
        EXPECT_EQ(Saldo(1), QString::fromLatin1(caso.Saldo));
        EXPECT_EQ(Movimentos(1), QStringLiteral("NE E 5.0000|") + QString::fromLatin1(caso.Movimento));
        // Saving movements leaves QTDEDISPONIVEL at 7.
        EXPECT_EQ(Texto("SELECT QTDEDISPONIVEL FROM FATPRODCTRLLOTE WHERE PK_PRODCTRLLOTE = 1"), "7.000000");
    }
    // A lot without balance is not offered.
    m_db.Execute({"DELETE FROM FATMOVCTRLLOTE", "DELETE FROM FATPRODCTRLLOTE"});
    // The lot has balance 0. Reloading document 202 then offers no rows.
    Lote(1, "L1", 1, "0");
    TProdControleLoteHandle handle;
    handle.CarregaItens("S", "NS", documento, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(handle.Lotes()->RecordCount(), 0);
}

TEST_F(ControleLoteTest, TransfersMoveTheLotAsTheSettingSays)
{
    struct Caso {
        const char* Cria;  // CriaLoteNaTransfEstq
        const char* Lotes;
        const char* MovimentosOrigem;
        const char* MovimentosDestino;  // of the lot made at place 2, when any
    };
    // Setting 0 moves lot T to place 2 and puts both the exit and the entry on lot 1. Setting 1
    // keeps T at 1 with the exit and makes a new lot at 2 holding the entry. Setting 2 keeps T at
    // 1 with both movements.
    const Caso casos[] = {
        {"0", "T@2", "NE E 5.0000|NS S 2.5000|NS E 2.5000", ""},
        {"1", "T@1 T@2", "NE E 5.0000|NS S 2.5000", "NS E 2.5000"},
        {"2", "T@1", "NE E 5.0000|NS S 2.5000|NS E 2.5000", ""},
    };
    int documento = 300;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Cria);
        m_db.Execute({"DELETE FROM FATMOVCTRLLOTE", "DELETE FROM FATPRODCTRLLOTE"});
        Config("CRIALOTENATRANSFESTQ", caso.Cria);
        Lote(1, "T", 1, "5");
        Documento(++documento, 23, "2.5");
        TProdControleLoteHandle handle;
        handle.CarregaItens("S", "NS", documento, nullptr, nullptr, nullptr, false);
        // With the last argument false, the transfer loads as a single item; the two-direction
        // test below loads it as two.
        ASSERT_EQ(handle.Itens()->RecordCount(), 1);
        Escolhe(handle, "T", "2.5");
        handle.GravaMovimentos("S", "NS", documento, false);
        EXPECT_EQ(Lotes(), QString::fromLatin1(caso.Lotes));
        EXPECT_EQ(Movimentos(1), QString::fromLatin1(caso.MovimentosOrigem));
        const QString destino = Texto("SELECT MAX(PK_PRODCTRLLOTE) FROM FATPRODCTRLLOTE WHERE PK_PRODCTRLLOTE <> 1");
        EXPECT_EQ(destino == QLatin1String("<none>") ? QString() : Movimentos(destino.toLongLong()),
                  QString::fromLatin1(caso.MovimentosDestino));
        if (QLatin1String(caso.Cria) == QLatin1String("1")) {
            // The created lot takes the origin's warranty of 2027-05-01 instead of the one-year
            // default.
            EXPECT_EQ(Texto(QStringLiteral("SELECT DATAGARANTIA FROM FATPRODCTRLLOTE WHERE PK_PRODCTRLLOTE = %1")
                                .arg(destino)),
                      "2027-05-01");
        }
    }
}

TEST_F(ControleLoteTest, NewSerialsOfAnOutgoingNoteMakeOneMessageAndARelocationNone)
{
    Config("GERARNUMLOTEINTERNO", "1");
    Lote(1, "OLD", 2, "1");
    Documento(400, 21, "4");
    TProdControleLoteHandle handle;
    // An entry on an outgoing note ("NS"). The lot OLD already exists at place 2 with balance 1.
    handle.CarregaItens("E", "NS", 400, nullptr, nullptr, nullptr, false);
    for (const char* numero : {"S1", "S2", "OLD", "S3"})
        Digita(handle, numero, 1, "1");
    handle.GravaMovimentos("E", "NS", 400, false);

    QStringList internos;
    for (const kxsql::TRow& linha :
         kxsql::Select(m_db.Connection(), QStringLiteral("SELECT NUMLOTEINTERNO FROM FATPRODCTRLLOTE "
                                                         "WHERE PK_PRODCTRLLOTE <> 1 ORDER BY PK_PRODCTRLLOTE")))
        internos << kxsql::Text(linha[0]);
    // Only S1, S2 and S3 get internal numbers; the query excludes OLD (key 1).
    ASSERT_EQ(internos.size(), 3);
    // One message row: order 10, OBS '1', DIGITADO '0'.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = 400 AND ORDEM = 10 "
                    "AND OBS = '1' AND DIGITADO = '0'"),
              "1");
    // The internal numbers are joined by commas in key order, and OLD is not among them.
    EXPECT_EQ(Texto("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = 400"),
              QStringLiteral("Num.(s) Série(s): ") + internos.join(QLatin1Char(',')));
    // The old lot came to place 1 with its entry, and no number.
    EXPECT_EQ(Lotes().split(QLatin1Char(' ')).first(), "OLD@1");
    // OLD keeps key 1 and gains the note's entry.
    EXPECT_EQ(Movimentos(1), "NE E 1.0000|NS E 1.0000");

    // A relocation alone writes no message.
    Documento(401, 22, "1");
    TProdControleLoteHandle outro;
    outro.CarregaItens("E", "NS", 401, nullptr, nullptr, nullptr, false);
    Digita(outro, "OLD", 2, "1");
    outro.GravaMovimentos("E", "NS", 401, false);
    // Typing only the existing OLD for place 2 creates no lot, so no message is written.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = 401"), "0");
}

TEST_F(ControleLoteTest, BothDirectionsMoveEachLotWholeInItsItemsDirection)
{
    Lote(1, "X", 1, "4");
    Documento(500, 23, "4");
    TProdControleLoteHandle handle;
    // With the last argument true, the transfer loads one item per place row.
    handle.CarregaItens("E", "DV", 500, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(handle.Itens()->RecordCount(), 2);
    handle.Lotes()->CancelRange();
    ASSERT_EQ(handle.Lotes()->RecordCount(), 1);
    // Lot X at place 1 is offered on the exit side.
    EXPECT_EQ(handle.Lotes()->FieldByName("Sentido")->AsString(), "S");
    Digita(handle, "Y", 2, "3");
    handle.GravaMovimentos("E", "DV", 500, true);
    EXPECT_EQ(Movimentos(1), "NE E 4.0000|DV S 4.0000");
    EXPECT_EQ(Lotes(), "X@1 Y@2");
    EXPECT_EQ(Movimentos(Texto("SELECT PK_PRODCTRLLOTE FROM FATPRODCTRLLOTE WHERE NUMEROLOTE = 'Y'").toLongLong()),
              "DV E 3.0000");
    handle.Lotes()->CancelRange();
    ASSERT_TRUE(handle.Lotes()->Locate(QStringLiteral("NumeroLote"), QStringLiteral("X")));
    EXPECT_EQ(handle.Lotes()->FieldByName("qtdeSelec")->AsBCD(), TKxDecimal(40000, 4));
}

TEST_F(ControleLoteTest, MovementsOfADocumentAreRemovedByKindAndKey)
{
    Lote(1, "L1", 1, "5");
    m_db.Execute({"INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
                  "VALUES (10, 1, 'NS', 7, 'S', 1)",
                  "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
                  "VALUES (11, 1, 'PV', 7, 'S', 1)"});
    // Removes only the movements of kind NS with ID 7, leaving PV 7 and the NE entry.
    TProdControleLoteHandle::ExcluiMovimentos("NS", 7);
    EXPECT_EQ(Movimentos(1), "NE E 5.0000|PV S 1.0000");
    // BuscaLote matches product, number and place, and returns the lot key or 0 when any of them
    // differs.
    EXPECT_EQ(TProdControleLoteHandle::BuscaLote("LT", "L1", 1), 1);
    EXPECT_EQ(TProdControleLoteHandle::BuscaLote("LT", "L1", 2), 0);
    EXPECT_EQ(TProdControleLoteHandle::BuscaLote("LT", "NADA", 1), 0);
}

// Two workstations exiting 4 of a lot of 5: the balance is read again under
// the lot's lock, so the second exit meets the first and is refused instead
// of taking the lot below zero.
TEST_F(ControleLoteTest, ExitAboveTheBalanceReadUnderTheLockIsRefused)
{
    Lote(1, "L1", 1, "5");
    Documento(600, 20, "4");
    Documento(601, 20, "4");
    TProdControleLoteHandle primeira;
    primeira.CarregaItens("S", "NS", 600, nullptr, nullptr, nullptr, false);
    TProdControleLoteHandle segunda;
    segunda.CarregaItens("S", "NS", 601, nullptr, nullptr, nullptr, false);
    Escolhe(primeira, "L1", "4");
    // Both handles chose 4 while the balance they had loaded was still 5.
    Escolhe(segunda, "L1", "4");
    // After this save the balance is 1, so the second save's check under the lock sees 1 < 4.
    primeira.GravaMovimentos("S", "NS", 600, false);
    EXPECT_EQ(MensagemDe([&] { segunda.GravaMovimentos("S", "NS", 601, false); }), "-Lote L1 sem saldo suficiente.");
    EXPECT_EQ(Saldo(1), "1.0000");
    // The refused save wrote no movement.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATMOVCTRLLOTE WHERE ID = 601"), "0");
}

TEST_F(ControleLoteTest, TheDocumentDoorOpensTheScreenOnlyForLotItems)
{
    QStringList chamadas;
    // Records each screen opening as "direction kind id" and returns 0.
    TProdControleLoteHandle::Hooks.TelaLotes = [&](const TProdControleLoteHandle::TAbertura& abertura) {
        chamadas << QStringLiteral("%1 %2 %3").arg(abertura.Sentido, abertura.Documento).arg(abertura.IdDocumento);
        return 0;
    };
    Documento(700, 20, "1");
    // An exit document with a lot item opens the screen once, as "S NS 700".
    EXPECT_EQ(TProdControleLoteHandle::ControlaLotes("S", "NF", "NS", 700, false), 0);
    EXPECT_EQ(TProdControleLoteHandle::ControlaLotes("E", "NF", "NS", 700, false), 0);  // no entry line
    EXPECT_EQ(TProdControleLoteHandle::ControlaLotes("S", "NF", "NS", 799, false), 0);  // no such document
    EXPECT_EQ(chamadas.join(QLatin1Char('|')), "S NS 700");
    TProdControleLoteHandle::Hooks.TelaLotes = nullptr;
    // Without a screen the lots cannot be chosen: the document must stop.
    EXPECT_EQ(TProdControleLoteHandle::ControlaLotes("S", "NF", "NS", 700, false), 1);
}
