// The quotation queries on a small fixture: the supplier's pending winning
// items, the supplier look-up by name part, the comparison of offers with
// its rounded total, and the small look-ups.
#include "cotacaodao.h"

#include "erpinfo.h"
#include "runtimesession.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// Same QString printer as in the other test files.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1 has quotations 1 and 2, company 2 quotation 3. Supplier 100
// won item 11 (P1, 10 ordered 4) of quotation 1 and item 21 (P1) of
// quotation 2, and lost item 12; item 31 of company 2 is won by it too.
// Suppliers: 100 "D'AVILA", 200 "SILVA", 300 "SILVANA" (a client only).
class CotacaoDaoTest : public ::testing::Test {
protected:
    // Item 11's schedule row has 4 of its 10 in QUANTIDADETRAMITE, item 12's offer is not a
    // winner, and quotation 3 with its item 31 belongs to company 2. Only P2 has a supplier
    // registration, for 200, and only P1 has a fiscal class, with 10% IPI.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, DESCRICAO, IPIENTRADA) VALUES (1, 'PARAFUSOS', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('P1', 'PARAFUSO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'PORCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'D''AVILA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'SILVA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (300, 'SILVANA', '0')",
            "INSERT INTO FATFORNECEDORPRODUTO (PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR) VALUES (1, 'P2', 200)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (1, 1, 1)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (2, 1, 1)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS) VALUES (3, 2, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (11, 1, 'P1', 10)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (12, 1, 'P2', 5)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (21, 2, 'P1', 3)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (31, 3, 'P1', 2)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (111, 11, 100, 10, 2.5, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (121, 12, 100, 5, 1, '0')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (211, 21, 100, 3, 2, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (311, 31, 100, 2, 2, '1')",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE) "
            "VALUES (1111, 111, 10, 4)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (1211, 121, 5)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (2111, 211, 3)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE) VALUES (3111, 311, 2)",
        });
    }

    // Runs the command, keeps only the given column positions of each row, trimmed and joined by
    // spaces, then sorts the lines so the checks don't depend on the query's row order.
    QStringList Linhas(const TSqlComando& comando, const QList<int>& colunas)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params)) {
            QStringList partes;
            for (int coluna : colunas)
                partes << kxsql::Text(linha[coluna]).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        linhas.sort();
        return linhas;
    }

    TKxTestDatabase m_db;
};

// For company 1 and supplier 100 with second argument 0, item 11 shows its 10 less the 4 in
// process, 6, with 4 in the second column, and item 21 shows 3 and 0; lost item 12 and company 2's
// item 31 do not appear.
TEST_F(CotacaoDaoTest, PendingWinningItemsOfASupplier)
{
    // quantPendente, quantidadeEntregue, pk_cotacaoItem
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 0, 100), {0, 1, 10}),
              QStringList({"3.0000 0.0000 21", "6.0000 4.0000 11"}));
    // With second argument 1 only item 11 remains.
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 1, 100), {10}), QStringList({"11"}));
    // Supplier 200 wins no offer, so there are no rows.
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLPendenteFornecedor(1, 0, 200), {10}).isEmpty());
    // Yields supplier 100's code and name as a single row.
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLFornecedorProgramacao(1, 2, 100), {0, 1}), QStringList({"100 D'AVILA"}));
}

TEST_F(CotacaoDaoTest, SuppliersByANamePart)
{
    struct Caso {
        bool Todos;
        const char* Produto;
        const char* Parte;
        QStringList Esperado;
    };
    // "D'A" shows that an apostrophe in the part is taken as text, and "%" finds nothing, so a
    // percent sign is not a wildcard matching every name. P1 has no registration, hence the empty
    // last case.
    const Caso casos[] = {
        {true, "", "", {"100 D'AVILA", "200 SILVA"}},
        {true, "", "SILVA", {"200 SILVA"}},
        {true, "", "D'A", {"100 D'AVILA"}},
        {true, "", "%", {}},
        {false, "P2", "", {"200 SILVA"}},
        {false, "P1", "", {}},
    };
    for (const Caso& caso : casos) {
        // The trace names only the part, so the cases with an empty part share a label.
        SCOPED_TRACE(caso.Parte);
        EXPECT_EQ(Linhas(TCotacaoDAO::SQLFornecedores(caso.Todos, QString::fromLatin1(caso.Produto),
                                                      QString::fromLatin1(caso.Parte)),
                         {0, 1}),
                  caso.Esperado);
    }
}

