// Receivable titles of billed outgoing notes: withheld taxes deducted and
// recorded, settlement by deduction, reference month, complements, and the
// apportionment of each title.
#include "titulos_fixture.h"

#include "contasreceberhandle.h"
#include "fincrec.h"
#include "fincrecrateio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "notasaidahandle.h"

namespace {

using fintestes::Dec;

// Runs title generation in its own transaction and commits it before the test reads the rows back;
// every caller in this file leaves regeracao false.
void Gera(TNotaSaida* nota, bool regeracao = false)
{
    TKxTransacao tx;
    TNotaSaidaHandle::GeraTitulos(nota, regeracao);
    tx.Commit();
}

TEST_F(TitulosTest, DeducaoNoPrimeiroTitulo)
{
    struct TCaso {
        const char* nome;
        const char* inss;
        const char* iss;
        const char* titulos;
        const char* impostos;  // "tax:value" of the first title
    };
    // The default note of 1000 splits into two titles of 500, and deductions come off the first
    // only: INSS 11 plus ISS 5 takes it to 500 - 16 = 484. An INSS of 9 alone leaves both titles
    // at 500 but is still recorded on the first, and with no taxes nothing is recorded.
    const TCaso casos[] = {
        {"INSS e ISS deduzidos", "11", "5", "484.00|500.00", "6:11.00 7:5.00"},
        {"INSS até 10,00 só registrado", "9", "0", "500.00|500.00", "6:9.00"},
        {"sem impostos", "0", "0", "500.00|500.00", ""},
    };
    // Set once, so every case runs with this preference value.
    Preferencias({QStringLiteral("DEDUCAOIMPOSTO = '0'")});
    int chave = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNotaTeste n;
        // Rows from earlier cases stay in the database, so each case takes the next key and every
        // query filters by it.
        n.chave = ++chave;
        n.inss = caso.inss;
        n.iss = caso.iss;
        auto nota = Nota(n);
        Gera(nota.get());
        EXPECT_EQ(Titulos(chave), QString::fromLatin1(caso.titulos));

        QStringList impostos;
        // Only the tax rows of the first title, whose NUMDOCTO ends in /01, ordered by tax code.
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT I.FK_IMPOSTO, I.VALOR FROM FINCRECIMPOSTO I JOIN FINCREC T ON "
                                          "T.PK_CREC = I.FK_CREC WHERE T.FK_ORIGEMDOCID = :N AND T.NUMDOCTO LIKE '%/01' "
                                          "ORDER BY I.FK_IMPOSTO"),
                           {{QStringLiteral("N"), chave}}))
            impostos << linha[0].toString() + QLatin1Char(':') + linha[1].value<TKxDecimal>().Rescaled(2).ToString();
        EXPECT_EQ(impostos.join(QLatin1Char(' ')), QString::fromLatin1(caso.impostos));

        // Each title is apportioned whole, to the formula's appropriation.
        EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCREC T WHERE T.FK_ORIGEMDOCID = %1 AND T.VALORPARCELA <> "
                                        "(SELECT SUM(R.VALORRATEIO) FROM FINCRECAPROPRATEIO R WHERE R.FK_CREC = T.PK_CREC "
                                        "AND R.FK_APROPFINAN = 7)")
                             .arg(chave)),
                  QStringLiteral("0"));
    }
}

