// Replanning the deliveries of a purchase-order item: the items and open
// rows the wizard lists, the quantity offered to the new rows, and the
// closed and new rows kept or dropped together.
#include "reprogramacaoentregaitem.h"
#include "reprogramacaopedidohandle.h"

#include "compras.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Order 50 (released) of company 1 with item 501 of 15 P1 scheduled 10 (4
// delivered) and 5, a closed row of 3, and item 502 with one row of 2.
class ReprogramacaoPedidoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
            "TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB) "
            "VALUES (50, 1, 100, 1, 1, '000050', '1', CURRENT_DATE, 150, '1', '1')",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (50)",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE) "
            "VALUES (50, 3, CURRENT_DATE + 10)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_UNIDADEFISICA, "
            "QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO) "
            "VALUES (501, 50, 'P1', 1, 'UN', 15, 10, 150, 1, 'PARAFUSO')",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (501, 4)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (501)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_UNIDADEFISICA, "
            "QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO) "
            "VALUES (502, 50, 'P1', 1, 'UN', 2, 10, 20, 2, 'PARAFUSO')",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (502, 0)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (502)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, "
            "FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (901, 10, 4, CURRENT_DATE + 1, '0', 501)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, "
            "FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (902, 5, 0, CURRENT_DATE + 2, NULL, 501)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, "
            "DATAFINALIZADO, FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (903, 3, 3, CURRENT_DATE - 5, CURRENT_DATE - 5, '1', 501)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, "
            "FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (904, 2, 0, CURRENT_DATE + 3, '0', 502)",
        });
        RunTimeSession()->SetCompany(1);
        InstalaCompras();
    }

    QString Programacao()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(),
                 QStringLiteral("SELECT QUANTIDADE, QUANTENTREGUE, COALESCE(FINALIZADO, '-'), "
                                "CASE WHEN DATAFINALIZADO IS NULL THEN 'aberta' ELSE 'fechada' END "
                                "FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = 501 "
                                "ORDER BY DATAFINALIZADO NULLS LAST, QUANTIDADE DESC")))
            linhas << QStringLiteral("%1/%2 %3 %4")
                          .arg(linha[0].toDouble())
                          .arg(linha[1].toDouble())
                          .arg(kxsql::Text(linha[2]).trimmed(), kxsql::Text(linha[3]));
        return linhas.join(QLatin1Char('|'));
    }

    // Adds a row preset by the form, with the quantity typed over when given.
    static void NovaLinha(TReprogramacaoEntregaItem& item, const char* quantidade = nullptr)
    {
        ASSERT_TRUE(item.Nova());
        TItemProgramacaoEntrega* linhas = item.Programacoes();
        linhas->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                   QDateTime(QDate::currentDate().addDays(30), QTime()));
        if (quantidade)
            linhas->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec(quantidade));
        linhas->Post();
    }

    TKxTestDatabase m_db;
};

TEST_F(ReprogramacaoPedidoTest, WizardListsTheItemsAndTheOpenRowsOfTheCurrentItem)
{
    TReprogramacaoPedidoHandle handle;
    handle.CarregaPedido(50);
    ASSERT_EQ(handle.Itens()->RecordCount(), 2);
    QList<qint64> linhas;
    for (handle.Programacoes()->First(); !handle.Programacoes()->Eof(); handle.Programacoes()->Next())
        linhas << handle.Programacoes()->FieldByName(QStringLiteral("pk_itemProgramacaoEntrega"))->AsLargeInt();
    EXPECT_EQ(linhas, (QList<qint64>{901, 902}));
    handle.Itens()->Next();
    EXPECT_EQ(handle.Programacoes()->RecordCount(), 1);
    EXPECT_EQ(handle.Programacoes()->FieldByName(QStringLiteral("pk_itemProgramacaoEntrega"))->AsLargeInt(), 904);

    // A number typed without the search finds no order: an empty list.
    handle.CarregaPedido(0);
    EXPECT_EQ(handle.Itens()->RecordCount(), 0);
}

TEST_F(ReprogramacaoPedidoTest, OutstandingQuantityIsOfferedUntilNothingIsLeft)
{
    TReprogramacaoEntregaItem item;
    item.Inicia(50, 501);
    EXPECT_EQ(item.QuantidadeAReprogramar(), Dec("11"));
    EXPECT_EQ(item.Programacoes()->RecordCount(), 0);  // only the new rows show

    ASSERT_TRUE(item.Nova());
    EXPECT_EQ(item.Programacoes()->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec("11"));
    item.Programacoes()->Cancel();

    NovaLinha(item, "6");
    ASSERT_TRUE(item.Nova());
    EXPECT_EQ(item.Programacoes()->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec("5"));
    item.Programacoes()->Cancel();

    // An edit of a saved new row counts as it stands.
    item.Programacoes()->First();
    item.VerificaEdicao();
    item.Programacoes()->Edit();
    item.Programacoes()->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec("4"));
    item.Programacoes()->Post();
    EXPECT_EQ(item.QuantidadeReprogramada(), Dec("4"));
    NovaLinha(item);
    EXPECT_EQ(item.QuantidadeReprogramada(), Dec("11"));

    TKxScriptedMessageSink caixas;
    EXPECT_FALSE(item.Nova());
    EXPECT_EQ(caixas.Texts(), QStringList{TReprogramacaoEntregaItem::MsgSemQuantidade});
    EXPECT_FALSE(item.Programacoes()->IsEditing());
    item.Descarta();
}

TEST_F(ReprogramacaoPedidoTest, ClosedAndNewRowsAreKeptOrDroppedTogether)
{
    const QString antes = Programacao();
    struct Caso {
        const char* Nome;
        bool NovaLinha;
        bool Aplica;
    };
    const Caso casos[] = {{"No drops both", true, false}, {"closing without new rows", false, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TReprogramacaoEntregaItem item;
        item.Inicia(50, 501);
        if (caso.NovaLinha)
            NovaLinha(item, "6");
        if (item.PossuiNovas() && caso.Aplica)
            item.Aplica();
        else
            item.Descarta();
        EXPECT_FALSE(GetDefaultConnection()->InTransaction());
        EXPECT_EQ(Programacao(), antes);
    }

    TReprogramacaoEntregaItem item;
    item.Inicia(50, 501);
    NovaLinha(item, "6");
    NovaLinha(item);
    ASSERT_TRUE(item.PossuiNovas());
    item.Aplica();
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(Programacao(), QStringLiteral("3/3 1 fechada|10/4 1 fechada|5/0 1 fechada|6/0 0 aberta|5/0 0 aberta"));
}

} // namespace
