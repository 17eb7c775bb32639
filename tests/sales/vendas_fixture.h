#pragma once

// Sales orders with the sales services really installed (messages, number
// check, first schedule row, credit check), stock place 1 holding 10 units of
// P1 for the reservations of operation 1, and helpers to run the handle in a
// transaction as the facade does.
#include "../documents/pedidosaida_fixture.h"

#include "compras.h"
#include "pedidosaidahandle.h"
#include "vendas.h"

#include "cooperador.h"
#include "erpinfo.h"
#include "session.h"
#include "kxmessagesink.h"

class VendasTest : public PedidoSaidaTest {
protected:
    void SetUp() override
    {
        PedidoSaidaTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (11, 1, 1, 'S', 'N')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
            "TIPOLANCAMENTO) VALUES (1, 1, 'P1', '2026-01-02 08:00:00', 10, 'E')",
            "UPDATE FATOPERNOTA SET VENDA = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE FATPREFERENCIA SET RESERVAPRODUTO = '0', GERARMITEMSEMSALDO = '0', VERIFICAPRECOMINTABELA = '0', "
            "VERIFICAPRECOMAXTABELA = '0', CRIAROPNALIBERACAOPV = '0', FINALIZARPEDIDOABERTO = '0', DIASENTREGA = 0",
        });
        RecarregaPreferencias();
        RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("VENDEDOR");
        RunTimeSession()->GetSession()->GetCooperador()->SetLogin(QStringLiteral("VEND"));
        InstalaVendas();
        InstalaCompras();
        m_hooks = TPedidoSaidaHandle::Hooks;
    }

    void TearDown() override
    {
        TPedidoSaidaHandle::Hooks = m_hooks;
        PedidoSaidaTest::TearDown();
    }

    // Loads the order, runs the step in a transaction, posts and applies
    // what it left and commits; the message of a refusal ("" when none).
    QString Executa(qint64 chave, const std::function<void(TPedidoSaida&)>& passo, bool aplica = true)
    {
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        const QString mensagem = MensagemDe([&] {
            TKxTransacao transacao;
            passo(pedido);
            if (!aplica) {
                transacao.Commit();
                return;
            }
            pedido.DisableValidation();
            if (pedido.IsEditing())
                pedido.Post();
            pedido.ApplyUpdates(0);
            pedido.EnableValidation();
            transacao.Commit();
        });
        return mensagem == QLatin1String("<no exception>") ? QString() : mensagem;
    }

    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {})) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << kxsql::Text(valor).trimmed();
            linhas << campos.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    qint64 ItemDoPedido(qint64 pedido)
    {
        return Valor(QStringLiteral("SELECT MIN(PK_ITEMPEDIDONOTA) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1")
                         .arg(pedido));
    }

    TPedidoSaidaHandle::THooks m_hooks;
};
