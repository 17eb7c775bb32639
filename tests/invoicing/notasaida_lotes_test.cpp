// Billing a note of a lot-controlled product: the lot step runs inside the
// issue's transaction, and a failed step leaves neither the issue nor any
// lot movement or lot behind.
#include "emissao_fixture.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prodcontrolelotehandle.h"

TEST_F(EmissaoTest, BillingMovesTheLotsOfItsLotItemsInsideItsTransaction)
{
    struct Caso {
        const char* Nome;
        int Falha;
        const char* Mensagem;
        const char* Saldo;   // of lot 1 afterwards (5 before the first)
        int Lotes;           // lot rows afterwards
        int Status;
    };
    const Caso casos[] = {
        {"lots chosen", 0, nullptr, "3.0000", 2, 2},
        {"lot step failed", 1, "Erro no faturamento", "3.0000", 1, 1},
    };
    m_db.Execute({"ALTER SEQUENCE FATPRODCTRLLOTE RESTART WITH 100", "ALTER SEQUENCE FATMOVCTRLLOTE RESTART WITH 100",
                  "UPDATE FATPRODUTO SET CONTROLELOTE = '1' WHERE PK_PRODUTO = 'P1'",
                  "UPDATE CONFIGGERAL SET REGISTROPORLOTE = '1', LOTENANF = '1'",
                  "INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO, FK_LOCALESTOQUE) "
                  "VALUES (1, 'L1', 'P1', 1)",
                  "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, QTDE) "
                  "VALUES (1, 1, 'NE', 1, 'E', 5)"});
    int nota = 800;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        NotaPronta(++nota);
        QString chamada;
        bool emTransacao = false;
        TProdControleLoteHandle::Hooks.TelaLotes = [&](const TProdControleLoteHandle::TAbertura& abertura) {
            chamada = QStringLiteral("%1 %2 %3").arg(abertura.Sentido, abertura.Documento).arg(abertura.IdDocumento);
            emTransacao = GetDefaultConnection()->InTransaction();
            TProdControleLoteHandle handle;
            handle.CarregaItens(abertura.Sentido, abertura.Documento, abertura.IdDocumento, nullptr, nullptr, nullptr,
                                false);
            TKxDataSet* lotes = handle.Lotes();
            lotes->CancelRange();
            lotes->First();
            lotes->Edit();
            lotes->FieldByName(QStringLiteral("qtdeSelec"))->SetAsString(QStringLiteral("2"));
            lotes->Post();
            TProdControleLoteHandle::ExcluiMovimentos(abertura.Documento, abertura.IdDocumento);
            handle.GravaMovimentos(QStringLiteral("S"), abertura.Documento, abertura.IdDocumento, false);
            // A lot received on the way, to be undone with the rest.
            TProdControleLoteHandle lotesNovos;
            lotesNovos.CarregaItens(QStringLiteral("E"), abertura.Documento, abertura.IdDocumento, nullptr, nullptr,
                                    nullptr, false);
            lotesNovos.Lotes()->Append();
            lotesNovos.Lotes()->FieldByName(QStringLiteral("fk_produto"))->SetAsString(QStringLiteral("P1"));
            lotesNovos.Lotes()->FieldByName(QStringLiteral("fk_localestoque"))->SetAsInteger(1);
            lotesNovos.Lotes()->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(QStringLiteral("NOVO"));
            lotesNovos.Lotes()->FieldByName(QStringLiteral("qtdeDisp"))->SetAsString(QStringLiteral("1"));
            lotesNovos.Lotes()->Post();
            lotesNovos.GravaMovimentos(QStringLiteral("E"), QStringLiteral("XX"), abertura.IdDocumento, false);
            return caso.Falha;
        };
        auto objeto = Carrega(nota);
        QString mensagem;
        try {
            Emite(objeto.get());
        } catch (const EKxError& erro) {
            mensagem = erro.Message();
        }
        TProdControleLoteHandle::Hooks.TelaLotes = nullptr;
        if (caso.Mensagem) {
            EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(caso.Mensagem))) << mensagem.toStdString();
        } else {
            EXPECT_EQ(mensagem, QString());
        }
        if (caso.Falha) {
            EXPECT_TRUE(mensagem.contains(TNotaSaidaHandle::MsgFalhaLotesFaturamento)) << mensagem.toStdString();
        }
        EXPECT_EQ(chamada, QStringLiteral("S NS %1").arg(nota));
        EXPECT_TRUE(emTransacao);
        EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(SUM(CASE WHEN TIPO = 'E' THEN QTDE ELSE -QTDE END) AS "
                                       "NUMERIC(18,4)) FROM FATMOVCTRLLOTE WHERE FK_PRODCTRLLOTE = 1")),
                  QString::fromLatin1(caso.Saldo));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATPRODCTRLLOTE")), QString::number(caso.Lotes));
        EXPECT_EQ(Texto(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1").arg(nota)),
                  QString::number(caso.Status));
        if (caso.Falha) {
            EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATMOVCTRLLOTE WHERE ID = %1").arg(nota)), "0");
        }
        m_db.Execute({"DELETE FROM FATMOVCTRLLOTE WHERE DOCUMENTO = 'XX'",
                      "DELETE FROM FATPRODCTRLLOTE WHERE NUMEROLOTE = 'NOVO'"});
    }
}
