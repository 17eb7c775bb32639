// Returns of outgoing notes: the status follows what came back of each item
// (whatever the status was), and a return note keeps the returned quantities
// of the incoming notes it refers to.
#include "lancamentos_fixture.h"

#include "notasaidahandle.h"

#include "itemnota.h"
#include "notaentrada.h"
#include "notasaida.h"

namespace {

class DevolucaoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
                      "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (6, 'DEVOLUCAO', '1')",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO) VALUES (7, 'RETORNO', '1')",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, TRANSFERENCIA) VALUES (8, 'TRANSF', '1')"});
    }

    // An outgoing note of two items (10 and 5 units) in the given status,
    // with what already came back of each.
    std::unique_ptr<TNotaSaida> Nota(int status, const char* devolvido1, const char* devolvido2)
    {
        InsereNota(1, true, {}, status);
        InsereItem(101, 1, true, "P1", "10", "5", {}, {{QStringLiteral("QTDDEVOLVIDA"), D(devolvido1)}});
        InsereItem(102, 1, true, "P2", "5", "2", {}, {{QStringLiteral("QTDDEVOLVIDA"), D(devolvido2)}});
        auto nota = std::make_unique<TNotaSaida>();
        nota->LoadByPk(1);
        return nota;
    }

    qint64 StatusGravado(int nota)
    {
        return Valor(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = :N"),
                     {{QStringLiteral("N"), nota}});
    }
};

TEST_F(DevolucaoTest, StatusPeloQueVoltouDeCadaItem)
{
    struct TCaso {
        const char* nome;
        int antes;
        const char* devolvido1;
        const char* devolvido2;
        bool devolucao, transferencia, beneficiamento;
        int esperado;
    };
    const TCaso casos[] = {
        {"2 de 10 numa venda", 2, "2", "0", false, false, false, 7},
        {"o resto volta depois", 7, "10", "5", false, false, false, 8},
        {"tudo de uma vez", 2, "10", "5", false, false, false, 8},
        {"um item inteiro e outro intacto", 2, "10", "0", false, false, false, 7},
        {"mais do que saiu conta como total", 2, "12", "5", false, false, false, 8},
        {"devoluções desfeitas (7)", 7, "0", "0", false, false, false, 2},
        {"devoluções desfeitas (8)", 8, "0", "0", false, false, false, 2},
        {"devolução parcial", 2, "1", "5", true, false, false, 5},
        {"devolução total", 2, "10", "5", true, false, false, 6},
        {"retorno de beneficiamento total", 2, "10", "5", false, false, true, 6},
        {"retorno de beneficiamento desfeito", 6, "0", "0", false, false, true, 2},
        {"transferência em parte", 2, "3", "0", false, true, false, 11},
        {"transferência inteira", 11, "10", "5", false, true, false, 12},
        {"transferência decide antes da devolução", 2, "10", "5", true, true, true, 12},
        {"transferência cancelada", 12, "0", "0", false, true, false, 2},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        std::unique_ptr<TNotaSaida> nota = Nota(caso.antes, caso.devolvido1, caso.devolvido2);
        TNotaSaidaHandle::AtualizaStatusDevolucao(nota.get(), caso.devolucao, caso.transferencia,
                                                  caso.beneficiamento);
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), caso.esperado);
    }
}

// The receipt of an incoming return saves the outgoing note with its new
// status; a return that takes back order quantities touches no title.
TEST_F(DevolucaoTest, ProcessaDevolucaoGravaAVenda)
{
    std::unique_ptr<TNotaSaida> venda = Nota(2, "4", "0");
    InsereNota(2, false, {{QStringLiteral("FK_OPERNOTA"), 6}}, 4);
    TNotaEntrada entrada;
    entrada.LoadByPk(2);
    {
        TKxTransacao transacao;
        TNotaSaidaHandle::ProcessaDevolucao(venda.get(), &entrada, true);
        transacao.Commit();
    }
    EXPECT_EQ(StatusGravado(1), 5);
}

// A return note billed and then cancelled: the incoming note's item shows
// the returned quantity, and after the cancel nothing returned any more.
TEST_F(DevolucaoTest, NotasReferenciadasSeguemADevolucao)
{
    InsereNota(2, false, {}, 4);
    InsereItem(201, 2, false, "P1", "10", "5");
    InsereNota(3, true, {{QStringLiteral("FK_OPERNOTA"), 6}}, 2);
    InsereItem(301, 3, true, "P1", "3", "5");
    Insere(QStringLiteral("ITEMNOTALINK"), {{QStringLiteral("PK_ITEMNOTALINK"), 1},
                                             {QStringLiteral("FK_ITEMNOTA"), 301},
                                             {QStringLiteral("FK_ITEMNOTADEST"), 201},
                                             {QStringLiteral("QUANTIDADE"), D("3")},
                                             {QStringLiteral("MATERIALTRANSFORMADO"), QStringLiteral("0")}});
    const auto devolvida = [this] {
        return Decimal(QStringLiteral("SELECT QTDDEVOLVIDA FROM ITEMNOTA WHERE PK_ITEMPEDIDONOTA = 201"));
    };
    TNotaSaida devolucao;
    devolucao.LoadByPk(3);
    {
        TKxTransacao transacao;
        TNotaSaidaHandle::AtualizaNotasReferenciadas(&devolucao);
        transacao.Commit();
    }
    EXPECT_EQ(devolvida(), Dec("3"));
    EXPECT_NE(Valor(QStringLiteral("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA WHERE PK_PEDIDONOTA = 2")), 4);

    TNotaSaida cancelando;
    cancelando.LoadByPk(3);
    {
        TKxTransacao transacao;
        TNotaSaidaHandle::EstornaNotasReferenciadas(&cancelando);
        transacao.Commit();
    }
    EXPECT_EQ(devolvida(), Dec("0"));
    // The cancelling mark is only lent to the incoming notes' handle.
    EXPECT_FALSE(cancelando.GetFieldAsDateTime(TNotaSaida::dataCancelamento).isValid());
}

// An ordinary sale refers to no note: nothing is read or written.
TEST_F(DevolucaoTest, VendaComumNaoTocaEmReferenciadas)
{
    InsereNota(2, false, {}, 4);
    InsereItem(201, 2, false, "P1", "10", "5");
    InsereNota(3, true, {}, 2);
    InsereItem(301, 3, true, "P1", "3", "5");
    Insere(QStringLiteral("ITEMNOTALINK"), {{QStringLiteral("PK_ITEMNOTALINK"), 1},
                                             {QStringLiteral("FK_ITEMNOTA"), 301},
                                             {QStringLiteral("FK_ITEMNOTADEST"), 201},
                                             {QStringLiteral("QUANTIDADE"), D("3")},
                                             {QStringLiteral("MATERIALTRANSFORMADO"), QStringLiteral("0")}});
    TNotaSaida venda;
    venda.LoadByPk(3);
    TNotaSaidaHandle::AtualizaNotasReferenciadas(&venda);
    EXPECT_EQ(Decimal(QStringLiteral("SELECT QTDDEVOLVIDA FROM ITEMNOTA WHERE PK_ITEMPEDIDONOTA = 201")), Dec("0"));
}

} // namespace
