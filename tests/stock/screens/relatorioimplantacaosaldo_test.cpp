// The balance-implantation listing: the implantation lines of the period
// under their titles, written beside the program when that folder can be
// written and in the data folder otherwise, replacing the earlier listing
// whole.
#include "relatorioimplantacaosaldo.h"

#include "kxconnection.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Le(const QString& arquivo)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<sem arquivo>");
    return QString::fromUtf8(file.readAll());
}

// Implantation documents 1 (05/03) and 2 (20/04), an ordinary document 3
// (06/03), each with one line.
class RelatorioImplantacaoSaldoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PORCA <M8> & CIA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'ARRUELA', 'CX')",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
            "VALUES (1, 1, '2026-03-05', '1')",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
            "VALUES (2, 1, '2026-04-20', '1')",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, TIPO) "
            "VALUES (3, 1, '2026-03-06', '0')",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (11, 1, 'P1', 'UN', 1234.5, 2.5)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (21, 2, 'P2', 'CX', 7, 1)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, QTDEENTREGUE, UNITARIO) VALUES (31, 3, 'P2', 'CX', 99, 1)",
        });
        m_pasta = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("impsaldo-%1").arg(qintptr(this)));
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta + QStringLiteral("/programa"));
    }

    void TearDown() override { QDir(m_pasta).removeRecursively(); }

    QString Programa() const { return m_pasta + QStringLiteral("/programa"); }
    QString Dados() const { return m_pasta + QStringLiteral("/dados"); }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(RelatorioImplantacaoSaldoTest, ListsThePeriodsImplantationsAndReplacesTheListingWhole)
{
    const QString arquivo = QDir(Programa()).filePath(QStringLiteral("ImpSaldo.html"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write(QByteArray(50000, 'x'));
    }
    EXPECT_EQ(RelatorioImplantacaoSaldo(QDate(2026, 3, 1), QDate(2026, 3, 31), Programa(), Dados()), arquivo);
    const QString marco = Le(arquivo);
    EXPECT_TRUE(marco.contains(QStringLiteral("<b>Relatório de Implantação de Saldo.</b>")));
    EXPECT_TRUE(marco.contains(QStringLiteral("<tr><td valign=top  style=\" FONT-WEIGHT:BOLD; \" >Data</td>"
                                              "<td valign=top  style=\" FONT-WEIGHT:BOLD; \" >Cód. Produto</td>"
                                              "<td valign=top  style=\" FONT-WEIGHT:BOLD; \" >Descrição</td>"
                                              "<td valign=top  style=\" FONT-WEIGHT:BOLD; \" >UN</td>"
                                              "<td valign=top  align=right  style=\" FONT-WEIGHT:BOLD; \" >Quantidade</td>"
                                              "<td valign=top  align=right  style=\" FONT-WEIGHT:BOLD; \" >Vlr. Unitario</td></tr>")));
    EXPECT_TRUE(marco.contains(QStringLiteral("<td valign=top >05/03/2026</td><td valign=top >P1</td>"
                                              "<td valign=top >PORCA &lt;M8&gt; &amp; CIA</td><td valign=top >UN</td>"
                                              "<td valign=top  align=right >1.234,500</td>"
                                              "<td valign=top  align=right >2,50</td>")))
        << marco.toStdString();
    EXPECT_FALSE(marco.contains(QStringLiteral("ARRUELA")));
    EXPECT_FALSE(marco.contains(QLatin1Char('x') + QStringLiteral("xxxxxxxx")));

    // April's listing leaves nothing of March's, and no file but the listing.
    RelatorioImplantacaoSaldo(QDate(2026, 4, 1), QDate(2026, 4, 30), Programa(), Dados());
    const QString abril = Le(arquivo);
    EXPECT_TRUE(abril.contains(QStringLiteral("<td valign=top >20/04/2026</td><td valign=top >P2</td><td valign=top >ARRUELA</td>")));
    EXPECT_FALSE(abril.contains(QStringLiteral("P1")));
    EXPECT_EQ(QDir(Programa()).entryList(QDir::Files), QStringList{QStringLiteral("ImpSaldo.html")});
    EXPECT_FALSE(QDir(Dados()).exists());
}

TEST_F(RelatorioImplantacaoSaldoTest, GoesToTheDataFolderWhenTheProgramsCannotBeWritten)
{
    // A folder that does not exist cannot be written whoever runs the test.
    const QString semPasta = m_pasta + QStringLiteral("/nao-existe");
    const QString arquivo = RelatorioImplantacaoSaldo(QDate(2026, 3, 1), QDate(2026, 4, 30), semPasta, Dados());
    EXPECT_EQ(arquivo, QDir(Dados()).filePath(QStringLiteral("ImpSaldo.html")));
    const QString lista = Le(arquivo);
    EXPECT_TRUE(lista.contains(QStringLiteral("<td valign=top >P1</td>")));
    EXPECT_TRUE(lista.contains(QStringLiteral("<td valign=top >P2</td>")));
    EXPECT_FALSE(QDir(semPasta).exists());
}

} // namespace
