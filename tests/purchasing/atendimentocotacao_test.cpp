// A supplier's winning bids turned into one purchase order: the pending
// lines, the order built from the lines with a quantity (its header from the
// quotation and the bids, cost centres in proportion to what the requests
// recorded), the quantities put in transit on saving, and the save that is
// all or nothing.
#include "atendimentocotacaohandle.h"

#include "compras.h"

#include "cotacaoitemlinkitempedido.h"
#include "itemcentrocusto.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "pedido.h"
#include "pedidoentrada.h"
#include "calculoimpostositem.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Gives googletest a printer for QString, so failed checks on QString and QStringList values show
// the text in quotes instead of raw object bytes.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Builds a TKxDecimal from a literal with TryParse and ignores its success flag, so every call
// here passes plain decimal text such as "3.3333".
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Tax calculator whose Calcula does nothing; SetUp installs it so building order lines runs no tax
// computation and the expected values come only from quantities, prices, discounts and charges.
class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 (address in RJ, payment condition 3) and supplier 200;
// operation 1; formula M1 of physical operation 1; products P1 (fiscal class
// 9) and P2. Quotation 30 of company 1 (buyer 3): item 301 of 10 P1, won by
// supplier 100's bid 3001 at 2,00 (discount 5 %, charge 6, condition 2) due
// 6 today and 4 in 30 days; item 302 of 4 P2, won by bid 3002 at 5,00
// (charge 4) due today; supplier 200 lost item 301. The supplier's terms in
// the quotation: condition 1, general discount 2,5 %. Request item 11 (linked
// to 301) recorded cost centres 1, 2, 3 with 5, 3, 2; request item 12 (linked
// to 302) recorded 4, 5, 6 with 1 each.
class AtendimentoCotacaoTest : public ::testing::Test {
protected:
    // Seeds the rows, then points the session at company 1 and cooperator 5 to match the
    // quotation, the buyer and the request. It then loads commercial preference 1 and replaces the
    // tax factory before InstalaCompras runs.
    void SetUp() override
    {
        // Request item 11's recorded quantities (5 + 3 + 2) equal quotation item 301's 10, but
        // request item 12 records 3 while item 302 buys 4, so its cost centres must be rescaled.
        // ALLINDICE uses UPDATE OR INSERT ... MATCHING so the seed works whether or not index 1
        // already exists. The FATPREFERENCIA update has no WHERE, so it changes every preference
        // row.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 3)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO) "
            "VALUES (200, 'OUTRO', '1', 'J', 'A', 3)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA, SENTIDO) VALUES (1, 'COMPRA', '1', 'E')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (2, '30 DIAS')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (3, '60 DIAS')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('M1', 'COMPRA', 1)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (9, '73181500')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'P', '1', 'UN', 'UN', 9)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P2', 'PORCA', 'PORCA', 'P', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '0')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO, NUMERO, FK_COMPRADOR, OBS) "
            "VALUES (30, 1, 1, CURRENT_DATE, 'C-30', 3, 'ENTREGAR NA DOCA')",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, DESCRICAO, DESCRICAORED) VALUES (301, 30, 'P1', 'UN', 10, 1, 'PARAFUSO', 'PARAF')",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (3011, 301, 6, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (3012, 301, 4, 0, 0, CURRENT_DATE + 30)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR, DESCONTO, ENCARGOFINAN, FK_CONDPAGTO) VALUES (3001, 301, 100, 10, 2, '1', 5, 6, 2)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (30011, 3001, 6, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (30012, 3001, 4, 0, 0, CURRENT_DATE + 30)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (3009, 301, 200, 10, 1, '0')",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (30091, 3009, 10, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, DESCRICAO, DESCRICAORED) VALUES (302, 30, 'P2', 'UN', 4, 1, 'PORCA', 'PORCA')",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (3021, 302, 4, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR, ENCARGOFINAN) VALUES (3002, 302, 100, 4, 5, '1', 4)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (30021, 3002, 4, 0, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOFORNECEDOR (PK_COTACAOFORNECEDOR, FK_COTACAO, FK_CLIFOR, FK_CONDPAGTO, PERCDESCGERAL) "
            "VALUES (1, 30, 100, 1, 2.5)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, CURRENT_DATE, 5)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM, DESCRICAO, DESCRICAORED) VALUES (11, 1, 1, 'P1', 'UN', 10, 1, 'PARAFUSO', 'PARAF')",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM, DESCRICAO, DESCRICAORED) VALUES (12, 1, 1, 'P2', 'UN', 3, 2, 'PORCA', 'PORCA')",
            "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (1, 11, 301)",
            "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (2, 12, 302)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (1, 11, 1, 5)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (2, 11, 2, 3)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (3, 11, 3, 2)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (4, 12, 4, 1)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (5, 12, 5, 1)",
            "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (6, 12, 6, 1)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // The factory is static, so the replacement would stay in force for later tests; the
        // current one is saved here so TearDown can reinstall it.
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
    }

    // Reinstalls the factory saved in SetUp, even when the test failed.
    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    // Runs a query and flattens its result: trimmed columns joined by a space, rows joined by '|'.
    // For example, rows (30011, 6) and (30012, 0) become "30011 6|30012 0", and an empty result
    // gives an empty string.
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

    // Pending lines of supplier 100, the quantities typed by product, the
    // order lines prepared and completed with their fiscal data.
    static void Serve(TAtendimentoCotacaoHandle& handle, qint64 cotacao, const std::map<QString, int>& quantidades)
    {
        // The header gets supplier 100 and operation 1 and is posted before the pending lines are
        // loaded and the order lines are prepared from it.
        TKxDataSet* c = handle.Cabecalho();
        c->Edit();
        c->FieldByName(QStringLiteral("fk_cliFor"))->SetAsInteger(100);
        c->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(1);
        c->Post();
        handle.CarregaPendencias(1, cotacao, 100);
        TKxDataSet* p = handle.Pendencias();
        for (p->First(); !p->Eof(); p->Next()) {
            // The code is trimmed so that a padded product value still matches the map key. Lines
            // whose product is not in the map keep their loaded quantity; the first test shows
            // that such a line yields no order line.
            const auto it = quantidades.find(p->FieldByName(QStringLiteral("fk_produto"))->AsString().trimmed());
            if (it == quantidades.end())
                continue;
            p->Edit();
            p->FieldByName(QStringLiteral("quantAtender"))->SetAsBCD(TKxDecimal::FromInt(it->second));
            p->Post();
        }
        // Builds the order lines from the pending lines that have a quantity. Each line is then
        // given operation 1, formula M1 and physical operation "1", which the order needs before
        // GeraPedido.
        handle.PreparaItens(1);
        TKxDataSet* i = handle.Itens();
        for (i->First(); !i->Eof(); i->Next()) {
            i->Edit();
            i->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(1);
            i->FieldByName(QStringLiteral("fk_macro"))->SetAsString(QStringLiteral("M1"));
            i->FieldByName(QStringLiteral("fk_operFisica"))->SetAsString(QStringLiteral("1"));
            i->Post();
        }
    }

    // Lists each pending line as "product pending-quantity unit-value", with the quantity rounded
    // to 0 decimals and the value to 2, e.g. "P1 10 2.00".
    static QStringList Pendentes(TAtendimentoCotacaoHandle& handle)
    {
        QStringList linhas;
        TKxDataSet* p = handle.Pendencias();
        for (p->First(); !p->Eof(); p->Next())
            linhas << p->FieldByName(QStringLiteral("fk_produto"))->AsString().trimmed() + QLatin1Char(' ') +
                          p->FieldByName(QStringLiteral("quantPendente"))->AsBCD().Rescaled(0).ToString() +
                          QLatin1Char(' ') + p->FieldByName(QStringLiteral("Valor"))->AsBCD().Rescaled(2).ToString();
        return linhas;
    }

    // Test database that holds the seed rows; every query in the tests reads it through Texto.
    TKxTestDatabase m_db;
    // Tax factory that was in place before SetUp, kept for TearDown.
    TCalculoImpostosItem::TFabrica m_fabrica;
};

