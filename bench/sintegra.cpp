// Measures the Sintegra file of a month on a fresh database on the disk:
// 2,000 notes of five items (1,000 outgoing, 1,000 incoming), both directions,
// company activity 1 (records 50, 51, 54 and 75). The ceiling, in the same
// run, runs the same two statements as plain prepared statements and lays out
// from the fetched rows, with a plain fixed-width writer, the same lines
// (10, 11, one 50 and 51 per note, CFOP and rate, one 54 per item, one 75 per
// product, the 90 lines) and writes them. Each side runs three times,
// alternating; the medians and their ratio are printed (aim: within 3x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "sintegradao.h"
#include "sintegrahandle.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <cstdio>
#include <vector>

namespace {

const int kNotasPorLado = KxBench::Tamanho(1000, 4);
constexpr int kItens = 5;
const int kProdutos = KxBench::Tamanho(300, 5);
const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

// Seeds the fresh database in two steps: fixed rows through kxsql::Exec, then the products, notes
// and items through prepared statements in one transaction that is committed once at the end.
// Client 100 with address 1000 serves the outgoing notes and supplier 200 with address 2000 the
// incoming ones.
void Cadastros(TKxConnection& connection)
{
    // Teto writes the company's digits and identification as literals in records 10, 11 and 90, so
    // any change to company 1 here has to be made there as well.
    for (const char* sql : {
             "UPDATE ALLEMPRESAS SET CNPJ = '11.222.333/0001-81', IE = '110.042.490.114', "
             "NOMEEMPRESA = 'Kova Comércio Ltda', FAX = '(11) 3333-4444', ENDERECO = 'Rua das Flores', "
             "NUMERO = '100', COMPLEMENTO = 'Sala 2', BAIRRO = 'Centro', CEP = '01234-567', "
             "TELEFONE = '(11) 2222-3333', FK_ATIVIDADEEMPRESA = 1 WHERE PK_EMPRESAS = 1",
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE RJ', '1', 'J')",
             "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR MG', '1', 'J')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
             "VALUES (1000, 100, '1', 'RJ', '33.000.167/0001-01', '12.345.678-9')",
             "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
             "VALUES (2000, 200, '1', 'MG', '11444777000161', '987654321')",
             "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE) "
             "VALUES ('1', 'SERIE 1', '01', 'NF', '1')",
             "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCIPI, OUTROSIPI) "
             "VALUES ('00', 'TRIB', '1', '0')",
             "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA) VALUES (2, 'TRIBUTADA', '00')",
             "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '8471.30.19', 'NCM')",
         })
        kxsql::Exec(&connection, QString::fromUtf8(sql));

    // Every statement below is bound to this single transaction, so nothing is visible to the
    // measure until the Commit at the end.
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    TFbStatement produto(banco, transacao), imposto(banco, transacao), pedido(banco, transacao),
        nota(banco, transacao), saida(banco, transacao), entrada(banco, transacao), item(banco, transacao);
    produto.Prepare(QStringLiteral(
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA) VALUES (?, ?, 'UN')"));
    imposto.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, ISENTOICMS, OUTROSICMS, VLRIPI, "
        "BASESUBST, VLRSUBST, BASEISS, VLRISS) VALUES (?, ?, ?, 0, 0, 0, 0, 0, 0, 0)"));
    pedido.Prepare(QStringLiteral(
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, FK_PEDIDONOTAIMPOSTO, "
        "TOTALGERAL, VLRFRETE, VLRSEGURO, VLROUTRASDESP) VALUES (?, 1, ?, ?, ?, ?, ?, 0, 0, 0)"));
    nota.Prepare(QStringLiteral(
        "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (?, '1', ?)"));
    saida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (?, 3)"));
    entrada.Prepare(QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA, "
                                   "EMISSAOPROPRIA) VALUES (?, 3, ?, '0')"));
    item.Prepare(QStringLiteral(
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_MACRO, FK_CFOP, "
        "FK_PEDIDONOTAIMPOSTO, NUMEROITEM, SITTRIBUTARIA, QUANTIDADE, PERCDESCONTO, VLRUNITARIO, TOTALBRUTO, "
        "TOTALLIQUIDO, ALIQICMS, ALIQIPI, ALIQREDICMS, FK_CLASFISCAL, DESCZFM, VALORCONTABIL) "
        "VALUES (?, ?, ?, 2, ?, ?, ?, '000', ?, 0, ?, ?, ?, ?, 0, 0, 1, '0', ?)"));
    // The transaction must be started before the first Execute on any of the prepared statements.
    transacao.Start();
    for (int p = 1; p <= kProdutos; ++p) {
        // The key is "P" plus five zero-filled digits, so product 7 becomes "P00007"; the item
        // insert builds its product key the same way, and the two must match.
        produto.SetParam(0, QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')));
        produto.SetParam(1, QStringLiteral("Produto número %1").arg(p));
        produto.Execute();
    }
    // Item keys start above 100000 because each item's PEDIDONOTAIMPOSTO row shares that key space
    // with the note rows keyed 1 to 2 * kNotasPorLado. The keys stay apart only while 2 *
    // kNotasPorLado is below 100001.
    int chaveItem = 100000;
    // Notes 1 to kNotasPorLado are outgoing and the rest are incoming, so each side gets the same
    // count.
    for (int n = 1; n <= 2 * kNotasPorLado; ++n) {
        const bool ehEntrada = n > kNotasPorLado;
        // The note's day is kInicio plus n % 31 days, which runs from 0 to 30 and so stays inside
        // kInicio..kFim. Note 31 falls on kInicio itself.
        const QDate dia = kInicio.addDays(n % 31);
        // Note 5 gives 10000 + 5 * 100 = 10500 cents per item, so its total is 525.00.
        const qint64 unidades = 10000 + (n % 37) * 100;  // each item's value, in cents
        const TKxDecimal total(unidades * kItens, 2);
        imposto.SetParam(0, n);
        imposto.SetParam(1, QVariant::fromValue(total));
        // ICMS at 18% is written as an integer at scale 4: for note 5, 52500 * 18 = 945000, which
        // is 94.5000.
        imposto.SetParam(2, QVariant::fromValue(TKxDecimal(unidades * kItens * 18, 4)));
        imposto.Execute();
        pedido.SetParam(0, n);
        // The client or supplier and the commercial address are both chosen by direction;
        // parameter 4 points the note at its own tax row, keyed n.
        pedido.SetParam(1, ehEntrada ? 200 : 100);
        pedido.SetParam(2, QString::number(n));
        pedido.SetParam(3, ehEntrada ? 2000 : 1000);
        pedido.SetParam(4, n);
        pedido.SetParam(5, QVariant::fromValue(total));
        pedido.Execute();
        nota.SetParam(0, n);
        nota.SetParam(1, dia);
        nota.Execute();
        // Incoming notes also carry an entry date, which Teto takes as the 50 date for them.
        // Outgoing notes get only the status row.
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
            // Two CFOPs alternate inside each note; rates 18 and 12 follow them.
            const bool interestadual = i % 2 == 0;
            const QString cfop = ehEntrada ? (interestadual ? QStringLiteral("2.102") : QStringLiteral("1.102"))
                                           : (interestadual ? QStringLiteral("6.102") : QStringLiteral("5.102"));
            const int aliq = interestadual ? 12 : 18;
            const TKxDecimal valor(unidades, 2);
            imposto.SetParam(0, chaveItem);
            imposto.SetParam(1, QVariant::fromValue(valor));
            // The item's ICMS is value times rate at scale 4: 10500 * 12 = 126000, which is
            // 12.6000.
            imposto.SetParam(2, QVariant::fromValue(TKxDecimal(unidades * aliq, 4)));
            imposto.Execute();
            item.SetParam(0, chaveItem);
            item.SetParam(1, n);
            // Products cycle through the catalogue as 1 + (n * kItens + i) % kProdutos. With 300
            // products, note 1, item 1 gives 1 + 6 = 7, so "P00007".
            item.SetParam(2, QStringLiteral("P%1").arg(1 + (n * kItens + i) % kProdutos, 5, 10, QLatin1Char('0')));
            item.SetParam(3, cfop);
            item.SetParam(4, chaveItem);
            item.SetParam(5, i);
            // Quantity 2 times a unit price of half the value gives back the value exactly,
            // because unidades is always a multiple of 100 and so always even.
            item.SetParam(6, QVariant::fromValue(TKxDecimal(2, 0)));
            item.SetParam(7, QVariant::fromValue(TKxDecimal(unidades / 2, 2)));
            item.SetParam(8, QVariant::fromValue(valor));
            item.SetParam(9, QVariant::fromValue(valor));
            item.SetParam(10, QVariant::fromValue(TKxDecimal(aliq, 0)));
            item.SetParam(11, QVariant::fromValue(valor));
            item.Execute();
        }
    }
    transacao.Commit();
}

