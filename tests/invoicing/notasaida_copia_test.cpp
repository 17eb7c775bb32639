// A copy of a cancelled note (header, messages, items with stock places and
// cost centres, the contract's pre-billing) without its number or status, and
// a discount on the note's total spread by each item's share.
#include "lancamentos_fixture.h"

#include "notasaidafacade.h"
#include "notasaidahandle.h"

#include "itemnotasaida.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "notasaida.h"

namespace {

class CopiaTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P3', 'ARRUELA', 'UN')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            // The copy's items take the operation's default formula, as typed ones do.
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
            "VALUES (1, 1, 'M1', 'M1')",
        });
    }

    std::unique_ptr<TKxDataSet> Canceladas()
    {
        std::unique_ptr<TKxDataSet> lista =
            TNotaSaidaFacade::SqlNotasCanceladas(1, QDate(2026, 1, 1), QDate(2026, 12, 31)).CriaQuery();
        lista->Open();
        return lista;
    }

    int Copia()
    {
        std::unique_ptr<TKxDataSet> lista = Canceladas();
        EXPECT_FALSE(lista->IsEmpty());
        TKxTransacao transacao;
        const int nova = TNotaSaidaHandle::CopiaNotaCancelada(lista.get());
        transacao.Commit();
        return nova;
    }
};

TEST_F(CopiaTest, CopiaSemNumeroNemStatus)
{
    InsereNota(9001, true,
               {{QStringLiteral("FK_CONDPAGTO"), 1},
                {QStringLiteral("NUMERO"), QStringLiteral("000123")},
                {QStringLiteral("PERCDESCONTO"), D("2.5")}},
               4);
    InsereItem(900101, 9001, true, "P1", "3", "10", {}, {{QStringLiteral("FK_LOCALESTQORIG"), 1}});
    InsereItem(900102, 9001, true, "P2", "2", "7", {}, {{QStringLiteral("FK_LOCALESTQDEST"), 2}});
    m_db.Execute({"INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                  "VALUES (9001, 10, 900101, 2)",
                  "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                  "VALUES (9002, 11, 900101, 1)",
                  "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, FK_MENSPADRAO, DIGITADO, "
                  "OBS, MENSAGEM, ORDEM) VALUES (9001, 9001, 0, '1', '0', 'ENTREGAR PELA MANHA', 1)",
                  "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) "
                  "VALUES (9001, 900102, 77)"});

    const int nova = Copia();
    ASSERT_GT(nova, 0);
    ASSERT_NE(nova, 9001);
    const QVariantMap n{{QStringLiteral("N"), nova}};
    EXPECT_NE(Valor(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = :N"), n), 4);
    // The number a new note gets, never the cancelled note's.
    EXPECT_NE(kxsql::Select(m_db.Connection(),
                            QStringLiteral("SELECT COALESCE(NUMERO, '') FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"), n)[0][0]
                  .toString()
                  .trimmed(),
              QStringLiteral("000123"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_CLIFOR FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"), n), 100);
    EXPECT_EQ(Decimal(QStringLiteral("SELECT PERCDESCONTO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"), n), Dec("2.5"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = :N "
                                   "AND MENSAGEM = 'ENTREGAR PELA MANHA'"),
                    n),
              1);
    // Items in order with their places and cost centres.
    const QVector<kxsql::TRow> itens = kxsql::Select(
        m_db.Connection(),
        QStringLiteral("SELECT I.PK_ITEMPEDIDONOTA, I.FK_PRODUTO, I.QUANTIDADE, N.FK_LOCALESTQORIG, N.FK_LOCALESTQDEST "
                       "FROM ITEMPEDIDONOTA I JOIN ITEMNOTA N ON N.PK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA "
                       "WHERE I.FK_PEDIDONOTA = :N ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
        n);
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0][1].toString().trimmed(), "P1");
    EXPECT_EQ(itens[0][3].toInt(), 1);
    EXPECT_EQ(itens[1][1].toString().trimmed(), "P2");
    EXPECT_EQ(itens[1][4].toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMCENTROCUSTO WHERE FK_ITEMPEDIDONOTA = :I"),
                    {{QStringLiteral("I"), itens[0][0]}}),
              2);
    // The contract's pre-billing now points at the copy's item.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_ITEMNOTA FROM PREFATITEMNOTALINK WHERE PK_PREFATITEMNOTALINK = 9001")),
              itens[1][0].toLongLong());
}

