// The client and product rankings printed to PDF and read back as text.
#include "../../receivables/crecconsultas_fixture.h"

#include "curvaabcclientebufferhandle.h"
#include "curvaabcclienteprinthandle.h"
#include "curvaabcprodvendabufferhandle.h"
#include "curvaabcprodvendaprinthandle.h"

#include "poppler.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace curvasabc_print_test {

using crecconsultas_fixture::CRecTest;

const QDate kIni(2026, 1, 1);
const QDate kFim(2026, 1, 31);

// The PDF's text, page by page, each line with its blanks squeezed.
QStringList Paginas(TKxPrint& impressao, const QString& nome)
{
    const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(nome + QStringLiteral(".pdf"));
    QFile::remove(path);
    impressao.ExecutePdf(path);
    const QString texto = Poppler(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                   QStringLiteral("-")});
    QStringList paginas = texto.split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.constLast().trimmed().isEmpty())
        paginas.removeLast();
    for (QString& pagina : paginas) {
        QStringList linhas;
        for (const QString& linha : pagina.split(QLatin1Char('\n')))
            if (!linha.trimmed().isEmpty())
                linhas << linha.simplified();
        pagina = linhas.join(QLatin1Char('\n'));
    }
    return paginas;
}

// The page without its rules and blanks: a rule printed over a line of text
// leaves the text's characters in order but the gaps between them filled.
QString Compacto(const QString& pagina)
{
    QString texto = pagina;
    texto.remove(QLatin1Char('_'));
    texto.remove(QRegularExpression(QStringLiteral("\\s")));
    return texto;
}

class CurvaABCImpressaoTest : public CRecTest {};