// Rateia splits a quantity over the recorded quantities in proportion, to 4 decimals, and the last
// share takes the remainder. For example, 10 over 1, 1, 1 gives 3.3333 twice, and the last share
// gets 10 − 6.6666 = 3.3334.
TEST(AtendimentoCotacaoRateio, SharesFollowTheRecordedQuantitiesAndTheRemainderGoesLast)
{
    struct Caso {
        const char* Quantidade;
        QVector<TKxDecimal> Registradas;
        QStringList Esperado;
    };
    // 15 and 5 sum to 20, so each share is quantity × recorded / 20: 7.5 and 2.5. When the
    // recorded quantities all sum to zero, the quantity is split equally. A single entry takes the
    // whole quantity, and an empty list gives no shares.
    const Caso casos[] = {
        {"10", {Dec("5"), Dec("3"), Dec("2")}, {"5.0000", "3.0000", "2.0000"}},
        {"10", {Dec("1"), Dec("1"), Dec("1")}, {"3.3333", "3.3333", "3.3334"}},
        // Recorded for a request of 20, the order buys 10.
        {"10", {Dec("15"), Dec("5")}, {"7.5000", "2.5000"}},
        {"10", {Dec("0"), Dec("0")}, {"5.0000", "5.0000"}},
        {"7", {Dec("4")}, {"7.0000"}},
        {"10", {}, {}},
    };
    for (const Caso& caso : casos) {
        QStringList partes;
        for (const TKxDecimal& parte : TAtendimentoCotacaoHandle::Rateia(Dec(caso.Quantidade), caso.Registradas))
            partes << parte.ToString();
        // The message names the quantity and the number of recorded entries, so a failing case can
        // be found in the table.
        EXPECT_EQ(partes, caso.Esperado) << caso.Quantidade << " over " << caso.Registradas.size();
    }
}

