#pragma once

// A database with company 1 as the session company and the registers an
// order/note points to: client 100 with a commercial address in RJ, an
// operation that generates finance (1) and one that needs no items (2), a
// customizable payment condition (5) and a plain one (1), a fiscal formula
// whose appropriation allows cost centres 10 and 11 (not 12), and a seller.
#include "calculoimpostositem.h"
#include "itempedidonota.h"
#include "pedidonota.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const TKxDecimal& value, std::ostream* os)
{
    *os << value.ToString().toStdString();
}

// The message of the EKxError the action raises ("<no exception>" when none).
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

inline TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// A tax engine that computes no tax: documents recompute their totals when
// saved, and a test that is not about taxes needs an engine all the same.
class TCalculoSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

class DocumentosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, PERCENCARGO) "
            "VALUES (100, 'CLIENTE', '1', 'J', 2.5)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO) VALUES (20, 200, 3)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO) VALUES (1, 'VENDA', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPLICMS) VALUES (2, 'COMPLEMENTO ICMS', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (5, 'CUSTOMIZADA', 5)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'VENDAS')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (10, 'LOJA')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (11, 'FABRICA')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (12, 'OUTRO')",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 7, 10)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 7, 11)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('M1', 'VENDA', 7)",
            // Totals are recomputed at the save, not after each item.
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
        });
        RunTimeSession()->SetCompany(1);
        // The session keeps the preferences it read; each test reads them from its own database.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabricaDocumentos = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TCalculoSemImpostos>(); });
    }

    // After the tests' own TearDown, which may have put back this fixture's engine.
    ~DocumentosTest() override { TCalculoImpostosItem::InstalaFabrica(m_fabricaDocumentos); }

    // A new document of client 100 with the given operation and condition.
    void NovoCabecalho(TPedidoNota& pedido, int operacao = 1, int condicao = 1)
    {
        pedido.LoadByPk(-1);
        pedido.Append();
        pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
        pedido.SetFieldAsInteger(TPedidoNota::fk_condPagto, condicao);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QStringLiteral("2"));
    }

    // One item of quantity and price, with every column the item requires.
    void NovoItem(TPedidoNota& pedido, const char* produto, const char* quantidade, const char* unitario)
    {
        TItemPedidoNota* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(produto));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("Produto ") + QString::fromLatin1(produto));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QString::fromLatin1(produto));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(unitario));
        item->SetFieldDecimal(TItemPedidoNota::totalBruto, Dec(quantidade) * Dec(unitario));
        item->Post();
    }

    // Start a transaction, post, apply, commit; the guard rolls back on failure.
    static void Salva(TPedidoNota& pedido)
    {
        TKxTransacao transacao;
        pedido.Post();
        pedido.ApplyUpdates(0);
        transacao.Commit();
    }

    qint64 Conta(const QString& tabela)
    {
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + tabela, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabricaDocumentos;
};
