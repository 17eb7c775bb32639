// The batch release of quotations: the clients listed up to the date, the
// chosen clients, the quotations of the chosen or of every client, and a run
// stopped by a refusal.
#include "vendas_fixture.h"

#include "orcamentoliberacaohandle.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace orcamentoliberacao_test {
namespace {

// Client 101 'ANA' is added beside client 100, and every test runs for company 1 with processing
// date 2026-03-10.
class OrcamentoLiberacaoTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (101, 'ANA', '1', 'J')"});
        m_handle.Empresa = 1;
        m_handle.SetDataProcessamento(QDate(2026, 3, 10));
    }

    // An open quotation of the client generated on the date.
    qint64 Orcamento(qint64 cliente, const QDate& data)
    {
        // A saved order, which is then moved to the client and the generation date given.
        const qint64 chave = PedidoSalvo(1, "5");
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_CLIFOR = %1, DATAGERACAO = '%2' WHERE PK_PEDIDONOTA = %3")
                          .arg(cliente)
                          .arg(data.toString(Qt::ISODate))
                          .arg(chave)});
        return chave;
    }

    // Walks the dataset from its first row, leaving the cursor at its end.
    static QList<qint64> Coluna(TKxDataSet* dados, const char* campo)
    {
        QList<qint64> valores;
        for (dados->First(); !dados->Eof(); dados->Next())
            valores << dados->FieldByName(QLatin1String(campo))->AsLargeInt();
        return valores;
    }

    TOrcamentoLiberacaoHandle m_handle;
};

TEST_F(OrcamentoLiberacaoTest, ClientsUpToTheDateAndTheQuotationsOfTheChosenOnes)
{
    const qint64 ana = Orcamento(101, QDate(2026, 3, 1));
    const qint64 cedo = Orcamento(100, QDate(2026, 3, 10));
    const qint64 tarde = Orcamento(100, QDate(2026, 3, 20));  // after the date
    const qint64 anaTarde = Orcamento(101, QDate(2026, 4, 1));
    Orcamento(100, QDate(2026, 3, 5));
    // PedidoSalvo is called here for a sixth order, which is released at once and so must be
    // missing from both lists.
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1")
                      .arg(PedidoSalvo(1, "5"))});  // released: not listed

    m_handle.CarregaClientes();
    // Client 100 is listed through its quotations of 5 and 10 March (the date itself included),
    // client 101 through the one of 1 March.
    EXPECT_EQ(Coluna(m_handle.Clientes(), "pk_cliFor"), (QList<qint64>{101, 100}));  // by name

    // Ticked twice: once; ticked and unticked: gone.
    m_handle.MarcaCliente(101, true);
    m_handle.MarcaCliente(101, true);
    m_handle.MarcaCliente(100, true);
    m_handle.MarcaCliente(100, false);
    EXPECT_EQ(m_handle.ClientesMarcados(), QStringList{QStringLiteral("101")});
    m_handle.TodosClientes = false;
    m_handle.CarregaOrcamentos();
    // The date limits only which clients are listed: the chosen client's quotation of 1 April is
    // loaded too.
    EXPECT_EQ(Coluna(m_handle.Orcamentos(), "ID"), (QList<qint64>{ana, anaTarde}));

    // Every client: also the quotations after the date.
    m_handle.TodosClientes = true;
    m_handle.CarregaOrcamentos();
    // Five: every open quotation of every client; the released order is the only one left out.
    EXPECT_EQ(Coluna(m_handle.Orcamentos(), "ID").size(), 5);
    EXPECT_TRUE(Coluna(m_handle.Orcamentos(), "ID").contains(tarde));
    EXPECT_TRUE(Coluna(m_handle.Orcamentos(), "ID").contains(cedo));

    // Loading the clients again forgets the chosen ones.
    m_handle.CarregaClientes();
    EXPECT_TRUE(m_handle.ClientesMarcados().isEmpty());
    m_handle.TodosClientes = false;
    // With no client chosen and not every client asked for, loading quotations throws this
    // message.
    EXPECT_EQ(MensagemDe([&] { m_handle.CarregaOrcamentos(); }), TOrcamentoLiberacaoHandle::MsgClienteNaoInformado);
}

TEST_F(OrcamentoLiberacaoTest, RefusalStopsTheRunAfterTheFirstReleaseAndTheListIsReadAgain)
{
    const qint64 primeiro = Orcamento(101, QDate(2026, 3, 1));
    const qint64 segundo = Orcamento(100, QDate(2026, 3, 2));
    const qint64 terceiro = Orcamento(100, QDate(2026, 3, 3));
    m_handle.CarregaOrcamentos();
    ASSERT_EQ(Coluna(m_handle.Orcamentos(), "ID"), (QList<qint64>{primeiro, segundo, terceiro}));

    // The real release is kept so the wrapper can record each attempt, refuse the second order and
    // pass every other one on.
    const auto liberacaoReal = m_handle.Liberacao;
    QList<qint64> tentados;
    m_handle.Liberacao = [&](TPedidoSaida& orcamento) {
        const qint64 chave = orcamento.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        tentados << chave;
        if (chave == segundo)
            throw EKxError(QStringLiteral("-Limite de crédito excedido."));
        liberacaoReal(orcamento);
    };
    int passos = 0;
    // The keys are given out of order, yet the run goes by list order and stops at the refusal,
    // whose message reaches the caller.
    EXPECT_EQ(MensagemDe([&] { m_handle.LiberaMarcados({segundo, primeiro, terceiro}, [&] { ++passos; }); }),
              QStringLiteral("-Limite de crédito excedido."));
    EXPECT_EQ(tentados, (QList<qint64>{primeiro, segundo}));  // list order; the third never tried
    // The step callback ran for the first and for the refused quotation, matching the two
    // attempts.
    EXPECT_EQ(passos, 2);
    EXPECT_EQ(StatusGravado(primeiro), 3);
    EXPECT_EQ(StatusGravado(segundo), 1);
    EXPECT_EQ(StatusGravado(terceiro), 1);
    // The list is read again after the run: the released first quotation is gone and the other two
    // stay open.
    EXPECT_EQ(Coluna(m_handle.Orcamentos(), "ID"), (QList<qint64>{segundo, terceiro}));
}

} // namespace
} // namespace orcamentoliberacao_test