// PCC of 46,50 (PIS 6,50, COFINS 30,00, CSLL 10,00) under a minimum of 50,00
// on two halves of 500,00: a public body has it deducted, in halves, once the
// company stores no accumulation or the note already retained its month.
TEST_F(TitulosTest, PccDeduzidoDoOrgaoPublicoOuAcimaDoMinimo)
{
    struct TCaso {
        const char* nome;
        bool orgaoPublico;
        bool dispensaAcumulo;
        bool retencaoGravada;
        const char* minimo;
        const char* titulos;
        int linhasPcc;
    };
    // The PCC taxes add to 6.50 + 30 + 10 = 46.50, taken in halves of 23.25, so each title of 500
    // becomes 476.75, with three tax rows on each of the two titles, six in all. A private client
    // is deducted only when the minimum, 40 here, is below 46.50.
    const TCaso casos[] = {
        {"órgão público sem acúmulo", true, true, false, "50", "476.75|476.75", 6},
        {"abaixo do mínimo", false, true, false, "50", "500.00|500.00", 0},
        {"acima do mínimo", false, true, false, "40", "476.75|476.75", 6},
        {"órgão público com acúmulo e retenção gravada", true, false, true, "50", "476.75|476.75", 6},
        // Accumulating and nothing retained yet: the month decides later.
        {"órgão público com acúmulo, sem retenção", true, false, false, "50", "500.00|500.00", 0},
    };
    // Formula M1 is marked as a service once, for all cases.
    m_db.Execute({"UPDATE FATMACRO SET SERVICO = '1' WHERE PK_MACRO = 'M1'"});
    int chave = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Preferences and the client's public-body flag change per case, and are written before
        // the note is loaded and its titles generated.
        Preferencias({QStringLiteral("DEDUCAOIMPOSTO = '0'"), QStringLiteral("VALORMINIMOPCC = %1").arg(QLatin1String(caso.minimo)),
                      QStringLiteral("DISPENSARACUMPCC = '%1'").arg(caso.dispensaAcumulo ? 1 : 0)});
        m_db.Execute({QStringLiteral("UPDATE ALLCLIFOR SET ORGAOPUBLICO = '%1' WHERE PK_CLIFOR = 100")
                          .arg(caso.orgaoPublico ? 1 : 0)});
        TNotaTeste n;
        n.chave = ++chave;
        const QString k = QString::number(n.chave);
        // Header tax row k carries PIS 6.50, COFINS 30 and CSLL 10.
        n.extras = {QStringLiteral("UPDATE PEDIDONOTAIMPOSTO SET VLRPIS = 6.5, VLRCOFINS = 30, VLRCSLL = 10 "
                                   "WHERE PK_PEDIDONOTAIMPOSTO = %1")
                        .arg(k)};
        // A recorded retention is an accumulation row and a retained row, both keyed by k and
        // pointed at note k.
        if (caso.retencaoGravada)
            n.extras << QStringLiteral("INSERT INTO IMPOSTOACUM (PK_IMPOSTOACUM, FK_NOTAFISCAL) VALUES (%1, %1)").arg(k)
                     << QStringLiteral("INSERT INTO IMPOSTORETIDO (PK_IMPOSTORETIDO, FK_NOTAFISCAL, FK_IMPOSTOACUM) "
                                       "VALUES (%1, %1, %1)")
                            .arg(k);
        auto nota = Nota(n);
        Gera(nota.get());
        EXPECT_EQ(Titulos(chave), QString::fromLatin1(caso.titulos));
        EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCRECIMPOSTO I JOIN FINCREC T ON T.PK_CREC = I.FK_CREC "
                                        "WHERE T.FK_ORIGEMDOCID = %1 AND I.FK_IMPOSTO IN (3, 4, 5)")
                             .arg(k)),
                  QString::number(caso.linhasPcc));
        // The rows of code 3 on both titles must add back to 30, so the halves lose nothing to
        // rounding; this is checked only where rows are expected.
        if (caso.linhasPcc > 0) {
            EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(SUM(I.VALOR) AS INTEGER) FROM FINCRECIMPOSTO I JOIN FINCREC T ON "
                                            "T.PK_CREC = I.FK_CREC WHERE T.FK_ORIGEMDOCID = %1 AND I.FK_IMPOSTO = 3")
                                 .arg(k)),
                      QStringLiteral("30"));
        }
    }
}

