// The Sintegra file of a month, compared byte for byte with lines laid out by
// hand from the agreement manual, and read back by the manual's checks.
#include "sintegra_fixture.h"
#include "sintegradao.h"
#include "sintegrahandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"

using namespace sintegrateste;

namespace {

const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

const QByteArray kZ13 = "0000000000000";
const QByteArray kZ12 = "000000000000";

// Builds the expected header line; only the finality code at position 126 varies between tests,
// "1" for the default handle and "5" when CodFinalidade is 5. Positions are 1-based, as the mid()
// reads below confirm: mid(16, 14) reads the field placed at 17.
QByteArray Registro10(const char* finalidade)
{
    return Linha({{1, "10"}, {3, "11222333000181"}, {17, "110042490114"}, {31, "KOVA COMERCIO LTDA"},
                  {66, "SAO PAULO"}, {96, "SP"}, {98, "1133334444"}, {108, "20260301"}, {116, "20260331"},
                  {124, "3"}, {125, "3"}, {126, finalidade}});
}

// "S/N" as the street number gives zeros; CEP and telephone lose their punctuation.
const QByteArray kRegistro11 = Linha({{1, "11"}, {3, "RUA DAS FLORES"}, {37, "00000"}, {42, "SALA 2"},
                                      {64, "CENTRO"}, {79, "01234567"}, {87, "MARIA DA SILVA"},
                                      {115, "001122223333"}});

// Builds a closing line. `tipo` is the totalised record, or "99" for the whole file. `total`
// counts that record's lines, and "99" counts every line including itself. `linhas90` is the
// number of 90 lines in the file. In the first test there are thirty lines and six 90 lines, which
// gives "00000030" and "6".
QByteArray Registro90(const char* tipo, const char* total, const char* linhas90)
{
    return Linha({{1, "90"}, {3, "11222333000181"}, {17, "110042490114"}, {31, tipo}, {33, total},
                  {126, linhas90}});
}

// Fixture over SintegraBase, which supplies the seeded database (m_db), the notice texts
// (m_textos), and the file helpers Linha, Linhas, LeArquivo, Caminho and VerificaArquivo.
class SintegraTest : public SintegraBase {
protected:
    // Builds a handle for the test period and company 1. Every test that writes a file goes
    // through here, so each starts from the same period, company and contact.
    std::unique_ptr<TSintegraHandle> Handle(const QString& tipo, const QString& arquivo)
    {
        auto h = std::make_unique<TSintegraHandle>();
        h->DataInicial = kInicio;
        h->DataFinal = kFim;
        h->Empresa = 1;
        h->Arquivo = Caminho(arquivo);
        // The padded, mixed-case contact is expected back trimmed and in capitals in record 11.
        h->Contato = QStringLiteral("  Maria da Silva ");
        h->TipoNota = tipo;
        // A no-op pause, so that a notice raised during generation does not wait for anyone; tests
        // that count pauses replace it.
        h->PausaAviso = [] {};
        // Removes any earlier file under the name, so a file left by another run can never be read
        // as this run's output. Because this happens only here, a handle reused for a second
        // generation keeps its first file.
        QFile::remove(h->Arquivo);
        return h;
    }

    // Compares the whole file line by line, reporting the 1-based line number of each difference.
    static void ComparaLinhas(const QList<QByteArray>& esperadas, const QByteArray& arquivo)
    {
        const QList<QByteArray> lidas = Linhas(arquivo);
        // ASSERT stops the test when the counts differ, so the loop below never indexes past the
        // shorter list; the whole file is printed to show what was written.
        ASSERT_EQ(lidas.size(), esperadas.size()) << arquivo.toStdString();
        for (int i = 0; i < esperadas.size(); ++i)
            EXPECT_EQ(lidas[i].toStdString(), esperadas[i].toStdString()) << "linha " << i + 1;
    }
};

// Both directions, company activity 1 (record 51), no inventory.
TEST_F(SintegraTest, BothDirectionsMatchTheHandBuiltFile)
{
    auto h = Handle(QStringLiteral("T"), QStringLiteral("sintegra_t.txt"));
    // Generates the file in both directions.
    h->GeraSintegra(QString());
    const QByteArray arquivo = LeArquivo(h->Arquivo);
    // VerificaArquivo returns the problems found by the manual's checks, so an empty list means
    // the file passed them all.
    EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());

