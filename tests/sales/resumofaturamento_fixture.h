#pragma once

// Outgoing notes with their items and receivable instalments, products in
// groups and a product hierarchy, for the billing summary.
#include "../receivables/crecconsultas_fixture.h"

#include <QDate>

namespace resumofaturamento_fixture {

struct TParcela {
    qint64 chave;
    qint64 nota;
    const char* valor;
    QDate vencimento;
    int empresa = 1;
    const char* descricao = "";
};

class ResumoFaturamentoTest : public crecconsultas_fixture::CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
            "MATCHING (PK_NOTASAIDASTATUS)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (4, 'Cancelada') "
            "MATCHING (PK_NOTASAIDASTATUS)",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (701, 'GRUPO A')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (702, 'GRUPO B')",
        });
    }

    void Produto(const char* chave, const char* descricao, int grupo, const QVariant& hierarquia = QVariant())
    {
        Executa(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO, FK_GRUPOPROD, "
                               "FK_PRODUTOHIERARQUIA) VALUES (:P, :D, '1', :G, :H)"),
                {{"P", QString::fromLatin1(chave)},
                 {"D", QString::fromLatin1(descricao)},
                 {"G", grupo},
                 {"H", hierarquia}});
    }

    void Hierarquia(int chave, const char* codigo, const char* descricao)
    {
        Executa(QStringLiteral("INSERT INTO PRODUTOHIERARQUIA (PK_PRODUTOHIERARQUIA, HIERARQUIA, DESCRICAO) "
                               "VALUES (:K, :H, :D)"),
                {{"K", chave}, {"H", QString::fromLatin1(codigo)}, {"D", QString::fromLatin1(descricao)}});
    }

    void Nota(qint64 nota, const char* total, int status = 2)
    {
        Executa(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, DATAGERACAO, "
                               "TIPODOCUMENTO, TOTALGERAL) VALUES (:K, :K, 10, 1, '2026-01-01', '4', :T)"),
                {{"K", nota}, {"T", QVariant::fromValue(crecconsultas_fixture::D(total))}});
        Executa(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (:K, :S)"),
                {{"K", nota}, {"S", status}});
    }

    // An item whose accounting value is the unit value times the quantity
    // unless given.
    void Item(qint64 chave, qint64 nota, const char* produto, const char* quantidade, const char* unitario,
              const char* contabil = nullptr)
    {
        using crecconsultas_fixture::D;
        const TKxDecimal valorContabil =
            contabil ? D(contabil) : (D(quantidade) * D(unitario)).Rescaled(2);
        Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                               "QUANTIDADE, VLRUNITARIO, VALORCONTABIL) VALUES (:K, :N, :P, :Q, :U, :C)"),
                {{"K", chave},
                 {"N", nota},
                 {"P", QString::fromLatin1(produto)},
                 {"Q", QVariant::fromValue(D(quantidade))},
                 {"U", QVariant::fromValue(D(unitario))},
                 {"C", QVariant::fromValue(valorContabil)}});
    }

    void Parcela(const TParcela& p)
    {
        Executa(QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, "
                               "FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTVENCIMENTO, VALORPARCELA, DESCRICAO) "
                               "VALUES (:K, :E, 10, :K, 1, 215, :N, :V, :V, :P, :D)"),
                {{"K", p.chave},
                 {"E", p.empresa},
                 {"N", p.nota},
                 {"V", p.vencimento},
                 {"P", QVariant::fromValue(crecconsultas_fixture::D(p.valor))},
                 {"D", QString::fromLatin1(p.descricao)}});
    }
};

}  // namespace resumofaturamento_fixture
