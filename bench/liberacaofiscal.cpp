// Measures the release of a month to the outside fiscal program on a fresh
// database on the disk: 2,000 notes (1,000 incoming, 1,000 outgoing) of five
// items in two CFOPs, each item shared by two cost centres, in the built-in
// format. The ceiling, in the same run, runs the same selections as plain
// prepared statements and lays out, from the fetched rows, with a plain
// fixed-width writer, the same lines ("LCT", "CLA", eight "IMP" per share)
// and writes them; both files must hold the same bytes. Each side runs three
// times, alternating; the medians and their ratio are printed (aim: within 3x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "fiscaldao.h"
#include "fiscalhandle.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Notes per direction: notes 1 to kNotasPorLado are outgoing and the rest are incoming (see the
// test on ehEntrada below).
const int kNotasPorLado = KxBench::Tamanho(1000, 4);
constexpr int kItens = 5;
// Product keys are "P" plus five zero-padded digits, from P00001 to P<kProdutos>. Items cycle
// through them by note and item number.
const int kProdutos = KxBench::Tamanho(300, 5);
// The month given both to the release handle and to every DAO select. Each note is dated kInicio
// plus n % 31 days, which is day 1 to day 31, so every note falls inside kInicio..kFim.
const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

// Seeds the database in two steps. The fixed master rows go in through kxsql::Exec. Products,
// notes, items and cost shares then go in through prepared statements inside one transaction,
// committed once at the end. Note n uses n as its PEDIDONOTA key and as the key of its header tax
// row. Items take keys from 100001 upward for both the item and its own tax row. The two ranges
// share PEDIDONOTAIMPOSTO, so they stay apart only while 2 * kNotasPorLado is below 100001.
void Cadastros(TKxConnection& connection)
{
    // Client 100 with address 1000 (RJ) and supplier 200 with address 2000 (MG). Series '1' is
    // flagged to move on release. There is one fiscal classification, and unit UN is upserted so
    // the insert cannot fail if the row already exists. Cost centres 5 and 6 have codes '12' and
    // '340'.
    for (const char* sql : {
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE RJ', '1', 'J')",
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR MG', '1', 'J')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF) "
             "VALUES (1000, 100, '1', 'RJ', '33.000.167/0001-01')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF) "
             "VALUES (2000, 200, '1', 'MG', '11444777000161')",
             "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE, "
             "MOVERSERIEPARALIBERACAOFISCAL) VALUES ('1', 'SERIE 1', '01', 'NF', '1', '1')",
             "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
             "VALUES (1, '8471.30.19', 'NCM', 1)",
             "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
             "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (5, '12', 'A', 1)",
             "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (6, '340', 'B', 1)",
         })
        kxsql::Exec(&connection, QString::fromUtf8(sql));

    TFbDatabase& banco = connection.Database();
    // All eight statements share this transaction. They are prepared first and executed only after
    // Start below.
    TFbTransaction transacao(banco);
    TFbStatement produto(banco, transacao), imposto(banco, transacao), pedido(banco, transacao),
        nota(banco, transacao), saida(banco, transacao), entrada(banco, transacao), item(banco, transacao),
        centro(banco, transacao);
    produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO, "
                                   "FK_UNIDADEVENDA) VALUES (?, ?, ?, '0', 'UN')"));
    imposto.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, ISENTOICMS, OUTROSICMS, BASEIPI, "
        "VLRIPI, ISENTOIPI, OUTROSIPI, BASESUBST, VLRSUBST, BASEISS, VLRISS) VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0, "
        "0, 0, 0)"));
    pedido.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, FK_PEDIDONOTAIMPOSTO, "
        "TOTALGERAL, TOTALPRODUTO, TOTALSERVICO, VLRFRETE, TIPOFRETE) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, 0, '1')"));
    nota.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, '1', ?)"));
    saida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (?, 3)"));
    entrada.Prepare(QStringLiteral(
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (?, 3, ?)"));
    item.Prepare(QStringLiteral(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, FK_UNIDADEFISICA, "
        "FK_PEDIDONOTAIMPOSTO, NUMEROITEM, SITTRIBUTARIA, QUANTIDADE, PERCDESCONTO, VLRUNITARIO, TOTALBRUTO, "
        "TOTALLIQUIDO, ALIQICMS, ALIQIPI, FK_CLASFISCAL, DESCZFM, CONSUMO, VALORCONTABIL) "
        "VALUES (?, ?, ?, ?, 'UN', ?, ?, '00', 2, 0, ?, ?, ?, ?, 0, 1, '0', '0', ?)"));
    centro.Prepare(QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, "
                                  "FK_ITEMPEDIDONOTA, QUANTIDADE) VALUES (?, ?, ?, 1)"));
    transacao.Start();
    // Zero-padded product key: p = 7 gives "P00007".
    for (int p = 1; p <= kProdutos; ++p) {
        produto.SetParam(0, QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')));
        produto.SetParam(1, QStringLiteral("PRODUTO NUMERO %1").arg(p));
        produto.SetParam(2, QStringLiteral("Produto %1").arg(p));
        produto.Execute();
    }
    int chaveItem = 100000, chaveCentro = 0;
    for (int n = 1; n <= 2 * kNotasPorLado; ++n) {
        // With 1,000 per side, n = 1000 is the last outgoing note and n = 1001 the first incoming
        // one.
        const bool ehEntrada = n > kNotasPorLado;
        const QDate dia = kInicio.addDays(n % 31);
        // Example: n = 40 gives 40 % 37 = 3, so 10000 + 300 = 10300 cents, which is 103.00 per
        // item.
        const qint64 unidades = 10000 + (n % 37) * 100;  // each item's value, in cents
        // The note total is five items at scale 2: 515.00 for n = 40. The header tax row carries
        // it as the ICMS base, with ICMS zero.
        const TKxDecimal total(unidades * kItens, 2);
        // The same imposto statement is reused for item tax rows below, keyed by chaveItem instead
        // of n.
        imposto.SetParam(0, n);
        imposto.SetParam(1, QVariant::fromValue(total));
        imposto.SetParam(2, QVariant::fromValue(TKxDecimal(0, 2)));
        imposto.Execute();
        pedido.SetParam(0, n);
        // Incoming notes point at supplier 200 and address 2000; outgoing notes point at client
        // 100 and address 1000.
        pedido.SetParam(1, ehEntrada ? 200 : 100);
        // NUMERO is the plain decimal text of n. The ceiling keeps only its digits and pads them
        // to six.
        pedido.SetParam(2, QString::number(n));
        pedido.SetParam(3, ehEntrada ? 2000 : 1000);
        pedido.SetParam(4, n);
        pedido.SetParam(5, QVariant::fromValue(total));
        pedido.SetParam(6, QVariant::fromValue(total));
        pedido.Execute();
        nota.SetParam(0, n);
        nota.SetParam(1, dia);
        nota.Execute();
        // Incoming notes get an entry date equal to the issue date. Outgoing notes get a NOTASAIDA
        // row and no entry date. Both use status 3.
        if (ehEntrada) {
            entrada.SetParam(0, n);
            entrada.SetParam(1, dia);
            entrada.Execute();
        } else {
            saida.SetParam(0, n);
            saida.Execute();
        }
        for (int i = 1; i <= kItens; ++i) {
            ++chaveItem;
            // Even items are interstate (2102 incoming, 6102 outgoing, rate 12). Odd items are
            // local (1102 / 5102, rate 18). So every note has two CFOPs, and the ceiling groups it
            // into two entries.
            const bool interestadual = i % 2 == 0;
            const QString cfop = ehEntrada ? (interestadual ? QStringLiteral("2102") : QStringLiteral("1102"))
                                           : (interestadual ? QStringLiteral("6102") : QStringLiteral("5102"));
            const int aliq = interestadual ? 12 : 18;
            const TKxDecimal valor(unidades, 2);
            imposto.SetParam(0, chaveItem);
            imposto.SetParam(1, QVariant::fromValue(valor));
            // Item ICMS is unidades * aliq at scale 4, which equals the value times the rate
            // percent. For 10300 at 18: 185400 at scale 4 = 18.5400, which is 18% of 103.00.
            imposto.SetParam(2, QVariant::fromValue(TKxDecimal(unidades * aliq, 4)));
            imposto.Execute();
            item.SetParam(0, chaveItem);
            item.SetParam(1, n);
            // Example with kProdutos = 300: n = 1, i = 1 gives (5 + 1) % 300 + 1 = 7, so "P00007".
            item.SetParam(2, QStringLiteral("P%1").arg(1 + (n * kItens + i) % kProdutos, 5, 10, QLatin1Char('0')));
            item.SetParam(3, cfop);
            item.SetParam(4, chaveItem);
            item.SetParam(5, i);
            // The unit price is half the item value because the quantity is the literal 2. Gross,
            // net and accounting values all equal valor.
            item.SetParam(6, QVariant::fromValue(TKxDecimal(unidades / 2, 2)));
            item.SetParam(7, QVariant::fromValue(valor));
            item.SetParam(8, QVariant::fromValue(valor));
            item.SetParam(9, QVariant::fromValue(TKxDecimal(aliq, 0)));
            item.SetParam(10, QVariant::fromValue(valor));
            item.Execute();
            // Two shares per item, one each to centres 5 and 6, each of quantity 1 out of the
            // item's 2. The ceiling turns this into 50% per share.
            for (int c : {5, 6}) {
                centro.SetParam(0, ++chaveCentro);
                centro.SetParam(1, c);
                centro.SetParam(2, chaveItem);
                centro.Execute();
            }
        }
    }
    transacao.Commit();
}

// ---- the ceiling ----

// A number as the format writes it: zeros, point, decimals.
QByteArray N(int largura, int casas, const TKxDecimal& valor)
{
    // Rescales to casas decimals and drops the sign. The digits are padded to at least casas + 1
    // so a zero sits before the point, then padded left with zeros to largura. A wider value is
    // not cut. Examples: N(16, 2, 1.50) turns 150 into "1.50" and then "0000000000001.50". N(5, 2,
    // 0.05) turns 5 into "005", then "0.05", then "00.05".
    const qint64 u = valor.Rescaled(casas).Units();
    QByteArray d = QByteArray::number(u < 0 ? -u : u).rightJustified(casas + 1, '0');
    if (casas > 0)
        d.insert(d.size() - casas, '.');
    return d.rightJustified(largura, '0');
}

// Text field: Latin-1 bytes, cut to largura and padded on the right with spaces.
QByteArray T(int largura, const QString& texto)
{
    return texto.toLatin1().left(largura).leftJustified(largura, ' ');
}

// Keeps only the digit characters, so "8471.30.19" becomes "84713019".
QByteArray Digitos(const QString& texto)
{
    QByteArray d;
    for (QChar c : texto)
        if (c.isDigit())
            d.append(char(c.unicode()));
    return d;
}

// One launch group: the rows of one note that share client, number and CFOP. nlct is its number in
// fetch order across both passes. cla and imp collect the CLA and IMP lines written after its LCT
// line.
struct TEntrada {
    int nlct = 0;
    QByteArray nf, esp, serie, natop, forcli, cgc, uf, dtemi, dtent;
    TKxDecimal vlnf, vlctb;
    // Rates are kept in first-seen order. Only slots 0 (base) and 1 (ICMS) are ever added to here,
    // so the exempt and other slots are written as zero.
    std::vector<std::pair<TKxDecimal, std::array<TKxDecimal, 4>>> aliquotas;  // rate: base, icms, exempt, other
    QByteArray cla, imp;
};

// Runs the whole ceiling and returns elapsed seconds, from the look-ups to the end of the file
// write, or -1 if the file cannot be opened or fully written.
double Teto(TKxConnection& connection, const QString& caminho)
{
    QElapsedTimer timer;
    timer.start();
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start(true);
    // Rewrites named parameters as positional ones. FbReplaceNamedParams lists the names in order,
    // each is bound from the command's Params by name, and then the statement is executed.
    auto abre = [&](TFbStatement& s, const TSqlComando& c) {
        QStringList nomes;
        s.Prepare(FbReplaceNamedParams(c.Sql, &nomes));
        for (int i = 0; i < nomes.size(); ++i)
            s.SetParam(i, c.Params.value(nomes[i]));
        s.Execute();
    };
    // The look-ups, once each.
    QHash<QString, bool> series;
    {
        TFbStatement s(banco, transacao);
        abre(s, TFiscalDAO::GetSqlSeries());
        while (s.Fetch())
            series.insert(s.Value(0).toString().trimmed(), s.Value(2).toString() == QLatin1String("1"));
    }
    QHash<int, QByteArray> centros;
    QHash<QString, QByteArray> descricoes;
    {
        TFbStatement s(banco, transacao);
        s.Prepare(QStringLiteral("SELECT PK_CENTROCUSTO, CODIGO FROM CONCENTROCUSTO"));
        s.Execute();
        while (s.Fetch())
            centros.insert(s.Value(0).toInt(), Digitos(s.Value(1).toString()).rightJustified(6, '0'));
        TFbStatement p(banco, transacao);
        p.Prepare(QStringLiteral("SELECT PK_PRODUTO, DESCRICAORED FROM FATPRODUTO"));
        p.Execute();
        while (p.Fetch())
            descricoes.insert(p.Value(0).toString().trimmed(), T(60, p.Value(1).toString().trimmed()));
    }
    std::vector<TEntrada> entradas;
    int contador = 0;
    // Pass 1 reads incoming notes and pass 2 outgoing ones, as chosen at the select below.
    // contador is not reset, so nlct stays unique over the whole file.
    for (int tipo : {1, 2}) {
        {
            TFbStatement parcelas(banco, transacao);
            // The instalment rows are fetched and thrown away: none of them reaches the file, only
            // their cost is timed.
            abre(parcelas, TFiscalDAO::GetSqlParcelas(tipo));
            while (parcelas.Fetch()) {
            }
        }
        TFbStatement q(banco, transacao);
        abre(q, tipo == 1 ? TFiscalDAO::GetSqlNotasEntrada(1, kInicio, kFim, QString(), QString())
                          : TFiscalDAO::GetSqlNotasSaida(1, kInicio, kFim, QString(), QString()));
        // Column positions are found by name once per pass rather than once per row.
        auto col = [&](const char* nome) { return q.ColumnIndex(QString::fromLatin1(nome)); };
        const int cNum = col("NUMERONOTA"), cCfop = col("FK_CFOP"), cItem = col("PK_ITEM"), cCli = col("FK_CLIFOR"),
                  cEsp = col("ESPECIE"), cSerie = col("SERIENF"), cCnpj = col("CNPJ_CPF"), cUf = col("FK_UF"),
                  cEmi = col("DATAEMISSAO"), cEnt = col("DATAENTRADA"), cTotal = col("TOTALGERAL"),
                  cExtra = col("TOTALNATUREZASEXTRA"), cContabil = col("VALORCONTABIL"), cLiq = col("TOTALLIQUIDO"),
                  cAliq = col("ALIQICMSITEM"), cBase = col("BSCICMSITEM"), cIcms = col("VLRICMSITEM"),
                  cQtd = col("QTDITEM"), cIcc = col("QTDICC"), cCentro = col("FK_CENTROCUSTO"),
                  cClass = col("CLASSIFICACAO"), cDesm = col("DESMEMBRAMENTO"), cUn = col("FK_UNIDADEFISICA"),
                  cCst = col("CST1DIGITO"), cSit = col("SITTRIBUTARIA"), cNumItem = col("NUMEROITEM"),
                  cProd = col("FK_PRODUTO");
        // indice maps "client|number|cfop" to the entry's position and is reset per pass.
        // itemAnterior relies on an item's share rows arriving next to each other. Item totals and
        // the CLA line are taken only on the first row of each run of equal PK_ITEM.
        QHash<QByteArray, int> indice;
        int itemAnterior = -1;
        while (q.Fetch()) {
            const QByteArray numero = Digitos(q.Value(cNum).toString());
            const QByteArray cfop = q.Value(cCfop).toString().trimmed().toLatin1();
            const int cli = q.Value(cCli).toInt();
            // Example key: "100|17|5102".
            const QByteArray chave = QByteArray::number(cli) + '|' + numero + '|' + cfop;
            int g = indice.value(chave, -1);
            if (g < 0) {
                TEntrada e;
                e.nlct = ++contador;
                // The last six digits, zero-padded: "17" gives "000017".
                e.nf = numero.right(6).rightJustified(6, '0');
                e.esp = q.Value(cEsp).toString().trimmed().toLatin1();
                const QString serie = q.Value(cSerie).toString().trimmed();
                // series.value gives false for an unknown series, so unknown and unflagged series
                // both print three blanks.
                e.serie = series.value(serie) ? T(3, serie) : QByteArray(3, ' ');
                e.natop = cfop;
                e.forcli = QByteArray::number(TFiscalHandle::RetiraDbId(cli)).rightJustified(5, '0');
                const QByteArray d = Digitos(q.Value(cCnpj).toString());
                // Fourteen digits are laid out as NN.NNN.NNN/NNNN-NN. Any other length is kept as
                // bare digits.
                e.cgc = d.size() == 14 ? d.left(2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' +
                                             d.mid(12, 2)
                                       : d;
                e.uf = q.Value(cUf).toString().trimmed().toLatin1();
                e.dtemi = q.Value(cEmi).toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                // yyyyMMdd, so mid(4, 2) at the IMP prefix is the month.
                e.dtent = q.Value(cEnt).toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                // The note value adds the extra-natures total to the general total.
                e.vlnf = KxBench::AsDecimal(q.Value(cTotal)) + KxBench::AsDecimal(q.Value(cExtra));
                g = int(entradas.size());
                entradas.push_back(e);
                indice.insert(chave, g);
                // Makes the first row of a new entry count its item.
                itemAnterior = -1;
            }
            TEntrada& e = entradas[g];
            const int pkItem = q.Value(cItem).toInt();
            // Entry number as five digits: 3 gives "00003".
            const QByteArray nlct = N(5, 0, TKxDecimal(e.nlct, 0));
            const TKxDecimal qtd = KxBench::AsDecimal(q.Value(cQtd));
            if (pkItem != itemAnterior) {
                itemAnterior = pkItem;
                const TKxDecimal contabil = KxBench::AsDecimal(q.Value(cContabil));
                const TKxDecimal liquido = KxBench::AsDecimal(q.Value(cLiq));
                // The accounting value falls back to the net value when it is zero.
                e.vlctb += contabil.IsZero() ? liquido : contabil;
                const TKxDecimal aliq = KxBench::AsDecimal(q.Value(cAliq));
                const TKxDecimal base = KxBench::AsDecimal(q.Value(cBase));
                // Sums base and ICMS into the bucket for this item's rate, adding a new bucket the
                // first time a rate is seen.
                auto a = std::find_if(e.aliquotas.begin(), e.aliquotas.end(),
                                      [&](const auto& x) { return x.first == aliq; });
                if (a == e.aliquotas.end()) {
                    e.aliquotas.push_back({aliq, {}});
                    a = e.aliquotas.end() - 1;
                }
                a->second[0] += base;
                a->second[1] += KxBench::AsDecimal(q.Value(cIcms));
                const QByteArray cla = Digitos(q.Value(cClass).toString());
                const QString produto = q.Value(cProd).toString().trimmed();
                QString sit = q.Value(cSit).toString().trimmed();
                // A two-character situation gets a leading zero, "00" becomes "000". mid(1, 2)
                // below then keeps the last two characters after the CST digit.
                if (sit.size() == 2)
                    sit.prepend(u'0');
                // Classification digits "84713019" are written as "8471.30.19-". Fields built from
                // {} are zero-filled placeholders of their width.
                e.cla += "CLA" + nlct + cla.left(4) + '.' + cla.mid(4, 2) + '.' + cla.mid(6, 2) + '-' +
                            N(5, 0, TKxDecimal(q.Value(cDesm).toInt(), 0)) + N(12, 4, qtd) +
                            T(3, q.Value(cUn).toString().trimmed()) + N(16, 2, {}) + N(5, 2, {}) + N(16, 2, {}) +
                            T(3, q.Value(cCst).toString().trimmed() + sit.mid(1, 2)) +
                            N(3, 0, TKxDecimal(q.Value(cNumItem).toInt(), 0)) + N(16, 2, liquido) + N(16, 2, {}) +
                            N(6, 2, {}) + N(16, 2, base) + N(6, 2, aliq) + T(30, produto) +
                            descricoes.value(produto, QByteArray(60, ' ')) + "\r\n";
            }
            const int cc = q.Value(cCentro).toInt();
            const TKxDecimal icc = KxBench::AsDecimal(q.Value(cIcc));
            // A share line is written only when a centre is set and both quantities are nonzero.
            // The percent is icc / qtd * 100 at six decimals: 1 / 2 * 100 = 50, written as
            // "000000050.000000".
            if (cc != 0 && !qtd.IsZero() && !icc.IsZero()) {
                const QByteArray parte = N(16, 6, (icc / qtd * TKxDecimal(100, 0)).Rescaled(6));
                const QByteArray codigo = centros.value(cc, "000000");
                // Outgoing entries put the centre code in the first six positions; incoming
                // entries put it in the last six.
                const QByteArray contas = tipo == 2 ? codigo + "000000" : "000000" + codigo;
                const QByteArray prefixo = "IMP" + nlct + e.dtent.mid(4, 2) + T(6, QString::fromLatin1(e.natop));
                // Eight IMP lines per share, one per tax name padded to ten characters, all with
                // the same accounts and percent.
                for (const char* imp : {"ICMS", "IPI", "IR", "INSS", "ISS", "PIS", "COF", "CSLL"})
                    e.imp += prefixo + QByteArray(imp).leftJustified(10, ' ') + contas + parte + "\r\n";
            }
        }
        // The extra natures and, for the outgoing pass, the maps: none in this month.
        for (const TSqlComando& c : {tipo == 1 ? TFiscalDAO::GetSqlNaturezasExtraEntrada(1, kInicio, kFim)
                                               : TFiscalDAO::GetSqlNaturezasExtraSaida(1, kInicio, kFim),
                                     TFiscalDAO::GetSqlMapasEcf(1, kInicio, kFim)}) {
            TFbStatement s(banco, transacao);
            abre(s, c);
            while (s.Fetch()) {
            }
        }
    }
    transacao.Commit();
    // Sorting by the zero-padded six-digit number makes byte order match numeric order. Being
    // stable, it keeps fetch order among equal numbers. nlct was assigned before sorting, so it
    // need not ascend in the file.
    std::stable_sort(entradas.begin(), entradas.end(), [](const TEntrada& a, const TEntrada& b) { return a.nf < b.nf; });
    QByteArray saida;
    for (const TEntrada& e : entradas) {
        // The header line. The accounting value falls back to the note value when none was summed.
        QByteArray l = "LCT" + N(5, 0, TKxDecimal(e.nlct, 0)) + T(10, QString::fromLatin1(e.nf)) + QByteArray(10, ' ') +
                       T(5, QString::fromLatin1(e.esp)) + e.serie + e.dtemi + e.dtent +
                       T(6, QString::fromLatin1(e.natop)) + "F" + QByteArray(5, ' ') + e.forcli + "-0" + "F" +
                       T(18, QString::fromLatin1(e.cgc)) + QByteArray(34, '0') + N(16, 2, e.vlnf) +
                       N(16, 2, e.vlctb.IsZero() ? e.vlnf : e.vlctb) + T(3, QString::fromLatin1(e.uf)) +
                       N(9, 0, {}) + N(16, 2, {}) + N(16, 2, {});
        // Five rate slots. Missing slots are zero-filled, and any rates past the fifth are not
        // written.
        for (int k = 0; k < 5; ++k) {
            const bool tem = k < int(e.aliquotas.size());
            const auto& a = tem ? e.aliquotas[k].second : std::array<TKxDecimal, 4>{};
            l += N(5, 0, {}) + N(16, 2, a[0]) + N(5, 2, tem ? e.aliquotas[k].first : TKxDecimal()) + N(16, 2, a[1]) +
                 N(16, 2, a[2]) + N(16, 2, a[3]);
        }
        l += N(16, 2, {}) + N(5, 2, {}) + N(16, 2, {}) + N(16, 2, {}) + N(16, 2, {}) + N(5, 2, {}) + N(16, 2, {}) +
             N(16, 2, {}) + N(16, 2, {}) + N(5, 2, {}) + N(16, 2, {}) + N(16, 2, {}) + N(16, 2, {}) + N(5, 0, {});
        // The flag is "1" only when the species starts with "CT"; otherwise it is a blank.
        l += QByteArray(40, ' ') + "F001" + QByteArray(80, ' ') + (e.esp.startsWith("CT") ? "1" : " ") + " " +
             N(16, 2, {}) + N(16, 2, {}) + N(5, 2, {});
        // Each LCT line is followed by its CLA lines and then its IMP lines, every line ending in
        // CRLF.
        saida += l + "\r\n" + e.cla + e.imp;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(saida) != saida.size())
        return -1;
    f.close();
    return timer.nsecsElapsed() / 1e9;
}

QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Times both sides over the rounds, checks that their files match byte for byte, prints the
// medians and ratio, and reports the result. Returns 1 on a write failure or a mismatch, otherwise
// 0.
int Mede(TKxDiskBench& bench, TKxConnection& connection)
{
    QElapsedTimer timer;
    // Installs do-nothing wait callbacks for the timed rounds and keeps the previous sink so it
    // can be restored afterwards.
    const TKxWaitSink anterior = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
    TKxScriptedMessageSink mensagens;
    TFiscalHandle handle;
    handle.Empresa = 1;
    handle.DataInicial = kInicio;
    handle.DataFinal = kFim;
    const QString nosso = bench.Folder().filePath(QStringLiteral("fiscal.txt"));
    const QString teto = bench.Folder().filePath(QStringLiteral("teto.txt"));
    std::vector<double> nossos, tetos;
    // Each round runs the release first and then the ceiling, so the two sides alternate against
    // the same database.
    for (int rodada = 0; rodada < KxBench::Tamanho(3, 1); ++rodada) {
        timer.restart();
        handle.GeraArquivo(nosso, false, QString(), QString(), true, false);
        nossos.push_back(timer.nsecsElapsed() / 1e9);
        const double t = Teto(connection, teto);
        if (t < 0) {
            std::fprintf(stderr, "the ceiling could not write its file\n");
            return 1;
        }
        tetos.push_back(t);
    }
    KxSetWaitSink(anterior);
    const QByteArray a = Le(nosso), b = Le(teto);
    // On a mismatch, finds the first differing byte and prints up to 80 bytes from each file,
    // starting 40 before it.
    if (a != b) {
        int i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        std::fprintf(stderr, "the files differ at byte %d (%lld and %lld bytes):\n%s\n%s\n", i,
                     qint64(a.size()), qint64(b.size()), a.mid(qMax(0, i - 40), 80).constData(),
                     b.mid(qMax(0, i - 40), 80).constData());
        return 1;
    }
    // Medians of the rounds. The ratio divides our time by the ceiling's, so above 1 means slower.
    const double nossoS = KxBenchMedian(nossos), tetoS = KxBenchMedian(tetos);
    std::printf("fiscal release of %d notes of %d items, two shares each, both directions: %.3f s (median of 3; "
                "first %.3f s; %d entries, %lld bytes)\n",
                2 * kNotasPorLado, kItens, nossoS, nossos.front(), int(handle.Lancamentos.size()),
                qint64(a.size()));
    std::printf("ceiling (prepared statements + plain fixed-width writer): %.3f s (median of 3; first %.3f s)\n",
                tetoS, tetos.front());
    std::printf("ratio: %.2fx (goal 3x)\n", nossoS / tetoS);
    // Both files were compared above.
    KxBenchResultado("liberacaofiscal", nossoS, tetoS, "s", TKxBenchMeta::Razao(3), true);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Hands the database file name, the seeding step and the measuring step to KxRunDiskBench.
    return KxRunDiskBench(argc, argv, QStringLiteral("liberacaofiscal.fdb"), Cadastros, Mede);
}