    // Lines appear in record order 10, 11, 50, 51, 53, 54, 75, 90. The 5102 line of note 123 holds
    // 48000, which is the 25000 and 23000 of its two 5102 items in record 54; its ICMS of 8640 is
    // 18 % of that. On 5405, 18 % of 50075 is 9013,5, written as 9014. The free-trade-zone item's
    // 5000 less its 12 % share of 600 leaves the 4400 exempt.
    const QList<QByteArray> esperadas{
        Registro10("1"),
        kRegistro11,
        // The incoming note, dated by its entry, IPI booked as other kept out.
        Linha({{1, "50"}, {3, "11444777000161"}, {17, "987654321"}, {31, "20260302"}, {39, "MG"}, {41, "01"},
               {43, "1"}, {46, "005001"}, {52, "1102"}, {56, "T"}, {57, "0000000110000"}, {70, "0000000100000"},
               {83, "0000000012000"}, {96, kZ13}, {109, kZ13}, {122, "1200"}, {126, "N"}}),
        // Items 1 and 3 of note 123 share their CFOP and rate: one line with both.
        Linha({{1, "50"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260305"}, {39, "RJ"}, {41, "01"},
               {43, "1"}, {46, "000123"}, {52, "5102"}, {56, "P"}, {57, "0000000048000"}, {70, "0000000048000"},
               {83, "0000000008640"}, {96, kZ13}, {109, kZ13}, {122, "1800"}, {126, "N"}}),
        Linha({{1, "50"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260305"}, {39, "RJ"}, {41, "01"},
               {43, "1"}, {46, "000123"}, {52, "5405"}, {56, "P"}, {57, "0000000050075"}, {70, "0000000050075"},
               {83, "0000000009014"}, {96, kZ13}, {109, kZ13}, {122, "1800"}, {126, "N"}}),
        // The service: its ISS base and value in the ICMS columns; a person is "ISENTO"; series "U" blank.
        Linha({{1, "50"}, {3, "00011144477735"}, {17, "ISENTO"}, {31, "20260310"}, {39, "SP"}, {41, "01"},
               {46, "000124"}, {52, "5933"}, {56, "P"}, {57, "0000000010000"}, {70, "0000000010000"},
               {83, "0000000000500"}, {96, kZ13}, {109, kZ13}, {122, "0000"}, {126, "N"}}),
        // The free-trade-zone item: its price less the ICMS share as exempt.
        Linha({{1, "50"}, {3, "00011144477735"}, {17, "ISENTO"}, {31, "20260310"}, {39, "SP"}, {41, "01"},
               {46, "000124"}, {52, "6109"}, {56, "P"}, {57, "0000000005000"}, {70, kZ13}, {83, kZ13},
               {96, "0000000004400"}, {109, kZ13}, {122, "1200"}, {126, "N"}}),
        // The cancelled note, once per CFOP and rate, with the note's totals.
        Linha({{1, "50"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260312"}, {39, "RJ"}, {41, "01"},
               {43, "1"}, {46, "000125"}, {52, "5102"}, {56, "P"}, {57, "0000000030000"}, {70, "0000000030000"},
               {83, "0000000004000"}, {96, kZ13}, {109, kZ13}, {122, "1800"}, {126, "S"}}),
        Linha({{1, "50"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260312"}, {39, "RJ"}, {41, "01"},
               {43, "1"}, {46, "000125"}, {52, "6102"}, {56, "P"}, {57, "0000000030000"}, {70, "0000000030000"},
               {83, "0000000004000"}, {96, kZ13}, {109, kZ13}, {122, "1200"}, {126, "S"}}),
        Linha({{1, "51"}, {3, "11444777000161"}, {17, "987654321"}, {31, "20260302"}, {39, "MG"}, {41, "1"},
               {44, "005001"}, {50, "1102"}, {54, "0000000110000"}, {67, kZ13}, {80, kZ13}, {93, kZ13},
               {126, "N"}}),
        Linha({{1, "51"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260305"}, {39, "RJ"}, {41, "1"},
               {44, "000123"}, {50, "5102"}, {54, "0000000098075"}, {67, kZ13}, {80, kZ13}, {93, kZ13},
               {126, "N"}}),
        Linha({{1, "51"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260305"}, {39, "RJ"}, {41, "1"},
               {44, "000123"}, {50, "5405"}, {54, "0000000098075"}, {67, kZ13}, {80, kZ13}, {93, kZ13},
               {126, "N"}}),
        Linha({{1, "51"}, {3, "00011144477735"}, {17, "ISENTO"}, {31, "20260310"}, {39, "SP"}, {44, "000124"},
               {50, "5933"}, {54, "0000000015000"}, {67, kZ13}, {80, kZ13}, {93, kZ13}, {126, "N"}}),
        Linha({{1, "51"}, {3, "00011144477735"}, {17, "ISENTO"}, {31, "20260310"}, {39, "SP"}, {44, "000124"},
               {50, "6109"}, {54, "0000000015000"}, {67, kZ13}, {80, kZ13}, {93, kZ13}, {126, "N"}}),
        // Substitution: the retention base and the retained tax, freight as expense.
        Linha({{1, "53"}, {3, "33000167000101"}, {17, "123456789"}, {31, "20260305"}, {39, "RJ"}, {41, "01"},
               {43, "1"}, {46, "000123"}, {52, "5405"}, {56, "P"}, {57, "0000000060000"}, {70, "0000000003000"},
               {83, "0000000001000"}, {96, "N"}}),
        Linha({{1, "54"}, {3, "00011144477735"}, {17, "01"}, {22, "000124"}, {28, "5933"}, {32, "000"},
               {35, "001"}, {38, "P2"}, {52, "00000001000"}, {63, "000000010000"}, {75, kZ12}, {87, kZ12},
               {99, kZ12}, {111, kZ12}, {123, "0000"}}),
        Linha({{1, "54"}, {3, "00011144477735"}, {17, "01"}, {22, "000124"}, {28, "6109"}, {32, "000"},
               {35, "002"}, {38, "P1"}, {52, "00000001000"}, {63, "000000005000"}, {75, kZ12}, {87, kZ12},
               {99, kZ12}, {111, kZ12}, {123, "1200"}}),
        Linha({{1, "54"}, {3, "11444777000161"}, {17, "01"}, {19, "1"}, {22, "005001"}, {28, "1102"}, {32, "000"},
               {35, "001"}, {38, "P3"}, {52, "00000010000"}, {63, "000000100000"}, {75, kZ12},
               {87, "000000100000"}, {99, kZ12}, {111, "000000010000"}, {123, "1200"}}),
        // 2,5 units: 00000002500.
        Linha({{1, "54"}, {3, "33000167000101"}, {17, "01"}, {19, "1"}, {22, "000123"}, {28, "5102"}, {32, "000"},
               {35, "001"}, {38, "P1"}, {52, "00000002500"}, {63, "000000025000"}, {75, kZ12},
               {87, "000000025000"}, {99, kZ12}, {111, kZ12}, {123, "1800"}}),
        Linha({{1, "54"}, {3, "33000167000101"}, {17, "01"}, {19, "1"}, {22, "000123"}, {28, "5405"}, {32, "010"},
               {35, "002"}, {38, "P3"}, {52, "00000001000"}, {63, "000000050075"}, {75, kZ12},
               {87, "000000050075"}, {99, "000000060000"}, {111, kZ12}, {123, "1800"}}),
        Linha({{1, "54"}, {3, "33000167000101"}, {17, "01"}, {19, "1"}, {22, "000123"}, {28, "5102"}, {32, "000"},
               {35, "003"}, {38, "P1"}, {52, "00000001000"}, {63, "000000023000"}, {75, "000000002300"},
               {87, "000000023000"}, {99, kZ12}, {111, kZ12}, {123, "1800"}}),
        // Accents and "ç" to plain capitals, the apostrophe to a blank.
        Linha({{1, "75"}, {3, "20260301"}, {11, "20260331"}, {19, "P1"}, {33, "84713019"},
               {41, "CANETA D AGUA CAO"}, {94, "UN"}, {100, "00000"}, {105, "1800"}, {109, "00000"},
               {114, kZ13}}),
        Linha({{1, "75"}, {3, "20260301"}, {11, "20260331"}, {19, "P2"}, {33, "84713019"},
               {41, "SERVICO DE INSTALACAO"}, {94, "HR"}, {100, "00000"}, {105, "0000"}, {109, "00000"},
               {114, kZ13}}),
        // A reduction of 33,33 % in its five positions.
        Linha({{1, "75"}, {3, "20260301"}, {11, "20260331"}, {19, "P3"}, {33, "84713019"}, {41, "PARAFUSO"},
               {94, "KG"}, {100, "01000"}, {105, "1200"}, {109, "03333"}, {114, kZ13}}),
        Registro90("50", "00000007", "6"),
        Registro90("51", "00000005", "6"),
        Registro90("53", "00000001", "6"),
        Registro90("54", "00000006", "6"),
        Registro90("75", "00000003", "6"),
        Registro90("99", "00000030", "6"),
    };
    // Every record 51 line of a note carries the note's total, not just its CFOP's share. For note
    // 123 that is 48000 + 50075 = 98075, and for note 124 it is 10000 + 5000 = 15000.
    ComparaLinhas(esperadas, arquivo);
}

// Activity 2 has no record 51; "E" alone writes the incoming note.
TEST_F(SintegraTest, IncomingOnlyWithActivityTwoHasNoRecord51)
{
    // Changes company 1's activity to 2, the case in which no record 51 is written.
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_ATIVIDADEEMPRESA = 2 WHERE PK_EMPRESAS = 1"});
    auto h = Handle(QStringLiteral("E"), QStringLiteral("sintegra_e.txt"));
    // The finality code is written as given into the header, which is why the expected header is
    // Registro10("5").
    h->CodFinalidade = 5;
    h->GeraSintegra(QString());
    const QByteArray arquivo = LeArquivo(h->Arquivo);
    EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());
    const QList<QByteArray> linhas = Linhas(arquivo);
    // Ten, 11, one 50, one 54, one 75 and four 90 lines: with no record 51 there are only four 90
    // lines.
    ASSERT_EQ(linhas.size(), 9);
    // Finality 5 undoes a delivery as the manual's table codes it.
    EXPECT_EQ(linhas[0].toStdString(), Registro10("5").toStdString());
    QStringList tipos;
    for (const QByteArray& l : linhas)
        tipos << QString::fromLatin1(l.left(2));
    EXPECT_EQ(tipos, QStringList({"10", "11", "50", "54", "75", "90", "90", "90", "90"}));
    // Index 5 is the first 90 line: one record 50, and "4" 90 lines in the file.
    EXPECT_EQ(linhas[5].toStdString(), Registro90("50", "00000001", "4").toStdString());
    // The 99 total counts all nine lines.
    EXPECT_EQ(linhas[8].toStdString(), Registro90("99", "00000009", "4").toStdString());
}

// "T" finds incoming notes only: the file of the incoming pass stays.
TEST_F(SintegraTest, BothDirectionsWithIncomingNotesOnly)
{
    // Moves the three outgoing notes out of the period, so the outgoing pass of "T" finds nothing.
    // The file must still hold the incoming pass's lines.
    m_db.Execute({"UPDATE NOTA SET DATAEMISSAO = '2026-04-01' WHERE PK_PEDIDONOTA IN (10, 11, 12)"});
    auto h = Handle(QStringLiteral("T"), QStringLiteral("sintegra_t_entradas.txt"));
    h->GeraSintegra(QString());
    const QByteArray arquivo = LeArquivo(h->Arquivo);
    EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());
    // With record 51 present and the inventory off, five totalised records give five 90 lines.
    EXPECT_EQ(Linhas(arquivo).size(), 11);  // 10, 11, 50, 51, 54, 75 and five 90
}

// Without any totalised record the file still closes with its 90/99 line.
TEST_F(SintegraTest, NoTotalisedRecordStillEndsWithTheClosingLine)
{
    // With these three changes the outgoing pass writes no 50, 51, 53, 54 or 75 line.
    m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = '65' WHERE PK_PEDIDONOTA = 10",
                  "UPDATE PEDIDONOTAIMPOSTO SET BASESUBST = 0, VLRSUBST = 0 WHERE PK_PEDIDONOTAIMPOSTO = 102",
                  "UPDATE NOTA SET DATAEMISSAO = '2026-04-01' WHERE PK_PEDIDONOTA IN (11, 12)"});
    auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_sem_totais.txt"));
    h->GeraSintegra(QString());
    const QByteArray arquivo = LeArquivo(h->Arquivo);
    EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());
    const QList<QByteArray> linhas = Linhas(arquivo);
    // Only 10, 11 and a single closing line remain.
    ASSERT_EQ(linhas.size(), 3);
    // With no totalised record, the one 90 line carries only the 99 total, which counts all three
    // lines; the count of 90 lines is "1".
    EXPECT_EQ(linhas[2].toStdString(), Registro90("99", "00000003", "1").toStdString());
}

// An amount the column cannot hold stops the file, naming the note, the record
// and the column; nothing is left under the file's name.
TEST_F(SintegraTest, NegativeOrTooWideAmountIsRefusedByName)
{
    // Each case pairs the corrupting UPDATE with the fragment its error message must contain.
    struct TCaso {
        const char* sql;
        const char* trecho;
    };
    // Minus 250 on both 5102 items of note 123 is refused for being negative. A quantity of
    // 123456789 written with three decimals needs twelve digits, 123456789000, and the quantity
    // field placed at 52 has eleven.
    const TCaso casos[] = {
        {"UPDATE ITEMPEDIDONOTA SET VALORCONTABIL = -250 WHERE PK_ITEMPEDIDONOTA IN (101, 103)",
         "campo VTOTAL do registro 50 da nota 000123/1"},
        {"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 123456789 WHERE PK_ITEMPEDIDONOTA = 112",
         "campo QUANTIDADE do registro 54 da nota 000124/"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        m_db.Execute({QString::fromLatin1(caso.sql)});
        // A fresh handle removes any file from the previous case, so the exists check below
        // concerns this case only.
        auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_recusado.txt"));
        try {
            h->GeraSintegra(QString());
            // Reached only when no error was thrown.
            ADD_FAILURE() << "gerou o arquivo";
        } catch (const EKxError& e) {
            // The error message starts with '-'.
            EXPECT_TRUE(e.Message().startsWith(u'-')) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(caso.trecho))) << e.Message().toStdString();
        }
        // A refused generation leaves nothing under the file's name.
        EXPECT_FALSE(QFile::exists(h->Arquivo));
        // Restores the three items together so the next case starts from the seeded values. Each
        // restored quantity goes back to 1, the value the seeded 54 lines show.
        m_db.Execute({"UPDATE ITEMPEDIDONOTA SET VALORCONTABIL = TOTALBRUTO, QUANTIDADE = 1 "
                      "WHERE PK_ITEMPEDIDONOTA IN (101, 103, 112)"});
    }
}

