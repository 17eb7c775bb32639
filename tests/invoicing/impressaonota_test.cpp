// Notes printed through a stored layout: a 25-item note of the group
// "NF SAIDA (COMPLETO)" at 10 items a page merged and printed into "Nota.txt"
// byte for byte, the consolidation of the items by print group, and the
// hook's handling of additional operation codes.
#include "impressaonotafiscalhandle.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsysutils.h"
#include "mergedlayoutmatricprinter.h"
#include "notasaida.h"
#include "rawprinter.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "configuracaoinicial.h"
#include "testdatabase.h"
#include "kxsql.h"
#include "xmllayoutprinterhandle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Folder of the stored layout, the data loader and the expected Nota.txt, fixed at build time by
// KOVA_INVOICING_TEST_DATA.
QString DataDir()
{
    return QStringLiteral(KOVA_INVOICING_TEST_DATA);
}

// Returns an empty array when the file cannot be opened, instead of throwing.
QByteArray LeArquivo(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture that stores the test layout, the data loader of group "NF SAIDA (COMPLETO)", the TST_
// tables a note's data is written into, and a per-process output folder; NovaNota then gives a
// note object whose key the written rows share.
class ImpressaoNotaTest : public ::testing::Test {
protected:
    // Key of the LAYOUTSXML row; every Imprime call in these tests names the layout by it.
    static constexpr const char* kLayout = "ID_NOTA_SAIDA_TESTE";

    void SetUp() override
    {
        // The folder name carries the process id, so two test processes running at once do not
        // write the same Nota.txt.
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("impressaonota-%1").arg(QCoreApplication::applicationPid()));
        // mkpath also creates missing parents and succeeds when the folder already exists.
        QDir().mkpath(m_pasta);
        // The group of this test's layout is the one the shipped note layout uses.
        SemLayoutsIniciais(m_db);
        // The TST_ tables hold the header, operation codes, classifications, items and duplicates
        // that GravaNota writes.
        m_db.Execute({
            "CREATE TABLE TST_NF (PK_PEDIDONOTA INTEGER, NUMERO VARCHAR(10), RAZAO VARCHAR(60), "
            "CNPJ VARCHAR(20), OBS VARCHAR(200))",
            "CREATE TABLE TST_NFCFOP (FK_NOTA INTEGER, CFOP VARCHAR(10), DESCRICAO VARCHAR(50))",
            "CREATE TABLE TST_NFCLASSIF (FK_NOTA INTEGER, CLASSIFICACAO VARCHAR(30), CODIGO_AUTOMATICO CHAR(1))",
            "CREATE TABLE TST_NFITEM (FK_NOTA INTEGER, PKITEM INTEGER, GRUPOIMPRESSAO INTEGER, TIPOPROD CHAR(1), "
            "PRODUTO VARCHAR(30), DESCRICAO VARCHAR(120), IMPRESSAO_DESC VARCHAR(120), ALIQUOTA_IR NUMERIC(9,2), "
            "ALIQUOTA_ISS NUMERIC(9,2), ALIQUOTA_ICMS NUMERIC(9,2), ALIQUOTA_IPI NUMERIC(9,2), "
            "ALIQUOTA_INSS NUMERIC(9,2), ALIQUOTA_COFINS NUMERIC(9,2), ALIQUOTA_PIS NUMERIC(9,2), "
            "ALIQUOTA_CSLL NUMERIC(9,2), ALIQUOTA_REDUCAO_ICMS NUMERIC(9,2), CFOP VARCHAR(10), "
            "UNIDADE_FISICA VARCHAR(6), SITUACAO_TRIBUTARIA VARCHAR(3), CLASSIFICACAO_REDUZIDO VARCHAR(10), "
            "VALOR_UNITARIO NUMERIC(15,4), VLR_UNIT_LIQ NUMERIC(15,4), VALOR_TOTAL_BRUTO NUMERIC(15,2), "
            "QUANTIDADE NUMERIC(15,3), CLASSIFICACAO VARCHAR(30), CODIGO_AUTOMATICO CHAR(1))",
            "CREATE TABLE TST_NFDUP (FK_NOTA INTEGER, NUMERO_DUPLICATA VARCHAR(12), VALOR NUMERIC(15,2), "
            "VENCIMENTO DATE, EMISSAO DATE)",
        });
        // The layout is stored with type 'NFS' and the XML of nota_saida.lpr read as UTF-8.
        Exec(QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                            "VALUES (:K, :N, 'NFS', :X)"),
             {{QStringLiteral("K"), QString::fromLatin1(kLayout)},
              {QStringLiteral("N"), QStringLiteral("Nota de saída")},
              {QStringLiteral("X"), QString::fromUtf8(LeArquivo(DataDir() + QStringLiteral("/nota_saida.lpr")))}});
        Exec(QStringLiteral("INSERT INTO DATALOADERS (NOME, XML) VALUES (:N, :X)"),
             {{QStringLiteral("N"), QStringLiteral("NF SAIDA (COMPLETO)")},
              {QStringLiteral("X"), QString::fromUtf8(LeArquivo(DataDir() + QStringLiteral("/nota_saida.dgr")))}});
        // Pointing the default temporary folder at m_pasta places Nota.txt there, as the first
        // test checks; 7318.15.00 is one of the three classifications GravaNota uses.
        Exec(QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :D, "
                            "CLASSIFICACOESPREIMPRESSASNOTA = '7318.15.00'"),
             {{QStringLiteral("D"), m_pasta}});
        // At 10 items a page the 25 printed items take 3 pages, which the laser test counts as
        // three jobs with "3/3" on the last.
        ItensPorPagina(10);
    }

    void Exec(const QString& sql, const QVariantMap& params) { kxsql::Exec(m_db.Connection(), sql, params); }

    // Writes the items-per-page preference, then selects company 1 and reloads its commercial
    // preferences so the next print reads the new count.
    void ItensPorPagina(int quantos)
    {
        Exec(QStringLiteral("UPDATE FATPREFERENCIA SET QTDITENSNOTA = :Q"), {{QStringLiteral("Q"), quantos}});
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Note `nota` with 26 item rows, two of them alike (items 3 and 12), so
    // that 25 print: one long description wraps, prices round in decimal.
    void GravaNota(int nota)
    {
        // Holds only the note key, for the statements that need no other parameter.
        const QVariantMap n{{QStringLiteral("P"), nota}};
        Exec(QStringLiteral("INSERT INTO TST_NF VALUES (:P, '123', 'Comércio de Peças São João Ltda', "
                            "'12345678000199', 'Documento emitido por ME ou EPP optante pelo Simples "
                            "Nacional. Não gera crédito fiscal de IPI.')"),
             n);
        Exec(QStringLiteral("INSERT INTO TST_NFCFOP VALUES (:P, '5.102', 'Venda de mercadoria')"), n);
        Exec(QStringLiteral("INSERT INTO TST_NFCFOP VALUES (:P, '6.102', 'Venda fora do estado')"), n);
        // CODIGO_AUTOMATICO is left NULL on every classification row.
        for (const char* c : {"8481.80.99", "7318.15.00", "4016.93.00"})
            Exec(QStringLiteral("INSERT INTO TST_NFCLASSIF VALUES (:P, :C, NULL)"),
                 {{QStringLiteral("P"), nota}, {QStringLiteral("C"), QString::fromLatin1(c)}});
        // Items pick a classification by base % 3: base 1 takes 7318.15.00, base 2 takes
        // 4016.93.00 and base 3 takes 8481.80.99.
        const QStringList classificacoes{"8481.80.99", "7318.15.00", "4016.93.00"};
        for (int i = 1; i <= 26; ++i) {
            // Item 12 takes base 3, so it shares item 3's product P0003, description, unit price
            // and classification; only the quantity differs, 4 for item 3 and 1 for item 12.
            const int base = i == 12 ? 3 : i;  // item 12 repeats item 3
            QString descricao = QStringLiteral("Válvula de pressão %1").arg(base);
            if (i == 23)
                descricao = QStringLiteral("Junta de vedação em borracha nitrílica");
            // The unit price adds the base to a fixed amount, so items with different bases never
            // share a price.
            const TKxDecimal unitario = TKxDecimal(26750, 4) + TKxDecimal::FromInt(base);
            // Quantities cycle from 1 to 4 with the item number: item 1 takes 2, item 3 takes 4,
            // item 4 takes 1.
            const TKxDecimal quantidade = TKxDecimal::FromInt(i % 4 + 1);
            // The total is unit price times quantity rescaled to two places, matching
            // VALOR_TOTAL_BRUTO's NUMERIC(15,2); print group 0 and kind 'P' are the same on every
            // row.
            Exec(QStringLiteral("INSERT INTO TST_NFITEM VALUES (:P, :I, 0, 'P', :PROD, :D, :D, 0, 0, 18, 5, 0, 3, "
                                "0.65, 0, 0, '5.102', 'UN', '000', '01', :U, :U, :T, :Q, :C, NULL)"),
                 {{QStringLiteral("P"), nota},
                  {QStringLiteral("I"), i},
                  {QStringLiteral("PROD"), QStringLiteral("P%1").arg(base, 4, 10, QLatin1Char('0'))},
                  {QStringLiteral("D"), descricao},
                  {QStringLiteral("U"), unitario.ToString()},
                  {QStringLiteral("T"), (unitario * quantidade).Rescaled(2).ToString()},
                  {QStringLiteral("Q"), quantidade.ToString()},
                  {QStringLiteral("C"), classificacoes.at(base % 3)}});
        }
        // Two duplicates of 1500.50 with the same issue date.
        Exec(QStringLiteral("INSERT INTO TST_NFDUP VALUES (:P, '000123/01', 1500.50, '2026-01-31', '2026-01-01')"),
             n);
        Exec(QStringLiteral("INSERT INTO TST_NFDUP VALUES (:P, '000123/02', 1500.50, '2026-03-02', '2026-01-01')"),
             n);
    }

    // A note object whose key the fixture rows take.
    int NovaNota(TNotaSaida& nota)
    {
        nota.LoadByPk(-1);
        // Append gives the note its key, read next; EXPECT_GT checks one was assigned before rows
        // are written under it.
        nota.Append();
        const int chave = nota.GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
        EXPECT_GT(chave, 0);
        // The TST_ rows take the note object's key, which the print later reports through
        // NoteKey().
        GravaNota(chave);
        return chave;
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(ImpressaoNotaTest, ANoteOfTwentyFiveItemsPrintsIntoNotaTxtByteForByte)
{
    TNotaSaida nota;
    const int chave = NovaNota(nota);

    // The last argument is true in the tests that read Nota.txt and false in the laser test, which
    // sends the pages to the printer.
    TImpressaoNotaFiscalHandle::Imprime(&nota, QString::fromLatin1(kLayout), QStringLiteral("Fila1"),
                                        QStringLiteral("Padrão Epson"), 0, true);

    const QString arquivo = TMergedLayoutMatricPrinter::ArquivoNota();
    EXPECT_EQ(arquivo, QDir(m_pasta).filePath(QStringLiteral("Nota.txt")));
    const QByteArray impresso = LeArquivo(arquivo);
    const QByteArray esperado = LeArquivo(DataDir() + QStringLiteral("/Nota.txt"));
    // On a mismatch the obtained bytes are saved as Nota.obtida.txt in the work folder before the
    // assertion fails, for comparing with the expected file.
    if (impresso != esperado) {
        QFile saida(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("Nota.obtida.txt")));
        if (saida.open(QIODevice::WriteOnly))
            saida.write(impresso);
    }
    EXPECT_EQ(impresso, esperado);
    // The handle keeps the key of the note it last printed.
    EXPECT_EQ(TImpressaoNotaFiscalHandle::NoteKey(), chave);

    // Printing again replaces the file instead of appending to it.
    TImpressaoNotaFiscalHandle::Imprime(&nota, QString::fromLatin1(kLayout), QStringLiteral("Fila1"),
                                        QStringLiteral("Padrão Epson"), 0, true);
    // Had the second print appended, the file would hold the bytes twice and differ from the
    // expected file.
    EXPECT_EQ(LeArquivo(arquivo), esperado);
}

// Notes printed one after another reuse the parsed layout and group: each
// prints as if it were the first, and a layout edited in between is read again.
TEST_F(ImpressaoNotaTest, APrintAfterAnotherMatchesAFreshOneAndSeesAnEditedLayout)
{
    TNotaSaida nota;
    NovaNota(nota);
    // Prints the note and returns the bytes of Nota.txt as that print left them.
    const auto imprime = [&] {
        TImpressaoNotaFiscalHandle::Imprime(&nota, QString::fromLatin1(kLayout), QStringLiteral("Fila1"),
                                            QStringLiteral("Padrão Epson"), 0, true);
        return LeArquivo(TMergedLayoutMatricPrinter::ArquivoNota());
    };
    const QByteArray primeira = imprime();
    // The print at 0 items a page follows the one at 10 without the parsed layouts being cleared.
    ItensPorPagina(0);
    const QByteArray seguida = imprime();
    // Clearing the parsed layouts makes the next print start fresh; equal bytes show the print
    // that followed another matched it.
    TXMLLayoutPrinterHandle::ForgetParsedLayouts();
    EXPECT_EQ(imprime(), seguida);
    ItensPorPagina(10);
    // Going back to 10 items a page must give the first print's bytes again.
    EXPECT_EQ(imprime(), primeira);

    QString xml = QString::fromUtf8(LeArquivo(DataDir() + QStringLiteral("/nota_saida.lpr")));
    // The replacement pads "VALOR TOTAL" with two spaces to the 13 characters of "TOTAL DA NOTA",
    // so nothing else on the line moves.
    xml.replace(QStringLiteral("TOTAL DA NOTA"), QStringLiteral("VALOR TOTAL  "));
    Exec(QStringLiteral("UPDATE LAYOUTSXML SET XML = :X WHERE PK_LAYOUTSXML = :K"),
         {{QStringLiteral("X"), xml}, {QStringLiteral("K"), QString::fromLatin1(kLayout)}});
    // No cache is cleared before this print, yet the edited text must appear.
    const QByteArray editada = imprime();
    EXPECT_TRUE(editada.contains("VALOR TOTAL"));
    EXPECT_FALSE(editada.contains("TOTAL DA NOTA"));
}

// Without items per page the page total is empty: the pages still print.
TEST_F(ImpressaoNotaTest, NoItemsPerPageLeavesThePageTotalEmpty)
{
    TNotaSaida nota;
    NovaNota(nota);
    ItensPorPagina(0);
    TImpressaoNotaFiscalHandle::Imprime(&nota, QString::fromLatin1(kLayout), QStringLiteral("Fila1"),
                                        QStringLiteral("Padrão Epson"), 0, true);
    const QByteArray impresso = LeArquivo(TMergedLayoutMatricPrinter::ArquivoNota());
    // With no items per page each page number is followed directly by the \x1b byte, with nothing
    // after the slash, on all three pages.
    for (const char* pagina : {"1/\x1b", "2/\x1b", "3/\x1b"})
        EXPECT_TRUE(impresso.contains(pagina)) << pagina;
    // The "1/3" that 10 items a page would print is absent.
    EXPECT_FALSE(impresso.contains("1/3"));
}

// A raw output that keeps each job's bytes.
struct TJobs : TRawOutput {
    // Not owned: points at the test's list, which must outlive the print.
    QList<QByteArray>* jobs;
    // Each started job opens a new entry that Write fills.
    bool Start(const QString&) override
    {
        jobs->append(QByteArray());
        return true;
    }
    // Reports every byte as written, so the printer never sees a short write.
    qint64 Write(const char* data, qint64 size) override
    {
        jobs->last().append(data, size);
        return size;
    }
    bool Finish() override { return true; }
    // A cancelled job leaves no entry behind.
    void Cancel() override { jobs->removeLast(); }
};

// The laser kind prints with the generic codes, one raw job per page, when
// the print goes to the printer.
TEST_F(ImpressaoNotaTest, TheLaserKindUsesTheGenericCodesOneJobAPage)
{
    TNotaSaida nota;
    NovaNota(nota);
    QList<QByteArray> jobs;
    QStringList impressoras;
    // The factory records the printer name each time it is asked for an output, so the names also
    // count the jobs.
    TRawPrinter::SetOutputFactory([&](const QString& printer) {
        impressoras.append(printer);
        auto out = std::make_unique<TJobs>();
        out->jobs = &jobs;
        return out;
    });
    TImpressaoNotaFiscalHandle::Imprime(&nota, QString::fromLatin1(kLayout), QStringLiteral("Laser1"),
                                        QStringLiteral("Padrão HP Laser/DeskJet"), 2, false);
    // The factory is cleared before the locals it captures go out of scope, so later prints do not
    // write into them.
    TRawPrinter::SetOutputFactory({});
    // Three names for three pages: one job per page, all on Laser1.
    EXPECT_EQ(impressoras, QStringList({"Laser1", "Laser1", "Laser1"}));
    ASSERT_EQ(jobs.size(), 3);
    // Generic start, condensed on, 1/8 inch, normal letter.
    for (const QByteArray& job : jobs)
        EXPECT_TRUE(job.startsWith(QByteArray("\x1b\x32\x1b\x78\x00\x0f\x1b\x30\x1b\x78\x00", 11)));
    // The last job carries the last page's number and total.
    EXPECT_TRUE(jobs.at(2).contains("3/3"));
}

TEST(NotaTxtPath, AFolderThisMachineLacksFallsBackToTheSessionsOwnTemporaryFolder)
{
    TKxTestDatabase db;
    // Each of the three configured values must give Nota.txt in the session folder; the failing
    // value is streamed with the message.
    for (const char* pasta : {"C:\\Temp", "/nao/existe", ""}) {
        kxsql::Exec(db.Connection(), QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :D"),
                    {{QStringLiteral("D"), QString::fromLatin1(pasta)}});
        EXPECT_EQ(TMergedLayoutMatricPrinter::ArquivoNota(), QDir(KxPastaSessao()).filePath(QStringLiteral("Nota.txt")))
            << pasta;
    }
}

// ---- the item consolidation by print group

struct TItem {
    int pk;
    int grupo;
    const char* produto;
    const char* descricao;
    const char* icms;
    const char* unitario;
    const char* quantidade;
    const char* total;
};

// One expected row after consolidation: descricao may become the product group's description while
// impressao_desc keeps the item's own.
struct TLinhaEsperada {
    int pk;
    const char* descricao;
    const char* impressao;
    const char* quantidade;
    const char* unitario;
    const char* total;
};

// A product kind with the rows expected for print group 3, which follow the fixed rows of groups 0
// to 2.
struct TConsolidacaoCase {
    const char* nome;
    const char* tipoProd;  // of the last row: decides print group 3
    QVector<TLinhaEsperada> grupo3;
};

class ConsolidacaoTest : public ::testing::TestWithParam<TConsolidacaoCase> {
protected:
    // Group 1 is written with UPDATE OR INSERT so the statement succeeds whether or not a group 1
    // row already exists; group 2 holds the service products and SEMGRUPO has no group.
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'PARAFUSOS') MATCHING (PK_GRUPOPROD)",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (2, 'SERVIÇOS DE MONTAGEM')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('PA', 'Parafuso A', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('PB', 'Parafuso B', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('SEMGRUPO', 'Sem grupo')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('S1', 'Montagem', 2)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('S2', 'Ajuste', 2)",
        });
    }

    // For ftBCD the size is the number of decimals and the precision the total digits, as
    // Def("aliquota_ir", ftBCD, 2, 9) mirrors NUMERIC(9,2).
    static TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
    {
        TKxFieldDef d;
        d.Name = QString::fromLatin1(nome);
        d.DataType = tipo;
        d.Size = tamanho;
        d.Precision = precisao;
        return d;
    }

    // Builds the in-memory item set with the field names the consolidation reads, every row of the
    // given product kind.
    void Monta(TKxDataSet& ds, const QVector<TItem>& itens, const char* tipoProd)
    {
        ds.FieldDefs() = {Def("PKItem", ftInteger), Def("grupoImpressao", ftInteger), Def("TipoProd", ftString, 1),
                          Def("produto", ftString, 30), Def("descricao", ftString, 60),
                          Def("impressao_desc", ftString, 60), Def("aliquota_ir", ftBCD, 2, 9),
                          Def("aliquota_iss", ftBCD, 2, 9), Def("aliquota_icms", ftBCD, 2, 9),
                          Def("aliquota_ipi", ftBCD, 2, 9), Def("aliquota_inss", ftBCD, 2, 9),
                          Def("aliquota_cofins", ftBCD, 2, 9), Def("aliquota_pis", ftBCD, 2, 9),
                          Def("aliquota_csll", ftBCD, 2, 9), Def("aliquota_reducao_icms", ftBCD, 2, 9),
                          Def("cfop", ftString, 10), Def("unidade_fisica", ftString, 6),
                          Def("situacao_tributaria", ftString, 3), Def("classificacao_reduzido", ftString, 10),
                          Def("valor_unitario", ftBCD, 4, 15), Def("vlr_unit_liq", ftBCD, 4, 15),
                          Def("valor_total_Bruto", ftBCD, 2, 15), Def("quantidade", ftBCD, 3, 15)};
        ds.CreateDataSet();
        for (const TItem& it : itens) {
            ds.Append();
            ds.FieldByName(QStringLiteral("PKItem"))->SetAsInteger(it.pk);
            ds.FieldByName(QStringLiteral("grupoImpressao"))->SetAsInteger(it.grupo);
            ds.FieldByName(QStringLiteral("TipoProd"))->SetAsString(QString::fromLatin1(tipoProd));
            ds.FieldByName(QStringLiteral("produto"))->SetAsString(QString::fromLatin1(it.produto));
            ds.FieldByName(QStringLiteral("descricao"))->SetAsString(QString::fromUtf8(it.descricao));
            ds.FieldByName(QStringLiteral("impressao_desc"))->SetAsString(QString::fromUtf8(it.descricao));
            // Of the rates only ICMS is filled; the others stay empty.
            ds.FieldByName(QStringLiteral("aliquota_icms"))->SetAsString(QString::fromLatin1(it.icms));
            ds.FieldByName(QStringLiteral("cfop"))->SetAsString(QStringLiteral("5.102"));
            ds.FieldByName(QStringLiteral("unidade_fisica"))->SetAsString(QStringLiteral("UN"));
            ds.FieldByName(QStringLiteral("valor_unitario"))->SetAsString(QString::fromLatin1(it.unitario));
            ds.FieldByName(QStringLiteral("vlr_unit_liq"))->SetAsString(QString::fromLatin1(it.unitario));
            ds.FieldByName(QStringLiteral("quantidade"))->SetAsString(QString::fromLatin1(it.quantidade));
            ds.FieldByName(QStringLiteral("valor_total_Bruto"))->SetAsString(QString::fromLatin1(it.total));
            ds.Post();
        }
    }

    TKxTestDatabase m_db;
};

