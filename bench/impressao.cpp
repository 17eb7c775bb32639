// Measures printing notes through a stored layout into "Nota.txt" on a fresh
// database on the disk: 200 notes of 20 items, 10 items a page (2 pages a
// note), the note group's data-set hook consolidating the items.
//
// Measured: the layout print handle per note (layout and group loaded by key,
// the group's queries, the hook, the merge, the text printer writing the
// file). Ceiling, in the same run: the same queries as prepared statements
// and the same bytes written to the same file. Goal: within 3x of the
// ceiling.
#include "benchcomum.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "empresa.h"
#include "impressaonotafiscalhandle.h"
#include "mergedlayoutmatricprinter.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"
#include "xmllayout.h"
#include "xmllayoutprinterhandle.h"
#include "xmllayoutmanager.h"
#include "datasetgroup.h"
#include "datasetgrouploader.h"
#include "layoutdatamerge.h"
#include "mergedlayout.h"
#include "config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// Note count shared by the setup, the untimed pass, both timed loops and the row check, and every
// per-note figure divides by it.
const int kNotas = KxBench::Tamanho(200, 3);
// Twenty items a note against the ten a page set in Cadastros gives two pages a note, which main
// checks before timing, and the ceiling's row check expects kItens + 1 rows a note.
constexpr int kItens = 20;
// Notes are keyed kPrimeira to kPrimeira + kNotas - 1, and an item of note n is keyed n * 100 + i,
// so note 1000 item 3 gets 100003; keys stay distinct because i never passes 99.
constexpr int kPrimeira = 1000;

// The same text goes into the stored group through Grupo and into the ceiling's prepared query, so
// both sides run an identical statement with :NOTA bound.
const char* const kSqlNota =
    "SELECT N.PK_PEDIDONOTA, N.NUMERO, N.RAZAO, N.CNPJ FROM BENCH_NF N WHERE N.PK_PEDIDONOTA = :NOTA";
// Fetches every column the item table has, in PKITEM order; the ceiling only counts these rows.
const char* const kSqlItens =
    "SELECT I.PKITEM, I.GRUPOIMPRESSAO, I.TIPOPROD, I.PRODUTO, I.DESCRICAO, I.IMPRESSAO_DESC, I.ALIQUOTA_IR, "
    "I.ALIQUOTA_ISS, I.ALIQUOTA_ICMS, I.ALIQUOTA_IPI, I.ALIQUOTA_INSS, I.ALIQUOTA_COFINS, I.ALIQUOTA_PIS, "
    "I.ALIQUOTA_CSLL, I.ALIQUOTA_REDUCAO_ICMS, I.CFOP, I.UNIDADE_FISICA, I.SITUACAO_TRIBUTARIA, "
    "I.CLASSIFICACAO_REDUZIDO, I.VALOR_UNITARIO, I.VLR_UNIT_LIQ, I.VALOR_TOTAL_BRUTO, I.QUANTIDADE, "
    "I.CLASSIFICACAO, I.CODIGO_AUTOMATICO FROM BENCH_NFITEM I WHERE I.FK_NOTA = :NOTA ORDER BY I.PKITEM";

// Escapes the SQL so that quotes, < or & in it cannot end the XML attribute it is placed in by
// Grupo.
QString Escapa(const QString& s)
{
    return s.toHtmlEscaped();
}

// One Field element: campo names the column shown and goes into Text, and size defaults to 10;
// Campo(30, 0, "NUMERO", 6, 2, "") gives Left 30, Top 0, Width 6, HorzAlign 2, FontSize 10 and an
// empty Format.
QString Campo(int left, int top, const char* campo, int width, int align, const char* format, int size = 10)
{
    return QStringLiteral("<Field Left=\"%1\" Top=\"%2\" Text=\"%3\" Width=\"%4\" Height=\"1\" HorzAlign=\"%5\" "
                          "VertAlign=\"0\" PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"%6\" "
                          "FontColor=\"clBlack\" FontStyle=\"\" Format=\"%7\" Wrap=\"False\"/>")
        .arg(left)
        .arg(top)
        .arg(QString::fromLatin1(campo))
        .arg(width)
        .arg(align)
        .arg(size)
        .arg(QString::fromLatin1(format));
}