// The participant's state registration, or "ISENTO" for a person, a company
// without one, and an operation with the exterior.
TEST_F(SintegraTest, StateRegistrationOrIsento)
{
    struct TCaso {
        const char* tipoPessoa;
        const char* ie;
        const char* cfop;
        const char* esperado;
    };
    // IE punctuation is dropped and the text is left-aligned in fourteen positions. A person, an
    // empty IE and a CFOP starting with 7 all give "ISENTO".
    const TCaso casos[] = {
        {"J", "12.345.678-9", "5.102", "123456789     "}, {"J", "110/042-490", "5.102", "110042490     "},
        {"F", "12.345.678-9", "5.102", "ISENTO        "}, {"J", "", "5.102", "ISENTO        "},
        {"J", "12.345.678-9", "7.101", "ISENTO        "},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.ie);
        // The same participant, address and note 123 items are changed on each pass, so every case
        // overwrites the previous one.
        m_db.Execute({QStringLiteral("UPDATE ALLCLIFOR SET TIPOPESSOA = '%1' WHERE PK_CLIFOR = 100")
                          .arg(QLatin1String(caso.tipoPessoa)),
                      QStringLiteral("UPDATE ALLENDCLIFOR SET IE = '%1' WHERE PK_ENDCLIFOR = 1000")
                          .arg(QLatin1String(caso.ie)),
                      QStringLiteral("UPDATE ITEMPEDIDONOTA SET FK_CFOP = '%1' WHERE PK_ITEMPEDIDONOTA IN (101, 103)")
                          .arg(QLatin1String(caso.cfop))});
        // Generates outgoing notes only, so index 2 is the first record 50 line.
        auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_ie.txt"));
        h->GeraSintegra(QString());
        const QByteArray arquivo = LeArquivo(h->Arquivo);
        EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());
        const QList<QByteArray> linhas = Linhas(arquivo);
        // Guards the index 2 read below.
        ASSERT_GE(linhas.size(), 3);
        // Zero-based mid(16, 14) is the IE field that record 50 places at position 17.
        EXPECT_EQ(linhas[2].mid(16, 14).toStdString(), caso.esperado);
    }
}

