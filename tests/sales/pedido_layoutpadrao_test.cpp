// A new database prints orders and quotations with the layout it ships: the
// company's preferences name it, the print dialog offers it (alone or
// preselected), and the page that reaches the printer holds the order's
// number, client, items and totals. Only the dialog and the printer's port
// are scripted; the layout, its data-set group and the merge are the real ones.
#include "vendas_fixture.h"

#include "impressoratestes.h"
#include "selecionaimpressaonota.h"

#include "kxdataset.h"

namespace pedido_layoutpadrao_test {
namespace {

using impressoratestes::Linha;

class PedidoLayoutPadraoTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        m_hooksImpressao = TPedidoSaidaHandle::HooksImpressao;
        // No report generator at all: the shipped print must not need one.
        TPedidoSaidaHandle::HooksImpressao = {};
        // The dialog as the screen fills it: the group's layouts, the one of
        // the given name chosen, else the only one there is; with nothing
        // chosen, the user picks the sales order's layout.
        SetSelecionaImpressaoNotaHook([this](TSelecaoImpressaoNota& selecao) {
            m_dialogos.append(selecao);
            m_oferecidos.clear();
            for (const TLayoutDoGrupo& layout : LayoutsDoGrupo(selecao.GroupName))
                m_oferecidos.append(layout.Name);
            const QList<TLayoutDoGrupo> layouts = LayoutsDoGrupo(selecao.GroupName);
            for (const TLayoutDoGrupo& layout : layouts) {
                if (layout.Name == selecao.LayoutName)
                    selecao.LayoutKey = layout.Key;
            }
            if (selecao.LayoutKey.isEmpty() && layouts.size() == 1)
                selecao.LayoutKey = layouts.first().Key;
            for (const TLayoutDoGrupo& layout : layouts) {
                if (selecao.LayoutKey.isEmpty() && layout.Name == QLatin1String("Pedido de Venda"))
                    selecao.LayoutKey = layout.Key;
            }
            selecao.PrinterName = QStringLiteral("LASER");
            selecao.PrinterKind = QStringLiteral("Padrão HP Laser/DeskJet");
            return true;
        });
    }

    void TearDown() override
    {
        SetSelecionaImpressaoNotaHook({});
        TPedidoSaidaHandle::HooksImpressao = m_hooksImpressao;
        VendasTest::TearDown();
    }

    QString Numero(qint64 chave)
    {
        return Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave)).trimmed();
    }

    TPedidoSaidaHandle::THooksImpressao m_hooksImpressao;
    QVector<TSelecaoImpressaoNota> m_dialogos;
    QStringList m_oferecidos;
    impressoratestes::TImpressoraCapturada m_impressora;
    QStringList& m_paginas = m_impressora.Paginas;
};

TEST_F(PedidoLayoutPadraoTest, TheShippedPreferencesPrintTheOrderThroughTheShippedLayout)
{
    EXPECT_EQ(Texto("SELECT TRIM(TIPOIMPRESSAOPEDVENDA) || '|' || TRIM(LAYOUTMATRICPEDVENDA) || '|' || "
                    "TRIM(TIPOIMPRESSAOORCAMENTO) || '|' || TRIM(TIPOIMPRESSAOPEDCOMPRA) || '|' || "
                    "TRIM(LAYOUTMATRICPEDCOMP) FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1"),
              QStringLiteral("M|PEDIDO_VENDA_PADRAO|M|M|PEDIDO_COMPRA_PADRAO"));
    const qint64 chave = PedidoSalvo(1);
    // The fixture's tax engine leaves the header totals to the test.
    m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TOTALPRODUTO = 164, TOTALGERAL = 170.5, VLRFRETE = 6.5 "
                                 "WHERE PK_PEDIDONOTA = %1")
                      .arg(chave)});
    TPedidoSaida pedido;
    ASSERT_TRUE(pedido.LoadByPk(chave));
    ASSERT_EQ(MensagemDe([&] { TPedidoSaidaHandle::ImprimirPedido(pedido); }), QStringLiteral("<no exception>"));

    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("PEDIDO_VENDA"));
    EXPECT_EQ(m_dialogos[0].LayoutName, QStringLiteral("Pedido de Venda"));
    ASSERT_EQ(m_paginas.size(), 1);
    const QString pagina = m_paginas[0];
    const QString numero = Numero(chave);
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_NE(Linha(pagina, QStringLiteral("PEDIDO DE VENDA")).indexOf(numero), -1) << pagina.toStdString();
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Cliente:")).endsWith(QStringLiteral("100 - CLIENTE")))
        << pagina.toStdString();
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Endereco:")).endsWith(QStringLiteral("RUA COMERCIAL")));
    // The item: number, code, quantity, unit price and total (2 x 82,00).
    const QString item = Linha(pagina, QStringLiteral("   1 P1 "));
    ASSERT_FALSE(item.isEmpty()) << pagina.toStdString();
    const QStringList colunas = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(colunas.mid(colunas.size() - 3), QStringList({"2,000", "82,0000", "164,00"})) << item.toStdString();
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Total Produtos:")).contains(QStringLiteral("Total Produtos:         164,00")));
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Frete:")).endsWith(QStringLiteral(" 6,50")));
    EXPECT_TRUE(Linha(pagina, QStringLiteral("TOTAL GERAL:")).endsWith(QStringLiteral(" 170,50")));
    EXPECT_EQ(pagina.indexOf(QStringLiteral("gerador de relatórios")), -1);
}

