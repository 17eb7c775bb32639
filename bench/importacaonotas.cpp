// The note import: 500 notes of 10 items (with two instalments and their
// totals) in ".001" files read through a stored layout and saved one note
// per transaction, beside plain prepared inserts of the same rows, one
// transaction per note. Goal: the import within 3x.
#include "benchcomum.h"
#include "calcimpostosfaturamento.h"
#include "faturamento.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "padroesimportpedidonota.h"
#include "pedidonotaimporthandle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <map>

namespace {

const int kArquivos = KxBench::Tamanho(10, 1);
const int kNotasPorArquivo = KxBench::Tamanho(50, 3);
// Each note has ten items, one for each of the products 1001..1010 that Prepara creates.
constexpr int kItens = 10;
const int kRodadas = KxBench::Tamanho(3, 1);

// A layout column: its tag and its first and last positions, counted from 1 with both ends
// included.
struct TColuna {
    const char* Tag;
    int Inicio, Fim;
};

// Column positions for each record kind, built once on the first call. A key's first character is
// the record type and any remainder is the segment, so "3A" is type 3, segment A. Prepara stores
// these as layout lines, and Linha writes file lines from them. The positions can leave gaps; 5A,
// for example, skips 13..22.
const std::map<QString, QVector<TColuna>>& Registros()
{
    static const std::map<QString, QVector<TColuna>> r{
        {QStringLiteral("0"), {{"#TIPO_REGISTRO", 1, 1}, {"#CODIGO_CLIFOR", 2, 7}, {"#DATA_ARQUIVO", 28, 37}}},
        {QStringLiteral("1"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#NOTA_FISCAL", 2, 9}, {"#CODIGO_SERIE", 10, 12}, {"#DATA_EMISSAO", 13, 22},
          {"#DATA_ENTRADA", 23, 32}}},
        {QStringLiteral("3A"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#CODIGO_ITEM", 3, 10}, {"#DESCRICAO_ITEM", 11, 30},
          {"#UNIDADE_MEDIDA", 31, 33}, {"#QUANTIDADE", 34, 43}, {"#VALOR_UNITARIO", 44, 53},
          {"#BASE_CALCULO_ICMS", 54, 63}, {"#PERCENTUAL_ICMS", 64, 69}, {"#VALOR_TOTAL_IPI", 70, 79}}},
        {QStringLiteral("3B"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#NUMERO_PARCELA", 3, 5}, {"#DATA_VENCIMENTO", 6, 15},
          {"#VALOR_PARCELA", 16, 25}, {"#GERAR_FINANCEIRO", 26, 26}}},
        {QStringLiteral("5A"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#SOMATORIO_TOTAL_IPI", 3, 12},
          {"#SOMA_TOTAL_ICMS_NAO_SUBT", 23, 32}, {"#SOMATORIO_BASE_CALC_ICMS", 33, 42}}},
        {QStringLiteral("5B"), {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#SOMA_VALOR_PARCELAS", 3, 12}}},
        {QStringLiteral("9"), {{"#TIPO_REGISTRO", 1, 1}, {"#QUANTIDADE_REGISTROS_NOTAS", 2, 5}}},
    };
    return r;
}

// Stores the layout as ALLEDILAYOUT row 1, inserts the supplier, products and fiscal and financial
// rows that a note refers to, and then saves the import defaults. Every code the files use must
// exist before the import runs.
void Prepara(TKxConnection& c)
{
    TKxFormatText f;
    f.InfoGeral()->Append();
    f.InfoGeral()->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Notas"));
    f.InfoGeral()->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(0);
    f.InfoGeral()->Post();
    for (const auto& [registro, colunas] : Registros())
        for (const TColuna& col : colunas) {
            TKxClientDataSet* d = f.Colunas();
            d->Append();
            d->FieldByName(QStringLiteral("Linha"))->SetAsString(registro);
            // Tag + 1 drops the leading '#', while Conteudo keeps the full tag.
            d->FieldByName(QStringLiteral("Descricao"))->SetAsString(QLatin1String(col.Tag + 1));
            d->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(col.Inicio);
            d->FieldByName(QStringLiteral("Fim"))->SetAsInteger(col.Fim);
            d->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(col.Fim - col.Inicio + 1);
            d->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("C"));
            d->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QLatin1String(col.Tag));
            d->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(0);
            d->Post();
        }
    kxsql::Exec(&c, QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (1, 'N', :L)"),
                {{QStringLiteral("L"), f.GetDefinicao()}});
    // Fixed keys tie the files to these rows: supplier 300 is #CODIGO_CLIFOR, unit 'PC' is
    // #UNIDADE_MEDIDA and series '1' is #CODIGO_SERIE. Operation 70, condition 5, macro 'MT' and
    // cost centre 10 are reused by Teto and by the defaults below.
    QStringList sql{
        QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (300, 'FORN', '1', 'J')"),
        QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, "
                       "FATURAMENTO, ENDERECO, FK_UF) VALUES (3001, 300, 1, '1', '1', '1', 'RUA', 'SP')"),
        QStringLiteral("UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('PC', 'PECA', 1)"),
        QStringLiteral("INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (70, 'COMPRA', 'E')"),
        QStringLiteral("INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'ENTRADA', 1)"),
        QStringLiteral("INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (5, 'CUST', 5)"),
        QStringLiteral("UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '1')"),
        QStringLiteral("UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS) VALUES ('T0', 'T', '1')"),
        QStringLiteral("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (70, 'COMPRAS', 'C')"),
        QStringLiteral("INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, FK_APROPFINAN) VALUES ('MT', 'C', 'T0', 70)"),
        QStringLiteral("UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('1102', 'COMPRA')"),
        QStringLiteral("INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (10, 'LOJA', 1)"),
        QStringLiteral("INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (70, 70, 10)"),
    };
    // Creates products 1001..1010, one per item number. Each has an import row, 501..510, that
    // points it at CFOP 1102 and cost centre 10.
    for (int i = 1; i <= kItens; ++i) {
        sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, "
                              "FK_UNIDADEVENDA) VALUES ('%1', 'PRODUTO %1', 'PC', 'PC', 'PC')")
                   .arg(1000 + i);
        sql << QStringLiteral("INSERT INTO FATPRODUTOIMPORT (PK_PRODUTOIMPORT, FK_EMPRESA, FK_PRODUTO, FK_CFOP, "
                              "FK_CENTROCUSTO) VALUES (%1, 1, '%2', '1102', 10)")
                   .arg(500 + i)
                   .arg(1000 + i);
    }
    for (const QString& s : sql)
        kxsql::Exec(&c, s);
    // The import defaults of company 1 are loaded, each set as a String value, and saved. The
    // names keep the case they are written in.
    TPadroesImportPedidoNota* p = GetPadroesImportPedidoNota(1);
    p->Load();
    for (const auto& [nome, valor] : std::map<QString, QString>{{QStringLiteral("FK_OPERNOTA"), QStringLiteral("70")},
                                                                {QStringLiteral("FK_CONDPAGTO"), QStringLiteral("5")},
                                                                {QStringLiteral("FK_TRANSP"), QString()},
                                                                {QStringLiteral("FK_Macro"), QStringLiteral("MT")},
                                                                {QStringLiteral("fk_centroCusto"), QStringLiteral("0")},
                                                                {QStringLiteral("desdobramentoIPI"), QStringLiteral("1")},
                                                                {QStringLiteral("fk_operfisica"), QStringLiteral("1")}})
        p->SetValue(nome, QStringLiteral("String"), valor);
    p->Save();
}

