#pragma once

// Sales orders on the documents' database: client 100 gets a delivery address
// in RJ, price table 1 (in index R$, prices include ICMS) is the company's default with a
// validity of 10 days, and product P1 (goods) costs 82,00 on it. The sales
// services are replaced by a recorder whose number check answers "taken" for
// the numbers in Ocupados.
#include "documentos_fixture.h"

#include "itemprogramacaoentrega.h"
#include "itempedidosaida.h"
#include "pedidosaida.h"
#include "pedidosaidaservicos.h"

#include <QSet>

struct TServicosGravados {
    int Mensagens = 0;
    int Programacoes = 0;
    QStringList NumerosConsultados;
    QSet<QString> Ocupados;
    QVector<QPair<qint64, TKxDecimal>> Creditos;
    QString RecusaCredito;
};

class TServicosTeste final : public TPedidoSaidaServicos {
public:
    explicit TServicosTeste(TServicosGravados* gravados)
        : m_gravados(gravados)
    {
    }
    void GeraMensagensAutomaticas(TPedidoSaida&, bool) override { ++m_gravados->Mensagens; }
    bool NumeroPedidoDisponivel(const QString& numero, int) override
    {
        m_gravados->NumerosConsultados << numero;
        return !m_gravados->Ocupados.contains(numero);
    }
    // As the sales area does: one row of the item's whole quantity.
    void AjustaProgramacaoEntrega(TItemPedidoSaida& item) override
    {
        ++m_gravados->Programacoes;
        TItemProgramacaoEntrega* programacao = item.GetProgramacaoEntrega();
        programacao->Append();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade,
                                     item.GetFieldAsDecimal(TItemPedidoNota::quantidade));
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                        QDateTime(GetDefaultConnection()->DATE().addDays(5), QTime()));
        programacao->Post();
    }

private:
    TServicosGravados* m_gravados;
};

class TCreditoTeste final : public TLimiteCreditoServico {
public:
    explicit TCreditoTeste(TServicosGravados* gravados)
        : m_gravados(gravados)
    {
    }
    void VerificaLimiteCredito(int, qint64 cliente, const TKxDecimal& total) override
    {
        m_gravados->Creditos.append({cliente, total});
        if (!m_gravados->RecusaCredito.isEmpty())
            throw EKxError(m_gravados->RecusaCredito);
    }

private:
    TServicosGravados* m_gravados;
};

class PedidoSaidaTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO, ICMSINCLUSO) VALUES (1, 'R$', 'TABELA', '1') MATCHING (PK_TABPRECO)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('P1', 'PRODUTO UM', 'P UM', 'P', '1')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 1, 'P1', 82)",
            "UPDATE FATPREFERENCIA SET FK_TABPRECO = 1, QTDDIASVALIDADEPEDVENDA = 10",
            // The item's fiscal formula comes from the operation's default automation.
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
            "VALUES (1, 1, 'M1', 'M1')",
        });
        RecarregaPreferencias();
        InstalaPedidoSaidaServicos(std::make_unique<TServicosTeste>(&m_servicos));
        InstalaLimiteCreditoServico(std::make_unique<TCreditoTeste>(&m_servicos));
    }

    void TearDown() override
    {
        InstalaPedidoSaidaServicos(nullptr);
        InstalaLimiteCreditoServico(nullptr);
    }

    void RecarregaPreferencias() { RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1); }

    void Preferencia(const QString& atribuicao)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET ") + atribuicao});
        RecarregaPreferencias();
    }

    // A new order of client 100 with one item of P1, not yet saved.
    void NovoPedido(TPedidoSaida& pedido, const char* tipo = "2")
    {
        NovoCabecalho(pedido);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QString::fromLatin1(tipo));
        NovoItem(pedido, "P1", "2", "82");
    }

    // A saved order in the given status; its key.
    qint64 PedidoSalvo(int status, const char* tipo = "2")
    {
        TPedidoSaida pedido;
        NovoPedido(pedido, tipo);
        Salva(pedido);
        const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                          .arg(status)
                          .arg(chave)});
        return chave;
    }

    int StatusGravado(qint64 chave)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            m_db.Connection(),
            QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = ") + QString::number(chave),
            {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toInt();
    }

    TServicosGravados m_servicos;
};
