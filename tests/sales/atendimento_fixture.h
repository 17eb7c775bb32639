#pragma once

// Released orders waiting to be billed, and the handle that serves them:
// place 1 holds 10 units of P1 (operation 1 leaves from it), product P2 may
// go negative, and operation 2 moves no stock.
#include "vendas_fixture.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "pedidosaidaatendimentohandle.h"
#include "pedidosaidaatendimentoparanotahandle.h"

// Texts compared as standard strings, so a failure prints them.
#define EXPECT_TEXTO(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())
#define ASSERT_TEXTO(a, b) ASSERT_EQ(QString(a).toStdString(), QString(b).toStdString())

class AtendimentoTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, QUANTIDADENEGAT) "
            "VALUES ('P2', 'PRODUTO DOIS', 'P DOIS', 'P', '1', '1')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 1, 'P2', 50)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'SEM ESTOQUE', 1)",
            // Items count in the goods and the financial total of their notes.
            "UPDATE FATMACRO SET TOTALIZADOR = '1', GERAFINANCEIRO = '1' WHERE PK_MACRO = 'M1'",
        });
    }

    struct TItemNovo {
        const char* Produto = "P1";
        const char* Quantidade = "10";
        const char* Unitario = "82";
        int OperFisica = 1;
    };

    // A released order of the client with the items; its key.
    qint64 Pedido(std::initializer_list<TItemNovo> itens, qint64 cliente = 100, int condicao = 1)
    {
        TPedidoSaida pedido;
        NovoCabecalho(pedido, 1, condicao);
        for (const TItemNovo& item : itens) {
            NovoItem(pedido, item.Produto, item.Quantidade, item.Unitario);
            pedido.GetItems()->Edit();
            pedido.GetItems()->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, item.OperFisica);
            pedido.GetItems()->Post();
        }
        Salva(pedido);
        const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1").arg(chave)});
        if (cliente != 100)
            m_db.Execute(
                {QStringLiteral("UPDATE PEDIDONOTA SET FK_CLIFOR = %1 WHERE PK_PEDIDONOTA = %2").arg(cliente).arg(chave)});
        return chave;
    }

    // A client like 100, with its commercial address.
    void Cliente(qint64 chave, const char* situacao = "A")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, SITUACAO) "
                           "VALUES (%1, 'CLIENTE %1', '1', 'J', '%2')")
                .arg(chave)
                .arg(QString::fromLatin1(situacao)),
            QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, "
                           "ENDERECO, FK_UF) VALUES (%1, %2, 1, '1', '1', 'RUA', 'RJ')")
                .arg(chave * 10 + 7)
                .arg(chave),
        });
    }

    // The orders set's row of the order.
    static bool VaiParaPedido(TPedidoSaidaAtendimentoHandle& handle, qint64 pedido)
    {
        return handle.Pedidos()->Locate(QStringLiteral("pk_pedidoNota"), pedido);
    }

    static QString Slot(TPedidoSaidaAtendimentoHandle& handle, qint64 pedido)
    {
        VaiParaPedido(handle, pedido);
        return handle.Pedidos()->FieldByName(QStringLiteral("SLOT"))->AsString();
    }

    // "quantFaturar" of each item of the order, in item order.
    static QString Faturar(TPedidoSaidaAtendimentoHandle& handle, qint64 pedido)
    {
        VaiParaPedido(handle, pedido);
        QStringList textos;
        TKxDataSet* itens = handle.Itens();
        for (itens->First(); !itens->Eof(); itens->Next())
            textos << itens->FieldByName(QStringLiteral("quantFaturar"))->AsBCD().Rescaled(0).ToString();
        return textos.join(QLatin1Char(' '));
    }
};