TEST_P(ConsolidacaoTest, ItemsMergeByTheirPrintGroupAndComeOutInGroupThenItemOrder)
{
    const TConsolidacaoCase& c = GetParam();
    // Listed out of item order on purpose: the result follows the item keys.
    const QVector<TItem> itens{
        {4, 0, "PA", "Parafuso A", "18", "2", "2", "4"},      // merges into item 1
        {1, 0, "PA", "Parafuso A", "18", "2", "1", "2"},
        {2, 0, "PA", "Parafuso A", "18", "2.5", "1", "2.5"},  // another price: apart
        {7, 1, "PB", "Parafuso B", "12", "3", "1", "3"},      // group 1 ignores the rates
        {5, 1, "PB", "Parafuso B", "18", "3", "2", "6"},
        {8, 2, "PB", "Parafuso B", "18", "1", "1", "1"},      // group 2: under "PARAFUSOS"
        {6, 2, "PA", "Parafuso A", "18", "1", "3", "3"},
        {9, 2, "SEMGRUPO", "Sem grupo", "18", "1", "1", "1"}, // keeps its own description
        {10, 3, "S1", "Montagem", "5", "100", "1", "100"},
        {11, 3, "S2", "Ajuste", "5", "40", "2", "80"},
    };
    TKxDataSet ds;
    Monta(ds, itens, c.tipoProd);
    // Consolidates the items in place, chosen by the data set name "Itens_Nota".
    TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("Itens_Nota"), &ds);

    // Item 4 (2 at 2) joins item 1 (1 at 2) as 3 at 2 = 6,00 under the lower key; items 7 and 5
    // join despite ICMS 12 and 18 as 3 at 3 = 9,00; items 8 and 6 of group 2 give 4 at 1 = 4,00
    // described as PARAFUSOS.
    QVector<TLinhaEsperada> esperado{
        {1, "Parafuso A", "Parafuso A", "3.000", "2.0000", "6.00"},
        {2, "Parafuso A", "Parafuso A", "1.000", "2.5000", "2.50"},
        {5, "Parafuso B", "Parafuso B", "3.000", "3.0000", "9.00"},
        {6, "PARAFUSOS", "Parafuso A", "4.000", "1.0000", "4.00"},
        {9, "Sem grupo", "Sem grupo", "1.000", "1.0000", "1.00"},
    };
    esperado += c.grupo3;
    // A wrong count stops here, before rows are compared by position.
    ASSERT_EQ(ds.RecordCount(), esperado.size()) << c.nome;
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        const TLinhaEsperada& e = esperado.at(i);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("PKItem"))->AsInteger(), e.pk) << c.nome << " row " << i;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("descricao"))->AsString(), QString::fromUtf8(e.descricao)) << i;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("impressao_desc"))->AsString(), QString::fromUtf8(e.impressao)) << i;
        // AsString shows each value at its field's decimals, hence 3.000 and 2.0000.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("quantidade"))->AsString(), QString::fromLatin1(e.quantidade)) << i;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("valor_unitario"))->AsString(), QString::fromLatin1(e.unitario)) << i;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("valor_total_Bruto"))->AsString(), QString::fromLatin1(e.total)) << i;
    }
}