// Six offers with keys 500 to 505, all on item 11 by supplier 200, join offer 111 of supplier 100,
// so seven offers compete for the item.
TEST_F(CotacaoDaoTest, ComparisonHoldsAtMostFiveOffersWithTheirRoundedTotal)
{
    // Six offers for P2 in quotation 1, 3 x 1.3333 with 10% IPI, 7.5% discount and a charge.
    for (int i = 0; i < 6; ++i)
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, "
                    "VALORUNITARIO, DESCONTO, ENCARGOFINAN) VALUES (:K, 11, 200, 3, 1.3333, 7.5, 0.25)",
                    {{"K", 500 + i}});
    // Columns 4 and 12 hold the supplier and the rounded total.
    const QStringList linhas = Linhas(TCotacaoDAO::SQLComparativoProduto(1, QStringLiteral("P1")), {4, 12});
    // Only five of the seven offers come back.
    ASSERT_EQ(linhas.size(), 5);
    // G = 3.9999 + 0.39999 -> 0.4000 = 4.3999; 4.3999 * 7.5 / 100 = 0.32999 -> 0.3300;
    // 4.3999 - 0.3300 + 0.25 = 4.3199.
    EXPECT_TRUE(linhas.contains(QStringLiteral("200 4.3199"))) << linhas.join(QLatin1Char('|')).toStdString();
}

TEST_F(CotacaoDaoTest, SmallLookups)
{
    // Quotation 2's row, where 6 is offer 211's quantity of 3 times its unit value of 2.
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLCotacoesProduto(1, 1, 100, QStringLiteral("P1"), false), {0, 6}),
              QStringList({"2 6.00000000"}));
    // Company 1 with the status list {1} gives quotations 1 and 2, leaving out quotation 3 of
    // company 2; status 5 matches no quotation.
    EXPECT_EQ(Linhas(TCotacaoDAO::SQLConsultaCotacoes(1, {1}), {0}), QStringList({"1", "2"}));
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLConsultaCotacoes(1, {5}), {0}).isEmpty());
    EXPECT_TRUE(Linhas(TCotacaoDAO::SQLItemEmTramite(11), {0}).isEmpty());
    // This look-up is plain SQL taking a FK_PRODUTO parameter, wrapped here in a command; P1 gives
    // fiscal class 1 with its IPI of 10.
    EXPECT_EQ(Linhas(TSqlComando{TCotacaoDAO::SQLClassificacoesProduto(), {{"FK_PRODUTO", "P1"}}}, {0, 2}),
              QStringList({"1 10.0000"}));
    // The five status rows come from the test database itself, not from this fixture.
    EXPECT_EQ(TCotacaoDAO::AbreStatus()->RecordCount(), 5);
    // Zero when no buyer row exists, as in this fixture.
    EXPECT_EQ(TCotacaoDAO::CompradorPadrao(), 0);
}

// Named columns of a statement's rows, a line per row, "|" between values
// (a null shows as "<null>").
QStringList Colunas(const TSqlComando& comando, const QStringList& nomes)
{
    // Opens the command's dataset and reads each named field of every record; the null marker
    // tells a null from a blank, and rows stay in query order, so checks on these lines also check
    // order.
    std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
    dados->Open();
    QStringList linhas;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        QStringList partes;
        for (const QString& nome : nomes) {
            TKxField* campo = dados->FieldByName(nome);
            partes << (campo->IsNull() ? QStringLiteral("<null>") : campo->AsString().trimmed());
        }
        linhas << partes.join(QLatin1Char('|'));
    }
    return linhas;
}

