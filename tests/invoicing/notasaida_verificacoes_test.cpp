// Checks of outgoing notes before they are issued: one default address per
// kind, stock (what the order reserved counts for its own note), and the
// commission alert.
#include "lancamentos_fixture.h"

#include "notasaidahandle.h"

#include "itemnotasaida.h"
#include "kxmessagesink.h"
#include "notasaida.h"
#include "runtimesession.h"

#include <QDate>

namespace {

class VerificacoesTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (11, 1, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'SEM ESTOQUE', 1)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, PRODUTOSERVICO) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO SEXT', 'UN', 'P')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, PRODUTOSERVICO) "
            "VALUES ('S1', 'MONTAGEM', 'MONTAGEM', 'UN', 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, PRODUTOSERVICO, "
            "QUANTIDADENEGAT) VALUES ('N1', 'PORCA', 'PORCA', 'UN', 'P', '1')",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (1, 'P1', 1, '2026-01-01', 10)",
        });
    }

    std::unique_ptr<TNotaSaida> Carrega(int pk)
    {
        auto nota = std::make_unique<TNotaSaida>();
        nota->LoadByPk(pk);
        return nota;
    }
};

TEST_F(VerificacoesTest, UmEnderecoDefaultPorTipo)
{
    const QString mais = QStringLiteral("Existe mais de um endereço default definido para o cliente ");
    const QString nenhum = QStringLiteral("Não existe endereço default definido para o cliente ");
    const struct {
        const char* nome;
        QStringList sql;
        QString esperado;
    } casos[] = {
        {"comercial default, entrega sem default", {}, QString()},
        {"duas entregas default",
         {"UPDATE ALLENDCLIFOR SET ENDDEFAULT = '1' WHERE PK_ENDCLIFOR = 1002",
          "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
          "VALUES (1003, 100, 1, '1', '1', 'OUTRA ENTREGA', 'RJ')"},
         mais},
        {"uma default de cada tipo", {"UPDATE ALLENDCLIFOR SET ENDDEFAULT = '1' WHERE PK_ENDCLIFOR = 1002"}, QString()},
        {"nenhuma default", {"UPDATE ALLENDCLIFOR SET ENDDEFAULT = '0'"}, nenhum},
        {"sem endereço algum", {"DELETE FROM ALLENDCLIFOR WHERE PK_ENDCLIFOR = 1002"}, QString()},
    };
    InsereNota(1, true, {}, 1);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM ALLENDCLIFOR WHERE PK_ENDCLIFOR = 1003",
                      "UPDATE ALLENDCLIFOR SET ENDDEFAULT = '1' WHERE PK_ENDCLIFOR = 1001",
                      "UPDATE ALLENDCLIFOR SET ENDDEFAULT = '0' WHERE PK_ENDCLIFOR = 1002"});
        QStringList sql = caso.sql;
        if (!sql.isEmpty())
            m_db.Execute(sql);
        std::unique_ptr<TNotaSaida> nota = Carrega(1);
        EXPECT_EQ(TNotaSaidaHandle::VerificaCadastroCliente(nota.get()), caso.esperado);
    }
}

// Refusing to fix the register refuses the issue with the problem and the
// client, shown as an error; fixing it through the register passes.
TEST_F(VerificacoesTest, ValidaEnderecosPerguntaEAltera)
{
    m_db.Execute({"UPDATE ALLENDCLIFOR SET ENDDEFAULT = '0'"});
    InsereNota(1, true, {}, 1);
    std::unique_ptr<TNotaSaida> nota = Carrega(1);
    {
        TKxScriptedMessageSink caixas({IDNO});
        EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::ValidaEnderecosCliente(nota.get()); }),
                  "Não existe endereço default definido para o cliente 100");
        ASSERT_EQ(caixas.Count(), 1);
        EXPECT_EQ(caixas.Last().Text,
                  "Não existe endereço default definido para o cliente 100\r\nDeseja alterar agora ?");
    }
    int aberturas = 0;
    TNotaSaidaHandle::Hooks.AlteraCadastroCliente = [&](TNota*, int cliente) {
        ++aberturas;
        EXPECT_EQ(cliente, 100);
        m_db.Execute({"UPDATE ALLENDCLIFOR SET ENDDEFAULT = '1' WHERE PK_ENDCLIFOR = 1001"});
    };
    {
        TKxScriptedMessageSink caixas({IDYES});
        EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::ValidaEnderecosCliente(nota.get()); }), "<no exception>");
        EXPECT_EQ(caixas.Count(), 1);
    }
    TNotaSaidaHandle::Hooks.AlteraCadastroCliente = nullptr;
    EXPECT_EQ(aberturas, 1);
}