// Builds one file line. The record key supplies #TIPO_REGISTRO and, when it is longer than one
// character, #SEGMENTO; the given values follow. Each value is written at its column, padded or
// cut to width. A tag the record lacks is skipped silently, but an unknown record name makes
// Registros().at throw.
QString Linha(const char* registro, const QVector<QPair<const char*, QString>>& valores)
{
    const QString nome = QString::fromLatin1(registro);
    QVector<QPair<const char*, QString>> todos{{"#TIPO_REGISTRO", nome.left(1)}};
    if (nome.size() > 1)
        todos.append({"#SEGMENTO", nome.mid(1)});
    todos += valores;
    QString linha;
    for (const auto& v : todos)
        for (const TColuna& c : Registros().at(nome)) {
            if (qstrcmp(c.Tag, v.first) != 0)
                continue;
            // The line grows only as far as needed, so it ends at the last column written. A "9"
            // line, for example, is 5 characters long.
            if (linha.size() < c.Fim)
                linha = linha.leftJustified(c.Fim, u' ');
            linha.replace(c.Inicio - 1, c.Fim - c.Inicio + 1, v.second.leftJustified(c.Fim - c.Inicio + 1, u' ', true));
        }
    return linha;
}

// The number of note n of file a in round r.
int Numero(int r, int a, int n)
{
    // r = 0, a = 2, n = 7 gives 102007. With fewer than 100 files and fewer than 1000 notes per
    // file, a round stays within (r+1)*100000 to (r+1)*100000 + 99999, the range Conta selects.
    return (r + 1) * 100000 + a * 1000 + n;
}