// Beside the base fixture: buyer 9 on quotation 1, which asks its remark to
// be sent; supplier 100 with two default contacts, an address and its own
// row on quotation 1; purchase order 40 from items 11 and 12 of quotation 1.
class CotacaoPlanilhaTest : public CotacaoDaoTest {
protected:
    // The base rows go in first, since the updates below change them.
    void SetUp() override
    {
        CotacaoDaoTest::SetUp();
        RunTimeSession()->SetCompany(1);
        // Both contacts of supplier 100 are marked default, and the header and report show the
        // phone and fax of contact 1; the COTACAOFORNECEDOR row gives 100 payment terms 3, a 1.5
        // charge and a 2 general discount on quotation 1.
        m_db.Execute({
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, ATIVO, PADRAO) VALUES (9, 'BETO', '1', '0')",
            "UPDATE COTACAO SET FK_COMPRADOR = 9, NUMERO = 'C1', CRIACAO = '2026-02-01', ENVIAROBS = '1', "
            "OBS = 'OBS DA COTACAO' WHERE PK_COTACAO = 1",
            "UPDATE ALLCLIFOR SET CPF = '11.222.333/0001-44', EMAIL = 'vendas@davila', RG = '123' WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE, FAX, PADRAO) "
            "VALUES (1, 100, 'JOAO', '1111', '2222', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE, PADRAO) "
            "VALUES (2, 100, 'MARIA', '3333', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, NUMERO, ENDDEFAULT, COMERCIAL, BAIRRO) "
            "VALUES (1, 100, 'RUA A', '10', '1', '1', 'CENTRO')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (3, '30 DIAS')",
            "INSERT INTO COTACAOFORNECEDOR (PK_COTACAOFORNECEDOR, FK_COTACAO, FK_CLIFOR, FK_CONDPAGTO, ENCARGOFINAN, "
            "PERCDESCGERAL) VALUES (1, 1, 100, 3, 1.5, 2)",
            "UPDATE COTACAOTOMADA SET ALIQICMS = 18 WHERE PK_COTACAOTOMADA = 111",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) "
            "VALUES (40, 1, 100, '4000', '2026-02-10')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (401, 40, 'P1')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (402, 40, 'P2')",
            "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
            "VALUES (1, 11, 401)",
            "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
            "VALUES (2, 12, 402)",
        });
    }
};

TEST_F(CotacaoPlanilhaTest, SheetHeaderIsOneRowWithTheRemarkSent)
{
    const QStringList nomes = {"FK_CLIFOR", "FORNECEDOR", "NUMERO", "COMPRADOR", "CNPJ", "TELEFONE",
                               "EMAIL", "DATA", "FK_CONDPAGTO", "ENCARGOFINAN", "PERCDESCGERAL", "OBSERVACAO"};
    // The header shows the quotation's remark, since ENVIAROBS is '1' and the supplier's row has
    // no remark yet.
    EXPECT_EQ(Colunas(TCotacaoDAO::SQLCabecalhoPlanilha(1, 100), nomes),
              QStringList({"100|D'AVILA|1|BETO|11.222.333/0001-44|1111|vendas@davila|2026-02-01|3|1.5000|2.0000|"
                           "OBS DA COTACAO"}));
    // A supplier without offers in the quotation gets no sheet.
    EXPECT_TRUE(Colunas(TCotacaoDAO::SQLCabecalhoPlanilha(1, 200), nomes).isEmpty());

    struct Caso {
        const char* Passo;
        const char* Esperado;
    };
    // The steps accumulate: a supplier remark wins over the quotation's, it remains after
    // ENVIAROBS is turned off, and once it is removed the column is null.
    const Caso casos[] = {
        {"UPDATE COTACAOFORNECEDOR SET OBS = 'OBS DO FORNECEDOR'", "OBS DO FORNECEDOR"},
        {"UPDATE COTACAO SET ENVIAROBS = '0'", "OBS DO FORNECEDOR"},
        {"UPDATE COTACAOFORNECEDOR SET OBS = NULL", "<null>"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Passo);
        // The steps carry no WHERE, so each one changes every row of its table.
        m_db.Execute({QString::fromUtf8(caso.Passo)});
        EXPECT_EQ(Colunas(TCotacaoDAO::SQLCabecalhoPlanilha(1, 100), {"OBSERVACAO"}),
                  QStringList({QString::fromUtf8(caso.Esperado)}));
    }
}

