// The accounting package's outgoing-notes file: 3,000 notes of four items
// with their cost-centre blocks, written by the exporter and by plain
// prepared statements that read the same rows and the same cost centres and
// write the same bytes. Goal: the exporter within 2x.
#include "benchcomum.h"
#include "exportacaoscidao.h"
#include "exportacaoscisaidahandle.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace {

const int kNotas = KxBench::Tamanho(3000, 12);
const int kRodadas = KxBench::Tamanho(3, 1);
// Each note's day is kInicio plus n % 28 days, so it is at most 27 days past the start and inside
// the kInicio..kFim window that both the exporter and the ceiling query.
const QDate kInicio(2026, 11, 1);
const QDate kFim(2026, 11, 30);

// Fills the database that both sides read. First come the base rows, one statement each. Then
// every note, with its tax rows, four items and their cost centres, goes in through prepared
// statements inside one transaction. Last, the index statistics are refreshed.
void Cria(TKxConnection& c)
{
    const QStringList base = {
        "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181' WHERE PK_EMPRESAS = 1",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (100, 'CLIENTE')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, FK_UF, IE) "
        "VALUES (1000, 100, '1', '1', 'SP', '110.042.490')",
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ESPECIE, SERIE, MODELODOCTO) VALUES ('1', 'S1', 'NFE', '1', '55')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, COMPRA) VALUES (1, 'VENDA', '0', '0')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (1, '1.01', 'A')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (2, '1.02', 'B')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO) VALUES (3, '2.01', 'C')",
    };
    for (const QString& sql : base)
        kxsql::Exec(&c, sql);
    // The statements below are bound to c.ActiveTransaction(), so the transaction guard has to be
    // made before any of them.
    TKxTransacao tx(&c);
    TFbStatement imposto(c.Database(), *c.ActiveTransaction());
    imposto.Prepare(QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, VLRPIS, "
                                   "VLRCOFINS, VLRSUBST) VALUES (?, 25, 4.5, 0.41, 1.9, ?)"));
    TFbStatement pedido(c.Database(), *c.ActiveTransaction());
    pedido.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_ENDCOMERCIAL, FK_OPERNOTA, NUMERO, "
        "FK_PEDIDONOTAIMPOSTO, TIPOFRETE, TOTALGERAL, TOTALGERALFINANCEIRO, VLRFRETE, TIPODOCUMENTO) "
        "VALUES (?, 1, 100, 1000, 1, ?, ?, '1', 100, 100, 3.5, '4')"));
    TFbStatement nota(c.Database(), *c.ActiveTransaction());
    nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, CNPJ_CPF, DATAEMISSAO, FK_SERIENOTA, ID_NFE) "
                                "VALUES (?, '33000167000101', ?, '1', ?)"));
    TFbStatement saida(c.Database(), *c.ActiveTransaction());
    saida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) VALUES (?, ?, ?)"));
    TFbStatement item(c.Database(), *c.ActiveTransaction());
    item.Prepare(QStringLiteral(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, FK_MACRO, FK_CFOP, "
        "SITTRIBUTARIA, ALIQICMS, QUANTIDADE, TOTALBRUTO, TOTALLIQUIDO, VALORCONTABIL, PERCDESCONTO, "
        "FK_CSTPIS, FK_CSTCOFINS, FK_PEDIDONOTAIMPOSTO) VALUES (?, ?, ?, 'P1', '5102', '5102', '000', 18, 2, 25, 25, "
        "25, 1.5, '01', '01', ?)"));
    TFbStatement centro(c.Database(), *c.ActiveTransaction());
    centro.Prepare(QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_ITEMPEDIDONOTA, FK_CENTROCUSTO, "
                                  "QUANTIDADE) VALUES (?, ?, ?, ?)"));
    // Note keys run from 1 to kNotas. Both the exporter and the ceiling emit one line per note.
    for (int n = 1; n <= kNotas; ++n) {
        // The note's tax row is keyed n * 10 and its items' rows n * 10 + i for i from 1 to 4, so
        // keys never collide. For example, n = 3 gives 30 and 31..34, and n = 4 starts at 40.
        const int impostoNota = n * 10;
        imposto.SetParam(0, impostoNota);
        // The note-level tax row carries no VLRSUBST.
        imposto.SetParam(1, QVariant());
        imposto.Execute();
        const QDate dia = kInicio.addDays(n % 28);
        pedido.SetParam(0, n);
        // 7919 is prime, so whenever kNotas is not a multiple of it, (n * 7919) % kNotas visits
        // each residue once for n from 1 to kNotas. Numbers are then distinct but out of key
        // order. With 3000, n = 1 gives 101919 and n = 3000 gives 100000.
        pedido.SetParam(1, QString::number(100000 + (n * 7919) % kNotas));
        pedido.SetParam(2, impostoNota);
        pedido.Execute();
        nota.SetParam(0, n);
        nota.SetParam(1, dia);
        nota.SetParam(2, QStringLiteral("352611112223330001815500100%1").arg(n, 9, 10, QLatin1Char('0')));
        nota.Execute();
        saida.SetParam(0, n);
        // Every tenth note gets status 4 and the rest get 2. The ceiling writes "02" for status 4
        // and "00" otherwise.
        saida.SetParam(1, n % 10 == 0 ? 4 : 2);
        saida.SetParam(2, dia);
        saida.Execute();
        for (int i = 1; i <= 4; ++i) {
            const int chave = n * 10 + i;
            imposto.SetParam(0, chave);
            // Only item 2 carries a VLRSUBST (1.25). The others stay null, so both the null branch
            // of TextoCurto and its non-null branch are exercised.
            imposto.SetParam(1, i == 2 ? QVariant::fromValue(KxBench::Decimal("1.25")) : QVariant());
            imposto.Execute();
            item.SetParam(0, chave);
            item.SetParam(1, n);
            item.SetParam(2, i);
            item.SetParam(3, chave);
            item.Execute();
            centro.SetParam(0, chave);
            centro.SetParam(1, chave);
            // The cost centre cycles through 1..3 as (n + i) % 3 + 1; for example, n = 1, i = 1
            // gives 3. The quantity is 2 on items 1 to 3 and 1 on item 4, which the ceiling's
            // quantity ratio c.QUANTIDADE / i.QUANTIDADE turns into 1 and 0.5.
            centro.SetParam(2, (n + i) % 3 + 1);
            centro.SetParam(3, i == 4 ? 1 : 2);
            centro.Execute();
        }
    }
    // The rows are committed before the statistics pass, which runs its own statements on c.
    tx.Commit();
    // The indexes were made on empty tables: their selectivity is brought up
    // to date, as a user's database has it, so both sides get the plans a
    // filled database gets.
    const auto indices = kxsql::Select(&c, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                                          "WHERE RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL"));
    for (const auto& i : indices) {
        const QString nome = i.value(0).toString();
        // Index names are pasted into the SQL text, so only names that pass FbIsIdentifier are
        // used.
        if (FbIsIdentifier(nome))
            kxsql::Exec(&c, QStringLiteral("SET STATISTICS INDEX ") + nome);
    }
}