TEST_F(TitulosTest, TituloAbsorvidoPelasDeducoesEhBaixadoPorDeducao)
{
    Preferencias({QStringLiteral("DEDUCAOIMPOSTO = '0'")});
    TNotaTeste n;
    // An ISS of 600 is more than the first half of 500. The checks expect both titles still at
    // 500, the first linked to a settlement document of type 70 and at situation 10, the second
    // left at situation 1.
    n.iss = "600";
    auto nota = Nota(n);
    Gera(nota.get());
    EXPECT_EQ(Titulos(1), QStringLiteral("500.00|500.00"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT B.NUMDOCTOREC || '/' || B.FK_TIPODOC FROM FINCRECDOCBAIXA B "
                                    "JOIN FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA "
                                    "JOIN FINCREC T ON T.PK_CREC = L.FK_CREC WHERE T.NUMDOCTO = '000001/01'")),
              QString::fromUtf8("Baixa p/ Dedução/70"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_SITUACAO FROM FINCREC WHERE NUMDOCTO = '000001/01'")), QStringLiteral("10"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_SITUACAO FROM FINCREC WHERE NUMDOCTO = '000001/02'")), QStringLiteral("1"));
}

TEST_F(TitulosTest, CondicaoPagaPorOperadoraBaixaComATaxa)
{
    // Document type 90 carries an operator fee of 2.5. Collection instruction 1 points at it, and
    // the single at-sight condition 4 uses that instruction. On the one title of 1000, the
    // settlement records 1000 × 2.5% = 25.00 as other deductions against a document value of
    // 1000.00.
    m_db.Execute({
        "INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, FORMAPAGTO, TAXAOPERADORA) VALUES (90, 'A', 'CARTAO', '1', 2.5)",
        "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_TIPODOC) VALUES (1, 'CARTAO', 90)",
        "UPDATE FATCONDPAGTO SET FK_INSTRUCAOCOBRANCA = 1 WHERE PK_CONDPAGTO = 4",
    });
    TNotaTeste n;
    n.condicao = 4;
    auto nota = Nota(n);
    Gera(nota.get());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT B.NUMDOCTOREC || '/' || B.FK_TIPODOC || '/' || B.DESCRICAODEDUC || '/' || "
                                    "CAST(B.VALOROUTRASDEDUC AS NUMERIC(15,2)) || '/' || CAST(B.VALORDOCTOREC AS NUMERIC(15,2)) "
                                    "FROM FINCRECDOCBAIXA B JOIN FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA "
                                    "JOIN FINCREC T ON T.PK_CREC = L.FK_CREC WHERE T.NUMDOCTO = '000001/01'")),
              QString::fromUtf8("Baixa Automática/90/TAXA OPERADORA/25.00/1000.00"));
    // The title also keeps the condition's instruction, 1.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_INSTRUCAOCONDICAO FROM FINCREC WHERE NUMDOCTO = '000001/01'")),
              QStringLiteral("1"));
}

TEST_F(TitulosTest, FatorCompetenciaRecuaOMesDeReferencia)
{
    // A factor of -1 moves the title's reference month one back from the default note's emission
    // month.
    Preferencias({QStringLiteral("FATORCOMPETENCIA = -1")});
    auto nota = Nota({});
    Gera(nota.get());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT MESREF || '/' || ANOREF FROM FINCREC WHERE NUMDOCTO = '000001/01'")),
              QStringLiteral("02/2026"));
}

TEST_F(TitulosTest, NotaSemValorFinanceiroNaoGeraTitulo)
{
    TNotaTeste n;
    // A zero total also gives a zero TOTALGERALFINANCEIRO, and Titulos returns an empty string
    // when no title row exists.
    n.total = "0";
    auto nota = Nota(n);
    Gera(nota.get());
    EXPECT_EQ(Titulos(1), QString());
}

