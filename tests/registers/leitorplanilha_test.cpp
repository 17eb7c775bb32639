// The spreadsheet reader every import goes through: cells by row and column,
// numbers in either format, dates as serial days or text, and the old binary
// format refused.
#include "leitorplanilha.h"

#include "kxexception.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

namespace {

void Poe16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Poe32(QByteArray& b, quint32 v) { Poe16(b, int(v & 0xFFFF)); Poe16(b, int(v >> 16)); }

// One part of a zip as the archive holds it.
struct TParte {
    QString Nome;
    int Metodo = 0;
    QByteArray Bytes;
    quint32 Crc = 0;
    qint64 Tamanho = 0;  // inflated, as the directory declares it
};

TParte Guardada(const QString& nome, const QByteArray& dados)
{
    return {nome, 0, dados, quint32(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size()))),
            dados.size()};
}

// Raw deflate of `inicio`, `bloco` `vezes` times and `fim`, fed a block at a
// time: a part of hundreds of megabytes costs the test a few.
TParte Compactada(const QString& nome, const QByteArray& inicio, const QByteArray& bloco = {}, qint64 vezes = 0,
                  const QByteArray& fim = {})
{
    TParte parte{nome, 8, {}, quint32(crc32(0, nullptr, 0)), 0};
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray saida(1 << 16, '\0');
    const auto alimenta = [&](const QByteArray& dados, int modo) {
        parte.Crc = quint32(crc32(parte.Crc, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())));
        parte.Tamanho += dados.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
        z.avail_in = uInt(dados.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = uInt(saida.size());
            deflate(&z, modo);
            parte.Bytes.append(saida.constData(), saida.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    };
    alimenta(inicio, Z_NO_FLUSH);
    for (qint64 i = 0; i < vezes; ++i)
        alimenta(bloco, Z_NO_FLUSH);
    alimenta(fim, Z_FINISH);
    deflateEnd(&z);
    return parte;
}

// A zip of the parts; each name in `mesmoLugar` is one more directory entry
// pointing at the first part's bytes.
QByteArray Zip(const QList<TParte>& partes, const QStringList& mesmoLugar = {})
{
    QByteArray zip, central;
    const auto entrada = [&central](const TParte& p, quint32 local) {
        const QByteArray n = p.Nome.toUtf8();
        Poe32(central, 0x02014b50); Poe16(central, 20); Poe16(central, 20); Poe16(central, 0);
        Poe16(central, p.Metodo); Poe32(central, 0); Poe32(central, p.Crc); Poe32(central, quint32(p.Bytes.size()));
        Poe32(central, quint32(p.Tamanho)); Poe16(central, n.size()); Poe16(central, 0); Poe16(central, 0);
        Poe16(central, 0); Poe16(central, 0); Poe32(central, 0); Poe32(central, local); central += n;
    };
    for (const TParte& p : partes) {
        const QByteArray n = p.Nome.toUtf8();
        const quint32 local = quint32(zip.size());
        Poe32(zip, 0x04034b50); Poe16(zip, 20); Poe16(zip, 0); Poe16(zip, p.Metodo); Poe32(zip, 0);
        Poe32(zip, p.Crc); Poe32(zip, quint32(p.Bytes.size())); Poe32(zip, quint32(p.Tamanho));
        Poe16(zip, n.size()); Poe16(zip, 0); zip += n; zip += p.Bytes;
        entrada(p, local);
    }
    for (const QString& nome : mesmoLugar) {
        TParte outra = partes.first();
        outra.Nome = nome;
        entrada(outra, 0);
    }
    const int quantas = int(partes.size() + mesmoLugar.size());
    const quint32 inicio = quint32(zip.size());
    zip += central;
    Poe32(zip, 0x06054b50); Poe16(zip, 0); Poe16(zip, 0); Poe16(zip, quantas); Poe16(zip, quantas);
    Poe32(zip, quint32(central.size())); Poe32(zip, inicio); Poe16(zip, 0);
    return zip;
}

// A zip of stored (uncompressed) parts.
QByteArray ZipGuardado(const QList<QPair<QString, QByteArray>>& partes)
{
    QList<TParte> guardadas;
    for (const auto& [nome, dados] : partes)
        guardadas << Guardada(nome, dados);
    return Zip(guardadas);
}

QString Grava(const QTemporaryDir& pasta, const char* nome, const QByteArray& dados)
{
    QFile f(pasta.filePath(QString::fromLatin1(nome)));
    f.open(QIODevice::WriteOnly);
    f.write(dados);
    return f.fileName();
}

TEST(LeitorPlanilhaTest, CellsOfAnXlsxAndOfACsvReadAlike)
{
    QTemporaryDir pasta;
    const QByteArray folha =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t> P1 </t></is></c><c r=\"B1\"><v>2.5</v></c>"
        "<c r=\"D1\"><v>46082</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>123</v></c><c r=\"B2\"><v>1E-3</v></c>"
        "<c r=\"D2\" t=\"inlineStr\"><is><t>02/03/2026</t></is></c></row>"
        "</sheetData></worksheet>";
    const QString xlsx = Grava(pasta, "a.xlsx", ZipGuardado({{"xl/worksheets/sheet1.xml", folha}}));
    const QString csv = Grava(pasta, "a.csv", "P1;2,5;;01/03/2026\n123;0,001;;02/03/2026\n");
    for (const QString& arquivo : {xlsx, csv}) {
        SCOPED_TRACE(arquivo.toStdString());
        const TLeitorPlanilha planilha(arquivo);
        ASSERT_EQ(planilha.QuantidadeLinhas(), 2);
        EXPECT_EQ(planilha.Texto(1, 1), QStringLiteral("P1"));
        EXPECT_EQ(planilha.Texto(2, 1), QStringLiteral("123"));
        EXPECT_EQ(planilha.Texto(9, 9), QString());
        EXPECT_EQ(planilha.Numero(1, 2), TKxDecimal(25, 1));
        EXPECT_EQ(planilha.Numero(2, 2), TKxDecimal(1, 3));
        EXPECT_EQ(planilha.Numero(1, 3), TKxDecimal());
        EXPECT_EQ(planilha.Data(1, 4), QDate(2026, 3, 1));
        EXPECT_EQ(planilha.Data(2, 4), QDate(2026, 3, 2));
        EXPECT_FALSE(planilha.Data(1, 3).isValid());
    }
}

// Rows a workbook leaves out used to be dropped, so a sheet whose cells
// have fixed places read every row after a gap under another number.
TEST(LeitorPlanilhaTest, RowsAfterAGapKeepTheirNumbersWhenEmptyRowsAreKept)
{
    QTemporaryDir pasta;
    const QByteArray folha =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"502\"><c r=\"I502\"><v>7</v></c></row>"
        "</sheetData></worksheet>";
    const QString xlsx = Grava(pasta, "g.xlsx", ZipGuardado({{"xl/worksheets/sheet1.xml", folha}}));
    QByteArray texto = "1\n";
    texto += QByteArray("\n").repeated(500);
    texto += ";;;;;;;;7\n";
    const QString csv = Grava(pasta, "g.csv", texto);
    for (const QString& arquivo : {xlsx, csv}) {
        SCOPED_TRACE(arquivo.toStdString());
        const TLeitorPlanilha planilha(arquivo, true);
        EXPECT_EQ(planilha.QuantidadeLinhas(), 502);
        EXPECT_EQ(planilha.Texto(2, 9), QString());
        EXPECT_EQ(planilha.Numero(502, 9), TKxDecimal::FromInt(7));
        ASSERT_EQ(planilha.Linhas().size(), 502);
        EXPECT_TRUE(planilha.Linhas().at(250).isEmpty());
        EXPECT_EQ(planilha.Linhas().at(501).value(8), QStringLiteral("7"));
        // By default empty rows are left out, as the row-by-row imports expect.
        EXPECT_EQ(TLeitorPlanilha(arquivo).QuantidadeLinhas(), 2);
    }
}

TEST(LeitorPlanilhaTest, BadCellsAndTheOldFormatAreRefusedClearly)
{
    QTemporaryDir pasta;
    const TLeitorPlanilha planilha(Grava(pasta, "b.csv", "P1;doze;;31/02/2026\n"));
    const auto mensagem = [](const auto& acao) {
        try {
            acao();
        } catch (const EKxError& erro) {
            return erro.Message();
        }
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(mensagem([&] { planilha.Numero(1, 2); }),
              QStringLiteral("-Linha 1, coluna 2 da planilha: \"doze\" não é um número."));
    EXPECT_EQ(mensagem([&] { planilha.Data(1, 4); }),
              QStringLiteral("-Linha 1, coluna 4 da planilha: \"31/02/2026\" não é uma data (dd/mm/aaaa)."));
    const QString xls = Grava(pasta, "velha.dat", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "resto");
    EXPECT_TRUE(mensagem([&] { TLeitorPlanilha{xls}; }).contains(QLatin1String(".xlsx")));
    EXPECT_TRUE(mensagem([&] { TLeitorPlanilha{Grava(pasta, "c.xls", "x")}; }).startsWith(QLatin1String("-Planilhas")));
}

// The growth of the process's peak resident memory while `acao` runs, in MB.
// The peak is reset first where the kernel allows it; elsewhere the peak so
// far stands, which may hide growth but never invents it.
qint64 PicoDeMemoriaMb(const std::function<void()>& acao)
{
    const auto status = [](const char* campo) {
        QFile arquivo(QStringLiteral("/proc/self/status"));
        arquivo.open(QIODevice::ReadOnly);
        for (const QByteArray& linha : arquivo.readAll().split('\n'))
            if (linha.startsWith(campo))
                return linha.mid(qsizetype(strlen(campo))).trimmed().split(' ').first().toLongLong();
        return 0LL;
    };
    QFile limpa(QStringLiteral("/proc/self/clear_refs"));
    const bool zerado = limpa.open(QIODevice::WriteOnly) && limpa.write("5") == 1 && limpa.flush();
    limpa.close();
    const qint64 antes = zerado ? status("VmRSS:") : status("VmHWM:");
    acao();
    return (status("VmHWM:") - antes) / 1024;
}

QString Mensagem(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message();
    }
    return QStringLiteral("<lida>");
}

QByteArray Folha(const QByteArray& linhas)
{
    return "<worksheet><sheetData>" + linhas + "</sheetData></worksheet>";
}

// Rows 1..n, each with one cell in the column named.
QByteArray LinhasNaColuna(const char* coluna, int n)
{
    QByteArray linhas;
    for (int r = 1; r <= n; ++r)
        linhas += QByteArray("<row r=\"") + QByteArray::number(r) + "\"><c r=\"" + coluna + QByteArray::number(r) +
                  "\"><v>1</v></c></row>";
    return linhas;
}

const QString kFolha = QStringLiteral("xl/worksheets/sheet1.xml");

// Files of a few kilobytes that used to take gigabytes: parts that share
// their bytes inflated once per name, parts never read inflated anyway, a
// row far down padded with millions of empty rows, cells in the last column
// padded across 16,384 columns. Each is now refused with the program's limit
// in the message, or read, within a bound of memory.
TEST(LeitorPlanilhaTest, BombsAreRefusedOrReadWithinABoundOfMemory)
{
    QTemporaryDir pasta;
    // A sheet of 1 MB of cells, 24 KB compressed.
    const TParte celulas = Compactada(kFolha, "<worksheet><sheetData><row r=\"1\">",
                                      "<c><v>1</v></c>", 65536, "</row></sheetData></worksheet>");
    // A megabyte of comment: no cell, only bytes to inflate.
    const QByteArray comentario = "<!--" + QByteArray((1 << 20) - 7, 'x') + "-->";
    const QByteArray valida = Folha("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>");
    TParte mentirosa = Compactada(kFolha, "<worksheet>", comentario, 100, "<sheetData/></worksheet>");
    mentirosa.Tamanho = 1000;
    QStringList nomes;
    for (int i = 2; i <= 100; ++i)
        nomes << QStringLiteral("xl/worksheets/sheet%1.xml").arg(i);
    QByteArray csvLonge = QByteArray("\n").repeated(TLeitorPlanilha::MaximoLinhas) + "P1;2\n";
    struct Caso {
        const char* Nome;
        const char* Arquivo;
        QByteArray Dados;
        QString Esperado;  // the start of the refusal, or "<lida>"
    };
    const QList<Caso> casos = {
        {"a hundred names for the bytes of one sheet", "sobreposta.xlsx", Zip({celulas}, nomes),
         "-Arquivo de planilha inválido: partes do arquivo compactado ocupam os mesmos bytes."},
        {"one name twice", "repetida.xlsx", Zip({Guardada(kFolha, valida), Guardada(kFolha, valida)}),
         "-Arquivo de planilha inválido: a parte xl/worksheets/sheet1.xml aparece mais de uma vez."},
        {"a sheet of 100 MB", "bomba.xlsx",
         Zip({Compactada(kFolha, "<worksheet>", comentario, 100, "<sheetData/></worksheet>")}),
         "-A planilha passa de 64 MB descompactada, o limite do programa"},
        {"a sheet of 100 MB declared as 1,000 bytes", "mentirosa.xlsx", Zip({mentirosa}),
         "-Arquivo de planilha inválido."},
        {"texts and sheet of 40 MB each", "somadas.xlsx",
         Zip({Compactada(QStringLiteral("xl/sharedStrings.xml"), "<sst>", comentario, 40, "</sst>"),
              Compactada(kFolha, "<worksheet>", comentario, 40, "<sheetData/></worksheet>")}),
         "-A planilha passa de 64 MB descompactada, o limite do programa"},
        {"a part of 200 MB never read", "naolida.xlsx",
         Zip({Guardada(kFolha, valida),
              Compactada(QStringLiteral("xl/media/image1.bin"), QByteArray(), comentario, 200)}),
         "<lida>"},
        {"a cell at row 50,000,000", "longe.xlsx",
         Zip({Guardada(kFolha, Folha("<row r=\"50000000\"><c r=\"A50000000\"><v>1</v></c></row>"))}),
         "-A planilha tem dados na linha 50.000.000: o programa lê planilhas de até 100.000 linhas."},
        {"a value on the line after the last read", "longe.csv", csvLonge,
         "-A planilha tem dados na linha 100.001: o programa lê planilhas de até 100.000 linhas."},
        {"cells in the last column", "ultima.xlsx", Zip({Compactada(kFolha, Folha(LinhasNaColuna("XFD", 5000)))}),
         "-A planilha tem dados na coluna XFD (coluna 16.384): o programa lê planilhas de até 256 colunas (até a "
         "coluna IV)."},
        {"cells in the last column read, on every row", "iv.xlsx",
         Zip({Compactada(kFolha, Folha(LinhasNaColuna("IV", 8000)))}),
         "-A planilha tem células demais: o programa lê até 2.000.000 células"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const QString arquivo = Grava(pasta, caso.Arquivo, caso.Dados);
        ASSERT_LT(caso.Dados.size(), 2 * 1024 * 1024);
        for (const bool comLinhasVazias : {false, true}) {
            QString mensagem;
            const qint64 mb = PicoDeMemoriaMb([&] {
                mensagem = Mensagem([&] { TLeitorPlanilha planilha(arquivo, comLinhasVazias); planilha.Linhas(); });
            });
            EXPECT_TRUE(mensagem.startsWith(caso.Esperado)) << mensagem.toStdString();
            EXPECT_LT(mb, 100) << "MB a mais de memória";
        }
    }
}

// What a real sheet may hold out there still reads: a row height set at the
// sheet's last row, formatting past the last column, a value in the last
// column read, and empty lines by the million.
TEST(LeitorPlanilhaTest, EmptyRowsAndCellsBeyondTheLimitsAreIgnoredAndTheLastColumnIsRead)
{
    QTemporaryDir pasta;
    const QByteArray folha = Folha("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"IV1\"><v>2.5</v></c>"
                                   "<c r=\"XFD1\" s=\"3\"/></row>"
                                   "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>P3</t></is></c></row>"
                                   "<row r=\"1048576\" ht=\"20\" customHeight=\"1\"><c r=\"A1048576\" s=\"1\"/></row>");
    const QString xlsx = Grava(pasta, "limites.xlsx", Zip({Compactada(kFolha, folha)}));
    for (const bool comLinhasVazias : {false, true}) {
        SCOPED_TRACE(comLinhasVazias);
        const TLeitorPlanilha planilha(xlsx, comLinhasVazias);
        const int terceira = comLinhasVazias ? 3 : 2;
        EXPECT_EQ(planilha.QuantidadeLinhas(), terceira);
        EXPECT_EQ(planilha.Numero(1, TLeitorPlanilha::MaximoColunas), TKxDecimal(25, 1));
        EXPECT_EQ(planilha.Texto(terceira, 2), QStringLiteral("P3"));
        EXPECT_EQ(planilha.Linhas().size(), terceira);
    }
    QByteArray texto = "P1;1\n";
    texto += QByteArray("\r\n").repeated(2000000);
    const QString csv = Grava(pasta, "vazias.csv", texto);
    EXPECT_LT(PicoDeMemoriaMb([&] {
                  const TLeitorPlanilha planilha(csv, true);
                  EXPECT_EQ(planilha.QuantidadeLinhas(), 1);
                  EXPECT_EQ(planilha.Numero(1, 2), TKxDecimal::FromInt(1));
              }),
              100);
}

}  // namespace