// Two notes that give one record-50 line: the second is not placed, the
// notice says which, and the generation goes on after its pause.
TEST_F(SintegraTest, DuplicateRecord50IsNoticedAndSkipped)
{
    // A second participant with the same CNPJ and IE as the one on note 123.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (400, 'FILIAL RJ', '1', 'J')",
                  "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
                  "VALUES (4000, 400, '1', 'RJ', '33000167000101', '123456789')"});
    // Note 40 repeats number 123 and series 1 for the new participant, which makes its record 50
    // line collide with note 123's.
    Nota(40, false, "123", "1", 400, 4000, "2026-03-20", 2, "10", "0");
    Item(401, 40, 1, "P1", "5.102", 2, "18", "1", "10", "10", "10", "1.8", "0", "0");
    auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_duplicada.txt"));
    // Counts pauses instead of skipping them, to prove the notice paused exactly once.
    int pausas = 0;
    h->PausaAviso = [&] { ++pausas; };
    h->GeraSintegra(QString());
    EXPECT_EQ(pausas, 1);
    // m_textos holds the notices raised during generation; this one names the note that was left
    // out.
    EXPECT_TRUE(m_textos.contains(QStringLiteral("NÃO Colocado: 000123/1")));
    // The file without the duplicate still passes every check.
    EXPECT_EQ(VerificaArquivo(LeArquivo(h->Arquivo), kInicio, kFim), QStringList());
}

