// Suppliers picked for a quotation's offers: added once per item, to the
// current item or to every item, and the supplier's registration for the
// product offered without holding the offer back.
#include "cotacao.h"
#include "cotacaobufferhandle.h"
#include "cotacaodao.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"

#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages; it is inline so the
// identical copies in the other test files don't clash at link time.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Quotation 1: item 11 (10 P1) with an offer of supplier 100, item 12 (4 P2)
// without offers. Suppliers 100 and 200; 100 is registered for P1.
class CotacaoBufferTest : public ::testing::Test {
protected:
    // Client 300 has FORNECEDOR '0', which keeps it out of the supplier selection checked in the
    // last test; registration row 9001 ties supplier 100 to P1 only, so P2 has no registered
    // supplier.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'ARRUELA', 'UN', 'UN')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (100, 'ACME', '1', 'J', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (200, 'BETA', '1', 'J', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (300, 'CLIENTE', '0', 'J', 'A')",
            "INSERT INTO FATFORNECEDORPRODUTO (PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR) VALUES (9001, 'P1', 100)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, FK_COTACAOSTATUS) VALUES (1, 1, CURRENT_DATE, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, NUMEROITEM) VALUES (11, 1, 'P1', 'UN', 10, 1, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, NUMEROITEM) VALUES (12, 1, 'P2', 'UN', 4, 1, 2)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO) "
            "VALUES (111, 11, 100, 10, 2)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, DATAPREVENTREGA) "
            "VALUES (1110, 111, 10, CURRENT_DATE)",
        });
        // The session company is set to 1, matching FK_EMPRESA of quotation 1.
        RunTimeSession()->SetCompany(1);
    }

    // Runs a command's SQL with its bound parameters and turns each row into its trimmed values
    // joined by spaces; rows keep the database's order, so callers sort when that order is not
    // fixed.
    QStringList Textos(const TSqlComando& comando)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    // "item:supplier quantity" of every offer, in order.
    static QStringList Ofertas(TCotacao& cotacao)
    {
        QStringList ofertas;
        TCotacaoItem* itens = cotacao.Itens();
        // Walks every item with the item cursor and, for each one, that item's offers; the item
        // cursor is left past the end afterwards.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TCotacaoTomada* tomadas = itens->Tomada();
            for (tomadas->First(); !tomadas->Eof(); tomadas->Next())
                ofertas << QStringLiteral("%1:%2 %3")
                               .arg(itens->PKValue().toLongLong())
                               .arg(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor))
                               .arg(tomadas->GetFieldAsDecimal(TCotacaoTomada::Quantidade).Rescaled(0).ToString());
        }
        return ofertas;
    }

    TKxTestDatabase m_db;
};

TEST_F(CotacaoBufferTest, PickedSuppliersBecomeOffersOnlyWhereTheyHaveNone)
{
    struct Caso {
        const char* nome;
        bool todosItens;
        QStringList ofertas;
        int novas;
    };
    // novas is what Aplica returns: on item 11 only 200 is new because 100 already offers there,
    // giving 1; for every item, 200 on item 11 plus 100 and 200 on item 12 give 3. New offers take
    // the item's quantity, 10 or 4.
    const Caso casos[] = {
        {"current item", false, {"11:100 10", "11:200 10"}, 1},
        {"every item", true, {"11:100 10", "11:200 10", "12:100 4", "12:200 4"}, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh quotation per case, together with the Cancel at the end, keeps the first case's
        // new offers out of the second case.
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(1));
        cotacao.Edit();
        // Prepara reads the current item, so making item 11 current is what gives product P1.
        ASSERT_TRUE(cotacao.Itens()->LocatePK(11));
        TCotacaoBufferHandle buffer;
        buffer.Prepara(&cotacao);
        EXPECT_EQ(buffer.Produto(), "P1");
        buffer.Adiciona(100, QStringLiteral("ACME"));
        buffer.Adiciona(200, QStringLiteral("BETA"));
        EXPECT_EQ(buffer.Aplica(caso.todosItens), caso.novas);
        // Aplica empties the picked list once the offers are made.
        EXPECT_TRUE(buffer.Fornecedores().isEmpty());
        EXPECT_EQ(Ofertas(cotacao), caso.ofertas);
        cotacao.Cancel();
    }
}

TEST_F(CotacaoBufferTest, RegistrationOfTheSupplierForTheProductIsOffered)
{
    struct Caso {
        int fornecedor;
        const char* produto;
        int resposta;
        int perguntas;
        bool cadastrado;
    };
    const Caso casos[] = {
        {100, "P1", IDYES, 0, true},   // already registered
        {200, "P1", IDNO, 1, false},
        {200, "P1", IDYES, 1, true},
    };
    // The cases share the database and run in order: the third finds supplier 200 still
    // unregistered only because the second answered no.
    for (const Caso& caso : casos) {
        // The scripted sink answers the next message box with the case's reply and records each
        // box shown.
        TKxScriptedMessageSink caixas({caso.resposta});
        const bool salvo = TCotacaoBufferHandle::OfereceCadastro(caso.fornecedor, QString::fromLatin1(caso.produto));
        EXPECT_EQ(caixas.Count(), caso.perguntas) << caso.fornecedor << caso.resposta;
        // True only when the question was asked and answered yes; supplier 100, already
        // registered, gets neither a question nor a save.
        EXPECT_EQ(salvo, caso.perguntas == 1 && caso.cadastrado);
        // The existence query yields a single row, "1" once the registration is present and "0"
        // otherwise.
        EXPECT_EQ(Textos(TCotacaoDAO::SQLFornecedorProdutoExiste(caso.fornecedor, QString::fromLatin1(caso.produto))),
                  QStringList({caso.cadastrado ? "1" : "0"}));
        if (caso.perguntas == 1) {
            EXPECT_EQ(caixas.Texts()[0], QString::fromUtf8("Confirma o cadastramento automático?\n\nDo fornecedor: 200"
                                                           "\n\nPara o produto: P1"));
        }
    }
}

TEST_F(CotacaoBufferTest, SuppliersToChooseFromEveryOneOrThoseOfTheProduct)
{
    // With false every supplier is listed, in no fixed order, hence the sort; client 300 is
    // absent.
    QStringList todos = Textos(TCotacaoDAO::SQLFornecedoresSelecao(false, QString()));
    todos.sort();
    EXPECT_EQ(todos, QStringList({"100 ACME", "200 BETA"}));
    // With true only suppliers registered for the product remain: P1 gives 100 alone, P2 gives
    // none.
    EXPECT_EQ(Textos(TCotacaoDAO::SQLFornecedoresSelecao(true, QStringLiteral("P1"))), QStringList({"100 ACME"}));
    EXPECT_TRUE(Textos(TCotacaoDAO::SQLFornecedoresSelecao(true, QStringLiteral("P2"))).isEmpty());
}

} // namespace