void EscreveArquivos(const QString& pasta, int r)
{
    QDir().mkpath(pasta);
    for (int a = 0; a < kArquivos; ++a) {
        QByteArray dados;
        const auto poe = [&](const QString& l) { dados += KxCp1252Encode(l) + "\r\n"; };
        poe(Linha("0", {{"#CODIGO_CLIFOR", QStringLiteral("300")}, {"#DATA_ARQUIVO", QStringLiteral("05/03/2026")}}));
        for (int n = 1; n <= kNotasPorArquivo; ++n) {
            poe(Linha("1", {{"#NOTA_FISCAL", QString::number(Numero(r, a, n))}, {"#CODIGO_SERIE", QStringLiteral("1")},
                            {"#DATA_EMISSAO", QStringLiteral("02/03/2026")}, {"#DATA_ENTRADA", QStringLiteral("05/03/2026")}}));
            // Each item has quantity 2 at 5,00 (comma decimals), ICMS base 10 and a rate of 18.
            // Ten items make 100. The two instalments of 50 and the totals in 5A (ICMS 18 on a
            // base of 100) and 5B repeat that figure.
            for (int i = 1; i <= kItens; ++i)
                poe(Linha("3A", {{"#CODIGO_ITEM", QString::number(1000 + i)}, {"#DESCRICAO_ITEM", QStringLiteral("ITEM")},
                                 {"#UNIDADE_MEDIDA", QStringLiteral("PC")}, {"#QUANTIDADE", QStringLiteral("2")},
                                 {"#VALOR_UNITARIO", QStringLiteral("5,00")}, {"#BASE_CALCULO_ICMS", QStringLiteral("10")},
                                 {"#PERCENTUAL_ICMS", QStringLiteral("18")}, {"#VALOR_TOTAL_IPI", QStringLiteral("0")}}));
            poe(Linha("3B", {{"#NUMERO_PARCELA", QStringLiteral("1")}, {"#DATA_VENCIMENTO", QStringLiteral("02/04/2026")},
                             {"#VALOR_PARCELA", QStringLiteral("50")}, {"#GERAR_FINANCEIRO", QStringLiteral("1")}}));
            poe(Linha("3B", {{"#NUMERO_PARCELA", QStringLiteral("2")}, {"#DATA_VENCIMENTO", QStringLiteral("02/05/2026")},
                             {"#VALOR_PARCELA", QStringLiteral("50")}, {"#GERAR_FINANCEIRO", QStringLiteral("1")}}));
            poe(Linha("5A", {{"#SOMATORIO_TOTAL_IPI", QStringLiteral("0")}, {"#SOMA_TOTAL_ICMS_NAO_SUBT", QStringLiteral("18")},
                             {"#SOMATORIO_BASE_CALC_ICMS", QStringLiteral("100")}}));
            poe(Linha("5B", {{"#SOMA_VALOR_PARCELAS", QStringLiteral("100")}}));
        }
        poe(Linha("9", {{"#QUANTIDADE_REGISTROS_NOTAS", QString::number(kNotasPorArquivo)}}));
        // Names the files forn000.001, forn001.001 and so on; the three-digit zero padding gives
        // each file a distinct name.
        QFile f(QDir(pasta).filePath(QStringLiteral("forn%1.001").arg(a, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
    }
}

// The ceiling: the same rows of each note with plain prepared inserts, one
// transaction per note.
void Teto(TKxConnection& c, int r, qint64& chave)
{
    // Each note gets its own transaction, and its statements are prepared inside it because they
    // are built on the transaction active at that moment.
    for (int a = 0; a < kArquivos; ++a)
        for (int n = 1; n <= kNotasPorArquivo; ++n) {
            TKxTransacao tx(&c);
            TFbStatement imposto(c.Database(), *c.ActiveTransaction());
            imposto.Prepare(QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, "
                                           "VLRIPI, VLRSUBST) VALUES (?, ?, ?, 0, 0)"));
            TFbStatement pn(c.Database(), *c.ActiveTransaction());
            pn.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, "
                                      "FK_CONDPAGTO, NUMERO, FK_PEDIDONOTAIMPOSTO, DESDOBRAMENTOIPI, TOTALGERAL, "
                                      "TOTALGERALFINANCEIRO) VALUES (?, 1, 300, 70, 5, ?, ?, '1', 100, 100)"));
            TFbStatement nota(c.Database(), *c.ActiveTransaction());
            nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, '1', "
                                        "'2026-03-02')"));
            TFbStatement entrada(c.Database(), *c.ActiveTransaction());
            entrada.Prepare(QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, DATAENTRADA) VALUES (?, '2026-03-05')"));
            TFbStatement item(c.Database(), *c.ActiveTransaction());
            item.Prepare(QStringLiteral(
                "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
                "FK_CFOP, FK_UNIDADEFISICA, FK_PEDIDONOTAIMPOSTO, FK_OPERFISICA, NUMEROITEM, SITTRIBUTARIA, CONSUMO, "
                "QUANTIDADE, DESCRICAO, DESCRICAORED, VLRUNITARIO, ALIQICMS, STATUSCALC) VALUES (?, ?, ?, 70, 'MT', "
                "'1102', 'PC', ?, 1, ?, '0T0', '0', 2, 'ITEM', 'ITEM', 5, 18, 'D')"));
            TFbStatement itemNota(c.Database(), *c.ActiveTransaction());
            itemNota.Prepare(QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (?)"));
            TFbStatement itemEntrada(c.Database(), *c.ActiveTransaction());
            itemEntrada.Prepare(QStringLiteral("INSERT INTO ITEMNOTAENTRADA (PK_ITEMPEDIDONOTA) VALUES (?)"));
            TFbStatement centro(c.Database(), *c.ActiveTransaction());
            centro.Prepare(QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, "
                                          "FK_ITEMPEDIDONOTA, QUANTIDADE) VALUES (?, 10, ?, 2)"));
            TFbStatement parcela(c.Database(), *c.ActiveTransaction());
            parcela.Prepare(QStringLiteral("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                           "PERCENTUAL, DATAPAGTO) VALUES (?, ?, 50, ?)"));
            // All keys come from the shared counter chave. Each note takes 2 (note and note tax),
            // 3 per item (item, item tax and cost-centre row) and 1 per instalment, 34 in all.
            // chave carries over between rounds, so keys do not repeat.
            const qint64 k = ++chave;
            const qint64 impostoNota = ++chave;
            imposto.SetParam(0, impostoNota);
            // Note totals: ICMS base 100 and ICMS value 18, matching TOTALGERAL 100 in pn and the
            // 5A line of the file.
            imposto.SetParam(1, 100);
            imposto.SetParam(2, 18);
            imposto.Execute();
            pn.SetParam(0, k);
            pn.SetParam(1, QString::number(Numero(r, a, n)));
            pn.SetParam(2, impostoNota);
            pn.Execute();
            nota.SetParam(0, k);
            nota.Execute();
            entrada.SetParam(0, k);
            entrada.Execute();
            // For each item: its tax row, the item itself, its ITEMNOTA and ITEMNOTAENTRADA rows
            // keyed by the item key, and a cost-centre row for quantity 2.
            for (int i = 1; i <= kItens; ++i) {
                const qint64 ki = ++chave;
                const qint64 impostoItem = ++chave;
                imposto.SetParam(0, impostoItem);
                imposto.SetParam(1, 10);
                imposto.SetParam(2, QVariant::fromValue(TKxDecimal(18, 1)));
                imposto.Execute();
                item.SetParam(0, ki);
                item.SetParam(1, k);
                item.SetParam(2, QString::number(1000 + i));
                item.SetParam(3, impostoItem);
                item.SetParam(4, i);
                item.Execute();
                itemNota.SetParam(0, ki);
                itemNota.Execute();
                itemEntrada.SetParam(0, ki);
                itemEntrada.Execute();
                centro.SetParam(0, ++chave);
                centro.SetParam(1, ki);
                centro.Execute();
            }
            // Two instalments of 50 percent each, due on the same dates as the file's 3B lines.
            for (const QDate& d : {QDate(2026, 4, 2), QDate(2026, 5, 2)}) {
                parcela.SetParam(0, ++chave);
                parcela.SetParam(1, k);
                parcela.SetParam(2, d);
                parcela.Execute();
            }
            tx.Commit();
        }
}