// An item without accounting value counts its net total and its own IPI;
// the note's IPI is not added once per item.
TEST_F(SintegraTest, AccountingValueWithoutItsOwnTakesTheItemsIpi)
{
    // Zero accounting value on both 5102 items of note 123. Item 1 gets its own IPI of 10, and the
    // note's tax row gets 25.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET VALORCONTABIL = 0 WHERE PK_ITEMPEDIDONOTA IN (101, 103)",
                  "UPDATE PEDIDONOTAIMPOSTO SET VLRIPI = 10 WHERE PK_PEDIDONOTAIMPOSTO = 101",
                  "UPDATE PEDIDONOTAIMPOSTO SET VLRIPI = 25 WHERE PK_PEDIDONOTAIMPOSTO = 10"});
    auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_contabil.txt"));
    h->GeraSintegra(QString());
    const QList<QByteArray> linhas = Linhas(LeArquivo(h->Arquivo));
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[2].mid(51, 4).toStdString(), "5102");
    // The items' net totals are 250 and 230, and only item 1's own IPI of 10 is added, giving
    // 490,00. Adding the note's 25 per item would give 540,00.
    EXPECT_EQ(linhas[2].mid(56, 13).toStdString(), "0000000049000");  // 250 + 10 + 230
}

// A file that cannot be created stops before anything is written, and an
// earlier file under that name is left as it was.
TEST_F(SintegraTest, FileThatCannotBeCreatedIsReported)
{
    auto h = Handle(QStringLiteral("S"), QStringLiteral("sintegra_sem_pasta.txt"));
    // Points the handle at a folder that does not exist.
    h->Arquivo = Caminho(QStringLiteral("nao_existe/sintegra.txt"));
    EXPECT_THROW(h->GeraSintegra(QString()), EKxError);
    // The error must come before any file is created.
    EXPECT_FALSE(QFile::exists(h->Arquivo));

    // A first, successful generation under a new name.
    auto anterior = Handle(QStringLiteral("S"), QStringLiteral("sintegra_anterior.txt"));
    anterior->GeraSintegra(QString());
    const QByteArray primeiro = LeArquivo(anterior->Arquivo);
    // Makes the second run fail on a negative amount.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET VALORCONTABIL = -500 WHERE PK_ITEMPEDIDONOTA = 101"});
    EXPECT_THROW(anterior->GeraSintegra(QString()), EKxError);
    // The earlier file is read back unchanged, byte for byte. The handle was made only once, so
    // the removal in Handle ran before the first generation alone.
    EXPECT_EQ(LeArquivo(anterior->Arquivo), primeiro);
}

