#include "exceldatasethandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ExcelDataSetHandleTest, TheFormatIsWrittenTheWayTheFileKeepsIt)
{
    EXPECT_EQ(TExcelDataSetHandle::FormatoArquivo(QStringLiteral("#.##0,00_);(#.##0,00)")),
              QStringLiteral("#,##0.00_);(#,##0.00)"));
    EXPECT_EQ(TExcelDataSetHandle::FormatoArquivo(QStringLiteral("#.##0,00000")), QStringLiteral("#,##0.00000"));
}

TEST(ExcelDataSetHandleTest, ADataSetBecomesAWholeSpreadsheet)
{
    TKxClientDataSet dados;
    dados.FieldDefs().append({QStringLiteral("PRODUTO"), ftString, 30});
    dados.FieldDefs().append({QStringLiteral("QUANTIDADE"), ftBCD, 3, 15});
    dados.CreateDataSet();
    dados.FieldByName(QStringLiteral("QUANTIDADE"))->DisplayLabel = QStringLiteral("Qtde");
    for (const auto& [produto, qtd] : {std::pair{"P1", "2.5"}, std::pair{"<P2&>", "10"}}) {
        dados.Append();
        dados.FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QString::fromLatin1(produto));
        dados.FieldByName(QStringLiteral("QUANTIDADE"))->SetAsString(QString::fromLatin1(qtd));
        dados.Post();
    }
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("simulacao.xlsx"));
    TExcelDataSetHandle excel;
    excel.SetCaption(QStringLiteral("Simulação"));
    excel.Exporta(&dados, QStringLiteral("Necessidade"), arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4).startsWith("PK\x03\x04"));
    EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".tmp")));

    EXPECT_THROW(excel.Exporta(&dados, QStringLiteral("x"), dir.filePath(QStringLiteral("nao/existe/x.xlsx"))), EKxError);
}

}  // namespace