// The layout's DataSetGroup attribute must equal the Name in Grupo, and its band DataSetName
// values ("Dados da Nota" for the header, ITENS_PRODUTOS for the nested item band) must equal the
// group's data-set names, or the merge finds no rows for them.
QString Layout()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Layout Left=\"0\" Top=\"0\" Text=\"Nota\" Width=\"80\" Height=\"20\" DataSetName=\"\" "
               "LineForInch=\"1/8\" LoopDirection=\"0\" LayoutID=\"BENCH\" DataSetGroup=\"NF SAIDA (COMPLETO)\">"
               "<Objects><Label Left=\"70\" Top=\"0\" Text=\"COUNT_PAGE\" Width=\"8\" Height=\"1\" HorzAlign=\"0\" "
               "VertAlign=\"0\" PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" "
               "FontColor=\"clBlack\" FontStyle=\"Bold\"/></Objects><Bands>"
               "<Band Left=\"0\" Top=\"0\" Text=\"\" Width=\"80\" Height=\"20\" DataSetName=\"Dados da Nota\" "
               "LineForInch=\"1/8\" LoopDirection=\"0\"><Objects>") +
           Campo(30, 0, "NUMERO", 6, 2, "") + Campo(1, 1, "RAZAO", 40, 0, "", 12) +
           Campo(50, 1, "CNPJ", 18, 2, "CNPJ_CPF") +
           QStringLiteral("</Objects></Band>"
                          "<Band Left=\"0\" Top=\"4\" Text=\"\" Width=\"80\" Height=\"10\" DataSetName=\"\" "
                          "LineForInch=\"1/8\" LoopDirection=\"0\"><Bands>"
                          "<Band Left=\"0\" Top=\"0\" Text=\"\" Width=\"80\" Height=\"1\" DataSetName=\"ITENS_PRODUTOS\" "
                          "LineForInch=\"1/8\" LoopDirection=\"0\"><Objects>") +
           Campo(1, 0, "PRODUTO", 6, 0, "") + Campo(8, 0, "DESCRICAO", 24, 0, "") +
           Campo(35, 0, "QUANTIDADE", 9, 2, "0,000") + Campo(45, 0, "VALOR_UNITARIO", 12, 2, "0,00") +
           Campo(58, 0, "VALOR_TOTAL_BRUTO", 14, 2, "0,00") +
           QStringLiteral("</Objects></Band></Bands></Band></Bands><Properties/></Layout>");
}

// The two data sets carry the names the layout's bands ask for, with the two benchmark queries
// escaped into their SQL attributes.
QString Grupo()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DataSetGroup Name=\"NF SAIDA (COMPLETO)\">"
                          "<DataSet DataSetName=\"Dados da Nota\" SQL=\"%1\"><Fields/></DataSet>"
                          "<DataSet DataSetName=\"ITENS_PRODUTOS\" SQL=\"%2\"><Fields/></DataSet></DataSetGroup>")
        .arg(Escapa(QString::fromLatin1(kSqlNota)), Escapa(QString::fromLatin1(kSqlItens)));
}

