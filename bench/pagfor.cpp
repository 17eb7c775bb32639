// Measures the supplier payments through the bank on a fresh database on the
// disk: a remittance of 5,000 chosen titles written through the profile's
// layout (the file, the instructions sent and the titles' paying account, in
// one transaction), then the bank's return paying all of them read and
// processed (5,000 write-offs and one payment batch with its bank movement, in
// one transaction). The ceiling, in the same run, writes the same bytes with
// a plain writer and the same rows with prepared statements in one
// transaction for each half. The work should stay within 3x of the ceiling.
#include "benchcomum.h"
#include "dmpagforenv.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <cstdio>

namespace {

// Titles in each half: keys 1..kTitulos go through the work, and kTitulos+1..2*kTitulos through
// the ceiling.
const int kTitulos = KxBench::Tamanho(5000, 5);
// Width of every record in both layouts and in both plain-written files; each TLinha starts as
// this many blanks.
constexpr int kLargura = 500;

// One field of a layout: the record type it belongs to, its first and last column (1-based, both
// inclusive), its format letter, the tag that fills it and its decimal places.
struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

// The remittance layout. Its header, detail and trailer positions are repeated by hand in the
// ceiling's TLinha calls; the byte comparison near the end fails if the two drift apart.
const Col kEnvio[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 9, "N", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 69, 73, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 495, 500, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 18, 47, "C", "#FOR_NOME", 0},
    {"1", 123, 138, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 169, 176, "D", "#TITULO_VENCIMENTO", 0},
    {"1", 246, 247, "C", "#TITULO_PAGTO_MODALIDADE", 0},
    {"1", 259, 273, "N", "#TITULO_VALOR", 2},
    {"1", 495, 500, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"9", 10, 26, "N", "#ARQ_TITULOS_VALOR_TOTAL", 2},
    {"9", 27, 32, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 495, 500, "N", "#ARQ_SEQUENCIA_REG", 0},
};

// The return layout. The writer of PAGO.RET in main must match it: the header carries 12345678 and
// a '2' at column 68, and each detail carries '00' at columns 279-280. Both codes are values that
// the lookup text given to Definicao translates.
const Col kRetorno[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 9, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 68, 68, "C", "#PROC_TIPO", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 123, 138, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 199, 213, "N", "#TITULO_VALOR_PAGTO", 2},
    {"1", 248, 255, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"1", 259, 273, "N", "#TITULO_VALOR", 2},
    {"1", 279, 280, "C", "#OCORRENCIA1", 0},
};

// Builds the layout definition string that main stores in ALLEDILAYOUT. The definition tables are
// created first; then one general row and one row per column are appended and posted. The template
// takes either of the two fixed Col arrays.
template <class TColunas>
QString Definicao(const TColunas& colunas, const char* tabelas)
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("PAGFOR"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(kLargura);
    info->FieldByName(QStringLiteral("FormatoNomArq"))->SetAsString(QStringLiteral("PAGFORSS"));
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("AAAAMMDD"));
    info->FieldByName(QStringLiteral("ExtArq"))->SetAsString(QStringLiteral("REM"));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    // The lookup text passed by the caller: tag lines, each followed by code=meaning lines.
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(QString::fromLatin1(tabelas));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : colunas) {
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        // Descricao keeps only the first 30 characters of the tag.
        cols->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(c.conteudo).left(30));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        // Worked: columns 259 to 273 give a size of 15.
        cols->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(c.fim - c.inicio + 1);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

// Runs one statement with named parameters through kxsql::Exec; the default empty map serves
// statements without parameters.
void Exec(TKxConnection* c, const char* sql, const QVariantMap& p = {})
{
    kxsql::Exec(c, QString::fromLatin1(sql), p);
}

