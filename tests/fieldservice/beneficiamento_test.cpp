// Processing service orders: one per item of the incoming note that brought
// a client's material, made once however often they are asked for, and the
// certificate a processing return note adds in its own transaction.
#include "../invoicing/lancamentos_fixture.h"

#include "osbeneficiamento.h"
#include "osbeneficiamentohandle.h"
#include "oscertificado.h"

#include "itemnotasaida.h"
#include "kxmessagesink.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "notasaida.h"
#include "notasaidahandle.h"
#include "osbeneficiamentoservico.h"

namespace {

// Builds on LancamentosTest. It adds three products, physical operation 1 and note operation 7,
// which is flagged BENEFICIAMENTO and is used by the return note. It also adds incoming note 2
// with items 201 to 203, then installs the processing-order handle.
class BeneficiamentoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
                      "VALUES ('P1', 'ENGRENAGEM', 'ENGRENAGEM', 'UN')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
                      "VALUES ('P2', 'EIXO', 'EIXO', 'UN')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
                      "VALUES ('P3', 'POLIA', 'POLIA', 'UN')",
                      "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO) VALUES (7, 'RETORNO', '1')"});
        // The client's material: 10 of P1, 5 of P2 and 4 of P3.
        InsereNota(2, false, {}, 4);
        InsereItem(201, 2, false, "P1", "10", "5");
        InsereItem(202, 2, false, "P2", "5", "2");
        InsereItem(203, 2, false, "P3", "4", "3");
        // Installed after the data it works on. TearDown empties TOsBeneficiamentoServico::Hooks,
        // so each test starts without the hooks left by the previous one.
        TOsBeneficiamentoHandle::Instala();
    }

    void TearDown() override { TOsBeneficiamentoServico::Hooks = {}; }

    // Loads incoming note 2 afresh on each call; the caller owns the returned note.
    std::unique_ptr<TNotaEntrada> Entrada()
    {
        auto nota = std::make_unique<TNotaEntrada>();
        nota->LoadByPk(2);
        return nota;
    }

    // Lists the processing orders sorted by item key, one '|'-separated row each, with fields
    // separated by spaces. Text fields are trimmed and the quantity goes through double, so a
    // stored 10 prints as "10", e.g. "201 100 P1 10 UN 1".
    QString Ordens()
    {
        QStringList linhas;
        for (const kxsql::TRow& r :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FK_ITEMPEDIDONOTA, FK_CLIFOR, FK_PRODUTO, QTDE, "
                                                             "FK_UNIDADEFISICA, STATUS FROM OSBENEFICIAMENTO "
                                                             "ORDER BY FK_ITEMPEDIDONOTA")))
            linhas << QStringList{kxsql::Text(r[0]), kxsql::Text(r[1]), kxsql::Text(r[2]).trimmed(),
                                  QString::number(r[3].value<TKxDecimal>().ToDouble()), kxsql::Text(r[4]).trimmed(),
                                  kxsql::Text(r[5])}
                          .join(QLatin1Char(' '));
        return linhas.join(QLatin1Char('|'));
    }

    // A processing return of 3 of P2 (item 202) on note 3, numbered 000555.
    std::unique_ptr<TNotaSaida> Retorno(bool comVinculo)
    {
        // Outgoing note 3 uses operation 7 and number 000555, which later shows up in the
        // certificate. With comVinculo, ITEMNOTALINK ties its item 301 to incoming item 202 for a
        // quantity of 3; without it, item 301 has no link.
        InsereNota(3, true, {{QStringLiteral("FK_OPERNOTA"), 7}, {QStringLiteral("NUMERO"), QStringLiteral("000555")}},
                   2);
        InsereItem(301, 3, true, "P2", "3", "2");
        if (comVinculo)
            Insere(QStringLiteral("ITEMNOTALINK"), {{QStringLiteral("PK_ITEMNOTALINK"), 1},
                                                     {QStringLiteral("FK_ITEMNOTA"), 301},
                                                     {QStringLiteral("FK_ITEMNOTADEST"), 202},
                                                     {QStringLiteral("QUANTIDADE"), D("3")},
                                                     {QStringLiteral("MATERIALTRANSFORMADO"), QStringLiteral("0")}});
        auto nota = std::make_unique<TNotaSaida>();
        nota->LoadByPk(3);
        return nota;
    }
};

