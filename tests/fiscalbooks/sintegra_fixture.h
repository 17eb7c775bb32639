/*
 * Builds the data for Sintegra tests and checks a produced file on its own, apart from the code
 * that writes it. VerificaArquivo reads the file line by line, checking length, ASCII, record
 * order, digit fields, period dates and CNPJ or CPF, then compares its counts with the 90 totals.
 * It returns one text per problem, so an empty list means the file passed. SintegraBase::SetUp
 * routes wait-sink texts into m_textos and fills the database through Nota and Item, and TearDown
 * puts the earlier sink back. Linha builds expected lines for comparison with those Linhas splits
 * out of a file that LeArquivo reads.
 */
#pragma once

// A company and a month of notes for the Sintegra file, and an independent
// reader of the produced file that applies the agreement manual's rules.
#include "kxconnection.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

// Lets gtest print a failing QString as quoted text.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace sintegrateste {

// A line built from the manual's positions (1-based): 126 blanks with each
// piece placed where the manual puts it.
inline QByteArray Linha(std::initializer_list<std::pair<int, const char*>> campos)
{
    // Starts from 126 blanks and writes each piece from byte pos-1, e.g. {{1, "10"}, {3,
    // "11222333000181"}} puts the type in positions 1-2 and the CNPJ in 3-16; a later piece
    // overwrites an earlier one where they overlap, and left(126) drops anything past position
    // 126.
    QByteArray l(126, ' ');
    for (const auto& [pos, texto] : campos) {
        const QByteArray t(texto);
        l.replace(pos - 1, t.size(), t);
    }
    return l.left(126);
}

inline QString Digitos(const QByteArray& b)
{
    // Keeps only ASCII digits, e.g. "11.222.333/0001-81" gives "11222333000181".
    QString d;
    for (char c : b)
        if (c >= '0' && c <= '9')
            d.append(QLatin1Char(c));
    return d;
}