// An item row of the extra items: key, quantity, net total, own appropriation.
QString Item(int chave, const char* quantidade, const char* total, int aprop = 0)
{
    // Returns four statements joined by ';', which callers split back into a list for Execute.
    // Every item belongs to note 1 and its NUMEROITEM equals its key. An aprop of 0 writes NULL,
    // which leaves the item without an appropriation of its own.
    return QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(chave) + QLatin1Char(';') +
           QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_MACRO, NUMEROITEM, QUANTIDADE, "
                          "TOTALLIQUIDO, VALORCONTABIL, FK_PEDIDONOTAIMPOSTO, FK_APROPFINAN) VALUES (%1, 1, 'M1', %1, %2, "
                          "%3, %3, %1, %4)")
               .arg(chave)
               .arg(QString::fromLatin1(quantidade), QString::fromLatin1(total))
               .arg(aprop == 0 ? QStringLiteral("NULL") : QString::number(aprop)) +
           QLatin1Char(';') + QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(chave) +
           QLatin1Char(';') + QStringLiteral("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(chave);
}

QString Centro(int chave, int item, int centro, const char* quantidade)
{
    // The parameters come in as key, item, centre, but the chain passes centre before item, so
    // they fill FK_CENTROCUSTO (%2) and FK_ITEMPEDIDONOTA (%3).
    return QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                          "VALUES (%1, %2, %3, %4)")
        .arg(chave)
        .arg(centro)
        .arg(item)
        .arg(QString::fromLatin1(quantidade));
}

TEST_F(TitulosTest, RateioPorCentroDeCustoEApropriacao)
{
    struct TCaso {
        const char* nome;
        const char* quantidade;  // of the fixture's item 10 (net 100 unless other items share the total)
        const char* totalItem;
        QStringList extras;
        const char* rateio;  // "cost centre:appropriation:value"
    };
    // Case one splits 100 over three centres of quantity 1 each: 100 / 3 gives 33.33 twice, and
    // the last takes the rest, 33.34. In case two, items 10 (60) and 11 (40) share centre 10 and
    // appropriation 7, so there is one line of 100.00. Case three has no centres and splits by
    // accounting value: 70 on M1's appropriation 7 and 30 on item 11's own appropriation 9, with
    // COALESCE showing the missing centre as 0.
    const TCaso casos[] = {
        {"três terços fecham no último", "3", "100",
         {Centro(1, 10, 10, "1"), Centro(2, 10, 11, "1"), Centro(3, 10, 12, "1")},
         "10:7:33.33 11:7:33.33 12:7:33.34"},
        {"mesmo par de itens diferentes soma numa linha", "1", "60",
         Item(11, "1", "40").split(QLatin1Char(';')) + QStringList{Centro(1, 10, 10, "1"), Centro(2, 11, 10, "1")},
         "10:7:100.00"},
        {"sem centros: pela parte contábil, apropriação do item", "1", "70", Item(11, "1", "30", 9).split(QLatin1Char(';')),
         "0:7:70.00 0:9:30.00"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears every note and title row, children first, so the next case can reuse key 1, which
        // Item's rows assume, and the unfiltered SELECT below sees only this case's rows.
        m_db.Execute({"DELETE FROM FINCRECAPROPRATEIO", "DELETE FROM FINCRECIMPOSTO", "DELETE FROM FINCRECDOCBAIXALINK",
                      "DELETE FROM FINCREC", "DELETE FROM ITEMCENTROCUSTO", "DELETE FROM ITEMNOTASAIDA",
                      "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM NOTASAIDA", "DELETE FROM NOTA",
                      "DELETE FROM PEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO"});
        TNotaTeste n;
        // The single at-sight condition gives one title of 100, so all apportionment rows belong
        // to it.
        n.condicao = 4;
        n.total = "100";
        n.quantidade = caso.quantidade;
        n.extras = caso.extras;
        auto nota = Nota(n);
        // The fixture's item carries the whole total; here it carries its share.
        m_db.Execute({QStringLiteral("UPDATE ITEMPEDIDONOTA SET TOTALLIQUIDO = %1, VALORCONTABIL = %1 WHERE PK_ITEMPEDIDONOTA = 10")
                          .arg(QString::fromLatin1(caso.totalItem))});
        // Reloaded because Nota loaded the note before item 10's value changed; the result is not
        // checked here.
        nota->LoadByPk(1);
        Gera(nota.get());

        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT COALESCE(FK_CENTROCUSTO, 0), FK_APROPFINAN, VALORRATEIO FROM "
                                                   "FINCRECAPROPRATEIO ORDER BY PK_CRECAPROPRATEIO")))
            linhas << QStringLiteral("%1:%2:%3").arg(linha[0].toString(), linha[1].toString(),
                                                     linha[2].value<TKxDecimal>().Rescaled(2).ToString());
        EXPECT_EQ(linhas.join(QLatin1Char(' ')), QString::fromLatin1(caso.rateio));
    }
}