// The plain writer: fields put by position into a line of blanks.
struct TLinha {
    // A record starts as kLargura blanks. Each field overwrites only its own span, so fields may
    // be set in any order and untouched columns stay blank.
    QByteArray l = QByteArray(kLargura, ' ');
    TLinha& Num(int de, int ate, qint64 valor)
    {
        // The number is zero-padded on the left to the span's width; the true argument cuts a
        // longer number to its leftmost digits. Worked: Num(69, 73, 40) puts 00040 in columns 69
        // to 73.
        const QByteArray t = QByteArray::number(valor).rightJustified(ate - de + 1, '0', true);
        // Columns are 1-based and the array 0-based; replacing exactly the span's width keeps the
        // record at kLargura bytes.
        l.replace(de - 1, t.size(), t);
        return *this;
    }
    TLinha& Txt(int de, int ate, const QByteArray& texto)
    {
        // Text is padded with blanks on the right or cut to the span's width, so a supplier name
        // longer than 30 characters keeps its first 30 in columns 18 to 47.
        const QByteArray t = texto.leftJustified(ate - de + 1, ' ', true);
        l.replace(de - 1, t.size(), t);
        return *this;
    }
    // Every record ends in CR LF. The comparison in main splits on LF and trims each line, so the
    // CR does not show in its report.
    QByteArray Fim() const { return l + "\r\n"; }
};

