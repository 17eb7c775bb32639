// The client import: 10,000 lines of a layout file (a party, its main and
// billing addresses and one contact each) read, validated and imported in
// one transaction, beside plain prepared inserts of the same rows in one
// transaction. Goal: the import within 3x.
#include "benchcomum.h"
#include "cliimphandle.h"
#include "importacaolayout.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

const int kLinhas = KxBench::Tamanho(10000, 20);
const int kRodadas = KxBench::Tamanho(3, 1);

// A layout column: its tag and its first and last positions, counted from 1 with both ends
// included.
struct TColuna {
    const char* Tag;
    int Inicio, Fim;
};

// Thirteen columns on one line of 222 positions, which ends with #ESTCOB. Valores returns values
// in this same order, and EscreveArquivo pairs the two lists by index.
const TColuna kLayout[] = {
    {"#CODCLI", 1, 10},    {"#NOMCLI", 11, 40},    {"#ENDCLI", 41, 70},   {"#BAICLI", 71, 85},
    {"#MUNCLI", 86, 105},  {"#ESTCLI", 106, 107},  {"#CGCCLI", 108, 125}, {"#CONTAT", 126, 140},
    {"#TELCLI", 141, 155}, {"#ENDCOB", 156, 185},  {"#BAICOB", 186, 200}, {"#MUNCOB", 201, 220},
    {"#ESTCOB", 221, 222},
};

// Stores the layout definition as row 1 of ALLEDILAYOUT. It also adds municipality 900001, named
// "Cidade Kova", which is the city on every line and the municipality Teto links its addresses to.
void GravaLayout(TKxConnection& c)
{
    TKxFormatText f;
    f.InfoGeral()->Append();
    f.InfoGeral()->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Clientes"));
    f.InfoGeral()->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(0);
    f.InfoGeral()->Post();
    for (const TColuna& col : kLayout) {
        TKxClientDataSet* d = f.Colunas();
        d->Append();
        d->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("1"));
        // Tag + 1 skips the leading '#', so "#CODCLI" is described as "CODCLI", while Conteudo
        // keeps the full tag.
        d->FieldByName(QStringLiteral("Descricao"))->SetAsString(QLatin1String(col.Tag + 1));
        d->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(col.Inicio);
        d->FieldByName(QStringLiteral("Fim"))->SetAsInteger(col.Fim);
        d->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(col.Fim - col.Inicio + 1);
        // Every column is stored as text ("C") with zero decimals.
        d->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("C"));
        d->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QLatin1String(col.Tag));
        d->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(0);
        d->Post();
    }
    kxsql::Exec(&c, QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (1, 'C', :L)"),
                {{QStringLiteral("L"), f.GetDefinicao()}});
    kxsql::Exec(&c, QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (900001, "
                                   "'Cidade Kova', 'SP')"));
}

// The values of line n of round r, in layout order.
QStringList Valores(int r, int n)
{
    return {QStringLiteral("R%1-%2").arg(r).arg(n), QStringLiteral("Cliente %1").arg(n),
            QStringLiteral("Rua %1, %2").arg(n % 97).arg(n % 1000), QStringLiteral("Centro"),
            QStringLiteral("Cidade Kova"), QStringLiteral("SP"), QStringLiteral("11222333000181"),
            QStringLiteral("Contato %1").arg(n % 50), QStringLiteral("1133334444"),
            QStringLiteral("Av. Cobranca %1").arg(n), QStringLiteral("Jardim"), QStringLiteral("Cidade Kova"),
            QStringLiteral("SP")};
}

QString EscreveArquivo(const TKxBenchFolder& pasta, int r)
{
    // Writes one file per round: clientes0.txt, clientes1.txt and so on.
    const QString caminho = pasta.filePath(QStringLiteral("clientes%1.txt").arg(r));
    QByteArray dados;
    for (int n = 1; n <= kLinhas; ++n) {
        // Starts each line as 222 spaces. Each value is padded or cut to its column width and
        // written at Inicio - 1; for example, #NOMCLI takes 30 positions starting at index 10.
        QString linha(222, u' ');
        const QStringList v = Valores(r, n);
        for (int i = 0; i < v.size(); ++i) {
            const TColuna& c = kLayout[i];
            linha.replace(c.Inicio - 1, c.Fim - c.Inicio + 1, v[i].leftJustified(c.Fim - c.Inicio + 1, u' ', true));
        }
        // Encodes each line in CP1252 and ends it with CRLF.
        dados += KxCp1252Encode(linha) + "\r\n";
    }
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(dados);
    return caminho;
}