// P1 gives 10 x 2.5 = 25 with 2.5 of IPI, and VLRTOT equals the 25 subtotal without the IPI. P2's
// lost offer is listed too, and with neither a fiscal class nor an ICMS rate its IPI rate and ICMS
// are null. Lines come in product order.
TEST_F(CotacaoPlanilhaTest, SheetLinesCarryTheSuppliersOffersWithTheirIpi)
{
    // P1: 10 x 2.5 with 10% IPI; P2 has no fiscal class, so no IPI.
    EXPECT_EQ(Colunas(TCotacaoDAO::SQLItensPlanilha(1, 100),
                      {"CODPRODUTO", "QTD", "VLRUNIT", "VLRSUBTOT", "VLRTOT", "IPI", "ALQIPI", "ALIQICMS"}),
              QStringList({"P1|10.0000|2.5000|25.00000000|25.00000000|2.50000000|10.0000|18.0000",
                           "P2|5.0000|1.0000|5.00000000|5.00000000|0.00000000|<null>|<null>"}));
    // Supplier 200 has no offers on quotation 1.
    EXPECT_TRUE(Colunas(TCotacaoDAO::SQLItensPlanilha(1, 200), {"CODPRODUTO"}).isEmpty());
}

TEST_F(CotacaoPlanilhaTest, OrdersOfAQuotationAreListedOnceWithTheSuppliersNameCut)
{
    // A 60-character name comes back cut to its first 50.
    const QString longo = QString(60, QLatin1Char('X'));
    kxsql::Exec(m_db.Connection(), "UPDATE ALLCLIFOR SET NOME = :NOME WHERE PK_CLIFOR = 100", {{"NOME", longo}});
    // Order 40 is linked through both items 11 and 12, yet it appears once.
    EXPECT_EQ(Colunas(TCotacaoDAO::SQLPedidosCotacao(1), {"PK", "NUMERO", "DATA", "DESCRICAO"}),
              QStringList({QStringLiteral("40|4000|2026-02-10|") + QString(50, QLatin1Char('X'))}));
    // No item of quotation 2 is linked to an order.
    EXPECT_TRUE(Colunas(TCotacaoDAO::SQLPedidosCotacao(2), {"PK"}).isEmpty());
}

TEST_F(CotacaoPlanilhaTest, ReportRowsOfTheSessionCompanysQuotations)
{
    // Winning offers show "*" in VENCEDOR and lost ones a blank.
    const QStringList chave = {"COTACAO_ID", "FORNECEDOR_NOME", "ITEM_CODIGO", "VENCEDOR"};
    struct Caso {
        const char* Nome;
        TSqlComando Comando;
        QStringList Esperado;
    };
    // The first two arguments give the range 1 to 3, and a true third argument keeps only winners,
    // dropping item 12. The fifth to seventh arguments pick quotation 2 and supplier 100 alone,
    // and supplier 200 has no offers. Quotation 3 drops out because the session company is 1.
    const Caso casos[] = {
        // Quotation 3 belongs to company 2.
        {"range", TCotacaoDAO::SQLRelatorioCotacao(1, 3, false, false, false, 0, 0, false),
         {"1|D'AVILA|P1|*", "1|D'AVILA|P2|", "2|D'AVILA|P1|*"}},
        {"winners", TCotacaoDAO::SQLRelatorioCotacao(1, 3, true, false, false, 0, 0, false),
         {"1|D'AVILA|P1|*", "2|D'AVILA|P1|*"}},
        {"one supplier", TCotacaoDAO::SQLRelatorioCotacao(0, 0, false, false, true, 2, 100, false),
         {"2|D'AVILA|P1|*"}},
        {"another supplier", TCotacaoDAO::SQLRelatorioCotacao(0, 0, false, false, true, 2, 200, false), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Colunas(caso.Comando, chave), caso.Esperado);
    }

    // One row results, since quotation 1 with winners only holds item 11. The address joins street
    // and number with ", ", the contact and fax come from contact 1, and the payment terms, charge
    // rate and ICMS come from the supplier's quotation row and offer 111.
    const QStringList linha = Colunas(TCotacaoDAO::SQLRelatorioCotacao(1, 1, true, false, false, 0, 0, true),
                                      {"ITEM", "TIPORELATORIO", "ITEM_QTD", "ITEM_CODIGO_ALT", "COMPRADOR_NOME",
                                       "FORNECEDOR_ENDERECO", "FORNECEDOR_CONTATO", "FORNECEDOR_FAX", "EMPRESA_ID",
                                       "VALOR_UNITARIO", "VALOR_TOTAL", "PERCENTUAL_ENCARGOS", "FORMA_PAGAMENTO",
                                       "ALIQICMS", "OBSERVACAO"});
    EXPECT_EQ(linha, QStringList({"0|1|10.0000||BETO|RUA A, 10|JOAO|2222|1|2.5000|0.00000|1.5000|30 DIAS|18.0000|"
                                  "OBS DA COTACAO"}));
}