TEST_F(TitulosTest, RateioDeTituloDeImpostoUsaAApropriacaoDoImposto)
{
    // Tax 6 of preference 1 maps to appropriation 8.
    m_db.Execute({"INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_APROPFINAN) "
                  "VALUES (1, 1, 6, 8)"});
    TNotaTeste n;
    n.condicao = 4;
    n.quantidade = "2";
    n.extras = {Centro(1, 10, 10, "1"), Centro(2, 10, 11, "1")};
    auto nota = Nota(n);
    TKxTransacao tx;
    // A title of 50 is made directly and posted before its apportionment is built for tax 6.
    auto titulo = TContasReceberHandle::GeraTitulo(QStringLiteral("X/01"), 1, QDate(2026, 4, 1), Dec("50"), 1, 100,
                                                   QStringLiteral("R$"), QDate(2026, 3, 10), QStringLiteral("T"), 15, 215,
                                                   1, QDate(), QDate(), 0, TKxDecimal(), QString());
    titulo->DataSet()->Post();
    // Item 10 has quantity 2, with one unit in each of centres 10 and 11, so 50 splits into 25.00
    // each, both on appropriation 8 rather than M1's 7.
    TNotaSaidaHandle::GeraRateioApropriacao(nota.get(), titulo->Rateio(), Dec("50"), 6);
    QStringList linhas;
    TKxDataSet* ds = titulo->Rateio()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas << QStringLiteral("%1:%2:%3")
                      .arg(ds->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsString(),
                           ds->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsString(),
                           ds->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD().Rescaled(2).ToString());
    linhas.sort();  // the data set keeps rows in insertion position, not key order
    EXPECT_EQ(linhas.join(QLatin1Char(' ')), QStringLiteral("10:8:25.00 11:8:25.00"));
}

// 100 in three titles used to lose a cent (33,33 three times).
TEST_F(TitulosTest, ComplementoEmTresParcelasFechaOValor)
{
    TNotaTeste n;
    // Operation 2 is the freight complement. The expected titles add up to the freight of 100, not
    // the note total of 1000, split by condition 3 as 33.33, 33.33 and the remaining 33.34 last.
    n.operacao = 2;
    n.condicao = 3;
    n.frete = "100";
    auto nota = Nota(n);
    Gera(nota.get());
    EXPECT_EQ(Titulos(1), QStringLiteral("33.33|33.33|33.34"));
}

// A finance item of quantity 0 used to stop the billing on a division by zero.
TEST_F(TitulosTest, ItemFinanceiroDeQuantidadeZeroEhRecusadoPeloNome)
{
    TNotaTeste n;
    // The only item, which generates finance through formula M1, gets a quantity of 0.
    n.quantidade = "0";
    auto nota = Nota(n);
    // The transaction is never committed; the text MensagemDe returns for the call is compared as
    // a whole.
    TKxTransacao tx;
    EXPECT_EQ(fintestes::MensagemDe([&] { TNotaSaidaHandle::GeraTitulos(nota.get(), false); }),
              QString::fromUtf8("-O item 1 da nota 000001 gera financeiro com quantidade zero: não é possível "
                                "ratear o título."));
}

} // namespace
