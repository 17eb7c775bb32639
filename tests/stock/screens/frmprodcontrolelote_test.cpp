// The lot screen offscreen: serial lots taken by double clicks, lots typed
// on an entry up to the item's quantity, closing with the quantities open,
// and lot numbers imported from a text file.
#include "frmprodcontrolelote.h"

#include "prodcontrolelotehandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "labeldbedit.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Lot-controlled LT at place 1, operations 20 (exit at 1) and 21 (entry at 1).
class TelaLotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "ALTER SEQUENCE FATPRODCTRLLOTE RESTART WITH 100",
            "ALTER SEQUENCE FATMOVCTRLLOTE RESTART WITH 100",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, CONTROLELOTE) "
            "VALUES ('LT', 'VACINA', 'VACINA', 'UN', '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (21, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (211, 21, 1, 'E', 'N')",
        });
    }

    void Documento(int id, int operacao, const char* quantidade)
    {
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (%1)").arg(id),
                      QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                     "FK_OPERFISICA, QUANTIDADE) VALUES (%1, %2, 'LT', %3, %4)")
                          .arg(id * 10)
                          .arg(id)
                          .arg(operacao)
                          .arg(QLatin1String(quantidade))});
    }

    void Lote(int pk, const char* numero, const char* saldo)
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, NUMLOTEINTERNO, "
                                     "FK_PRODUTO, FK_LOCALESTOQUE) VALUES (%1, '%2', '%2', 'LT', 1)")
                          .arg(pk)
                          .arg(QLatin1String(numero)),
                      QStringLiteral("INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, "
                                     "QTDE) VALUES (%1, %1, 'NE', 1, 'E', %2)")
                          .arg(pk)
                          .arg(QLatin1String(saldo))});
    }

    QString Texto(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : kxsql::Text(linhas[0][0]);
    }

    // "tipo qtde" of the movements of a document, in key order.
    QString Movimentos(const char* documento, int id)
    {
        QStringList partes;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT TIPO, CAST(QTDE AS VARCHAR(20)) FROM FATMOVCTRLLOTE "
                                                             "WHERE DOCUMENTO = '%1' AND ID = %2 ORDER BY PK_MOVCTRLLOTE")
                                                  .arg(QLatin1String(documento))
                                                  .arg(id)))
            partes << kxsql::Text(linha[0]) + QLatin1Char(' ') + kxsql::Text(linha[1]);
        return partes.join(QLatin1Char('|'));
    }

    static void Abre(TFrmProdControleLote& tela, const char* sentido, const char* documento, int id)
    {
        tela.Sentido = QString::fromLatin1(sentido);
        tela.Documento = QString::fromLatin1(documento);
        tela.IdDocumento = id;
        tela.show();
    }

    // Types a lot and leaves the received quantity; the refusal's text, or empty.
    static QString Recebe(TFrmProdControleLote& tela, const char* numero, const char* qtde)
    {
        TKxDataSet* lotes = tela.Handle()->Lotes();
        if (lotes->State() != dsInsert)
            lotes->Append();
        lotes->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(QString::fromLatin1(numero));
        lotes->FieldByName(QStringLiteral("qtdeDisp"))->SetAsString(QString::fromLatin1(qtde));
        try {
            tela.lblQtdeDispExit();
        } catch (const EKxAbort&) {
            return QStringLiteral("refused");
        }
        return QString();
    }

    TKxTestDatabase m_db;
};