// Each instance is named after nome; for services group 3 becomes one row of 100 + 80 = 180,00 at
// quantity 1, for products the quantities add to 3 at item 10's price of 100 while the total stays
// 180,00.
INSTANTIATE_TEST_SUITE_P(
    TipoProd, ConsolidacaoTest,
    ::testing::Values(
        // A service note prints one row per description and rates, quantity 1 at the gross total.
        TConsolidacaoCase{"Servico", "S", {{10, "Montagem", "SERVIÇOS DE MONTAGEM", "1.000", "180.0000", "180.00"}}},
        TConsolidacaoCase{"Produto", "P", {{10, "Montagem", "SERVIÇOS DE MONTAGEM", "3.000", "100.0000", "180.00"}}},
        // Any other kind leaves print group 3 as it came, under its group's description.
        TConsolidacaoCase{"Outro",
                          "X",
                          {{10, "Montagem", "SERVIÇOS DE MONTAGEM", "1.000", "100.0000", "100.00"},
                           {11, "Ajuste", "SERVIÇOS DE MONTAGEM", "2.000", "40.0000", "80.00"}}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A later "CFOPS DA NOTA" call receives what an additional-codes call moved out, so the handle
// carries rows from one call to the next.
TEST(NotaDataSetHook, AdditionalOperationCodesMoveToTheNoteCodesAndNoneIsNoError)
{
    // Builds a data set of two string fields named a and b, filled from linhas taken two at a
    // time.
    auto monta = [](TKxDataSet& ds, const char* a, const char* b, QStringList linhas) {
        TKxFieldDef d1;
        d1.Name = QString::fromLatin1(a);
        d1.Size = 30;
        TKxFieldDef d2;
        d2.Name = QString::fromLatin1(b);
        d2.Size = 50;
        ds.FieldDefs() = {d1, d2};
        ds.CreateDataSet();
        // An odd last entry in linhas is ignored.
        for (int i = 0; i + 1 < linhas.size(); i += 2) {
            ds.Append();
            ds.Fields(0)->SetAsString(linhas.at(i));
            ds.Fields(1)->SetAsString(linhas.at(i + 1));
            ds.Post();
        }
    };
    {
        TKxDataSet vazio;
        monta(vazio, "cfop", "cfop_descricao", {});
        // An empty additional-codes set must pass without an exception.
        EXPECT_NO_THROW(TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("CFOPS ADICIONAIS"), &vazio));
        TKxDataSet daNota;
        monta(daNota, "cfop", "descricao", {});
        TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("CFOPS DA NOTA"), &daNota);
        // With nothing moved before, the note-codes set stays empty.
        EXPECT_TRUE(daNota.IsEmpty());
    }
    TKxDataSet adicionais;
    monta(adicionais, "cfop", "cfop_descricao", {"5.949", "Outra saída", "6.949", "Outra fora"});
    // The name differs in case from "CFOPS ADICIONAIS" above, yet one of the two rows still leaves
    // the set.
    TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("Cfops Adicionais"), &adicionais);
    EXPECT_EQ(adicionais.RecordCount(), 1);
    TKxDataSet daNota;
    monta(daNota, "cfop", "descricao", {});
    TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("CFOPS DA NOTA"), &daNota);
    ASSERT_EQ(daNota.RecordCount(), 1);
    // The row that moved is the first one, 5.949 with its description.
    EXPECT_EQ(daNota.Fields(1)->AsString(), QStringLiteral("Outra saída"));
}

} // namespace