// The inventory: stock of the company's places at the average cost.
TEST_F(SintegraTest, InventoryWritesRecord74)
{
    // Two stock places of company 1 hold 10 and 5,5 units of P3, with a permanent average cost of
    // 2,50.
    m_db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (1, 'A', 1, '0')",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (2, 'B', 1, '0')",
        "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
        "VALUES (1, 'P3', 1, '2026-01-01', 10)",
        "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
        "VALUES (2, 'P3', 2, '2026-01-01', 5.5)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, TIPO, CUSTOMEDIOUNIT) "
        "VALUES (1, 'P3', 1, '2026-01-01', 'PERM', 'CO', 2.5)",
    });
    auto h = Handle(QStringLiteral("E"), QStringLiteral("sintegra_inventario.txt"));
    // Asks for the inventory records as well.
    h->GeraInventario = true;
    h->GeraSintegra(QString());
    const QByteArray arquivo = LeArquivo(h->Arquivo);
    EXPECT_EQ(VerificaArquivo(arquivo, kInicio, kFim), QStringList());
    const QList<QByteArray> linhas = Linhas(arquivo);
    // Index 5 is record 74, after 10, 11, 50, 51 and 54.
    ASSERT_GE(linhas.size(), 8);
    // Record 74 is dated by the connection's DATE(), so the expected date is read the same way
    // rather than fixed.
    const QByteArray hoje = GetDefaultConnection()->DATE().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // 15,5 units at 2,50: 38,75.
    EXPECT_EQ(linhas[5].toStdString(),
              Linha({{1, "74"}, {3, hoje.constData()}, {11, "P3"}, {25, "0000000015500"}, {38, "0000000003875"},
                     {51, "1"}, {52, "00000000000000"}, {80, "SP"}})
                  .toStdString());
}