TEST_F(VerificacoesTest, SaldoDeEstoque)
{
    const QString falta = QStringLiteral("-Atenção um ou mais itens não tem saldo suficiente em Estoque: \n\r");
    const struct {
        const char* nome;
        const char* produto;
        const char* quantidade;
        int operacao;
        QString esperado;
    } casos[] = {
        {"saldo basta", "P1", "10", 1, "<no exception>"},
        {"falta saldo", "P1", "12", 1, falta + "P1 - PARAFUSO SEXT\n\r"},
        {"serviço nunca falta", "S1", "99", 1, "<no exception>"},
        {"produto que aceita negativo", "N1", "99", 1, "<no exception>"},
        {"operação sem local de estoque", "P1", "99", 2, "<no exception>"},
    };
    int chave = 1;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++chave;
        InsereNota(chave, true, {}, 1);
        InsereItem(chave * 100 + 1, chave, true, caso.produto, caso.quantidade, "1",
                   {{QStringLiteral("FK_OPERFISICA"), caso.operacao}});
        std::unique_ptr<TNotaSaida> nota = Carrega(chave);
        EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::VerificaSaldoEstoque(nota.get()); }), caso.esperado);
    }
}

// Ten units in stock, all reserved by the order this note bills: they are
// this sale's, so the note passes; another order's note would not.
TEST_F(VerificacoesTest, ReservaDoProprioPedidoContaComoDisponivel)
{
    InsereNota(50, true, {}, 1);
    InsereItem(5001, 50, true, "P1", "10", "1");
    m_db.Execute({"INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 1, 10)",
                  "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, "
                  "FK_LOCALESTOQUE, QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 5001, 'P1', 1, 10, 0, 'PV')"});
    InsereNota(1, true, {}, 1);
    InsereItem(101, 1, true, "P1", "10", "1");
    Insere(QStringLiteral("ITEMPEDIDONOTALINK"), {{QStringLiteral("PK_ITEMPEDIDONOTALINK"), 1},
                                                   {QStringLiteral("FK_ITEMNOTA"), 101},
                                                   {QStringLiteral("FK_ITEMPEDIDO"), 5001}});
    InsereNota(2, true, {}, 1);
    InsereItem(201, 2, true, "P1", "10", "1");

    std::unique_ptr<TNotaSaida> doPedido = Carrega(1);
    EXPECT_EQ(MensagemDe([&] { TNotaSaidaHandle::VerificaSaldoEstoque(doPedido.get()); }), "<no exception>");
    std::unique_ptr<TNotaSaida> outra = Carrega(2);
    EXPECT_TRUE(MensagemDe([&] { TNotaSaidaHandle::VerificaSaldoEstoque(outra.get()); }).contains("P1 - PARAFUSO"));
}

TEST_F(VerificacoesTest, AlertaDeComissao)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, CALCCOMISSAO) VALUES ('5102', 'VENDA', '1')",
                  "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, CALCCOMISSAO) VALUES ('5949', 'OUTRA', '0')"});
    InsereNota(1, true, {}, 1);
    InsereItem(101, 1, true, "P1", "1", "1", {{QStringLiteral("FK_CFOP"), QStringLiteral("5102")}});
    InsereNota(2, true, {}, 1);
    InsereItem(201, 2, true, "P1", "1", "1", {{QStringLiteral("FK_CFOP"), QStringLiteral("5949")}});
    const struct {
        const char* nome;
        const char* alerta;
        int nota;
        QStringList vendedores;
        bool porNota;
        bool esperado;
    } casos[] = {
        {"alerta desligado", "0", 1, {}, false, false},
        {"CFOP com comissão e sem vendedor", "1", 1, {}, false, true},
        {"CFOP sem comissão", "1", 2, {}, false, false},
        {"vendedor no item",
         "1",
         1,
         {"INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
          "VALUES (1, 101, 200)"},
         false,
         false},
        {"vendedor no item não vale por nota",
         "1",
         1,
         {"INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
          "VALUES (1, 101, 200)"},
         true,
         true},
        {"vendedor na nota",
         "1",
         1,
         {"INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR) VALUES (1, 1, 200)"},
         true,
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM ITEMPEDIDONOTAVENDEDOR", "DELETE FROM PEDIDONOTAVENDEDOR",
                      QStringLiteral("UPDATE CONFIGGERAL SET ALERTACOMISSAOPEDIDOVENDA = '%1'")
                          .arg(QString::fromLatin1(caso.alerta))});
        if (!caso.vendedores.isEmpty())
            m_db.Execute(caso.vendedores);
        std::unique_ptr<TNotaSaida> nota = Carrega(caso.nota);
        EXPECT_EQ(TNotaSaidaHandle::AlertaComissao(nota.get(), caso.porNota), caso.esperado);
    }
}