// The quotation prints on the layout the user picks, the same one, under its
// own title and with its validity; a batch asks
// once, offers the shipped order layouts with the company's one chosen, and
// prints every order.
TEST_F(PedidoLayoutPadraoTest, TheQuotationAndABatchPrintOnTheShippedLayout)
{
    const qint64 orcamento = PedidoSalvo(1, "5");
    TPedidoSaida documento;
    ASSERT_TRUE(documento.LoadByPk(orcamento));
    ASSERT_EQ(MensagemDe([&] { TPedidoSaidaHandle::ImprimirOrcamento(documento); }), QStringLiteral("<no exception>"));
    ASSERT_EQ(m_paginas.size(), 1);
    EXPECT_NE(Linha(m_paginas[0], QStringLiteral("ORCAMENTO")).indexOf(Numero(orcamento)), -1)
        << m_paginas[0].toStdString();
    EXPECT_EQ(m_paginas[0].indexOf(QStringLiteral("PEDIDO DE VENDA")), -1);
    EXPECT_TRUE(m_dialogos[0].LayoutName.isEmpty());
    EXPECT_EQ(m_oferecidos, QStringList({"Pedido de Compra", "Pedido de Venda"}));
    const QString validade = Texto(QStringLiteral("SELECT EXTRACT(DAY FROM DATAVALIDADE) || '/' || "
                                                  "EXTRACT(MONTH FROM DATAVALIDADE) || '/' || "
                                                  "EXTRACT(YEAR FROM DATAVALIDADE) FROM PEDIDOSAIDA "
                                                  "WHERE PK_PEDIDONOTA = %1")
                                       .arg(orcamento));
    const QDate data = QDate::fromString(validade.trimmed(), QStringLiteral("d/M/yyyy"));
    ASSERT_TRUE(data.isValid()) << validade.toStdString();
    EXPECT_TRUE(Linha(m_paginas[0], QStringLiteral("Validade:"))
                    .endsWith(QStringLiteral("Validade: ") + data.toString(QStringLiteral("dd/MM/yyyy"))));

    m_dialogos.clear();
    m_paginas.clear();
    const QList<qint64> chaves{PedidoSalvo(3), PedidoSalvo(3)};
    TKxScriptedMessageSink mensagens;
    ASSERT_EQ(MensagemDe([&] {
                  TPedidoSaidaHandle::ImprimirPedidosEmLote(
                      {QString::number(chaves[0]), QString::number(chaves[1])});
              }),
              QStringLiteral("<no exception>"));
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("PEDIDO_VENDA"));
    EXPECT_TRUE(m_oferecidos.contains(QStringLiteral("Pedido de Venda"))) << m_oferecidos.join(',').toStdString();
    EXPECT_EQ(m_dialogos[0].LayoutName, QStringLiteral("Pedido de Venda"));
    ASSERT_EQ(m_paginas.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(Linha(m_paginas[i], QStringLiteral("PEDIDO DE VENDA")).indexOf(Numero(chaves[i])), -1);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Pedidos Impressos")});
}

// An order longer than a page goes on on the next one under the same header;
// the totals print on the last page only, the first saying it goes on.
TEST_F(PedidoLayoutPadraoTest, ALongOrderGoesOnOnANewPageWithTheTotalsOnTheLast)
{
    const qint64 chave = PedidoSalvo(1);
    m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = 4100 WHERE PK_PEDIDONOTA = %1").arg(chave),
                  QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 50) DO BEGIN "
                                 "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, NUMEROITEM, "
                                 "DESCRICAO, QUANTIDADE, VLRUNITARIO, TOTALLIQUIDO) VALUES (%1 * 100 + :I, %1, 'P1', :I, "
                                 "'ITEM ' || :I, 1, 82, 82); I = I + 1; END END")
                      .arg(chave)});
    TPedidoSaida pedido;
    ASSERT_TRUE(pedido.LoadByPk(chave));
    ASSERT_EQ(MensagemDe([&] { TPedidoSaidaHandle::ImprimirPedido(pedido); }), QStringLiteral("<no exception>"));
    ASSERT_EQ(m_paginas.size(), 2);
    const QString numero = Numero(chave);
    for (const QString& pagina : std::as_const(m_paginas)) {
        EXPECT_NE(Linha(pagina, QStringLiteral("PEDIDO DE VENDA")).indexOf(numero), -1);
        EXPECT_TRUE(Linha(pagina, QStringLiteral("Cliente:")).endsWith(QStringLiteral("100 - CLIENTE")));
    }
    // 39 item lines on the first page, the other 11 on the second, none twice.
    int itens = 0;
    for (int i = 2; i <= 50; ++i) {
        const QString texto = QStringLiteral("ITEM %1 ").arg(i);
        const bool primeira = !Linha(m_paginas[0], texto).isEmpty();
        const bool segunda = !Linha(m_paginas[1], texto).isEmpty();
        EXPECT_NE(primeira, segunda) << i;
        itens += primeira ? 1 : 0;
    }
    EXPECT_EQ(itens, 38);
    EXPECT_TRUE(Linha(m_paginas[0], QStringLiteral("TOTAL GERAL:")).isEmpty());
    EXPECT_FALSE(Linha(m_paginas[0], QStringLiteral("*** continua ***")).isEmpty());
    EXPECT_TRUE(Linha(m_paginas[1], QStringLiteral("TOTAL GERAL:")).endsWith(QStringLiteral(" 4.100,00")));
}

} // namespace
} // namespace pedido_layoutpadrao_test