// The percentage is charges × 100 / value, so 10 × 100 / 40 = 25. A zero value gives 0 instead of
// a division by zero.
TEST(AtendimentoCotacaoEncargo, ChargesOfEveryBidOverTheLinesValueAndZeroWithoutValue)
{
    EXPECT_EQ(TAtendimentoCotacaoHandle::PercentualEncargo(Dec("10"), Dec("40")).ToString(), "25.0000");
    EXPECT_EQ(TAtendimentoCotacaoHandle::PercentualEncargo(Dec("10"), Dec("0")).ToString(), "0.0000");
}

TEST_F(AtendimentoCotacaoTest, PendingLinesAreTheSuppliersWinningBidsAndLinesAtZeroGiveNothing)
{
    TAtendimentoCotacaoHandle handle;
    // Quotation 0 selects every quotation of company 1, while 31 selects a quotation that has no
    // rows.
    handle.CarregaPendencias(1, 0, 100);
    // One line per item, priced once whatever the number of delivery rows.
    EXPECT_EQ(Pendentes(handle), QStringList({"P1 10 2.00", "P2 4 5.00"}));
    // Only supplier 100 holds winning bids here, and the supplier list has exactly one row.
    EXPECT_EQ(handle.Fornecedores()->RecordCount(), 1);
    handle.CarregaPendencias(1, 0, 200);
    EXPECT_TRUE(Pendentes(handle).isEmpty()) << "a losing bid is not pending";
    handle.CarregaPendencias(1, 31, 100);
    EXPECT_TRUE(Pendentes(handle).isEmpty()) << "another quotation";

    // Serving only P1 yields one order line linked to item 301, with the three cost centres of
    // request item 11. Its fiscal class 9 comes from product P1.
    Serve(handle, 0, {{"P1", 10}});
    EXPECT_EQ(handle.Itens()->RecordCount(), 1);
    ASSERT_EQ(handle.Vinculos().size(), 1);
    EXPECT_EQ(handle.Vinculos().first().CotacaoItem, 301);
    EXPECT_EQ(handle.CentrosCusto().size(), 3) << "only the cost centres of the served item";
    EXPECT_EQ(handle.Itens()->FieldByName(QStringLiteral("Fk_ClasFiscal"))->AsInteger(), 9);

    handle.CarregaPendencias(1, 0, 100);
    // AtenderTodos sets each line's quantity to serve to its full pending quantity, 10 for P1 and
    // 4 for P2.
    handle.AtenderTodos();
    QStringList atender;
    TKxDataSet* p = handle.Pendencias();
    for (p->First(); !p->Eof(); p->Next())
        atender << p->FieldByName(QStringLiteral("quantAtender"))->AsBCD().Rescaled(0).ToString();
    EXPECT_EQ(atender, QStringList({"10", "4"}));
}