// Counts rows in round r's number range, bound as text: r = 0 counts NUMERO from 100000 to 199999.
int Conta(TKxConnection& c, const char* sql, int r)
{
    return kxsql::Select(&c, QString::fromLatin1(sql),
                         {{QStringLiteral("DE"), QString::number((r + 1) * 100000)},
                          {QStringLiteral("ATE"), QString::number((r + 1) * 100000 + 99999)}})
        .value(0)
        .value(0)
        .toInt();
}

// The three checks count, for a number range, the notes, their items through FK_PEDIDONOTA, and
// their instalments.
const char* kNotas = "SELECT COUNT(*) FROM PEDIDONOTA WHERE NUMERO BETWEEN :DE AND :ATE";
const char* kItensSql = "SELECT COUNT(*) FROM ITEMPEDIDONOTA I JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                        "WHERE P.NUMERO BETWEEN :DE AND :ATE";
const char* kParcelas = "SELECT COUNT(*) FROM PEDIDONOTACONDPAGTO C JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = "
                        "C.FK_PEDIDONOTA WHERE P.NUMERO BETWEEN :DE AND :ATE";

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("importacaonotas.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        // Both calls run before Prepara and before any note is saved.
        InstalaFaturamento();
        InstalaCalculoImpostos();
        Prepara(c);
        QVector<double> importacao, direto;
        bool iguais = true;
        // The first key for the plain inserts. The same counter is used by every Teto call.
        qint64 chave = 50000000;
        // The number of critique entries marked " OK " that each round must produce.
        const int notas = kArquivos * kNotasPorArquivo;
        for (int r = 0; r < kRodadas; ++r) {
            // Each round gets its own folder, so ArquivosDaPasta sees only that round's files.
            const QString pasta = bench.Folder().filePath(QStringLiteral("notas%1").arg(r));
            EscreveArquivos(pasta, r);
            QElapsedTimer timer;
            // The timing covers listing the folder, reading every file into one buffer and
            // GeraNotas, but not writing the files.
            timer.start();
            TPedidoNotaBufferHandle buffer;
            for (const QString& arquivo : TPedidoNotaImportHandle::ArquivosDaPasta(pasta))
                TPedidoNotaImportHandle::ImportaArquivo(buffer, arquivo, 1);
            buffer.GeraNotas();
            importacao.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            // The plain rows use round r + 5, so their numbers start at (r+6)*100000. This keeps
            // them clear of every import round as long as kRodadas is at most 5.
            Teto(c, r + 5, chave);
            direto.append(timer.nsecsElapsed() / 1e9);
            int ok = 0;
            // A note counts as imported when its critique entry has Campo " OK ", and every note
            // must.
            for (const auto& critica : buffer.Critica())
                if (critica.Campo == QLatin1String(" OK "))
                    ++ok;
            if (ok != notas) {
                // When notes are missing, only the first entry's message is printed.
                std::printf("imported %d of %d notes: %s\n", ok, notas,
                            buffer.Critica().isEmpty() ? "" : qPrintable(buffer.Critica().first().Mensagem));
                iguais = false;
            }
            // For notes, items and instalments, the import round and its plain round must have
            // equal counts, and neither may be zero.
            for (const char* sql : {kNotas, kItensSql, kParcelas}) {
                const int nosso = Conta(c, sql, r);
                const int teto = Conta(c, sql, r + 5);
                if (nosso != teto || nosso == 0) {
                    std::printf("%s: import %d, plain %d\n", sql, nosso, teto);
                    iguais = false;
                }
            }
        }
        const double a = KxBenchMedian(importacao);
        const double b = KxBenchMedian(direto);
        std::printf("%d notes of %d items: import %.3f s; plain inserts %.3f s (medians of %d)\n", notas, kItens, a, b,
                    kRodadas);
        // The run passes when the import takes at most three times as long as the plain inserts.
        const bool ok = a / b <= 3.0;
        std::printf("ratio %.2fx, ceiling 3x: %s\n", a / b, ok ? "ok" : "MISSED");
        // A false result from KxBenchResultado exits with code 1. Otherwise the exit code is 2
        // when the import is over 3x, and 0 when it is within.
        if (!KxBenchResultado("importacaonotas", a, b, "s", TKxBenchMeta::Razao(3), iguais))
            return 1;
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