TEST_F(CurvaABCImpressaoTest, ClientRankingPrintsHeaderRowsRuleAndTotal)
{
    const QString longo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHI");  // 45 characters
    Executa(QStringLiteral("UPDATE ALLCLIFOR SET NOME = :N WHERE PK_CLIFOR = 10"), {{"N", longo}});
    Executa(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (12, 'TERCEIRO', '1')"));
    Titulo({.chave = 1, .cliente = 10, .valor = "600.00"});
    Titulo({.chave = 2, .cliente = 11, .valor = "1300.00"});
    Titulo({.chave = 3, .cliente = 12, .valor = "100.00"});
    TCurvaABCClienteBufferHandle curva;
    curva.Carrega(1, 10, kIni, kFim, 0, false);

    TCurvaABCClientePrintHandle sem(&curva, false);
    const QStringList paginas = Paginas(sem, QStringLiteral("curvacliente"));
    ASSERT_EQ(paginas.size(), 1);
    const QString& p = paginas[0];
    EXPECT_TRUE(p.contains(QStringLiteral("CURVA ABC - CLIENTE"))) << p.toStdString();
    EXPECT_TRUE(Compacto(p).contains(QStringLiteral("Período:01/01/2026até31/01/2026"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Nº Código Nome Total Percentual (%)"))) << p.toStdString();
    EXPECT_FALSE(p.contains(QStringLiteral("Município")));
    EXPECT_TRUE(p.contains(QStringLiteral("1 11 OUTRO 1.300,00 65,00"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("2 10 ") + longo.left(30) + QStringLiteral(" 600,00 30,00")))
        << p.toStdString();
    EXPECT_FALSE(p.contains(longo.left(31)));
    // The last row carries the rule over it.
    EXPECT_TRUE(Compacto(p).contains(QStringLiteral("312TERCEIRO100,005,00"))) << p.toStdString();
    EXPECT_GE(p.count(QLatin1Char('_')), 2 * 101);
    EXPECT_TRUE(p.endsWith(QStringLiteral("2.000,00"))) << p.toStdString();

    // With the address columns a client without delivery address shows "-".
    TCurvaABCClientePrintHandle com(&curva, true);
    const QString q = Paginas(com, QStringLiteral("curvaclienteendereco")).value(0);
    EXPECT_TRUE(q.contains(QStringLiteral("Município - Estado"))) << q.toStdString();
    EXPECT_TRUE(q.contains(QStringLiteral("1 11 OUTRO - 1.300,00 65,00"))) << q.toStdString();
}

TEST_F(CurvaABCImpressaoTest, EmptyClientRankingPrintsAZeroTotalAndLongOnesBreakThePage)
{
    TCurvaABCClienteBufferHandle curva;
    curva.Carrega(1, 10, kIni, kFim, 0, false);
    TCurvaABCClientePrintHandle vazia(&curva, false);
    const QStringList paginas = Paginas(vazia, QStringLiteral("curvaclientevazia"));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("CURVA ABC - CLIENTE")));
    EXPECT_TRUE(paginas[0].endsWith(QStringLiteral("\n0,00"))) << paginas[0].toStdString();
    EXPECT_GE(paginas[0].count(QLatin1Char('_')), 2 * 101);

    for (int i = 0; i < 60; ++i) {
        Executa(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (:K, :N, '1')"),
                {{"K", 100 + i}, {"N", QStringLiteral("CLIENTE %1").arg(100 + i)}});
        Titulo({.chave = 100 + i, .cliente = 100 + i, .valor = "10.00"});
    }
    curva.Carrega(1, 60, kIni, kFim, 0, false);
    TCurvaABCClientePrintHandle longa(&curva, false);
    const QStringList duas = Paginas(longa, QStringLiteral("curvaclientelonga"));
    ASSERT_EQ(duas.size(), 2);
    // Details from line 8 to line 60 on the first page: 53 clients.
    EXPECT_TRUE(duas[0].contains(QStringLiteral("\n53 "))) << duas[0].toStdString();
    EXPECT_FALSE(duas[0].contains(QStringLiteral("\n54 ")));
    EXPECT_TRUE(duas[1].contains(QStringLiteral("CURVA ABC - CLIENTE")));
    EXPECT_TRUE(duas[1].contains(QStringLiteral("\n54 ")));
    EXPECT_TRUE(duas[1].endsWith(QStringLiteral("600,00"))) << duas[1].toStdString();
}

TEST_F(CurvaABCImpressaoTest, ProductRankingPrintsHeaderRowsRuleAndTotals)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (91, '0', '1') MATCHING (PK_OPERNOTA)",
        "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
        "MATCHING (PK_NOTASAIDASTATUS)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('A/1', 'CARO', '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, DATAGERACAO, "
        "TIPODOCUMENTO) VALUES (1, '1', 10, 1, 91, '2026-01-01', '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (1, '2026-01-01')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (1, 2)",
    });
    const QString longa = QString(70, QLatin1Char('D'));
    Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                           "FK_UNIDADEFISICA, VLRUNITARIO, DESCRICAO, TOTALLIQUIDO) "
                           "VALUES (1, 1, 'A/1', 3, 'UN', 1, :D, 1234.5)"),
            {{"D", longa}});
    TCurvaABCProdVendaBufferHandle curva;
    curva.Carrega(1, 10, 0, kIni, kFim);
    curva.RemoveBarrasDosCodigos();
    TCurvaABCProdVendaPrintHandle impressao(&curva);
    const QStringList paginas = Paginas(impressao, QStringLiteral("curvaproduto"));
    ASSERT_EQ(paginas.size(), 1);
    const QString& p = paginas[0];
    EXPECT_TRUE(p.contains(QStringLiteral("CURVA ABC - PRODUTOS"))) << p.toStdString();
    EXPECT_TRUE(Compacto(p).contains(QStringLiteral("Período:01/01/2026até31/01/2026"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Nº Código Descrição Quantidade Total"))) << p.toStdString();
    EXPECT_TRUE(Compacto(p).contains(QStringLiteral("1A1") + longa.left(59) + QStringLiteral("3,001.234,50")))
        << p.toStdString();
    EXPECT_FALSE(p.contains(longa.left(60)));
    EXPECT_TRUE(p.endsWith(QStringLiteral("3,00 1.234,50"))) << p.toStdString();

    TCurvaABCProdVendaBufferHandle vazia;
    vazia.Carrega(1, 10, 0, kFim.addDays(1), kFim.addDays(2));
    TCurvaABCProdVendaPrintHandle nada(&vazia);
    const QString q = Paginas(nada, QStringLiteral("curvaprodutovazia")).value(0);
    EXPECT_TRUE(q.endsWith(QStringLiteral("0,00 0,00"))) << q.toStdString();
}

}  // namespace curvasabc_print_test