// Simples Nacional: the formula's CSOSN while the year's billing stays within
// the ceiling; past it, a warning and the item keeps its code.
TEST_F(VerificacoesTest, TetoDoSimples)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1', TETOSIMPLES = 1000 WHERE PK_EMPRESAS = 1",
                  "UPDATE FATMACRO SET FK_CSOSN = 101 WHERE PK_MACRO = 'M1'"});
    RunTimeSession()->SetCompany(1);
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* nome;
        const char* faturado;   // financial total of the year's issued notes
        int status;
        int esperado;
        int avisos;
    } casos[] = {
        {"nada faturado", nullptr, 2, 101, 0},
        {"no teto", "1000", 2, 101, 0},
        {"acima do teto", "1000.01", 3, 0, 1},
        {"nota cancelada não conta", "5000", 4, 101, 0},
    };
    int chave = 10;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM NOTASAIDA WHERE PK_PEDIDONOTA >= 500"});
        if (caso.faturado)
            InsereNota(500 + chave, true, {{QStringLiteral("TOTALGERALFINANCEIRO"), D(caso.faturado)}}, caso.status,
                       hoje);
        ++chave;
        InsereNota(chave, true, {}, 1, hoje);
        InsereItem(chave * 100 + 1, chave, true, "P1", "1", "10", {{QStringLiteral("FK_CSOSN"), 0}});
        std::unique_ptr<TNotaSaida> nota = Carrega(chave);
        TItemNotaSaida* item = nota->GetItems();
        item->First();
        TKxScriptedMessageSink caixas;
        TNotaSaidaHandle::VerificaTetoSimples(item);
        EXPECT_EQ(item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN), caso.esperado);
        EXPECT_EQ(caixas.Count(), caso.avisos);
        if (caso.avisos) {
            EXPECT_EQ(caixas.Last().Text, "Teto do Simples atingido, a Nota Fiscal agora utilizara as CST de ICMS.");
        }
    }
    m_db.Execute({"UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '0' WHERE PK_EMPRESAS = 1"});
    RunTimeSession()->SetCompany(1);
}

// A recomputation that changes the total the note printed is told to the
// user; with the parameter off the note is left alone.
TEST_F(VerificacoesTest, RecalculoQueMudaOTotalAvisa)
{
    // The items are posted again: their formula must be one the operation allows.
    m_db.Execute({"UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
                  "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
                  "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
                  "VALUES (1, 1, 'M1', 'M1')"});
    for (const bool ligado : {false, true}) {
        SCOPED_TRACE(ligado);
        const int chave = ligado ? 2 : 1;
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET RECALCULANOTAGRAVALOG = '%1'").arg(ligado ? 1 : 0)});
        InsereNota(chave, true, {{QStringLiteral("TOTALGERAL"), D("999")}}, 1);
        InsereItem(chave * 100 + 1, chave, true, "P1", "2", "10");
        std::unique_ptr<TNotaSaida> nota = Carrega(chave);
        TKxScriptedMessageSink caixas;
        {
            TKxTransacao transacao;
            TNotaSaidaHandle::RecalculaNotaGravaLog(nota.get());
            transacao.Commit();
        }
        const TKxDecimal total =
            Decimal(QStringLiteral("SELECT TOTALGERAL FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), chave}});
        // Recomputed from the items (whatever the fixture's totals give), or left alone.
        EXPECT_EQ(total == Dec("999"), !ligado);
        EXPECT_EQ(caixas.Texts().filter(QStringLiteral("Atenção houve diferença de valores na nota impressa.")).size(),
                  ligado ? 1 : 0);
    }
}

} // namespace