// Order 900 already exists for item 202. GeraOS creates orders only for 201 and 203 and reports
// 202 by its product description, EIXO. A second request through TOsBeneficiamentoServico adds
// nothing and reports all three items.
TEST_F(BeneficiamentoTest, UmaOrdemPorItemMesmoPedidaDuasVezes)
{
    // The second item already has its order.
    Insere(QStringLiteral("OSBENEFICIAMENTO"), {{QStringLiteral("PK_OSBENEF"), 900},
                                                 {QStringLiteral("NUMERO"), QStringLiteral("900")},
                                                 {QStringLiteral("FK_ITEMPEDIDONOTA"), 202},
                                                 {QStringLiteral("FK_CLIFOR"), 100},
                                                 {QStringLiteral("FK_PRODUTO"), QStringLiteral("P2")},
                                                 {QStringLiteral("DATA"), QDateTime(QDate(2026, 3, 1), QTime())},
                                                 {QStringLiteral("STATUS"), 1},
                                                 {QStringLiteral("QTDE"), D("5")}});
    std::unique_ptr<TNotaEntrada> nota = Entrada();
    {
        // The sink is scoped so that its captured texts cover only the first GeraOS; the second
        // call below gets its own sink.
        TKxScriptedMessageSink caixas;
        TOsBeneficiamentoHandle::GeraOS(nota.get());
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("O.S. já gerada para o Produto: EIXO")});
    }
    // The 202 row comes from the order inserted above, which has no unit, hence the empty field
    // between "5" and "1".
    EXPECT_EQ(Ordens(), QStringLiteral("201 100 P1 10 UN 1|202 100 P2 5  1|203 100 P3 4 UN 1"));
    // The number is the key, the item finds its order.
    const qint64 ordem = TNotaEntradaDAO::OsBeneficiamentoDoItem(201);
    EXPECT_GT(ordem, 0);
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                        QStringLiteral("SELECT NUMERO FROM OSBENEFICIAMENTO WHERE PK_OSBENEF = :K"),
                                        {{QStringLiteral("K"), ordem}})[0][0])
                  .trimmed(),
              QString::number(ordem));
    // An item with no order yields 0, not an error.
    EXPECT_EQ(TNotaEntradaDAO::OsBeneficiamentoDoItem(999), 0);

    // Asked again, through the notes' interface: nothing new, every item named.
    TKxScriptedMessageSink caixas;
    TOsBeneficiamentoServico::GeraOS(nota.get());
    EXPECT_EQ(caixas.Count(), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM OSBENEFICIAMENTO")), 3);
}

// An order moved to status 2 in the table refuses a field edit with "Edição não permitida". The
// same edit goes through once validation is disabled, and the test checks the stored OBS.
TEST_F(BeneficiamentoTest, OrdemForaDoStatusAbertoNaoSeEdita)
{
    TKxScriptedMessageSink caixas;
    TOsBeneficiamentoHandle::GeraOS(Entrada().get());
    const qint64 chave = TNotaEntradaDAO::OsBeneficiamentoDoItem(201);
    m_db.Execute({QStringLiteral("UPDATE OSBENEFICIAMENTO SET STATUS = 2 WHERE PK_OSBENEF = %1").arg(chave)});
    TOsBeneficiamento ordem;
    ordem.LoadByPk(chave);
    try {
        ordem.SetFieldAsString(TOsBeneficiamento::Obs, QStringLiteral("REPROCESSAR"));
        FAIL() << "a closed order was edited";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("Edição não permitida")));
    }
    // Cancel discards whatever the refused edit left on the record before the same edit is retried
    // without validation.
    ordem.Cancel();
    ordem.DisableValidation();
    ordem.SetFieldAsString(TOsBeneficiamento::Obs, QStringLiteral("REPROCESSAR"));
    ordem.Post();
    ordem.ApplyUpdates(0);
    // Validation is turned back on once the write has been applied.
    ordem.EnableValidation();
    // Read from the table itself, so the assertion covers the stored row rather than the in-memory
    // record.
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                        QStringLiteral("SELECT OBS FROM OSBENEFICIAMENTO WHERE PK_OSBENEF = :K"),
                                        {{QStringLiteral("K"), chave}})[0][0])
                  .trimmed(),
              QStringLiteral("REPROCESSAR"));
}