// Keeps only the digit characters in their order, so "5.102" becomes "5102". An empty text or one
// with no digits gives an empty array.
QByteArray Digitos(const QString& texto)
{
    QByteArray d;
    for (QChar c : texto)
        if (c.isDigit())
            d.append(char(c.unicode()));
    return d;
}

// A plain fixed-width line: texts left-aligned and cut, numbers zero-filled.
class TLinhaFixa {
public:
    // Starts as 126 spaces, and positions are 1-based and inclusive, so any position no field
    // writes stays a space.
    TLinhaFixa() : m_linha(126, ' ') {}
    // Writes the text left-aligned and cuts it at the field's width. Texto(19, 21, "1") writes "1"
    // and leaves the next two spaces untouched.
    TLinhaFixa& Texto(int inicio, int fim, const QByteArray& texto)
    {
        const int largura = fim - inicio + 1;
        m_linha.replace(inicio - 1, qMin(largura, int(texto.size())), texto.left(largura));
        return *this;
    }
    // Keeps the rightmost width digits and zero-fills on the left: Numero(37, 41, "100") gives
    // "00100". A longer input loses its leading digits, and an empty one gives all zeros.
    TLinhaFixa& Numero(int inicio, int fim, const QByteArray& digitos)
    {
        const int largura = fim - inicio + 1;
        const QByteArray d = digitos.right(largura);
        m_linha.replace(inicio - 1, largura, QByteArray(largura - d.size(), '0') + d);
        return *this;
    }
    // Rescales the value to casas decimal places and writes its integer units through Numero, so
    // the decimal point is implied by the field and never written.
    TLinhaFixa& Valor(int inicio, int fim, const TKxDecimal& valor, int casas)
    {
        return Numero(inicio, fim, QByteArray::number(valor.Rescaled(casas).Units()));
    }
    TLinhaFixa& Data(int inicio, const QDate& data)
    {
        // Always exactly eight characters, so the field ends at inicio + 7.
        return Texto(inicio, inicio + 7, data.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    }
    // Appends CR LF. LinhasPorTipo splits only on the LF, so a CR remains at the end of each line
    // it counts.
    QByteArray Fim() const { return m_linha + "\r\n"; }

private:
    QByteArray m_linha;
};

// One group per entry in Teto's key; the identifying fields come from the group's first row and
// the four amounts are summed over all of its rows.
struct TGrupo {
    QByteArray cnpj, ie, uf, numero, cfop, emitente;
    QDate data;
    TKxDecimal aliq, total, base, icms, ipi;
};

// The ceiling: both statements prepared and fetched by hand, the lines laid
// out from the rows and written. Answers its seconds and its line count.
double Teto(TKxConnection& connection, const QString& caminho, QMap<int, int>* porTipo)
{
    // The incoming and outgoing statements, with the same company and period that the handle is
    // given.
    const TSqlComando comandos[] = {TSintegraDAO::SqlNotasEntrada(1, QString(), kInicio, kFim),
                                    TSintegraDAO::SqlNotasSaida(1, QString(), kInicio, kFim)};
    // The timer starts before the transaction so the ceiling's time covers the reads, the layout
    // and the file write alike.
    QElapsedTimer timer;
    timer.start();
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start(true);
    // The digits of company 1 as Cadastros stored them, with their punctuation already removed.
    const QByteArray cnpjEmpresa = "11222333000181", ieEmpresa = "110042490114";
    QByteArray saida;
    saida += TLinhaFixa()
                 .Numero(1, 2, "10")
                 .Numero(3, 16, cnpjEmpresa)
                 .Texto(17, 30, ieEmpresa)
                 .Texto(31, 65, "KOVA COMERCIO LTDA")
                 .Texto(66, 95, "SAO PAULO")
                 .Texto(96, 97, "SP")
                 .Numero(98, 107, "1133334444")
                 .Data(108, kInicio)
                 .Data(116, kFim)
                 .Texto(124, 126, "331")
                 .Fim();
    saida += TLinhaFixa()
                 .Numero(1, 2, "11")
                 .Texto(3, 36, "RUA DAS FLORES")
                 .Numero(37, 41, "100")
                 .Texto(42, 63, "SALA 2")
                 .Texto(64, 78, "CENTRO")
                 .Numero(79, 86, "01234567")
                 .Texto(87, 114, "MARIA")
                 .Numero(115, 126, "1122223333")
                 .Fim();
    // Separate buffers let the rows be read once while the output still comes out grouped as all
    // 50s, then 51s, 54s and 75s.
    QByteArray r50, r51, r54, r75;
    // Shared across both statements, so a product seen on both sides still gets only one 75
    // record.
    QSet<QByteArray> produtos;
    int n50 = 0, n51 = 0, n54 = 0, n75 = 0;
    for (const TSqlComando& comando : comandos) {
        QStringList nomes;
        TFbStatement consulta(banco, transacao);
        // FbReplaceNamedParams returns positional SQL and the parameter names in order. Each
        // position is then bound with the value stored under its name.
        consulta.Prepare(FbReplaceNamedParams(comando.Sql, &nomes));
        for (int i = 0; i < nomes.size(); ++i)
            consulta.SetParam(i, comando.Params.value(nomes[i]));
        // Columns are looked up by name once per statement, before the fetch loop.
        auto col = [&](const char* nome) { return consulta.ColumnIndex(QString::fromLatin1(nome)); };
        const int cNumero = col("NUMERONOTA"), cCfop = col("FK_CFOP"), cAliq = col("ALIQICMSITEM"),
                  cCnpj = col("CNPJ_CPF"), cIe = col("IE"), cUf = col("FK_UF"), cEmissao = col("DATAEMISSAO"),
                  cEntrada = col("DATAENTRADA"), cTipo = col("TIPONOTA"), cContabil = col("VALORCONTABIL"),
                  cBase = col("BSCICMSITEM"), cIcms = col("VLRICMSITEM"), cIpi = col("VLRIPIITEM"),
                  cProduto = col("FK_PRODUTO"), cItem = col("NUMEROITEM"), cQtd = col("QTDITEM"),
                  cBruto = col("TOTALBRUTO"), cSit = col("SITTRIBUTARIA"), cDescricao = col("DESCRICAOPRO"),
                  cUnidade = col("FK_UNIDADEVENDA"), cClass = col("CLASSIFICACAO");
        consulta.Execute();
        // Local to each statement, so incoming and outgoing groups never merge. The vector keeps
        // first-seen order, and that order is the order of the 50 and 51 lines.
        QHash<QByteArray, int> indice;
        std::vector<TGrupo> grupos;
        while (consulta.Fetch()) {
            const bool entrada = consulta.Value(cTipo).toString() == QLatin1String("E");
            // Only the last six digits are kept, and the 50, 51 and 54 fields zero-fill them to
            // six.
            const QByteArray numero = Digitos(consulta.Value(cNumero).toString()).right(6);
            const QByteArray cfop = Digitos(consulta.Value(cCfop).toString()).left(4);
            const TKxDecimal aliq = KxBench::AsDecimal(consulta.Value(cAliq));
            const QByteArray cnpj = Digitos(consulta.Value(cCnpj).toString());
            // Rows of the same partner, note, CFOP and rate share one group. Under the seeding,
            // items 1, 3 and 5 of a note form one key and items 2 and 4 another.
            const QByteArray chave = cnpj + '|' + numero + '|' + cfop + '|' + aliq.ToString().toLatin1();
            int g = indice.value(chave, -1);
            if (g < 0) {
                TGrupo novo;
                novo.cnpj = cnpj;
                novo.ie = Digitos(consulta.Value(cIe).toString());
                novo.uf = consulta.Value(cUf).toString().toLatin1();
                novo.numero = numero;
                novo.cfop = cfop;
                // T marks an incoming note and P an outgoing one. The date is the entry date for
                // incoming notes and the emission date for outgoing ones.
                novo.emitente = entrada ? "T" : "P";
                novo.data = (entrada ? consulta.Value(cEntrada) : consulta.Value(cEmissao)).toDate();
                novo.aliq = aliq;
                g = int(grupos.size());
                grupos.push_back(novo);
                indice.insert(chave, g);
            }
            TGrupo& grupo = grupos[g];
            // The amounts accumulate over every item row of the group, and the 50 and 51 records
            // are written from these totals.
            grupo.total += KxBench::AsDecimal(consulta.Value(cContabil));
            grupo.base += KxBench::AsDecimal(consulta.Value(cBase));
            grupo.icms += KxBench::AsDecimal(consulta.Value(cIcms));
            grupo.ipi += KxBench::AsDecimal(consulta.Value(cIpi));
            // Trimmed so that padded keys compare equal; the same text is used in the 54 line and
            // as the key that keeps 75 records unique.
            const QByteArray produto = consulta.Value(cProduto).toString().trimmed().toLatin1();
            // One 54 line per fetched row, so n54 counts rows.
            r54 += TLinhaFixa()
                       .Numero(1, 2, "54")
                       .Numero(3, 16, cnpj)
                       .Numero(17, 18, "01")
                       .Texto(19, 21, "1")
                       .Numero(22, 27, numero)
                       .Numero(28, 31, cfop)
                       .Texto(32, 34, consulta.Value(cSit).toString().toLatin1())
                       .Numero(35, 37, QByteArray::number(consulta.Value(cItem).toInt()))
                       .Texto(38, 51, produto)
                       .Valor(52, 62, KxBench::AsDecimal(consulta.Value(cQtd)), 3)
                       .Valor(63, 74, KxBench::AsDecimal(consulta.Value(cBruto)), 2)
                       .Valor(75, 86, TKxDecimal(), 2)
                       .Valor(87, 98, KxBench::AsDecimal(consulta.Value(cBase)), 2)
                       .Valor(99, 110, TKxDecimal(), 2)
                       .Valor(111, 122, KxBench::AsDecimal(consulta.Value(cIpi)), 2)
                       .Valor(123, 126, aliq, 2)
                       .Fim();
            ++n54;
            // A 75 line is written only the first time a product appears, using the
            // classification, description and unit of that first row.
            if (!produtos.contains(produto)) {
                produtos.insert(produto);
                r75 += TLinhaFixa()
                           .Numero(1, 2, "75")
                           .Data(3, kInicio)
                           .Data(11, kFim)
                           .Texto(19, 32, produto)
                           .Texto(33, 40, Digitos(consulta.Value(cClass).toString()))
                           .Texto(41, 93, consulta.Value(cDescricao).toString().toUpper().toLatin1())
                           .Texto(94, 99, consulta.Value(cUnidade).toString().toLatin1())
                           .Valor(100, 104, TKxDecimal(), 2)
                           .Valor(105, 108, aliq, 2)
                           .Valor(109, 113, TKxDecimal(), 2)
                           .Valor(114, 126, TKxDecimal(), 2)
                           .Fim();
                ++n75;
            }
        }
        // Runs after this statement's rows are all fetched, since a group's totals are only
        // complete then.
        for (const TGrupo& g : grupos) {
            r50 += TLinhaFixa()
                       .Numero(1, 2, "50")
                       .Numero(3, 16, g.cnpj)
                       .Texto(17, 30, g.ie)
                       .Data(31, g.data)
                       .Texto(39, 40, g.uf)
                       .Numero(41, 42, "01")
                       .Texto(43, 45, "1")
                       .Numero(46, 51, g.numero)
                       .Numero(52, 55, g.cfop)
                       .Texto(56, 56, g.emitente)
                       .Valor(57, 69, g.total, 2)
                       .Valor(70, 82, g.base, 2)
                       .Valor(83, 95, g.icms, 2)
                       .Valor(96, 108, TKxDecimal(), 2)
                       .Valor(109, 121, TKxDecimal(), 2)
                       .Valor(122, 125, g.aliq, 2)
                       .Texto(126, 126, "N")
                       .Fim();
            r51 += TLinhaFixa()
                       .Numero(1, 2, "51")
                       .Numero(3, 16, g.cnpj)
                       .Texto(17, 30, g.ie)
                       .Data(31, g.data)
                       .Texto(39, 40, g.uf)
                       .Texto(41, 43, "1")
                       .Numero(44, 49, g.numero)
                       .Numero(50, 53, g.cfop)
                       .Valor(54, 66, g.total, 2)
                       .Valor(67, 79, g.ipi, 2)
                       .Valor(80, 92, TKxDecimal(), 2)
                       .Valor(93, 105, TKxDecimal(), 2)
                       .Texto(126, 126, "N")
                       .Fim();
            ++n50;
            ++n51;
        }
    }
    transacao.Commit();
    // The order of the body is 10, 11, then 50, 51, 54 and 75.
    saida += r50 + r51 + r54 + r75;
    // Records 10 and 11 plus the body. The 99 total below adds one more line for the single 90
    // line.
    const int linhas = 2 + n50 + n51 + n54 + n75;
    const std::pair<int, int> totais[] = {{50, n50}, {51, n51}, {54, n54}, {75, n75}, {99, linhas + 1}};
    int t = 0;
    QByteArray linha90;
    // Each total takes ten bytes starting at 0-based offset 30: two for the type and eight for the
    // count. A new 90 line starts after nine totals, so these five fit in one line, which the t >
    // 0 branch writes.
    for (const auto& [tipo, quantidade] : totais) {
        if (t == 0)
            linha90 = TLinhaFixa().Numero(1, 2, "90").Numero(3, 16, cnpjEmpresa).Texto(17, 30, ieEmpresa).Fim();
        linha90.replace(30 + 10 * t, 2, QByteArray::number(tipo));
        // A count of 10,000 records 54 is written as "00010000".
        linha90.replace(32 + 10 * t, 8, QByteArray::number(quantidade).rightJustified(8, '0'));
        if (++t == 9) {
            saida += linha90;
            t = 0;
        }
    }
    if (t > 0)
        saida += linha90;
    QFile f(caminho);
    // A failed open or a short write returns -1, which Mede reports as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(saida) != saida.size())
        return -1;
    f.close();
    // The time is read after the close so that the file write is counted.
    const double segundos = timer.nsecsElapsed() / 1e9;
    *porTipo = {{50, n50}, {51, n51}, {54, n54}, {75, n75}};
    return segundos;
}

// Counts the lines of a file by their first two characters. The piece after the last LF, and any
// line of two bytes or fewer, is skipped. A file that cannot be opened gives an empty map.
QMap<int, int> LinhasPorTipo(const QString& caminho)
{
    QMap<int, int> contagem;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return contagem;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.size() > 2)
            ++contagem[l.left(2).toInt()];
    return contagem;
}