TEST_F(CopiaTest, CondicaoDeParcelasDigitadasViraAVista)
{
    InsereNota(9001, true, {{QStringLiteral("FK_CONDPAGTO"), 5}}, 4);
    InsereItem(900101, 9001, true, "P1", "1", "10");
    const int nova = Copia();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_CONDPAGTO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), nova}}),
              1);
}

// The facade's copy is whole or nothing: an item refused by the database
// leaves no half-written note behind.
TEST_F(CopiaTest, CopiaPelaFachadaTudoOuNada)
{
    InsereNota(9001, true, {{QStringLiteral("FK_CONDPAGTO"), 1}}, 4);
    InsereItem(900101, 9001, true, "P1", "1", "10");
    InsereItem(900102, 9001, true, "P2", "2", "5");
    const qint64 notasAntes = Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA"));
    m_db.Execute({"CREATE TRIGGER T_FALHA FOR ITEMPEDIDONOTA BEFORE INSERT AS BEGIN "
                  "IF (NEW.FK_PRODUTO = 'P2') THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    std::unique_ptr<TKxDataSet> lista = Canceladas();
    EXPECT_TRUE(MensagemDe([&] { TNotaSaidaFacade::CopiaNotaCancelada(lista.get()); }).contains("falha injetada"));
    m_db.Execute({"DROP TRIGGER T_FALHA"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), notasAntes);

    const int nova = TNotaSaidaFacade::CopiaNotaCancelada(lista.get());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), nova}}),
              2);
}

TEST_F(CopiaTest, RateioDoDescontoPelaParticipacao)
{
    struct TCaso {
        const char* nome;
        QVector<const char*> unitarios;  // one unit each
        const char* modo;
        const char* valor;
        QVector<const char*> percentuais;
    };
    const TCaso casos[] = {
        {"percentual para todos", {"60", "40"}, "P", "5", {"5", "5"}},
        {"60% e 40% do total", {"60", "40"}, "V", "10", {"10", "10"}},
        // A third of the total is a 0,33 share: 0,33 x 30 = 9,90 of each 100.
        {"um terço cada", {"100", "100", "100"}, "V", "30", {"9.9", "9.9", "9.9"}},
    };
    int chave = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++chave;
        TKxDecimal total;
        for (const char* u : caso.unitarios)
            total += Dec(u);
        InsereNota(chave, true, {{QStringLiteral("TOTALPRODUTO"), QVariant::fromValue(total)}}, 1);
        int item = chave * 100;
        for (const char* u : caso.unitarios)
            InsereItem(++item, chave, true, "P1", "1", u);
        TNotaSaida nota;
        nota.LoadByPk(chave);
        TNotaSaidaHandle::RateiaDesconto(&nota, QString::fromLatin1(caso.modo), Dec(caso.valor));
        TItemNota* itens = nota.GetItems();
        int i = 0;
        for (itens->First(); !itens->Eof(); itens->Next(), ++i) {
            ASSERT_LT(i, caso.percentuais.size());
            EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec(caso.percentuais[i])) << i;
        }
        EXPECT_EQ(i, caso.percentuais.size());
    }
}

TEST_F(CopiaTest, RateioSemTotalRecusado)
{
    InsereNota(1, true, {}, 1);
    InsereItem(101, 1, true, "P1", "1", "10");
    TNotaSaida nota;
    nota.LoadByPk(1);
    EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::RateiaDesconto(&nota, QStringLiteral("V"), Dec("5")); }),
              "-A nota não tem total de produtos e serviços para ratear o desconto.");
}

} // namespace
