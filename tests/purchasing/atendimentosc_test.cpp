// Serving released purchase requests with one purchase order: rows grouped
// into order items by product and description, the cost-centre split, the
// links and schedule rows of the order, the quantities put in process, and
// the save that is all or nothing.
#include "atendimentoschandle.h"

#include "compras.h"

#include "itemcentrocusto.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "pedidoentrada.h"
#include "scitemlinkitempedido.h"
#include "calculoimpostositem.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 (commercial address in RJ, cash payment); default buyer 3;
// operation 1; formula M1 of physical operation 1 (cost centres 1 and 2
// allowed); product P1 of fiscal
// class 9. Request 1 of company 1 and request 2 of company 2, both
// released: items 11 and 21 of P1 "PARAFUSO" (cost centres 1 with 10 and 2
// with 30), item 22 of P1 "PARAFUSO LONGO"; schedule rows 111 (6) and 112
// (4) of item 11, 211 (10) of item 21, 221 (5) of item 22.
class AtendimentoSCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 1)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA, SENTIDO) VALUES (1, 'COMPRA', '1', 'E')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA, FK_APROPFINAN) VALUES ('M1', 'COMPRA', 1, 7)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 7, 1)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 7, 2)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (9, '73181500')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'P', '1', 'UN', 'UN', 9)",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, CURRENT_DATE, 5)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (2, 2, 2, CURRENT_DATE, 5)",
        });
        Item(11, 1, "PARAFUSO", 10, {{111, 6}, {112, 4}});
        Item(21, 2, "PARAFUSO", 10, {{211, 10}});
        Item(22, 2, "PARAFUSO LONGO", 5, {{221, 5}});
        m_db.Execute({"INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (1, 11, 1, 10)",
                      "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (2, 21, 2, 30)"});
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    void Item(int chave, int sc, const QString& descricao, int quantidade, const QList<std::pair<int, int>>& linhas,
              const QString& reduzida = {})
    {
        m_db.Execute({QStringLiteral("INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, "
                                     "FK_UNIDADEFISICA, QUANTSOLICITADA, NUMEROITEM, DESCRICAO, DESCRICAORED) "
                                     "VALUES (%1, %2, 1, 'P1', 'UN', %3, %1, '%4', '%5')")
                          .arg(chave)
                          .arg(sc)
                          .arg(quantidade)
                          .arg(descricao, reduzida.isEmpty() ? descricao.left(120) : reduzida)});
        int dias = 1;
        for (const auto& [linha, q] : linhas)
            m_db.Execute({QStringLiteral("INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, "
                                         "QUANTIDADETRAMITE, QUANTIDADEENTREGUE, DATAPREVENTREGA) "
                                         "VALUES (%1, %2, %3, 0, 0, CURRENT_DATE + %4)")
                              .arg(linha)
                              .arg(chave)
                              .arg(q)
                              .arg(dias++)});
    }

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

    // Loads every pending row and types the quantities to serve per schedule row.
    void Serve(TAtendimentoSCHandle& handle, const std::map<int, int>& quantidades)
    {
        const QDate hoje = GetDefaultConnection()->DATE();
        handle.CarregaProgramacoes(1, 0, hoje, hoje.addDays(30));
        TKxDataSet* p = handle.Programacoes();
        for (p->First(); !p->Eof(); p->Next()) {
            const auto it = quantidades.find(int(p->FieldByName(QStringLiteral("FK_PROGRAMACAO"))->AsLargeInt()));
            if (it == quantidades.end())
                continue;
            p->Edit();
            p->FieldByName(QStringLiteral("QUANTATENDER"))->SetAsBCD(TKxDecimal::FromInt(it->second));
            p->Post();
        }
        TKxDataSet* c = handle.Cabecalho();
        c->Edit();
        c->FieldByName(QStringLiteral("fk_cliFor"))->SetAsInteger(100);
        c->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(1);
        c->Post();
        handle.GeraItens(1);
    }

    // Completes the fiscal data and the price of every item.
    static void Completa(TAtendimentoSCHandle& handle)
    {
        TKxDataSet* i = handle.Itens();
        for (i->First(); !i->Eof(); i->Next()) {
            i->Edit();
            i->FieldByName(QStringLiteral("fk_operNota"))->SetAsInteger(1);
            i->FieldByName(QStringLiteral("fk_macro"))->SetAsString(QStringLiteral("M1"));
            i->FieldByName(QStringLiteral("fk_operFisica"))->SetAsString(handle.OperacaoFisicaDaFormula("M1"));
            i->FieldByName(QStringLiteral("vlrUnitarioIndice"))->SetAsBCD(TKxDecimal::FromInt(2));
            i->Post();
        }
    }

    static QStringList Itens(TAtendimentoSCHandle& handle)
    {
        QStringList itens;
        TKxDataSet* i = handle.Itens();
        for (i->First(); !i->Eof(); i->Next())
            itens << i->FieldByName(QStringLiteral("fk_produto"))->AsString() + QLatin1Char(' ') +
                         i->FieldByName(QStringLiteral("Descricao"))->AsString() + QLatin1Char(' ') +
                         i->FieldByName(QStringLiteral("quantidade"))->AsBCD().Rescaled(0).ToString() +
                         QLatin1Char(' ') + QString::number(i->FieldByName(QStringLiteral("Fk_ClasFiscal"))->AsInteger());
        return itens;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(AtendimentoSCTest, PendingRowsOfEveryCompanyAndServingThemAll)
{
    TAtendimentoSCHandle handle;
    const QDate hoje = GetDefaultConnection()->DATE();
    handle.CarregaProgramacoes(1, 0, hoje, hoje.addDays(30));
    QStringList linhas;
    TKxDataSet* p = handle.Programacoes();
    for (p->First(); !p->Eof(); p->Next())
        linhas << QString::number(p->FieldByName(QStringLiteral("FK_PROGRAMACAO"))->AsLargeInt());
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"111", "112", "211", "221"}));

    handle.CarregaProgramacoes(1, 2, hoje, hoje.addDays(30));
    EXPECT_EQ(handle.Programacoes()->RecordCount(), 2) << "one request";
    handle.AtenderTudo();
    QStringList atender;
    for (p->First(); !p->Eof(); p->Next())
        atender << p->FieldByName(QStringLiteral("QUANTATENDER"))->AsBCD().Rescaled(0).ToString();
    atender.sort();
    EXPECT_EQ(atender, QStringList({"10", "5"}));
}