// The notes for review: state filter bound, both directions joined.
TEST_F(SintegraTest, ReviewQueryFollowsTheKindAndTheState)
{
    struct TCaso {
        const char* tipo;
        const char* uf;
        int notas;
    };
    // There are three outgoing notes, 123, 124 and 125, and one incoming note from MG. Two
    // outgoing notes are from RJ, and "T" with MG finds only the incoming one.
    const TCaso casos[] = {{"S", "", 3}, {"E", "", 1}, {"T", "", 4}, {"S", "RJ", 2}, {"S", "MG", 0}, {"T", "MG", 1}};
    // No file is written here, so a plain handle without the Handle helper is enough.
    TSintegraHandle h;
    h.DataInicial = kInicio;
    h.DataFinal = kFim;
    h.Empresa = 1;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tipo) + "/" + caso.uf);
        h.TipoNota = QString::fromLatin1(caso.tipo);
        h.PesquisaNotas(QString::fromLatin1(caso.uf));
        // A set, since the query may return a note on more than one row.
        QSet<int> notas;
        for (h.Query()->First(); !h.Query()->Eof(); h.Query()->Next())
            notas.insert(h.Query()->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger());
        EXPECT_EQ(notas.size(), caso.notas);
    }
    // A state given from outside is a bound two-letter value, never SQL.
    h.TipoNota = QStringLiteral("S");
    try {
        // A value that is not a two-letter state is refused before any query runs.
        h.PesquisaNotas(QStringLiteral("RJ' OR '1'='1"));
        ADD_FAILURE() << "aceitou o estado";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Estado inválido"))) << e.Message().toStdString();
    }
    // The state does not appear in the SQL text, so it travels only in the parameters.
    EXPECT_FALSE(TSintegraDAO::SqlNotasEntrada(1, QStringLiteral("rj"), kInicio, kFim).Sql.contains(QLatin1String("rj")));
}