// The tables and index are created before the transaction opens; every insert and update after
// that is committed together at the end.
void Cadastros(TKxConnection& connection)
{
    kxsql::Exec(&connection,
                QStringLiteral("CREATE TABLE BENCH_NF (PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY, NUMERO VARCHAR(10), "
                               "RAZAO VARCHAR(60), CNPJ VARCHAR(20))"));
    kxsql::Exec(
        &connection,
        QStringLiteral("CREATE TABLE BENCH_NFITEM (FK_NOTA INTEGER, PKITEM INTEGER, GRUPOIMPRESSAO INTEGER, "
                       "TIPOPROD CHAR(1), PRODUTO VARCHAR(30), DESCRICAO VARCHAR(120), IMPRESSAO_DESC VARCHAR(120), "
                       "ALIQUOTA_IR NUMERIC(9,2), ALIQUOTA_ISS NUMERIC(9,2), ALIQUOTA_ICMS NUMERIC(9,2), "
                       "ALIQUOTA_IPI NUMERIC(9,2), ALIQUOTA_INSS NUMERIC(9,2), ALIQUOTA_COFINS NUMERIC(9,2), "
                       "ALIQUOTA_PIS NUMERIC(9,2), ALIQUOTA_CSLL NUMERIC(9,2), ALIQUOTA_REDUCAO_ICMS NUMERIC(9,2), "
                       "CFOP VARCHAR(10), UNIDADE_FISICA VARCHAR(6), SITUACAO_TRIBUTARIA VARCHAR(3), "
                       "CLASSIFICACAO_REDUZIDO VARCHAR(10), VALOR_UNITARIO NUMERIC(15,4), VLR_UNIT_LIQ NUMERIC(15,4), "
                       "VALOR_TOTAL_BRUTO NUMERIC(15,2), QUANTIDADE NUMERIC(15,3), CLASSIFICACAO VARCHAR(30), "
                       "CODIGO_AUTOMATICO CHAR(1))"));
    // Lets each note's item query find its 20 rows by key instead of reading the whole item table.
    kxsql::Exec(&connection, QStringLiteral("CREATE INDEX BENCH_NFITEM_NOTA ON BENCH_NFITEM (FK_NOTA)"));
    TKxTransacao transacao(&connection);
    for (int n = 0; n < kNotas; ++n) {
        // Each note gets the same company name and tax number; only its key and NUMERO (the key as
        // text) differ.
        const int nota = kPrimeira + n;
        kxsql::Exec(&connection,
                    QStringLiteral("INSERT INTO BENCH_NF VALUES (:N, :NUM, 'Comércio de Peças São João Ltda', "
                                   "'12345678000199')"),
                    {{QStringLiteral("N"), nota}, {QStringLiteral("NUM"), QString::number(nota)}});
        // For item 3 this writes product P0003, description "Válvula de pressão 3" (also into
        // IMPRESSAO_DESC, as :D is bound twice), unit values 3.675 and total 7.35.
        for (int i = 1; i <= kItens; ++i) {
            kxsql::Exec(&connection,
                        QStringLiteral("INSERT INTO BENCH_NFITEM VALUES (:N, :I, 0, 'P', :P, :D, :D, 0, 0, 18, 5, 0, "
                                       "3, 0.65, 0, 0, '5.102', 'UN', '000', '01', :U, :U, :T, 2, '8481.80.99', NULL)"),
                        {{QStringLiteral("N"), nota},
                         {QStringLiteral("I"), nota * 100 + i},
                         {QStringLiteral("P"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                         {QStringLiteral("D"), QStringLiteral("Válvula de pressão %1").arg(i)},
                         {QStringLiteral("U"), QStringLiteral("%1.675").arg(i)},
                         {QStringLiteral("T"), QStringLiteral("%1.35").arg(2 * i + 1)}});
        }
    }
    // Stored under key BENCH, the key Imprime prints by.
    kxsql::Exec(&connection,
                QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                               "VALUES ('BENCH', 'Nota', 'NFS', :X)"),
                {{QStringLiteral("X"), Layout()}});
    // The bench's own group in place of the one a new database ships.
    kxsql::Exec(&connection,
                QStringLiteral("UPDATE OR INSERT INTO DATALOADERS (NOME, XML) VALUES ('NF SAIDA (COMPLETO)', :X) "
                               "MATCHING (NOME)"),
                {{QStringLiteral("X"), Grupo()}});
    // Ten items a page, which with 20 items gives the two pages checked in main.
    kxsql::Exec(&connection, QStringLiteral("UPDATE FATPREFERENCIA SET QTDITENSNOTA = 10"));
    transacao.Commit();
}

// Prints one note through the stored layout with the note's key as the single parameter and the
// data-set hook under test; the output lands in the file named by ArquivoNota.
void Imprime(int nota)
{
    TXMLLayoutPrinterHandle::Imprime(QStringLiteral("BENCH"), {nota}, &TImpressaoNotaFiscalHandle::PrepareNoteDataSet,
                                     {QStringLiteral("Bench"), QStringLiteral("Padrão Epson"), 0}, true);
}

// An unreadable or absent file yields an empty array, so it fails the byte comparison instead of
// throwing.
QByteArray Le(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxScriptedMessageSink sink;
    // Holds the database file and is also set as the configured temporary directory after setup.
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(dir, QStringLiteral("impressao.fdb"));
        TKxConnection& connection = banco.Connection();
        // Runs after the database exists and before any insert goes through the connection.
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        kxsql::Exec(&connection, QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :D"),
                    {{QStringLiteral("D"), dir.path()}});
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);
        // Company 1 and its commercial preferences are loaded once, before the first print, so the
        // untimed and timed passes start from the same session state.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);

        const QString arquivo = TMergedLayoutMatricPrinter::ArquivoNota();
        // Each note's bytes, printed once before timing: the ceiling writes them.
        QVector<QByteArray> bytes;
        // Untimed pass: each note printed once and its output kept, so bytes.at(n) is note
        // kPrimeira + n; the ceiling later writes these same bytes.
        for (int n = 0; n < kNotas; ++n) {
            Imprime(kPrimeira + n);
            bytes.append(Le(arquivo));
        }
        // The first note's output must hold this byte sequence exactly twice, matching two pages
        // of ten items.
        const int paginas = int(bytes.first().count("\x1b\x40\x0f"));
        if (paginas != 2) {
            std::fprintf(stderr, "a note printed %d pages, not 2\n", paginas);
            return 1;
        }

        timer.restart();
        for (int n = 0; n < kNotas; ++n)
            Imprime(kPrimeira + n);
        const double layoutS = timer.nsecsElapsed() / 1e9;
        // After the loop the file holds the last note's print, so it is checked against the
        // untimed bytes of that same note.
        if (Le(arquivo) != bytes.last()) {
            std::fprintf(stderr, "the timed print differs from the first\n");
            return 1;
        }

        // Ceiling: per note the same two queries run and that note's stored bytes are written to
        // the same file; a failed open or short write throws.
        timer.restart();
        qint64 linhas = 0;
        for (int n = 0; n < kNotas; ++n) {
            const QVariantMap p{{QStringLiteral("NOTA"), kPrimeira + n}};
            linhas += kxsql::Select(&connection, QString::fromLatin1(kSqlNota), p).size();
            linhas += kxsql::Select(&connection, QString::fromLatin1(kSqlItens), p).size();
            // Removing first means append mode starts from an empty file, so the file ends holding
            // one note's bytes.
            QFile::remove(arquivo);
            QFile f(arquivo);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes.at(n)) != bytes.at(n).size())
                throw EKxError(QStringLiteral("write failed"));
        }
        const double tetoS = timer.nsecsElapsed() / 1e9;
        // Every query must have returned its rows: with 200 notes that is 200 × 21 = 4200.
        if (linhas != qint64(kNotas) * (kItens + 1)) {
            std::fprintf(stderr, "the plain loop read %lld rows\n", linhas);
            return 1;
        }

        // Breakdown printed only when this variable is set; it does not change the reported
        // result.
        if (qEnvironmentVariableIsSet("KOVA_BENCH_DETALHE")) {
            timer.restart();
            for (int n = 0; n < kNotas; ++n)
                TXMLLayoutManager::OpenLayouts(QStringLiteral("BENCH"));
            std::printf("layout row: %.3f ms\n", timer.nsecsElapsed() / 1e6 / kNotas);
            timer.restart();
            for (int n = 0; n < kNotas; ++n)
                GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao"));
            std::printf("config value: %.3f ms\n", timer.nsecsElapsed() / 1e6 / kNotas);
            timer.restart();
            for (int n = 0; n < kNotas; ++n)
                TDataSetGroupManager::OpenGroups(QStringLiteral("NF SAIDA (COMPLETO)"));
            std::printf("group row: %.3f ms\n", timer.nsecsElapsed() / 1e6 / kNotas);
            // t restarts only after tAbre is taken, so tGrupo includes the layout load and tAbre
            // includes both loads plus the open.
            qint64 tAbre = 0, tHook = 0, tMerge = 0, tLayout = 0, tGrupo = 0;
            for (int n = 0; n < kNotas; ++n) {
                QElapsedTimer t;
                t.start();
                TXMLLayout layout;
                TXMLLayoutManager::LoadLayout(QStringLiteral("BENCH"), &layout);
                tLayout += t.nsecsElapsed();
                TDataSetGroup group;
                TDataSetGroupManager::LoadGroup(layout.DataSetGroup, &group);
                tGrupo += t.nsecsElapsed();
                auto loader = TDataSetGroupLoader::Create(&group);
                loader->SetParamValues({kPrimeira + n});
                loader->Open();
                tAbre += t.nsecsElapsed();
                t.restart();
                // The hook is called for each data-set name, as the print handle is given it.
                for (const QString& nome : loader->GetDataSetNames()) {
                    loader->SelectDataSet(nome);
                    TImpressaoNotaFiscalHandle::PrepareNoteDataSet(nome, loader->GetDataSet());
                }
                tHook += t.nsecsElapsed();
                t.restart();
                // The merge result is discarded: this breakdown neither prints nor writes the
                // file.
                TLayoutDataMerge merge(&layout, loader);
                auto merged = merge.Execute();
                tMerge += t.nsecsElapsed();
            }
            std::printf("layout loaded %.3f ms, group loaded (cumulative) %.3f ms\n", tLayout / 1e6 / kNotas, tGrupo / 1e6 / kNotas);
            std::printf("open %.3f ms, hook %.3f ms, merge %.3f ms\n", tAbre / 1e6 / kNotas, tHook / 1e6 / kNotas,
                        tMerge / 1e6 / kNotas);
        }
        // Both rates count two pages a note, as checked above; 200 notes in 4 s give 100 pages/s.
        const double paginasS = 2.0 * kNotas / layoutS;
        const double tetoPaginasS = 2.0 * kNotas / tetoS;
        std::printf("layout print of %d notes of %d items: %.0f pages/s (%.2f ms a note)\n", kNotas, kItens, paginasS,
                    1000.0 * layoutS / kNotas);
        std::printf("plain queries + same bytes:        %.0f pages/s (%.2f ms a note)\n", tetoPaginasS,
                    1000.0 * tetoS / kNotas);
        // Dividing the ceiling's rate by the layout's equals layoutS / tetoS; 4 s against 1.6 s
        // prints 2.50x.
        std::printf("ratio: %.2fx (goal: within 3x)\n", tetoPaginasS / paginasS);
        // The timed print was compared with the bytes the ceiling writes, and the ceiling's rows counted.
        KxBenchResultado("impressao", 1000.0 * layoutS / kNotas, 1000.0 * tetoS / kNotas, "ms", TKxBenchMeta::Razao(3),
                         true);
        return 0;
    } catch (const EKxError& e) {
        // Any EKxError from setup, the prints, the queries or the write ends the run with status
        // 1.
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