TEST_F(AtendimentoSCTest, RowsOfOneProductAndDescriptionMakeOneItemLinkedToEachServedRow)
{
    TAtendimentoSCHandle handle;
    Serve(handle, {{111, 3}, {211, 5}, {221, 2}});
    EXPECT_EQ(Itens(handle), QStringList({"P1 PARAFUSO 8 9", "P1 PARAFUSO LONGO 2 9"}));
    EXPECT_EQ(handle.Vinculos().size(), 3);
    EXPECT_EQ(handle.OperacaoFisicaDaFormula(QStringLiteral("M1")), "1");

    Completa(handle);
    handle.GeraPedido();
    TPedidoEntrada* pedido = handle.Pedido();
    ASSERT_NE(pedido, nullptr);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoEntrada::fk_Comprador), 3) << "the default buyer";
    TItemPedido* itens = pedido->GetItems();
    ASSERT_EQ(itens->RecordCount(), 2);

    struct Esperado {
        QString Descricao;
        int Links;
        QStringList Programacao;  // quantity of each schedule row
        QStringList Centros;      // centre and quantity
    };
    const Esperado esperados[] = {
        {QStringLiteral("PARAFUSO"), 2, {"3", "5"}, {"1 2", "2 6"}},
        {QStringLiteral("PARAFUSO LONGO"), 1, {"2"}, {}},
    };
    itens->First();
    for (const Esperado& esperado : esperados) {
        SCOPED_TRACE(esperado.Descricao.toStdString());
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::descricao), esperado.Descricao);
        EXPECT_EQ(itens->FindChild<TScItemLinkItemPedido>(QStringLiteral("ScItemLinkItemPedido"))->RecordCount(),
                  esperado.Links);
        QStringList programacao;
        TItemProgramacaoEntrega* entregas = itens->GetProgramacaoEntrega();
        for (entregas->First(); !entregas->Eof(); entregas->Next())
            programacao << entregas->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade).Rescaled(0).ToString();
        programacao.sort();
        EXPECT_EQ(programacao, esperado.Programacao);
        QStringList centros;
        TItemCentroCusto* custo = itens->GetCentroCustos();
        for (custo->First(); !custo->Eof(); custo->Next())
            centros << QString::number(custo->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto)) + QLatin1Char(' ') +
                           custo->GetFieldAsDecimal(TItemCentroCusto::quantidade).Rescaled(0).ToString();
        centros.sort();
        EXPECT_EQ(centros, esperado.Centros);
        itens->Next();
    }
}

