// The item-history texts an order names for the items billed from it: a text
// is accepted as typed (blank included) and read back by its key.
#include "documentos_fixture.h"

#include "historicoitem.h"

TEST_F(DocumentosTest, ItemHistoryIsAcceptedAsTypedAndReadBack)
{
    const struct {
        const char* Descricao;
        const char* Observacao;
    } casos[] = {
        {"SERVIÇO DE INSTALAÇÃO CONFORME PROPOSTA", "cliente pediu técnico às 8h"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Descricao);
        THistoricoItem historico;
        historico.LoadByPk(-1);
        historico.Append();
        historico.SetFieldAsString(THistoricoItem::Descricao, QString::fromUtf8(caso.Descricao));
        historico.SetFieldAsString(THistoricoItem::Observacao, QString::fromUtf8(caso.Observacao));
        historico.Post();
        {
            TKxTransacao transacao;
            historico.ApplyUpdates(0);
            transacao.Commit();
        }
        ASSERT_GT(historico.PKValue().toLongLong(), 0);
        THistoricoItem lido;
        ASSERT_TRUE(lido.LoadByPk(historico.PKValue()));
        EXPECT_EQ(lido.GetFieldAsString(THistoricoItem::Descricao).trimmed(), QString::fromUtf8(caso.Descricao));
        EXPECT_EQ(lido.GetFieldAsString(THistoricoItem::Observacao).trimmed(), QString::fromUtf8(caso.Observacao));
    }
}
