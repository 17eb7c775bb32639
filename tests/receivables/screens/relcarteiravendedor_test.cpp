// The sellers' realised portfolio: the path from the note items' sellers to
// the orders, one group per seller with its totals, and the header lines.
#include "relcarteiravendedor.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace relcarteiravendedor_test {

class RelCarteiraVendedorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        // One folder per test program: the shards run at once in the same work folder.
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("relcarteira-%1").arg(QCoreApplication::applicationPid()));
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        m_db.Execute({
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta),
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (10, 'CLIENTE <A>', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (20, 'ANA VENDEDORA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (21, 'BRUNO', '1')",
        });
        // Seller 20 sold order 100 billed by note 200; seller 21 order 101, note 201.
        Venda(100, 200, 20);
        Venda(101, 201, 21);
        Titulo(1, 200, "300.00", "100.00", 9);
        Titulo(2, 200, "200.00", "250.00", 10);
        Titulo(3, 200, "999.00", "0", 3);
        Titulo(4, 201, "50.00", "0", 1);
        Titulo(5, 201, "70.00", "0", 1, QDate(2026, 3, 1));
    }

    void Venda(int pedido, int nota, int vendedor)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, DATAGERACAO) VALUES (%1, %2, '2026-01-05')")
                .arg(pedido)
                .arg(pedido - 45),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, DATAGERACAO) VALUES (%1, %1, '2026-01-06')")
                .arg(nota),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (%1, %2)")
                .arg(pedido * 10)
                .arg(pedido),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (%1, %2)")
                .arg(nota * 10)
                .arg(nota),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) "
                           "VALUES (%1, %2, %3)")
                .arg(nota)
                .arg(nota * 10)
                .arg(pedido * 10),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
                           "VALUES (%1, %2, %3)")
                .arg(nota)
                .arg(nota * 10)
                .arg(vendedor),
        });
    }

    void Titulo(int chave, int nota, const char* valor, const char* recebido, int situacao,
                const QDate& vencimento = QDate(2026, 1, 20))
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, "
                                   "FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTVENCIMENTO, VALORPARCELA, VALORRECEBIDO) "
                                   "VALUES (:K, 1, 10, :N, :S, 215, :NOTA, '2026-01-06', :V, CAST(:P AS NUMERIC(18,4)), "
                                   "CAST(:R AS NUMERIC(18,4)))"),
                    {{"K", chave},
                     {"N", QStringLiteral("DUP-%1").arg(chave)},
                     {"S", situacao},
                     {"NOTA", nota},
                     {"V", vencimento},
                     {"P", QString::fromLatin1(valor)},
                     {"R", QString::fromLatin1(recebido)}});
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(RelCarteiraVendedorTest, OneGroupPerSellerWithItsTotals)
{
    TKxClientDataSet empresas;
    TKxFieldDef codigo;
    codigo.Name = QStringLiteral("CODIGO");
    codigo.DataType = ftInteger;
    TKxFieldDef nome;
    nome.Name = QStringLiteral("NOME");
    nome.DataType = ftString;
    nome.Size = 60;
    empresas.FieldDefs() = {codigo, nome};
    empresas.CreateDataSet();
    for (const auto& [chave, texto] : {std::pair{1, "MATRIZ"}, std::pair{10, "DEZ"}, std::pair{2, "FILIAL"}}) {
        empresas.Append();
        empresas.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(chave);
        empresas.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromLatin1(texto));
        empresas.Post();
    }

    const QString arquivo = RelCarteiraVendedor(QStringLiteral("20, 21"), QStringLiteral("1,2"), &empresas,
                                                QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(arquivo, QDir(m_pasta).filePath(QStringLiteral("RelTituloReceberConsultor.html")));
    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(file.readAll());

    EXPECT_TRUE(pagina.contains(QStringLiteral("<div >Empresa: MATRIZ</div><div >         FILIAL</div>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("DEZ")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<div >Periodo de: 01/01/2026 até 31/01/2026</div>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("FONT-WEIGHT:BOLD; \" >NOME DO CLIENTE</td>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral(">DTLIQUIDACAO<")));
    // The cancelled title and the one due outside the period stay out.
    EXPECT_FALSE(pagina.contains(QStringLiteral("DUP-3")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("DUP-5")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("CLIENTE &lt;A&gt;")));
    const int ana = pagina.indexOf(QStringLiteral("Vendedor: &nbsp;ANA VENDEDORA"));
    const int bruno = pagina.indexOf(QStringLiteral("Vendedor: &nbsp;BRUNO"));
    ASSERT_GE(ana, 0);
    ASSERT_GT(bruno, ana);
    // Seller 20: 200 to receive (an over-receipt counts as 0) and 350 received.
    const QString grupoAna = pagina.mid(ana, bruno - ana);
    EXPECT_TRUE(grupoAna.contains(QStringLiteral("FONT-WEIGHT:BOLD; \" >R$: 200,00</td>"))) << grupoAna.toStdString();
    EXPECT_TRUE(grupoAna.contains(QStringLiteral("FONT-WEIGHT:BOLD; \" >R$: 350,00</td>"))) << grupoAna.toStdString();
    EXPECT_TRUE(pagina.mid(bruno).contains(QStringLiteral("FONT-WEIGHT:BOLD; \" >R$: 50,00</td>")));
}

TEST_F(RelCarteiraVendedorTest, ListsThatAreNotKeysAreRefused)
{
    EXPECT_THROW(RelCarteiraVendedor(QStringLiteral("20) OR (1=1"), QStringLiteral("1"), nullptr, QDate(2026, 1, 1),
                                     QDate(2026, 1, 31)),
                 EKxError);
    EXPECT_FALSE(QFile::exists(QDir(m_pasta).filePath(QStringLiteral("RelTituloReceberConsultor.html"))));
}

}  // namespace relcarteiravendedor_test