TEST_F(AtendimentoSCTest, SavingPutsTheServedQuantitiesInProcessInOneTransaction)
{
    TAtendimentoSCHandle handle;
    Serve(handle, {{111, 3}, {211, 5}, {221, 2}});
    Completa(handle);
    handle.GeraPedido();
    handle.Grava();
    EXPECT_EQ(Texto("SELECT PK_SCITEMPROGENTREGA, QUANTIDADETRAMITE FROM SCITEMPROGENTREGA ORDER BY 1"),
              "111 3.0000|112 0.0000|211 5.0000|221 2.0000");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOENTRADA"), "1");
    EXPECT_FALSE(handle.Pedido()->GetFieldAsString(TPedidoNota::numero).contains(QLatin1Char('#')));
    EXPECT_EQ(Texto("SELECT L.FK_SCITEMPROGENTREGA, L.QUANTIDADE FROM SCITEMPROGENTLINKITEMPEDIDO L ORDER BY 1"),
              "111 3.0000|211 5.0000|221 2.0000");
    EXPECT_EQ(Texto("SELECT FK_SCITEM FROM SCITEMLINKITEMPEDIDO ORDER BY 1"), "11|21|22");
}

TEST_F(AtendimentoSCTest, LongDescriptionKeyStillPutsItsQuantityInProcess)
{
    const QString longa = QStringLiteral("PARAFUSO ") + QString(291, QLatin1Char('X'));
    ASSERT_EQ(longa.size(), 300);
    Item(31, 1, longa, 4, {{311, 4}});
    TAtendimentoSCHandle handle;
    Serve(handle, {{311, 4}});
    Completa(handle);
    handle.GeraPedido();
    handle.Grava();
    EXPECT_EQ(Texto("SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA WHERE PK_SCITEMPROGENTREGA = 311"), "4.0000");
    EXPECT_EQ(Texto("SELECT FK_SCITEMPROGENTREGA FROM SCITEMPROGENTLINKITEMPEDIDO"), "311");
}

// Item 41's short description differs from its full one; its cost centre
// must still follow it into the order item.
TEST_F(AtendimentoSCTest, CostCentresOfAnItemWhoseShortDescriptionDiffersFromTheFullOne)
{
    Item(41, 1, QStringLiteral("PARAFUSO SEXTAVADO M8 ZINCADO"), 4, {{411, 4}}, QStringLiteral("PARAFUSO M8"));
    m_db.Execute({"INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (3, 41, 2, 4)"});
    TAtendimentoSCHandle handle;
    Serve(handle, {{111, 5}, {411, 2}});
    Completa(handle);
    handle.GeraPedido();
    QStringList centros;
    TItemPedido* itens = handle.Pedido()->GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemCentroCusto* custo = itens->GetCentroCustos();
        for (custo->First(); !custo->Eof(); custo->Next())
            centros << itens->GetFieldAsString(TItemPedidoNota::descricao) + QLatin1Char(' ') +
                           QString::number(custo->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto)) +
                           QLatin1Char(' ') + custo->GetFieldAsDecimal(TItemCentroCusto::quantidade).Rescaled(0).ToString();
    }
    centros.sort();
    EXPECT_EQ(centros, QStringList({"PARAFUSO 1 5", "PARAFUSO SEXTAVADO M8 ZINCADO 2 2"}));
}

TEST_F(AtendimentoSCTest, FailureWhileSavingLeavesOrderAndRequestsUntouched)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'falha de teste'",
                  "CREATE TRIGGER T_TESTE FOR SCITEMPROGENTREGA BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_SCITEMPROGENTREGA = 221) THEN EXCEPTION E_TESTE; END"});
    TAtendimentoSCHandle handle;
    Serve(handle, {{111, 3}, {221, 2}});
    Completa(handle);
    handle.GeraPedido();
    EXPECT_THROW(handle.Grava(), EKxError);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0");
    EXPECT_EQ(Texto("SELECT SUM(QUANTIDADETRAMITE) FROM SCITEMPROGENTREGA"), "0.0000");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SCITEMLINKITEMPEDIDO"), "0");
}

} // namespace
