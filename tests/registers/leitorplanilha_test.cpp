// The spreadsheet reader every import goes through: cells by row and column,
// numbers in either format, dates as serial days or text, and the old binary
// format refused.
#include "leitorplanilha.h"

#include "kxexception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

void Poe16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Poe32(QByteArray& b, quint32 v) { Poe16(b, int(v & 0xFFFF)); Poe16(b, int(v >> 16)); }

// A zip of stored (uncompressed) parts.
QByteArray ZipGuardado(const QList<QPair<QString, QByteArray>>& partes)
{
    QByteArray zip, central;
    for (const auto& [nome, dados] : partes) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())));
        const QByteArray n = nome.toUtf8();
        const quint32 local = quint32(zip.size());
        Poe32(zip, 0x04034b50); Poe16(zip, 20); Poe16(zip, 0); Poe16(zip, 0); Poe32(zip, 0);
        Poe32(zip, crc); Poe32(zip, quint32(dados.size())); Poe32(zip, quint32(dados.size()));
        Poe16(zip, n.size()); Poe16(zip, 0); zip += n; zip += dados;
        Poe32(central, 0x02014b50); Poe16(central, 20); Poe16(central, 20); Poe16(central, 0);
        Poe16(central, 0); Poe32(central, 0); Poe32(central, crc); Poe32(central, quint32(dados.size()));
        Poe32(central, quint32(dados.size())); Poe16(central, n.size()); Poe16(central, 0); Poe16(central, 0);
        Poe16(central, 0); Poe16(central, 0); Poe32(central, 0); Poe32(central, local); central += n;
    }
    const quint32 inicio = quint32(zip.size());
    zip += central;
    Poe32(zip, 0x06054b50); Poe16(zip, 0); Poe16(zip, 0); Poe16(zip, partes.size()); Poe16(zip, partes.size());
    Poe32(zip, quint32(central.size())); Poe32(zip, inicio); Poe16(zip, 0);
    return zip;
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

}  // namespace