// The entry view ties no operation to a product: the order line's Oper.Física
// look-up offers the company's entry operations for any product.
TEST_F(AtendimentoCotacaoTest, PhysicalOperationLookUpFindsTheCompanysEntryOperations)
{
    // Operation 71 has an entry adjustment ('E') and 72 an exit adjustment ('S'), both for company
    // 1. The look-up must offer the first and not the second.
    m_db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (71, 'DEPOSITO', 1)",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (71, 'ENTRADA', 1, '1')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (71, 71, 71, 'E', 'N')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (72, 'SAIDA', 1, '1')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (72, 72, 71, 'S', 'N')",
    });
    TAtendimentoCotacaoHandle handle;
    Serve(handle, 0, {{"P1", 10}});
    // FiltroOperFisica returns a SQL condition that goes after WHERE. The check uses contains
    // rather than equality because other rows in the view may also match.
    const QString oferecidas = Texto(QStringLiteral("SELECT PK_OPERFISICA FROM VIEW_OPERFISICAENTRADA WHERE ") +
                                     handle.FiltroOperFisica() + QStringLiteral(" ORDER BY PK_OPERFISICA"));
    EXPECT_TRUE(oferecidas.split(QLatin1Char('|')).contains(QStringLiteral("71"))) << oferecidas.toStdString();
    EXPECT_FALSE(oferecidas.split(QLatin1Char('|')).contains(QStringLiteral("72"))) << oferecidas.toStdString();
}

TEST_F(AtendimentoCotacaoTest, TheOrderTakesItsHeaderFromTheQuotationAndItsChargeFromEveryBid)
{
    TAtendimentoCotacaoHandle handle;
    Serve(handle, 0, {{"P1", 10}, {"P2", 4}});
    // GeraPedido builds the order in memory only; the count at the end of this test confirms that
    // nothing reaches PEDIDONOTA.
    handle.GeraPedido();
    TPedidoEntrada* pedido = handle.Pedido();
    ASSERT_NE(pedido, nullptr);
    // The supplier comes from the header, the buyer and the observation from quotation 30, and the
    // 2.5 % discount from the supplier's general discount in COTACAOFORNECEDOR.
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoEntrada::fk_Comprador), 3);
    EXPECT_EQ(pedido->GetFieldAsString(TPedido::obsPedido), "ENTREGAR NA DOCA");
    EXPECT_EQ(pedido->GetFieldAsDecimal(TPedidoNota::percDesconto).Rescaled(4).ToString(), "2.5000");
    // (6 + 4) x 100 / (10 x 2,00 + 4 x 5,00): both bids, not the last one alone.
    EXPECT_EQ(pedido->GetFieldAsDecimal(TPedidoNota::percEncargoFinan).Rescaled(4).ToString(), "25.0000");
    // The reference is the last line's bid (302), which names no condition:
    // without a specific quotation the terms are not read, so the supplier's.
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoNota::fk_condPagto), 3);

    TItemPedido* itens = pedido->GetItems();
    QStringList linhas;
    // Each line is rendered as "product discount centre:quantity,... scheduled-total
    // quotation-item". P1 gets its bid's 5 % discount, centres 5, 3 and 2, and 6 + 4 = 10
    // scheduled.
    for (itens->First(); !itens->Eof(); itens->Next()) {
        QStringList centros;
        TItemCentroCusto* cc = itens->GetCentroCustos();
        for (cc->First(); !cc->Eof(); cc->Next())
            centros << QString::number(cc->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto)) + QLatin1Char(':') +
                           cc->GetFieldAsDecimal(TItemCentroCusto::quantidade).Rescaled(4).ToString();
        TItemProgramacaoEntrega* entregas = itens->GetProgramacaoEntrega();
        TKxDecimal programado;
        for (entregas->First(); !entregas->Eof(); entregas->Next())
            programado += entregas->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade);
        TCotacaoItemLinkItemPedido* origem = itens->GetCotacaoItemLinkItemPedido();
        linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() + QLatin1Char(' ') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::percDesconto).Rescaled(0).ToString() +
                      QLatin1Char(' ') + centros.join(QLatin1Char(',')) + QLatin1Char(' ') +
                      programado.Rescaled(0).ToString() + QLatin1Char(' ') +
                      QString::number(origem->GetFieldAsLargeInt(TCotacaoItemLinkItemPedido::fk_cotacaoItem));
    }
    // P2's request recorded 1, 1, 1 but the order buys 4, so each centre gets 4/3: 1.3333 twice
    // and 1.3334 for the remainder.
    EXPECT_EQ(linhas, QStringList({"P1 5 1:5.0000,2:3.0000,3:2.0000 10 301",
                                   "P2 0 4:1.3333,5:1.3333,6:1.3334 4 302"}));

    // With the quotation named, a bid without condition takes the terms'.
    TAtendimentoCotacaoHandle naCotacao;
    // Serving only P2 makes bid 3002 the reference. It names no condition, so with quotation 30
    // given, condition 1 comes from the supplier's terms in that quotation.
    Serve(naCotacao, 30, {{"P2", 4}});
    naCotacao.GeraPedido();
    EXPECT_EQ(naCotacao.Pedido()->GetFieldAsInteger(TPedidoNota::fk_condPagto), 1);
    // The bid's own condition comes first.
    TAtendimentoCotacaoHandle doLance;
    // Only 2 of P1's 10 are served, but the reference is bid 3001, whose own condition 2 wins over
    // the terms' 1.
    Serve(doLance, 30, {{"P1", 2}});
    doLance.GeraPedido();
    EXPECT_EQ(doLance.Pedido()->GetFieldAsInteger(TPedidoNota::fk_condPagto), 2);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0") << "nothing saved before Grava";
}