// Notes numbered all zeros or with "#", and own-issued series-55 notes
// without protocol, never enter; limits of the period are inclusive.
TEST_F(SintegraTest, NotesLeftOutByTheQueries)
{
    // Number "000000" on the first day: left out although the day is inside the period.
    Nota(30, false, "000000", "1", 100, 1000, "2026-03-01", 2, "10", "0");
    Item(301, 30, 1, "P1", "5.102", 2, "18", "1", "10", "10", "10", "1.8", "0", "0");
    // A number containing "#": left out.
    Nota(31, false, "12#", "1", 100, 1000, "2026-03-31", 2, "10", "0");
    Item(311, 31, 1, "P1", "5.102", 2, "18", "1", "10", "10", "10", "1.8", "0", "0");
    // Registers series "55" with document model 55, so notes 32 and 33 count as model 55.
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('55', 'NFE', '55', '2')"});
    // A model 55 note without a protocol: left out.
    Nota(32, false, "900", "55", 100, 1000, "2026-03-31", 2, "10", "0");
    Item(321, 32, 1, "P1", "5.102", 2, "18", "1", "10", "10", "10", "1.8", "0", "0");
    Nota(33, false, "901", "55", 100, 1000, "2026-03-01", 2, "10", "0");
    Item(331, 33, 1, "P1", "5.102", 2, "18", "1", "10", "10", "10", "1.8", "0", "0");
    // Only note 33 gets a protocol. Dated on the first day, it shows the lower limit of the period
    // is inclusive.
    m_db.Execute({"UPDATE NOTA SET NUMPROTOCOLOREC = '135260000000001' WHERE PK_PEDIDONOTA = 33"});
    // The outgoing query for company 1 with no state filter, returned as SQL text and its
    // parameters.
    const TSqlComando sql = TSintegraDAO::SqlNotasSaida(1, QString(), kInicio, kFim);
    QSet<int> notas;
    // The query is wrapped in SELECT DISTINCT to reduce it to note keys, running with its own
    // parameters.
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(),
                                              QStringLiteral("SELECT DISTINCT PK_PEDIDONOTA FROM (") + sql.Sql +
                                                  QStringLiteral(")"),
                                              sql.Params))
        notas.insert(int(kxsql::Key(r[0])));
    // Only the three seeded notes and note 33 remain.
    EXPECT_EQ(notas, QSet<int>({10, 11, 12, 33}));
}

// Six digits of a note number on both sides of the match.
TEST(SintegraNumeros, NoteNumbersAndCfops)
{
    // Non-digits are dropped and the last six digits are kept, padded with zeros on the left. So
    // "1234567" loses its first digit, "A-77" gives "000077", and an empty number gives six zeros.
    const std::pair<const char*, const char*> numeros[] = {
        {"123", "000123"}, {"1234567", "234567"}, {" 00042 ", "000042"}, {"A-77", "000077"}, {"", "000000"}};
    for (const auto& [entrada, saida] : numeros)
        EXPECT_EQ(TSintegraHandle::NumeroSeisDigitos(QString::fromLatin1(entrada)), QString::fromLatin1(saida));
    // Dots are dropped and the first four digits are kept, so "5.102.01" gives "5102"; a plain
    // four-digit CFOP is unchanged.
    EXPECT_EQ(TSintegraHandle::Cfop4(QStringLiteral("5.102.01")), QStringLiteral("5102"));
    EXPECT_EQ(TSintegraHandle::Cfop4(QStringLiteral("6102")), QStringLiteral("6102"));
}

} // namespace