TEST_F(CotacaoPlanilhaTest, ReportWithoutValuesShowsBlanksInEveryValueColumn)
{
    const QStringList valores = {"VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_FINAL_SUBTOTAL", "VALOR_FINAL_IPI",
                                 "VALOR_FINAL_COM_IPI", "VALOR_FINAL_DESCONTO", "VALOR_TOMADA_DESCONTO",
                                 "PERCENTUAL_ENCARGOS", "VALOR_ENCARGOS", "PERCENTUAL_DESCONTO_GER",
                                 "FORMA_PAGAMENTO", "ALIQICMS", "VALOR_ICMS"};
    // Quotations 1 and 2 with the fourth argument true.
    std::unique_ptr<TKxDataSet> dados =
        TCotacaoDAO::SQLRelatorioCotacao(1, 2, false, true, false, 0, 0, false).CriaQuery();
    dados->Open();
    // Items 11, 12 and 21, with one offer each.
    ASSERT_EQ(dados->RecordCount(), 3);
    // Only the first record, where Open leaves the cursor, is checked.
    for (const QString& nome : valores) {
        SCOPED_TRACE(nome.toStdString());
        // Blank text (a CHAR(2) of blanks), neither null nor a zero.
        EXPECT_FALSE(dados->FieldByName(nome)->IsNull());
        EXPECT_EQ(dados->FieldByName(nome)->AsString().trimmed(), QString());
    }
}

TEST_F(CotacaoPlanilhaTest, ReportListIsDistinctAndOrdered)
{
    // A second offer of the same supplier for P1 adds no line.
    m_db.Execute({
        "UPDATE FATPRODUTO SET DESCRICAORED = 'PAR' WHERE PK_PRODUTO = 'P1'",
        "UPDATE FATPRODUTO SET DESCRICAORED = 'POR' WHERE PK_PRODUTO = 'P2'",
        "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
        "VENCEDOR) VALUES (600, 11, 100, 1, 3, '0')",
    });
    // With false there is one line per quotation, supplier and product, ordered by quotation and
    // then short description; offer 600 repeats quotation 1, supplier 100, P1 and is merged.
    // "Número" is the column's name, accent included.
    EXPECT_EQ(Colunas(TCotacaoDAO::SQLListaRelatorio(false), {"Número", "NOME", "DESCRICAORED"}),
              QStringList({"1|D'AVILA|PAR", "1|D'AVILA|POR", "2|D'AVILA|PAR"}));
    // With true only winning offers remain, so lost item 12 and offer 600 drop out.
    EXPECT_EQ(Colunas(TCotacaoDAO::SQLListaRelatorio(true), {"Número", "DESCRICAORED"}),
              QStringList({"1|PAR", "2|PAR"}));
}

}  // namespace
