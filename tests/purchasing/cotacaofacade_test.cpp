// The quotation facade's cancellation: in its own transaction when nothing
// is in process, told and left alone otherwise.
#include "cotacao.h"
#include "cotacaofacade.h"
#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Quotation with one item of 10 P1 scheduled today, one offer of supplier
// 100, in status 2; request row 111 has those 10 in process through it.
class CotacaoFacadeTest : public ::testing::Test {
protected:
    // The quotation is built through the model rather than by SQL, so its item, schedule and offer
    // rows get their keys from it.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
        });
        RunTimeSession()->SetCompany(1);
        TCotacao cotacao;
        cotacao.LoadByPk(-1);
        cotacao.Append();
        TCotacaoItem* item = cotacao.Itens();
        item->Append();
        item->SetFieldAsString(TCotacaoItem::fk_produto, QStringLiteral("P1"));
        item->SetFieldDecimal(TCotacaoItem::Quantidade, TKxDecimal::FromInt(10));
        item->Entrega()->Append();
        item->Entrega()->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega,
                                           QDateTime(m_db.Connection()->DATE(), QTime()));
        item->Entrega()->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, TKxDecimal::FromInt(10));
        item->Entrega()->Post();
        item->Tomada()->Append();
        item->Tomada()->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, 100);
        item->Tomada()->SetFieldDecimal(TCotacaoTomada::Quantidade, TKxDecimal::FromInt(10));
        item->Tomada()->Post();
        {
            // Post, then ApplyUpdates, then Commit inside the transaction object's scope write the
            // new quotation to the database.
            TKxTransacao transacao;
            cotacao.Post();
            cotacao.ApplyUpdates(0);
            transacao.Commit();
        }
        // The key assigned on saving is kept so each case can reload the quotation.
        m_chave = cotacao.PKValue().toLongLong();
        // The request's schedule row 111 holds 10 in process and is linked, through the SELECT
        // that copies its key, to the quotation's only schedule row.
        m_db.Execute({
            "UPDATE COTACAO SET FK_COTACAOSTATUS = 2",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, CURRENT_DATE, 5)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM) VALUES (11, 1, 1, 'P1', 'UN', 10, 1)",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 10, 10, 0, CURRENT_DATE)",
            "INSERT INTO SCITEMPROGENTLINK (PK_SCITEMPROGENTLINK, FK_SCITEMPROGENTREGA, FK_COTACAOITEMPROGENTREGA, "
            "QUANTIDADE) SELECT 1, 111, PK_COTACAOITEMPROGENTREGA, 10 FROM COTACAOITEMPROGENTREGA",
        });
    }

    // Runs plain SQL and joins the values with spaces and the rows with "|".
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
    qint64 m_chave = 0;
};

TEST_F(CotacaoFacadeTest, CancelsOnlyWithNothingInProcess)
{
    struct Caso {
        const char* Nome;
        int TramiteItem;  // in process on the quotation's schedule row
        bool Cancelada;
        const char* Status;
        const char* TramiteSc;
        int Caixas;
    };
    // With 1 in process on the quotation's schedule row the cancellation is refused: the status
    // stays 2, the request keeps its 10, and one box shows MsgItensEmTramite. With 0 the status
    // becomes 5 and the request's 10 drop to 0.
    const Caso casos[] = {
        {"an item in process", 1, false, "2", "10.0000", 1},
        {"nothing in process", 0, true, "5", "0.0000", 0},
    };
    // The cases run in order on the same rows; the second starts from what the refused first case
    // left unchanged.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The update has no WHERE and sets every quotation schedule row, here the only one.
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE COTACAOITEMPROGENTREGA SET QUANTIDADETRAMITE = %1").arg(caso.TramiteItem));
        // An empty script queues no reply, but the boxes shown are still recorded.
        TKxScriptedMessageSink caixas({});
        // The quotation is reloaded in each case so it reads the QUANTIDADETRAMITE just set.
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(m_chave));
        EXPECT_EQ(TCotacaoFacade::CancelarCotacao(cotacao), caso.Cancelada);
        EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), caso.Status);
        EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA"), caso.TramiteSc);
        // ASSERT stops the case before Last() is read when no box was expected but one was shown,
        // or the count is otherwise wrong.
        ASSERT_EQ(caixas.Asked().size(), caso.Caixas);
        if (caso.Caixas) {
            EXPECT_EQ(caixas.Last().Text, TCotacaoFacade::MsgItensEmTramite);
        }
    }
}

} // namespace