TEST_F(AtendimentoCotacaoTest, SavingPutsTheOrderedQuantitiesInTransitAndASecondRunListsOnlyTheRest)
{
    {
        // The handle lives only in this block; the checks and the second handle read what Grava
        // left in the database.
        TAtendimentoCotacaoHandle handle;
        Serve(handle, 0, {{"P1", 10}, {"P2", 4}});
        handle.GeraPedido();
        handle.Grava();
    }
    // One entry order was saved with status 1, linked to both quotation items.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOENTRADA WHERE FK_PEDIDOENTRADASTATUS = 1"), "1");
    EXPECT_EQ(Texto("SELECT FK_COTACAOITEM FROM COTACAOITEMLINKITEMPEDIDO ORDER BY FK_COTACAOITEM"), "301|302");
    // Only the rows due by now go in transit; the later one stays pending.
    EXPECT_EQ(Texto("SELECT PK_COTACAOTOMADAPROG, CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG "
                    "WHERE FK_COTACAOTOMADA IN (3001, 3002) ORDER BY 1"),
              "30011 6|30012 0|30021 4");
    TAtendimentoCotacaoHandle segunda;
    // P1's pending falls from 10 to 4 because 6 went in transit. P2's 4 are all in transit, so P2
    // is gone.
    segunda.CarregaPendencias(1, 0, 100);
    EXPECT_EQ(Pendentes(segunda), QStringList({"P1 4 2.00"}));
}

TEST_F(AtendimentoCotacaoTest, FailureAfterTheOrderIsSavedLeavesNeitherOrderNorTransit)
{
    // The trigger raises E_TESTE when row 30021 (the P2 bid's delivery row) is updated. This
    // happens during Grava, after the order has been inserted.
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'falha de teste'",
                  "CREATE TRIGGER T_TESTE FOR COTACAOTOMADAPROG BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_COTACAOTOMADAPROG = 30021) THEN EXCEPTION E_TESTE; END"});
    TAtendimentoCotacaoHandle handle;
    Serve(handle, 0, {{"P1", 10}, {"P2", 4}});
    handle.GeraPedido();
    // Grava lets the database error escape as EKxError. Afterwards, order, links and transit
    // quantities in both schedule tables are all back at zero, so the save is rolled back as a
    // whole.
    EXPECT_THROW(handle.Grava(), EKxError);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM COTACAOITEMLINKITEMPEDIDO"), "0");
    EXPECT_EQ(Texto("SELECT CAST(SUM(QUANTIDADETRAMITE) AS INTEGER) FROM COTACAOTOMADAPROG"), "0");
    EXPECT_EQ(Texto("SELECT CAST(SUM(QUANTIDADETRAMITE) AS INTEGER) FROM COTACAOITEMPROGENTREGA"), "0");
}

} // namespace