// The measure, on the database with its rows.
int Mede(TKxDiskBench& bench, TKxConnection& connection)
{
    QElapsedTimer timer;
    timer.start();
    // A silent wait sink is installed for the timed rounds; the previous one is restored after
    // them.
    const TKxWaitSink anterior = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});

    TSintegraHandle handle;
    handle.DataInicial = kInicio;
    handle.DataFinal = kFim;
    handle.Empresa = 1;
    // Written by GeraSintegra and read back by LinhasPorTipo for the check below.
    handle.Arquivo = bench.Folder().filePath(QStringLiteral("sintegra.txt"));
    handle.Contato = QStringLiteral("Maria");
    handle.TipoNota = QStringLiteral("T");
    handle.PausaAviso = [] {};
    // Three rounds each, alternating, the medians compared: the first
    // read after the rows were written is not what the clerk waits for.
    QMap<int, int> teto;
    std::vector<double> arquivoTempos, tetoTempos;
    // Each round runs the handle and then the ceiling, so warm-up effects fall on both sides
    // alike.
    for (int rodada = 0; rodada < KxBench::Tamanho(3, 1); ++rodada) {
        timer.restart();
        handle.GeraSintegra(QString());
        arquivoTempos.push_back(timer.nsecsElapsed() / 1e9);
        // The ceiling fills teto on every round, so the check below uses the last round's counts.
        const double t = Teto(connection, bench.Folder().filePath(QStringLiteral("teto.txt")), &teto);
        if (t < 0) {
            std::fprintf(stderr, "the ceiling could not write its file\n");
            return 1;
        }
        tetoTempos.push_back(t);
    }
    KxSetWaitSink(anterior);
    const double arquivoS = KxBenchMedian(arquivoTempos);
    const double tetoS = KxBenchMedian(tetoTempos);
    const QMap<int, int> nosso = LinhasPorTipo(handle.Arquivo);
    // Only records 50, 51, 54 and 75 are compared; 10, 11 and 90 are not.
    for (int tipo : {50, 51, 54, 75})
        if (nosso.value(tipo) != teto.value(tipo)) {
            std::fprintf(stderr, "record %d: %d lines, ceiling %d\n", tipo, nosso.value(tipo), teto.value(tipo));
            return 1;
        }
    std::printf("Sintegra file of %d notes of %d items, both directions: %.3f s (median of 3; first %.3f s; "
                "%d records 54)\n",
                2 * kNotasPorLado, kItens, arquivoS, arquivoTempos.front(), nosso.value(54));
    std::printf("ceiling (prepared statements + plain fixed-width writer): %.3f s (median of 3; first %.3f s)\n",
                tetoS, tetoTempos.front());
    // A ratio above 1 means the handle took longer than the ceiling.
    std::printf("ratio: %.2fx (goal 3x)\n", arquivoS / tetoS);
    // The records of each kind were counted against the ceiling's above.
    KxBenchResultado("sintegra", arquivoS, tetoS, "s", TKxBenchMeta::Razao(3), nosso.value(54) > 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Passes the database file name, the seeding function and the measuring function to
    // KxRunDiskBench, and returns what it returns.
    return KxRunDiskBench(argc, argv, QStringLiteral("sintegra.fdb"), Cadastros, Mede);
}