inline bool CnpjValido(const QString& c)
{
    // Weights 5..2, 9..2 go on the first 12 digits and 6..2, 9..2 on 13; a remainder below 2 gives
    // 0, else 11 minus it. For 11222333000181 the sums are 102 and 120, remainders 3 and 10,
    // digits 8 and 1, matching the last two.
    if (c.size() != 14)
        return false;
    auto dv = [&](int n) {
        static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int s = 0;
        for (int i = 0; i < n; ++i)
            s += c[i].digitValue() * (n == 12 ? p1[i] : p2[i]);
        const int r = s % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return dv(12) == c[12].digitValue() && dv(13) == c[13].digitValue();
}

inline bool CpfValido(const QString& c)
{
    // Weights run from n+1 down to 2, and the digit is (sum × 10) mod 11 with 10 read as 0. For
    // 11144477735 the sums are 162 and 204, and 1620 mod 11 = 3 and 2040 mod 11 = 5 are its last
    // two digits.
    if (c.size() != 11)
        return false;
    auto dv = [&](int n) {
        int s = 0;
        for (int i = 0; i < n; ++i)
            s += c[i].digitValue() * (n + 1 - i);
        const int r = (s * 10) % 11;
        return r == 10 ? 0 : r;
    };
    return dv(9) == c[9].digitValue() && dv(10) == c[10].digitValue();
}

// The manual's checks on a whole file; each problem found is one text.
inline QStringList VerificaArquivo(const QByteArray& arquivo, const QDate& inicio, const QDate& fim)
{
    QStringList problemas;
    if (!arquivo.endsWith("\r\n"))
        problemas << QStringLiteral("sem CR LF no fim");
    // Splitting on LF leaves an empty piece after the final LF; it is dropped, so each remaining
    // line must be 126 data bytes plus its CR, 127 in all.
    QList<QByteArray> linhas = arquivo.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // Numeric ranges per record (first, last) and the date and CNPJ positions.
    const QMap<int, QList<std::pair<int, int>>> numericos{
        {10, {{1, 2}, {3, 16}, {98, 123}}},
        {11, {{1, 2}, {37, 41}, {79, 86}, {115, 126}}},
        {50, {{1, 2}, {3, 16}, {31, 38}, {41, 42}, {46, 55}, {57, 125}}},
        {51, {{1, 2}, {3, 16}, {31, 38}, {44, 105}}},
        {53, {{1, 2}, {3, 16}, {31, 38}, {41, 42}, {46, 55}, {57, 95}}},
        {54, {{1, 2}, {3, 18}, {22, 31}, {35, 37}, {52, 126}}},
        {74, {{1, 10}, {25, 50}, {52, 65}}},
        {75, {{1, 18}, {100, 126}}},
        {90, {{1, 16}, {31, 40}, {126, 126}}}};
    // Start positions of 8-byte yyyyMMdd dates that must fall between inicio and fim; an
    // unreadable date is reported too.
    const QMap<int, QList<int>> datasPeriodo{{10, {108, 116}}, {50, {31}}, {51, {31}}, {53, {31}}, {75, {3, 11}}};
    const QList<int> ordem{10, 11, 50, 51, 53, 54, 74, 75, 90};
    QMap<int, int> contagem;
    QMap<int, int> totais;
    int ultimaPosicao = 0;
    int linhas90 = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        QByteArray l = linhas[i];
        // A line of the wrong length or without CR is reported once and skipped, so no later check
        // reads past its end; it still counts in the total compared with record 99.
        if (!l.endsWith('\r') || l.size() != 127) {
            problemas << QStringLiteral("linha %1 com %2 bytes").arg(i + 1).arg(l.size());
            continue;
        }
        l.chop(1);
        // One problem per bad byte, so a line with three accented bytes gives three texts.
        for (char c : l)
            if (uchar(c) < 0x20 || uchar(c) > 0x7e)
                problemas << QStringLiteral("linha %1 com caractere fora do ASCII").arg(i + 1);
        const int tipo = l.left(2).toInt();
        const int pos = ordem.indexOf(tipo);
        // Types must never move back in ordem. Repeats keep the same position and pass, a type not
        // two digits reads as 0 and is reported, and qMax keeps it from resetting the order. For
        // 50, 54, 51: 51 has position 3, below 5, and is reported.
        if (pos < 0 || pos < ultimaPosicao)
            problemas << QStringLiteral("linha %1: registro %2 fora de ordem").arg(i + 1).arg(tipo);
        ultimaPosicao = qMax(ultimaPosicao, pos);
        ++contagem[tipo];
        // Ranges are inclusive and 1-based, so l[p - 1] reads position p.
        for (const auto& [a, b] : numericos.value(tipo))
            for (int p = a; p <= b; ++p)
                if (l[p - 1] < '0' || l[p - 1] > '9')
                    problemas << QStringLiteral("linha %1 (%2): posição %3 não numérica").arg(i + 1).arg(tipo).arg(p);
        for (int p : datasPeriodo.value(tipo)) {
            const QDate d = QDate::fromString(QString::fromLatin1(l.mid(p - 1, 8)), QStringLiteral("yyyyMMdd"));
            if (!d.isValid() || d < inicio || d > fim)
                problemas << QStringLiteral("linha %1 (%2): data %3 fora do período").arg(i + 1).arg(tipo).arg(p);
        }
        if (tipo == 10 || tipo == 50 || tipo == 51 || tipo == 53 || tipo == 54 || tipo == 90) {
            // Bytes 3-16 must be a valid CNPJ, or 000 followed by a valid CPF, as 00011144477735
            // for participant 300.
            const QString doc = QString::fromLatin1(l.mid(2, 14));
            if (!CnpjValido(doc) && !(doc.startsWith(QLatin1String("000")) && CpfValido(doc.mid(3))))
                problemas << QStringLiteral("linha %1 (%2): CNPJ/CPF %3 inválido").arg(i + 1).arg(tipo).arg(doc);
        }
        if (tipo == 90) {
            ++linhas90;
            // Each 90 line is read for one pair: positions 31-32 as the type totalled and 33-40 as
            // its count; a later pair for the same type replaces the earlier one.
            totais[l.mid(30, 2).toInt()] = l.mid(32, 8).toInt();
        }
    }
    // This second pass is needed because the number of 90 lines is known only after the whole file
    // is read; position 126 of each 90 line must equal it.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith("90") && linhas[i].size() == 127 && linhas[i].mid(125, 1).toInt() != linhas90)
            problemas << QStringLiteral("linha %1: posição 126 não é o número de linhas 90").arg(i + 1);
    if (contagem.value(10) != 1 || contagem.value(11) != 1)
        problemas << QStringLiteral("registros 10 e 11 devem ser únicos");
    // Total 99 is compared with every line of the file, including lines rejected above.
    if (!totais.contains(99))
        problemas << QStringLiteral("sem totalizador 99");
    else if (totais.value(99) != linhas.size())
        problemas << QStringLiteral("total 99 %1 diferente de %2 linhas").arg(totais.value(99)).arg(linhas.size());
    // A type absent from both the lines and the totals passes, as 0 equals 0.
    for (int tipo : {50, 51, 53, 54, 74, 75})
        if (contagem.value(tipo) != totais.value(tipo))
            problemas << QStringLiteral("registro %1: %2 linhas, total %3").arg(tipo).arg(contagem.value(tipo)).arg(totais.value(tipo));
    return problemas;
}