// Billing the return updates the incoming note and, in the same
// transaction, adds the certificate to the order of the returned item.
TEST_F(BeneficiamentoTest, RetornoFaturadoGravaCertificadoNaTransacaoDaNota)
{
    {
        TKxScriptedMessageSink caixas;
        TOsBeneficiamentoHandle::GeraOS(Entrada().get());
    }
    // Key of the order for item 202, the incoming item that the return links to.
    const qint64 ordem = TNotaEntradaDAO::OsBeneficiamentoDoItem(202);
    const auto certificados = [this] {
        QStringList linhas;
        for (const kxsql::TRow& r : kxsql::Select(
                 m_db.Connection(), QStringLiteral("SELECT FK_OSBENEF, NOTANUMERO, QTDE, UN FROM OSCERTIFICADO")))
            linhas << QStringList{kxsql::Text(r[0]), kxsql::Text(r[1]).trimmed(),
                                  QString::number(r[2].value<TKxDecimal>().ToDouble()), kxsql::Text(r[3]).trimmed()}
                          .join(QLatin1Char(' '));
        return linhas.join(QLatin1Char('|'));
    };
    // The first transaction ends without Commit, and the empty result afterwards shows the
    // certificate was rolled back with the note's updates. The committed run then leaves one
    // certificate: order key, note number 000555, quantity 3, unit UN.
    std::unique_ptr<TNotaSaida> retorno = Retorno(true);
    {
        TKxTransacao transacao;
        TNotaSaidaHandle::AtualizaNotasReferenciadas(retorno.get());
        // Rolled back with the note.
    }
    EXPECT_EQ(certificados(), QString());
    {
        TKxTransacao transacao;
        TNotaSaidaHandle::AtualizaNotasReferenciadas(retorno.get());
        transacao.Commit();
    }
    EXPECT_EQ(certificados(), QStringLiteral("%1 000555 3 UN").arg(ordem));
}

// A return item with no link writes no certificate; neither does a linked item whose incoming item
// has no order.
TEST_F(BeneficiamentoTest, ItemSemVinculoOuSemOrdemNaoGeraCertificado)
{
    {
        TKxScriptedMessageSink caixas;
        TOsBeneficiamentoHandle::GeraOS(Entrada().get());
    }
    std::unique_ptr<TNotaSaida> semVinculo = Retorno(false);
    TItemNotaSaida* item = semVinculo->GetItems();
    // GeraCertificado works on the current item, so the dataset is placed on its only row, item
    // 301.
    item->First();
    TOsBeneficiamentoHandle::GeraCertificado(item, QStringLiteral("000555"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM OSCERTIFICADO")), 0);

    // A link to an item without an order writes nothing either.
    m_db.Execute({"DELETE FROM OSBENEFICIAMENTO WHERE FK_ITEMPEDIDONOTA = 202",
                  "INSERT INTO ITEMNOTALINK (PK_ITEMNOTALINK, FK_ITEMNOTA, FK_ITEMNOTADEST, QUANTIDADE, "
                  "MATERIALTRANSFORMADO) VALUES (1, 301, 202, 3, '0')"});
    TNotaSaida comVinculo;
    comVinculo.LoadByPk(3);
    comVinculo.GetItems()->First();
    TOsBeneficiamentoHandle::GeraCertificado(comVinculo.GetItems(), QStringLiteral("000555"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM OSCERTIFICADO")), 0);
}

} // namespace