// The ceiling: the same rows with plain prepared inserts, keys taken in blocks.
void Teto(TKxConnection& c, int r)
{
    // All rows go into one transaction, and the Commit at the end is what makes them countable by
    // Conta.
    TKxTransacao tx(&c);
    // Keys are taken per table up front: one party and one contact per line, and two addresses per
    // line. Line n therefore uses enderecos[2n-2] and enderecos[2n-1], which are indices 0 and 1
    // for n = 1.
    const QVector<qint64> partes = c.NextIDs(QStringLiteral("ALLCLIFOR"), kLinhas, true);
    const QVector<qint64> enderecos = c.NextIDs(QStringLiteral("ALLENDCLIFOR"), 2 * kLinhas, true);
    const QVector<qint64> contatos = c.NextIDs(QStringLiteral("ALLCONTATOCLIFOR"), kLinhas, true);
    TFbStatement parte(c.Database(), *c.ActiveTransaction());
    parte.Prepare(QStringLiteral(
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, SITUACAO, DESDOBRAMENTOSUBSTRIB, "
        "DATACADASTRO, REFERENCIA, PRECLIENTE, TRANSPORTADORA, VENDEDOR, ORGAOPUBLICO, SUBTRIBUTARIA, ZFM, CLIENTE, "
        "FORNECEDOR) VALUES (?, ?, ?, 'J', ?, 'A', '1', CURRENT_DATE, ?, '0', '0', '0', '0', '0', '0', '1', '0')"));
    TFbStatement endereco(c.Database(), *c.ActiveTransaction());
    endereco.Prepare(QStringLiteral(
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, COMERCIAL, ENDDEFAULT, FATURAMENTO, "
        "COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, FK_UF, NUMERO, CNPJ_CPF, IE) VALUES (?, ?, 900001, ?, ?, ?, '0', ?, "
        "?, ?, ?, 'SP', ?, ?, ?)"));
    TFbStatement contato(c.Database(), *c.ActiveTransaction());
    contato.Prepare(QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FONE, PADRAO, FK_CLIFOR, NOME, "
                                   "ATIVO, INDICACAO) VALUES (?, ?, '1', ?, ?, '1', 'J')"));
    // Each statement is prepared once and is only re-bound and executed per line.
    for (int n = 1; n <= kLinhas; ++n) {
        const QStringList v = Valores(r, n);
        const qint64 k = partes[n - 1];
        parte.SetParam(0, k);
        parte.SetParam(1, v[1]);
        parte.SetParam(2, v[1]);
        parte.SetParam(3, v[6]);
        parte.SetParam(4, v[0]);
        parte.Execute();
        // Splits the street at its comma: "Rua 15, 500" gives rua "Rua 15" and numero " 500", with
        // the leading space kept.
        const QString rua = v[2].section(u',', 0, 0);
        const QString numero = v[2].section(u',', 1);
        // Two address rows that fill the 12 placeholders in order. The main address has the
        // delivery, commercial and default flags set and the document in CNPJ_CPF. The billing
        // address has only the billing flag set, no document and IE "ISENTO".
        const QVariantList linhas[2] = {
            {enderecos[2 * n - 2], k, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"),
             rua, QVariant(), v[3], numero, v[6], QVariant()},
            {enderecos[2 * n - 1], k, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
             v[9], QVariant(), v[10], QVariant(), QVariant(), QStringLiteral("ISENTO")}};
        for (const QVariantList& l : linhas) {
            for (int i = 0; i < l.size(); ++i)
                endereco.SetParam(i, l[i]);
            endereco.Execute();
        }
        contato.SetParam(0, contatos[n - 1]);
        // The phone number is stored with two leading spaces.
        contato.SetParam(1, QStringLiteral("  ") + v[8]);
        contato.SetParam(2, k);
        contato.SetParam(3, v[7]);
        contato.Execute();
    }
    tx.Commit();
}