TEST_F(TelaLotesTest, ThreeDoubleClicksOnSerialLotsWriteThreeExitsOfOne)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET GERARNUMLOTEINTERNO = '1'"});
    for (int lote = 1; lote <= 4; ++lote)
        Lote(lote, QStringLiteral("S%1").arg(lote).toLatin1().constData(), "1");
    Documento(100, 20, "3");
    TKxScriptedMessageSink mensagens;
    TFrmProdControleLote tela;
    Abre(tela, "S", "NS", 100);
    EXPECT_EQ(tela.lblNumeroLote->Caption(), QStringLiteral("Núm. Interno ou Serial Fornecedor"));
    TKxDataSet* lotes = tela.Handle()->Lotes();
    ASSERT_EQ(lotes->RecordCount(), 4);
    lotes->First();
    for (int clique = 0; clique < 3; ++clique) {
        tela.gdLotesDblClick();
        lotes->Next();
    }
    EXPECT_EQ(tela.Handle()->Itens()->FieldByName(QStringLiteral("Selecionado"))->AsBCD(), TKxDecimal(3, 0));
    // A second double click gives the lot back, a third takes it again.
    lotes->First();
    tela.gdLotesDblClick();
    EXPECT_EQ(tela.Handle()->Itens()->FieldByName(QStringLiteral("Selecionado"))->AsBCD(), TKxDecimal(2, 0));
    tela.gdLotesDblClick();
    tela.btnFinish->click();
    EXPECT_TRUE(tela.Processado);
    EXPECT_EQ(tela.Falha, 0);
    EXPECT_EQ(Movimentos("NS", 100), "S 1.0000|S 1.0000|S 1.0000");
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TelaLotesTest, TenEnteredAsFourAndSixAndAThirdLotRefused)
{
    Documento(200, 21, "10");
    TKxScriptedMessageSink mensagens;
    TFrmProdControleLote tela;
    Abre(tela, "E", "NE", 200);
    EXPECT_EQ(tela.lblQtdeDisp->Caption(), QStringLiteral("Qtde. recebida"));
    EXPECT_TRUE(tela.lblQtdeSelec->isHidden());
    EXPECT_EQ(Recebe(tela, "a", "4"), QString());
    EXPECT_EQ(Recebe(tela, "b", "6"), QString());
    EXPECT_EQ(Recebe(tela, "c", "1"), QStringLiteral("refused"));
    EXPECT_EQ(mensagens.Texts().join(QLatin1Char('|')), QStringLiteral("Lotes com quantidade superior a necessária!"));
    mensagens.Answer(IDYES);  // "Deseja excluir este lote?"
    tela.btnExcluirClick();
    tela.close();
    EXPECT_EQ(tela.Falha, 0);
    EXPECT_NO_THROW(tela.RelancaErro());
    EXPECT_EQ(Movimentos("NE", 200), "E 4.0000|E 6.0000");
    EXPECT_EQ(Texto("SELECT LIST(NUMEROLOTE, ',') FROM (SELECT NUMEROLOTE FROM FATPRODCTRLLOTE ORDER BY 1)"), "A,B");
}

TEST_F(TelaLotesTest, ClosingWithTheQuantitiesOpenFailsAndWritesNothing)
{
    Lote(1, "L1", "5");
    Documento(300, 20, "3");
    TKxScriptedMessageSink mensagens;
    TFrmProdControleLote tela;
    Abre(tela, "S", "NS", 300);
    tela.close();
    EXPECT_TRUE(tela.Processado);
    EXPECT_EQ(tela.Falha, 1);
    EXPECT_EQ(mensagens.Texts().join(QLatin1Char('|')),
              QStringLiteral("Quantidades inconsistentes com a necessidade - Produto(s):\r\nLT"));
    EXPECT_EQ(Movimentos("NS", 300), QString());
    tela.RelancaErro();  // nothing failed but the quantities
}

TEST_F(TelaLotesTest, ATextFileOfFiveSerialsCoversAnItemOfFive)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("series.txt"));
    {
        QFile saida(arquivo);
        ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
        saida.write("sn1\nsn2\nsn3\nsn4\nsn5\nsn6\n");
    }
    Documento(400, 21, "5");
    TKxScriptedMessageSink mensagens;
    TFrmProdControleLote tela;
    Abre(tela, "E", "NE", 400);
    TFrmProdControleLote::EscolheArquivo = [&](QWidget*) { return arquivo; };
    tela.btnTxtClick();
    EXPECT_EQ(mensagens.Texts().join(QLatin1Char('|')), QStringLiteral("Lotes com quantidade superior a necessária!"));
    mensagens.Answer(IDYES);  // "Deseja excluir este lote?"
    tela.btnExcluirClick();  // the sixth
    tela.close();
    EXPECT_EQ(tela.Falha, 0);
    EXPECT_NO_THROW(tela.RelancaErro());
    EXPECT_EQ(Movimentos("NE", 400), "E 1.0000|E 1.0000|E 1.0000|E 1.0000|E 1.0000");
    EXPECT_EQ(Texto("SELECT LIST(NUMEROLOTE, ',') FROM (SELECT NUMEROLOTE FROM FATPRODCTRLLOTE ORDER BY 1)"),
              "SN1,SN2,SN3,SN4,SN5");
}

}  // namespace