// Rows of every table of ours, to show what each half wrote.
QMap<QString, qint64> Contagens(TKxConnection* c)
{
    // User tables only: system flag 0 leaves out Firebird's own relations, and a null view BLR
    // leaves out views.
    QMap<QString, qint64> r;
    const auto tabelas = kxsql::Select(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                         "RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
    for (const auto& t : tabelas) {
        const QString nome = t[0].toString();
        // One COUNT query per table; every sweep runs outside the timed sections.
        r.insert(nome, kxsql::Select(c, QStringLiteral("SELECT COUNT(*) FROM ") + nome)[0][0].toLongLong());
    }
    return r;
}

void MostraDiferencas(const char* etapa, const QMap<QString, qint64>& antes, const QMap<QString, qint64>& depois)
{
    std::printf("%s:", etapa);
    // Walks the later counts, so a table present only in the earlier map is not shown, and a table
    // missing from the earlier map counts as 0. Worked: 0 write-offs before and 5,000 after prints
    // FINCPAGDOCBAIXA+5000.
    for (auto it = depois.cbegin(); it != depois.cend(); ++it)
        if (it.value() != antes.value(it.key()))
            std::printf(" %s+%lld", qPrintable(it.key()), it.value() - antes.value(it.key()));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // main returns 1 when the bench folder cannot be prepared.
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("pagfor.fdb"));
        TKxConnection* c = &banco.Connection();
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        // Company and cooperator are set before the payment module is first built.
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        const QString pasta = bench.Folder().filePath(QStringLiteral("pagfor"));
        const QString pastaTeto = bench.Folder().filePath(QStringLiteral("teto"));
        // Work and ceiling write into separate folders, so the two remittance files can be read
        // back side by side at the end.
        QDir().mkpath(pasta);
        QDir().mkpath(pastaTeto);
        {
            // All registers and titles go in one transaction, committed before the first count, so
            // setup rows never show in either half's differences.
            TKxTransacao tx(c);
            Exec(c, "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                    "MATCHING (PK_BANCOS)");
            Exec(c, "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', "
                    "'1234')");
            Exec(c, "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, "
                    "DESCRICAO) VALUES (1, 1, 1, '5678', 'PAGAMENTOS')");
            Exec(c, "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR "
                    "BENCH LTDA', '1', 'J')");
            Exec(c, "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, ENDERECO, NUMERO, CEP) VALUES "
                    "(1, 200, '1', 'RUA A', '1', '04538-132')");
            Exec(c, "UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, FORMAPAGTO) VALUES (100, 'A', "
                    "'BOLETO', '1') MATCHING (PK_TIPODOC)");
            // The remittance layout's lookup maps its payment mode code to text; the return
            // layout's maps the process type and the occurrence code that PAGO.RET carries.
            Exec(c, "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (11, 'ENVIO', :D)",
                 {{QStringLiteral("D"), Definicao(kEnvio, "#MODO_PAGAMENTO\n01=Credito em conta\n")}});
            Exec(c, "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (12, 'RETORNO', :D)",
                 {{QStringLiteral("D"), Definicao(kRetorno, "#PROC_TIPO\n2=Retorno\n#OCORRENCIA1\n00=Pago @PAGAMENTO\n")}});
            // The profile links both layouts to the company. Its DEFINICOES give the company code
            // 12345678, which the ceiling's header writes by hand, and ARQ_SEQUENCIA holds the
            // starting file sequence.
            Exec(c, "INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, FK_EDILAYOUTENVIO, "
                    "FK_EDILAYOUTRETORNO, ARQ_SEQUENCIA, DEFINICOES) VALUES (1, 1, 'PERFIL', 237, 11, 12, 40, "
                    "'#EMPRESA_COD_IDENT_NO_BANCO=12345678')");
            Exec(c, "INSERT INTO FINPAGFORDEFLINKCTACORR (PK_PAGFORDEFLINKCTACORR, FK_PAGFORDEF, FK_CONTACORRENTE) "
                    "VALUES (1, 1, 1)");
            // Titles 1..N for the work, N+1..2N for the ceiling, each with its chosen instruction.
            for (int i = 1; i <= 2 * kTitulos; ++i) {
                // The ceiling's title i + N is worth what the work's i is.
                const int j = (i - 1) % kTitulos + 1;
                // Worked: j = 1 gives 101.01, j = 250 gives 350.50 and j = 1000 gives 200.00. The
                // key and the document number follow i.
                const QVariantMap k{{QStringLiteral("K"), i},
                                    {QStringLiteral("N"), QStringLiteral("NF-%1").arg(i)},
                                    {QStringLiteral("V"), QStringLiteral("%1.%2").arg(100 + j % 900).arg(j % 100, 2, 10,
                                                                                                    QLatin1Char('0'))}};
                Exec(c, "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                        "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, "
                        "VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 200, :N, 'TITULO', 'R$', 100, 2, 1000, "
                        "'2026-03-02', '2026-03-02', '2026-04-10', '2026-04-10', CAST(:V AS NUMERIC(18,4)), 1)",
                     k);
                // The instruction uses the title's key both as its own key and as its link, so
                // FK_CPAG <= N later picks out exactly the work's instructions.
                Exec(c, "INSERT INTO FINCPAGINSTRPAGTO (PK_CPAGINSTRPAGTO, FK_CPAG, SITUACAO, MODALIDADEPAGTO, "
                        "TIPOMOVIMENTO, FK_BANCOS, AGENCIANRO, AGENCIADIG, CTACORRNRO, CTACORRDIG) VALUES (:K, :K, "
                        "'1', '01', '0', '237', 3051, '7', '72946', '1')",
                     k);
            }
            tx.Commit();
        }
        // Counts taken before the remittance; the map is reassigned before the return, so each
        // difference shows one half's rows only.
        auto antes = Contagens(c);
        // All 2N titles in key order. Rows 0..N-1 are the work's and feed PAGO.RET; rows N..2N-1
        // are the ceiling's and feed its write-offs.
        const auto titulos = kxsql::Select(c, QStringLiteral("SELECT PK_CPAG, VALORPARCELA FROM FINCPAG ORDER BY PK_CPAG"));

        // ---- the work: the remittance
        QElapsedTimer timer;
        // The work's remittance is timed from here to the end of its block, so building and
        // destroying the module are counted.
        timer.start();
        QString arquivoEnvio;
        {
            TdmPagForEnv dm;
            dm.DataInicial = QDate(2026, 4, 1);
            dm.DataFinal = QDate(2026, 4, 30);
            dm.Diretorio = pasta;
            dm.ContaBaixa = 1;
            dm.SelecionaPerfil(1);
            dm.CarregaLayoutEnvio();
            QStringList chaves;
            for (int i = 1; i <= kTitulos; ++i)
                chaves << QString::number(i);
            // Titles are chosen by a comma-joined list of keys 1 to kTitulos.
            dm.SelecionaTitulos(chaves.join(QLatin1Char(',')));
            dm.GeraRemessa();
            arquivoEnvio = dm.CaminhoArquivo();
            // Fails when the module wrote anything other than every chosen title, printing the
            // module's log.
            if (dm.QtdTitulos != kTitulos) {
                std::fprintf(stderr, "wrote %d titles of %d\n%s\n", dm.QtdTitulos, kTitulos, qPrintable(dm.GetLog()));
                return 1;
            }
        }
        const double envioS = timer.nsecsElapsed() / 1e9;
        auto depois = Contagens(c);
        MostraDiferencas("remittance rows", antes, depois);

        // The bank confirmed the orders (an earlier return) and now pays them.
        Exec(c, "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '3' WHERE FK_CPAG <= :N", {{QStringLiteral("N"), kTitulos}});
        {
            // The bank's return is written outside the timing, into the work's folder, where the
            // module reads it.
            QFile f(pasta + QStringLiteral("/PAGO.RET"));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(TLinha().Txt(1, 1, "0").Txt(2, 9, "12345678").Txt(68, 68, "2").Fim());
            for (int i = 0; i < kTitulos; ++i) {
                // Cents are rounded to the nearest unit by adding 0.5 before truncation, so a
                // double just below a whole cent, such as 10100.9999, still gives 10101.
                const qint64 centavos = KxBench::AsDecimal(titulos[i][1]).ToDouble() * 100 + 0.5;
                // Each detail pays its title's full value, with the title's key as identifier and
                // 00 as the occurrence.
                f.write(TLinha()
                            .Txt(1, 1, "1")
                            .Num(123, 138, titulos[i][0].toLongLong())
                            .Num(199, 213, centavos)
                            .Txt(248, 255, "20260410")
                            .Num(259, 273, centavos)
                            .Txt(279, 280, "00")
                            .Fim());
            }
        }
        // Recounted after the instruction update and the file, so the return's differences leave
        // them out.
        antes = Contagens(c);

        // ---- the work: the return
        timer.restart();
        {
            TdmPagForEnv dm;
            dm.SelecionaPerfil(1);
            // The module is pointed at the file just written; the directory is given with its
            // trailing slash.
            dm.Formato()->NomeArquivo = QStringLiteral("PAGO.RET");
            dm.Formato()->Diretorio = pasta + QLatin1Char('/');
            dm.LeRetorno();
            dm.ProcessaRetorno();
            // The return must pay every title and open a payment batch; otherwise the log is
            // printed and the run fails.
            if (dm.QtdPagos() != kTitulos || dm.LotePagamento() == 0) {
                std::fprintf(stderr, "paid %d titles of %d\n%s\n", dm.QtdPagos(), kTitulos, qPrintable(dm.GetLog()));
                return 1;
            }
        }
        const double retornoS = timer.nsecsElapsed() / 1e9;
        depois = Contagens(c);
        MostraDiferencas("return rows", antes, depois);

        // ---- the ceiling: the same bytes by a plain writer, the same rows by prepared statements
        QByteArray esperado;
        // The ceiling's remittance timing covers its selects, the sequence update, the file write
        // and the commit.
        timer.restart();
        {
            TKxTransacao tx(c);
            const auto linhas = kxsql::Select(
                c, QStringLiteral("SELECT CP.PK_CPAG, CP.VALORPARCELA, CLI.NOME FROM FINCPAG CP JOIN ALLCLIFOR CLI ON "
                                  "CLI.PK_CLIFOR = CP.FK_CLIFOR WHERE CP.PK_CPAG > :N ORDER BY CP.PK_CPAG"),
                {{QStringLiteral("N"), kTitulos}});
            // The header carries the value read, sequencia - 1, and the profile is left one
            // higher. Worked: a read of 41 writes 00041 in columns 69 to 73 and stores 42.
            const int sequencia =
                kxsql::Select(c, QStringLiteral("SELECT ARQ_SEQUENCIA FROM FINPAGFORDEF WHERE PK_PAGFORDEF = 1"))[0][0]
                    .toInt() + 1;
            Exec(c, "UPDATE FINPAGFORDEF SET ARQ_SEQUENCIA = :S WHERE PK_PAGFORDEF = 1",
                 {{QStringLiteral("S"), sequencia}});
            QFile f(pastaTeto + QStringLiteral("/TETO.REM"));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            // Record numbers run 1 for the header, 2 to N+1 for the details and N+2 for the
            // trailer.
            int registro = 1;
            qint64 total = 0;
            // The same header fields kEnvio declares: code line, company code, file sequence and
            // record number.
            f.write(TLinha().Txt(1, 1, "0").Num(2, 9, 12345678).Num(69, 73, sequencia - 1).Num(495, 500, registro++).Fim());
            for (const auto& l : linhas) {
                const qint64 chave = l[0].toLongLong();
                // Cents are rounded the same way as in the return file, so both files carry the
                // same value for a title.
                const qint64 centavos = KxBench::AsDecimal(l[1]).ToDouble() * 100 + 0.5;
                total += centavos;
                // The same number in the ceiling's title as in the work's.
                f.write(TLinha()
                            .Txt(1, 1, "1")
                            .Txt(18, 47, l[2].toString().toLatin1())
                            .Num(123, 138, chave - kTitulos)
                            .Txt(169, 176, "20260410")
                            .Txt(246, 247, "01")
                            .Num(259, 273, centavos)
                            .Num(495, 500, registro++)
                            .Fim());
                // Per title, the two changes the remittance makes: the instruction marked sent and
                // the paying account set.
                const QVariantMap k{{QStringLiteral("K"), chave}};
                Exec(c, "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '2' WHERE FK_CPAG = :K", k);
                Exec(c, "UPDATE FINCPAG SET FK_CONTACORRENTE = 1 WHERE PK_CPAG = :K", k);
            }
            // Trailer: the sum of all details' cents and their count. Worked: two titles of 101.01
            // and 102.02 give 20303 in columns 10 to 26.
            f.write(TLinha().Txt(1, 1, "9").Num(10, 26, total).Num(27, 32, linhas.size()).Num(495, 500, registro++).Fim());
            // Closed before the commit, so the file is complete on disk when it is read back for
            // the comparison.
            f.close();
            tx.Commit();
        }
        const double tetoEnvioS = timer.nsecsElapsed() / 1e9;
        timer.restart();
        {
            TKxTransacao tx(c);
            // The payment batch, then per title its write-off, links, two
            // occurrences (paid by the bank, written off) and the updates.
            Exec(c, "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_INDICE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                    "FK_TIPODOC) VALUES (900000, 'PAGFOR 10042026', 'R$', 0, 1, '2026-04-10', 127)");
            // Summed while titles are written off, then written into the batch and the account
            // movement after the loop, since the batch row goes in first with value 0.
            TKxDecimal totalLote;
            // Rows N to 2N-1 of titulos hold keys N+1 to 2N, the ceiling's titles.
            for (int i = kTitulos; i < 2 * kTitulos; ++i) {
                const qint64 chave = titulos[i][0].toLongLong();
                totalLote = totalLote + KxBench::AsDecimal(titulos[i][1]);
                // B = 100000 + key is the key shared by the write-off and both link rows. Worked:
                // key 5001 gives 105001.
                const QVariantMap k{{QStringLiteral("K"), chave},
                                    {QStringLiteral("B"), 100000 + chave},
                                    {QStringLiteral("V"), titulos[i][1]}};
                Exec(c, "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_CONTACORRENTE, FK_SITUACAO, "
                        "FK_USUARIOS, DTOCORRENCIA, DTPAGAMENTO, VALORDOCTOPAG, NUMDOCTOPAG, DTEMISSAODOCTO) VALUES "
                        "(:B, 130, 1, 10, 1, CURRENT_TIMESTAMP, '2026-04-10', :V, 'PAGFOR 10042026', '2026-04-10')",
                     k);
                Exec(c, "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) "
                        "VALUES (:B, :K, :B)",
                     k);
                Exec(c, "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) "
                        "VALUES (:B, 900000, :B)",
                     k);
                Exec(c, "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '5' WHERE FK_CPAG = :K", k);
                Exec(c, "UPDATE FINCPAG SET FK_SITUACAO = 10, VALORPAGO = :V, VALORBRUTOPAGO = :V WHERE PK_CPAG = :K",
                     k);
                // Occurrence keys come from the generator, so the two occurrence rows per title
                // need no computed key.
                Exec(c, "INSERT INTO FINCPAGOCORRENCIA (PK_CPAGOCORRENCIA, FK_CPAG, FK_SITUACAO, FK_USUARIOS, "
                        "DTOCORRENCIA, DESCRICAO) VALUES (GEN_ID(FINCPAGOCORRENCIA, 1), :K, 5, 1, '2026-04-10', "
                        "'PAGO PELO BANCO')",
                     k);
                Exec(c, "INSERT INTO FINCPAGOCORRENCIA (PK_CPAGOCORRENCIA, FK_CPAG, FK_SITUACAO, FK_USUARIOS, "
                        "DTOCORRENCIA, DESCRICAO) VALUES (GEN_ID(FINCPAGOCORRENCIA, 1), :K, 10, 1, '2026-04-10', "
                        "'BAIXA REALIZADA')",
                     k);
            }
            // The batch's value, inserted as 0, is set to the sum of the paid titles.
            Exec(c, "UPDATE FINCHEQUE SET VALORCHEQUE = :V WHERE PK_CHEQUE = 900000",
                 {{QStringLiteral("V"), QVariant::fromValue(totalLote)}});
            // The batch's debit of the account.
            Exec(c, "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
                    "FK_SITUACAO, DESCRICAO, FK_TIPODOC, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_INDICE, FK_EMPRESAS) "
                    "VALUES (GEN_ID(FINMOVCTACORR, 1), 1, '2026-04-10', :V, 'D', 1, 'DOC PAGFOR 10042026', 127, "
                    "110, 900000, 'R$', 1)",
                 {{QStringLiteral("V"), QVariant::fromValue(totalLote)}});
            tx.Commit();
        }
        const double tetoRetornoS = timer.nsecsElapsed() / 1e9;

        // The ceiling's bytes are the work's: the same file, record by record.
        {
            // The work's file path comes from the module and the ceiling's is fixed; both files
            // are read whole.
            QFile a(arquivoEnvio), b(pastaTeto + QStringLiteral("/TETO.REM"));
            if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray x = a.readAll(), y = b.readAll();
            // On a difference, the first differing line (1-based) is shown trimmed of blanks and
            // CR, then both sizes. Only lines present in both files are compared.
            if (x != y) {
                const QList<QByteArray> lx = x.split('\n'), ly = y.split('\n');
                for (int i = 0; i < qMin(lx.size(), ly.size()); ++i)
                    if (lx[i] != ly[i]) {
                        std::fprintf(stderr, "line %d differs:\nwork:    %s\nceiling: %s\n", i + 1,
                                     lx[i].trimmed().constData(), ly[i].trimmed().constData());
                        break;
                    }
                std::fprintf(stderr, "sizes %lld and %lld\n", qint64(x.size()), qint64(y.size()));
                return 1;
            }
        }
        // Each side is the sum of its two halves. Worked: 2.0 s plus 4.0 s against 1.0 s plus 1.0
        // s gives a ratio of 3.00.
        const double obra = envioS + retornoS, teto = tetoEnvioS + tetoRetornoS;
        std::printf("remittance of %d titles: %.3f s (ceiling %.3f s)\n", kTitulos, envioS, tetoEnvioS);
        std::printf("return paying %d titles: %.3f s (ceiling %.3f s)\n", kTitulos, retornoS, tetoRetornoS);
        std::printf("total: %.3f s; ceiling (plain writer, prepared statements, one transaction each): %.3f s\n", obra,
                    teto);
        std::printf("ratio: %.2fx (goal 3x)\n", obra / teto);
        // The ceiling's remittance was compared with the work's above, byte for byte.
        KxBenchResultado("pagfor", obra, teto, "s", TKxBenchMeta::Razao(3), true);
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    // Reached whatever the ratio; the ratio is printed and reported through KxBenchResultado, and
    // the exit code does not depend on it.
    return 0;
}