inline QList<QByteArray> Linhas(const QByteArray& arquivo)
{
    // Skips empty pieces and chops one byte from each, the CR of a CRLF-ended line, leaving the
    // 126-byte records.
    QList<QByteArray> linhas;
    for (QByteArray l : arquivo.split('\n'))
        if (!l.isEmpty()) {
            l.chop(1);
            linhas << l;
        }
    return linhas;
}

inline QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The company (key 1), its participants, series, products and the notes of
// March 2026: an outgoing note whose items alternate two CFOPs with
// substitution on one of them, an outgoing note of a service and a
// free-trade-zone item to a person in series "U", a cancelled outgoing note of
// two CFOPs and an incoming note with IPI booked as other.
class SintegraBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The new sink adds each reported text to m_textos and ignores the other two callbacks;
        // the sink in place before is kept in m_espera for TearDown.
        m_espera = KxSetWaitSink({[this](const QString& t, int) { m_textos << t; }, [] {}, [] {}});
        // Company documents are stored with punctuation, and product names carry accented letters
        // and an apostrophe doubled for SQL, which puts the ASCII and digit checks of
        // VerificaArquivo to work.
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '11.222.333/0001-81', IE = '110.042.490.114', "
            "NOMEEMPRESA = 'Kova Comércio Ltda', FAX = '(11) 3333-4444', ENDERECO = 'Rua das Flores', "
            "NUMERO = 'S/N', COMPLEMENTO = 'Sala 2', BAIRRO = 'Centro', CEP = '01234-567', "
            "TELEFONE = '(11) 2222-3333', FK_ATIVIDADEEMPRESA = 1 WHERE PK_EMPRESAS = 1",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE RJ', '1', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR MG', '1', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (300, 'PESSOA', '1', 'F')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
            "VALUES (1000, 100, '1', 'RJ', '33.000.167/0001-01', '12.345.678-9')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
            "VALUES (2000, 200, '1', 'MG', '11444777000161', '987654321')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, IE) "
            "VALUES (3000, 300, '1', 'SP', '111.444.777-35', NULL)",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE) "
            "VALUES ('1', 'SERIE 1', '01', 'NF', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE) "
            "VALUES ('U', 'SERIE UNICA', '01', 'NF', 'U')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE) "
            "VALUES ('65', 'CUPOM', '65', 'NFCE', '65')",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCIPI, OUTROSIPI) VALUES ('10', 'ST', '1', '1')",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCIPI, OUTROSIPI) VALUES ('00', 'TRIB', '1', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA) VALUES (1, 'COM ST', '10')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA) VALUES (2, 'TRIBUTADA', '00')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '8471.30.19', 'NCM')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA) VALUES ('P1', 'Caneta d''água ção', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA) VALUES ('P2', 'Serviço de instalação', 'HR')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA) VALUES ('P3', 'Parafuso', 'KG')",
        });
        // Outgoing 123: items 1 and 3 sell at 5.102, item 2 with substitution at 5.405.
        Nota(10, false, "123", "1", 100, 1000, "2026-03-05", 2, "980.75", "10");
        // The header total 980.75 is 250 + 500.75 + 230, and each ICMS is 18% of its base: 250 ×
        // 0.18 = 45, and 500.75 × 0.18 = 90.135 is stored as 90.14. The cost-centre quantities
        // below, 1.5 + 1, add up to item 101's 2.5.
        Item(101, 10, 1, "P1", "5.102", 2, "18", "2.5", "250", "250", "250", "45", "0", "0");
        Item(102, 10, 2, "P3", "5.405", 1, "18", "1", "500.75", "500.75", "500.75", "90.14", "0", "0", "600", "30",
             "010");
        Item(103, 10, 3, "P1", "5.102", 2, "18", "1", "230", "230", "230", "41.40", "0", "10");
        // Item 1 is shared by two cost centres: it still counts once.
        m_db.Execute({"INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                      "VALUES (1, 1, 101, 1.5)",
                      "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                      "VALUES (2, 2, 101, 1)"});
        // Outgoing 124, series "U", to a person: a service and a free-trade-zone item.
        Nota(11, false, "124", "U", 300, 3000, "2026-03-10", 3, "150", "0");
        // Item 111 has no ICMS base but an ISS base of 100 with 5; item 112 has DESCZFM '1' at
        // 6.109. The header total 150 is 100 + 50.
        Item(111, 11, 1, "P2", "5.933", 2, "0", "1", "100", "100", "0", "0", "0", "0", "0", "0", nullptr, "100", "5");
        Item(112, 11, 2, "P1", "6.109", 2, "12", "1", "50", "50", "0", "0", "0", "0", "0", "0", nullptr, "0", "0",
             "1");
        // Outgoing 125, cancelled, two CFOPs.
        Nota(12, false, "125", "1", 100, 1000, "2026-03-12", 4, "300", "0", "300", "40");
        // The header base 300 is the sum of the two item bases, 200 at 5.102 and 100 at 6.102.
        Item(121, 12, 1, "P1", "5.102", 2, "18", "1", "200", "200", "200", "36", "0", "0");
        Item(122, 12, 2, "P3", "6.102", 2, "12", "1", "100", "100", "100", "12", "0", "0");
        // Incoming 5001, entered on the 2nd, IPI booked as other, base reduced by 33,33 %.
        Nota(20, true, "5001", "1", 200, 2000, "2026-02-27", 3, "1100", "0", "1000", "120", "2026-03-02");
        // Issued 27 February but entered 2 March, inside the March period. Its accounting value
        // 1100 is the gross 1000 plus IPI 100 at 10%, and ICMS 120 is 12% of 1000.
        Item(201, 20, 1, "P3", "1.102", 1, "12", "10", "1000", "1100", "1000", "120", "100", "0", "0", "0", nullptr,
             "0", "0", "0", "10", "33.33");
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    // Writes four rows under one key pk: a tax row, the PEDIDONOTA row pointing to it, the NOTA
    // row and either NOTAENTRADA or NOTASAIDA. Values go into the SQL as text, so numbers must be
    // SQL literals; the ternary builds only the chosen insert, so dataEntrada is read only for
    // incoming notes.
    void Nota(int pk, bool entrada, const char* numero, const char* serie, int cliFor, int endereco,
              const char* emissao, int status, const char* total, const char* frete, const char* baseIcms = "0",
              const char* icms = "0", const char* dataEntrada = nullptr)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, ISENTOICMS, "
                           "OUTROSICMS) VALUES (%1, %2, %3, 0, 0)")
                .arg(pk)
                .arg(QLatin1String(baseIcms), QLatin1String(icms)),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, "
                           "FK_PEDIDONOTAIMPOSTO, TOTALGERAL, VLRFRETE, VLRSEGURO, VLROUTRASDESP) "
                           "VALUES (%1, 1, %2, '%3', %4, %1, %5, %6, 0, 0)")
                .arg(pk)
                .arg(cliFor)
                .arg(QLatin1String(numero))
                .arg(endereco)
                .arg(QLatin1String(total), QLatin1String(frete)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (%1, '%2', '%3')")
                .arg(pk)
                .arg(QLatin1String(serie), QLatin1String(emissao)),
            entrada ? QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA, "
                                     "EMISSAOPROPRIA) VALUES (%1, %2, '%3', '0')")
                          .arg(pk)
                          .arg(status)
                          .arg(QLatin1String(dataEntrada))
                    : QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                          .arg(pk)
                          .arg(status),
        });
    }

    // Uses pk for both the item and its tax row. bruto fills unit price, gross and net total
    // alike, so item 201 gets a unit price of 1000 with quantity 10. A null sitTrib becomes SQL
    // NULL and any other is quoted, and FK_CLASFISCAL is always 1.
    void Item(int pk, int nota, int numero, const char* produto, const char* cfop, int macro, const char* aliq,
              const char* qtd, const char* bruto, const char* contabil, const char* base, const char* icms,
              const char* ipi, const char* percDesconto, const char* baseSubst = "0", const char* vlrSubst = "0",
              const char* sitTrib = nullptr, const char* baseIss = "0", const char* vlrIss = "0",
              const char* zfm = "0", const char* aliqIpi = "0", const char* aliqRed = "0")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, ISENTOICMS, "
                           "OUTROSICMS, VLRIPI, BASESUBST, VLRSUBST, BASEISS, VLRISS) "
                           "VALUES (%1, %2, %3, 0, 0, %4, %5, %6, %7, %8)")
                .arg(pk)
                .arg(QLatin1String(base), QLatin1String(icms), QLatin1String(ipi), QLatin1String(baseSubst),
                     QLatin1String(vlrSubst), QLatin1String(baseIss), QLatin1String(vlrIss)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_MACRO, "
                           "FK_CFOP, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, SITTRIBUTARIA, QUANTIDADE, PERCDESCONTO, "
                           "VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, ALIQICMS, ALIQIPI, ALIQREDICMS, FK_CLASFISCAL, "
                           "DESCZFM, VALORCONTABIL) VALUES (%1, %2, '%3', %4, '%5', %1, %6, %7, %8, %9, %10, %10, "
                           "%10, %11, %12, %13, 1, '%14', %15)")
                .arg(pk)
                .arg(nota)
                .arg(QLatin1String(produto))
                .arg(macro)
                .arg(QLatin1String(cfop))
                .arg(numero)
                .arg(sitTrib ? QStringLiteral("'%1'").arg(QLatin1String(sitTrib)) : QStringLiteral("NULL"))
                .arg(QLatin1String(qtd), QLatin1String(percDesconto), QLatin1String(bruto), QLatin1String(aliq),
                     QLatin1String(aliqIpi), QLatin1String(aliqRed), QLatin1String(zfm), QLatin1String(contabil)),
        });
    }

    // A file name placed in the shared test work directory.
    QString Caminho(const QString& nome) const
    {
        return QDir(TKxTestDatabase::WorkDir()).filePath(nome);
    }

    TKxTestDatabase m_db;
    // The wait sink in place before SetUp, which TearDown puts back.
    TKxWaitSink m_espera;
    // Texts reported to the wait sink during the test.
    QStringList m_textos;
};

} // namespace sintegrateste