// Counts the rows of a table whose party's REFERENCIA starts with prefixo. ALLCLIFOR is counted
// directly, and the other tables through FK_CLIFOR. The trailing dash in the prefix keeps "R1-"
// from matching "R100-".
int Conta(TKxConnection& c, const QString& prefixo, const char* tabela)
{
    const QString t = QLatin1String(tabela);
    const QString sql = t == QLatin1String("ALLCLIFOR")
                            ? QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE REFERENCIA STARTING WITH :P")
                            : QStringLiteral("SELECT COUNT(*) FROM %1 X JOIN ALLCLIFOR C ON C.PK_CLIFOR = X.FK_CLIFOR "
                                             "WHERE C.REFERENCIA STARTING WITH :P")
                                  .arg(t);
    // Reads the first column of the first row as an int.
    return kxsql::Select(&c, sql, {{QStringLiteral("P"), prefixo}}).value(0).value(0).toInt();
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        // Installs a wait sink whose three callbacks do nothing.
        KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("importacaoclientes.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        // The layout and the municipality are written once, before any timed round.
        GravaLayout(c);
        QVector<double> importacao, direto;
        bool iguais = true;
        for (int r = 0; r < kRodadas; ++r) {
            // The file is written before the timer starts, so the import timing covers only
            // reading, validating and saving.
            const QString arquivo = EscreveArquivo(bench.Folder(), r);
            QElapsedTimer timer;
            timer.start();
            TCliImpHandle h;
            TCliImpBufferHandle buffer;
            // Passes 1, the key under which GravaLayout stored the layout.
            h.LeArquivoLayout(arquivo, 1, buffer);
            importacao::ImportaEmTransacao([&] { h.GravaClientes(buffer); });
            importacao.append(timer.nsecsElapsed() / 1e9);
            timer.restart();
            // The plain rows use round r + 100, so their references ("R100-" and up) never share a
            // prefix with any import round.
            Teto(c, r + 100);
            direto.append(timer.nsecsElapsed() / 1e9);
            // In each table, the import must produce exactly as many rows as the plain inserts,
            // and at least one.
            for (const char* tabela : {"ALLCLIFOR", "ALLENDCLIFOR", "ALLCONTATOCLIFOR"}) {
                const int nosso = Conta(c, QStringLiteral("R%1-").arg(r), tabela);
                const int teto = Conta(c, QStringLiteral("R%1-").arg(r + 100), tabela);
                if (nosso != teto || nosso == 0) {
                    std::printf("%s: import %d, plain %d\n", tabela, nosso, teto);
                    iguais = false;
                }
            }
            // Every line is written; the billing address without a document
            // marks each as imported with an inconsistency.
            if (h.Contagem.ComInconsistencia + h.Contagem.SemInconsistencia != kLinhas) {
                std::printf("imported: %d of %d (%s)\n", h.Contagem.ComInconsistencia + h.Contagem.SemInconsistencia,
                            kLinhas, qPrintable(h.Erro));
                iguais = false;
            }
        }
        // The two medians are taken across rounds, separately for each side.
        const double a = KxBenchMedian(importacao);
        const double b = KxBenchMedian(direto);
        std::printf("%d client lines: import %.3f s; plain inserts %.3f s (medians of %d)\n", kLinhas, a, b, kRodadas);
        // The run passes when the import takes at most three times as long as the plain inserts.
        const bool ok = a / b <= 3.0;
        std::printf("ratio %.2fx, ceiling 3x: %s\n", a / b, ok ? "ok" : "MISSED");
        // A false result from KxBenchResultado exits with code 1 before the ratio is considered.
        // Otherwise the exit code is 2 when the import is over 3x.
        if (!KxBenchResultado("importacaoclientes", a, b, "s", TKxBenchMeta::Razao(3), iguais))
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