// --- the ceiling: the same statement and cost-centre reads on plain prepared
// statements, the line put together field by field.

QString Numero(const QVariant& v)
{
    // Rescales the value to two decimal places before printing it, so a stored 4.5 comes out with
    // two places.
    return KxBench::AsDecimal(v).Rescaled(2).ToString();
}

// Null becomes an empty string. Trailing zeros, and then a bare point, are stripped only when a
// point is present, and the point becomes a comma. For example, "1.2500" gives "1,25" and "3.000"
// gives "3", while "100" keeps its zeros.
QString TextoCurto(const QVariant& v)
{
    if (v.isNull())
        return QString();
    QString s = KxBench::AsDecimal(v).ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Builds one comma-separated line. T writes its value in double quotes and U writes it bare; each
// appends a comma after every copy and repeats the field n times.
struct TLinha {
    QString s;
    void T(const QString& v, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            s += QLatin1Char('"') + v + QLatin1String("\",");
    }
    void U(const QString& v, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            s += v + QLatin1Char(',');
    }
};

// Runs the exporter's own note query on a plain statement and orders the rows. For each note it
// reads up to nine cost-centre pairs, builds the line field by field, and encodes it in CP1252
// with CRLF. It writes the whole buffer to caminho and returns the bytes.
QByteArray Teto(TKxConnection& c, const QString& caminho)
{
    const TSqlComando comando = TExportacaoSCIDAO::SqlNotasSaida(kInicio, kFim);
    QStringList nomes;
    // Named parameters become positional ones. The names come back in order in nomes, and that
    // order drives the binding from comando.Params just below.
    const QString sql = FbReplaceNamedParams(comando.Sql, &nomes);
    TKxTransacao tx(&c);
    TFbStatement s(c.Database(), *c.ActiveTransaction());
    s.Prepare(sql);
    for (int i = 0; i < nomes.size(); ++i)
        s.SetParam(i, comando.Params.value(nomes[i]));
    // Column positions are looked up once by name, so the fetched rows can be indexed by number in
    // the loop.
    const auto col = [&s](const char* nome) { return s.ColumnIndex(QLatin1String(nome)); };
    const int cPk = col("PK_PEDIDONOTA"), cCnpj = col("CNPJ_CPF"), cUf = col("FK_UF"), cEmis = col("EMISSAO"),
              cNf = col("NFINICIAL"), cEsp = col("ESPECIE"), cSerie = col("SERIE"), cCfop = col("CFOP"),
              cBruto = col("TOTALBRUTO"), cRed = col("REDUCAOICMS"), cBase = col("BASEICMS"), cAliq = col("ALIQICMS"),
              cIcms = col("VLRICMS"), cIsento = col("ISENTOICMS"), cOutros = col("OUTROSICMS"),
              cSubst = col("ICMSSUBST"), cBaseSt = col("BASESUBST"), cVlrSt = col("VLRSUBST"), cBaseIpi = col("BASEIPI"),
              cIpi = col("VLRIPI"), cIsIpi = col("ISENTOIPI"), cOutIpi = col("OUTROSIPI"), cObs = col("OBSERVACAO"),
              cMod = col("MODDOC"), cDesc = col("VLRDESCONTO"), cFrete = col("TIPOFRETE"), cPis = col("VLRPIS"),
              cCof = col("VLRCOFINS"), cCsll = col("VLRCSLL"), cEmp = col("CNPJEMPRESA"), cId = col("ID_NFE"),
              cSt = col("FK_NOTASAIDASTATUS"), cVf = col("VLRFRETE"), cVs = col("VLRSEGURO"), cVo = col("VLROUTRASDESP");
    // All rows are fetched first and then sorted by emission date, then by NFINICIAL compared as
    // text. std::stable_sort leaves rows that tie on both in the order the query returned them.
    QVector<QVector<QVariant>> linhas = KxBench::Linhas(s);
    std::stable_sort(linhas.begin(), linhas.end(), [&](const auto& a, const auto& b) {
        if (a[cEmis].toDate() != b[cEmis].toDate())
            return a[cEmis].toDate() < b[cEmis].toDate();
        return a[cNf].toString() < b[cNf].toString();
    });
    TFbStatement cc(c.Database(), *c.ActiveTransaction());
    cc.Prepare(QStringLiteral(
        "SELECT FIRST 9 cc.CODIGO, SUM(CAST(CAST(i.TOTALBRUTO / p.TOTALGERAL AS NUMERIC(18,5)) * "
        "CAST(c.QUANTIDADE / i.QUANTIDADE AS NUMERIC(18,5)) AS NUMERIC(18,5))) FROM ITEMPEDIDONOTA i "
        "INNER JOIN PEDIDONOTA p ON p.PK_PEDIDONOTA = i.FK_PEDIDONOTA INNER JOIN ITEMCENTROCUSTO c "
        "ON c.FK_ITEMPEDIDONOTA = i.PK_ITEMPEDIDONOTA INNER JOIN CONCENTROCUSTO cc ON cc.PK_CENTROCUSTO = "
        "c.FK_CENTROCUSTO WHERE c.QUANTIDADE IS NOT NULL AND i.FK_PEDIDONOTA = ? GROUP BY i.FK_PEDIDONOTA, "
        "cc.CONTACONTABIL, cc.CODIGO ORDER BY cc.CODIGO, cc.CONTACONTABIL"));
    const QString z = QStringLiteral("0.00"), b = QStringLiteral(" ");
    QByteArray dados;
    for (const auto& r : linhas) {
        cc.SetParam(0, r[cPk]);
        QString bloco;
        int pares = 0;
        for (const auto& l : KxBench::Linhas(cc)) {
            // The code loses its dots, so "1.01" becomes "101". The share is multiplied by 100 and
            // rescaled to two places.
            bloco += l[0].toString().trimmed().remove(QLatin1Char('.')) + QLatin1Char(',') +
                     (KxBench::AsDecimal(l[1]) * TKxDecimal::FromInt(100)).Rescaled(2).ToString() + QLatin1Char(',');
            ++pares;
        }
        // The block is padded with empty ",," pairs up to nine, so the fields after it always sit
        // at the same position.
        for (; pares < 9; ++pares)
            bloco += QStringLiteral(",,");
        // Converting through toLongLong drops spaces and leading zeros; text that is not a number
        // gives 0.
        const QString nf = QString::number(r[cNf].toString().trimmed().toLongLong());
        const QString frete = r[cFrete].toString();
        TLinha l;
        l.U(r[cPk].toString());
        l.T(r[cCnpj].toString());
        l.T(r[cUf].toString());
        l.T(r[cEmis].toDate().toString(QStringLiteral("yyyyMMdd")));
        // The same number is written in two consecutive fields.
        l.U(nf, 2);
        l.T(r[cEsp].toString());
        l.T(r[cSerie].toString());
        l.T(r[cCfop].toString());
        l.U(Numero(r[cBruto]));
        l.T(QStringLiteral("0"), 2);
        for (int k : {cRed, cBase, cAliq, cIcms, cIsento, cOutros})
            l.U(Numero(r[k]));
        l.T(r[cSubst].toString());
        l.U(Numero(r[cBaseSt]));
        l.T(b);
        l.T(TextoCurto(r[cVlrSt]));
        for (int k : {cBaseIpi, cIpi, cIsIpi, cOutIpi})
            l.U(Numero(r[k]));
        l.T(QStringLiteral("N"));
        l.T(z, 3);
        l.T(r[cObs].toString());
        l.T(z, 15);
        l.T(b, 5);
        l.T(z, 10);
        l.T(QStringLiteral("P"));
        l.T(b, 3);
        l.T(QStringLiteral("00"));
        l.T(r[cMod].toString());
        l.U(Numero(r[cDesc]));
        l.s += bloco;
        l.T(z, 20);
        l.T(frete);
        l.T(b, 3);
        l.U(QStringLiteral("0"));
        l.T(z);
        l.T(b);
        l.T(z, 2);
        l.T(QStringLiteral("F"));
        l.U(QStringLiteral("0"), 2);
        l.T(b, 2);
        l.U(QStringLiteral("0"));
        l.T(b);
        l.T(z);
        l.T(b, 3);
        l.U(Numero(r[cPis]));
        l.U(Numero(r[cCof]));
        l.U(Numero(r[cCsll]));
        l.T(z, 22);
        l.T(r[cEmp].toString());
        l.T(z, 29);
        l.T(b);
        l.T(r[cId].toString());
        // Status 4 becomes "02" and every other status "00". The notes made by Cria have status 2
        // or 4.
        l.T(r[cSt].toInt() == 4 ? QStringLiteral("02") : QStringLiteral("00"));
        l.T(frete, 2);
        l.U(Numero(r[cVf]));
        l.U(Numero(r[cVs]));
        l.U(Numero(r[cVo]));
        l.T(z, 4);
        l.T(b, 5);
        l.T(z, 2);
        l.T(b, 3);
        l.T(z, 4);
        l.T(b);
        l.T(z, 2);
        l.T(b, 4);
        l.T(z, 6);
        l.T(b, 2);
        l.T(QStringLiteral("1,"));
        l.T(b, 2);
        l.T(z, 4);
        l.T(b, 2);
        l.T(z, 2);
        l.T(b, 2);
        l.T(z, 2);
        l.T(QStringLiteral("9"));
        l.T(QStringLiteral("0, "));
        l.T(b, 4);
        l.T(QStringLiteral("1, "), 2);
        l.T(b, 8);
        l.T(z);
        l.U(QStringLiteral("0"));
        l.T(z, 3);
        l.T(b);
        l.T(z, 4);
        l.T(b, 4);
        l.U(QStringLiteral("0"), 2);
        // Every T and U call ends with a comma, so the line always ends in one. That final comma
        // is turned into a space.
        l.s[l.s.size() - 1] = QLatin1Char(' ');
        // Encoding and line ending must match the exporter's output, since main compares the two
        // files byte for byte.
        dados += KxCp1252Encode(l.s);
        dados += "\r\n";
    }
    tx.Commit();
    QSaveFile f(caminho);
    // QSaveFile writes to a temporary file and replaces caminho only on commit. A failed open, a
    // short write or a failed commit throws EKxError.
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar %1").arg(caminho));
    return dados;
}

QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv)
{
    // The bench folder is checked before anything else. If it is not ready, the program exits with
    // 1.
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("exportacaosci.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        // Company 1 is the PK_EMPRESAS row whose CNPJ Cria sets.
        RunTimeSession()->SetCompany(1);
        QElapsedTimer timer;
        timer.start();
        Cria(c);
        std::printf("database with %d outgoing notes of 4 items made in %.1f s\n", kNotas, timer.elapsed() / 1000.0);
        const QString nosso = bench.Folder().filePath(QStringLiteral("saidas.txt"));
        const QString teto = bench.Folder().filePath(QStringLiteral("saidas-teto.txt"));
        QVector<double> exportador, direto;
        int linhas = 0;
        // In each round the exporter runs first and the ceiling second, and each overwrites its
        // own file. Only the last round's files are compared.
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            TExportacaoSCISaidaHandle h;
            h.GeraArquivo(nosso, kInicio, kFim);
            exportador.append(timer.nsecsElapsed() / 1e9);
            // The line count comes from the last round's handle.
            linhas = h.Linhas().size();
            timer.restart();
            Teto(c, teto);
            direto.append(timer.nsecsElapsed() / 1e9);
        }
        const bool iguais = Le(nosso) == Le(teto) && linhas > 0;
        const double a = KxBenchMedian(exportador);
        const double b = KxBenchMedian(direto);
        std::printf("lines: %d; files equal: %s\n", linhas, iguais ? "yes" : "no");
        if (!iguais) {
            // Splitting on '\n' leaves each line's '\r' on it. The first differing line is printed
            // 1-based, and lines past the shorter file are not examined.
            const QList<QByteArray> a = Le(nosso).split('\n'), b = Le(teto).split('\n');
            for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    std::printf("first difference, line %d:\n%s\n%s\n", i + 1, a[i].constData(), b[i].constData());
                    break;
                }
        }
        std::printf("exporter: %.3f s; plain statements: %.3f s (medians of %d)\n", a, b, kRodadas);
        // The medians are compared as a ratio. Two times the plain statements' median is the
        // ceiling.
        const bool ok = a / b <= 2.0;
        std::printf("ratio %.2fx, ceiling 2x: %s\n", a / b, ok ? "ok" : "MISSED");
        // Unequal files make KxBenchResultado fail and the program exits with 1. Equal files exit
        // with 0, or with 2 when the ratio went past 2x.
        if (!KxBenchResultado("exportacaosci", a, b, "s", TKxBenchMeta::Razao(2), iguais))
            return 1;
        // The default connection is cleared while banco is still in scope.
        TKxConnection::SetDefault(nullptr);
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
