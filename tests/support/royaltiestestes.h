/*
 * Two helpers that fill a test database with plain SQL. Cadastros writes the fixed operations,
 * licensors, payment condition and royalty rates once. Nota writes one outgoing note with a single
 * item on each call. Nota's default operation 9101 is the sale operation Cadastros creates, so
 * Cadastros runs first. Each note needs a key of its own, because that key is shared by all four
 * of the note's rows.
 */
#pragma once

// Sales of licensed products written with plain SQL as the invoicing writes
// them: an operation of sale (1) and of return (2), licensors 80 and 81 with
// payment condition 7 (30 days), products "P1" (80 at 10 %, PIS 1,65 %,
// COFINS 7,6 %) and "P2" (80 at 5 % and 81 at 2 %).
#include "testdatabase.h"

#include <QDate>
#include <QString>

namespace royaltiestestes {

// Licensor 80 also gets a REFERENCIA while 81 gets none; both use condition 7, whose single
// installment is 100 % at 30 days.
inline void Cadastros(TKxTestDatabase& db)
{
    // The two sequences restart at 100, so keys they hand out after this stay clear of the
    // explicit keys 1 to 3 written here.
    db.Execute({
        "INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Venda, Devolucao) VALUES (9101, 'VENDA', '1', '0')",
        "INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Venda, Devolucao) VALUES (9102, 'DEVOLUCAO', '0', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, RECEITADESPESA, REFERENCIA) "
        "VALUES (80, 'EDITORA UM', '1', 'D', 'REF-EDITORA-UM-LONGA')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, RECEITADESPESA) VALUES (81, 'AUTOR DOIS', '1', 'D')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (7, '30 DIAS')",
        "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (71, 7, 30, 100)",
        "INSERT INTO ROYALTIESFORNECEDORES (PK_ROYALTIESFORNECEDORES, FK_CLIFOR, FK_CONDPAGTO) VALUES (1, 80, 7)",
        "INSERT INTO ROYALTIESFORNECEDORES (PK_ROYALTIESFORNECEDORES, FK_CLIFOR, FK_CONDPAGTO) VALUES (2, 81, 7)",
        "INSERT INTO PRODUTOROYALTIES (PK_PRODUTOROYALTIES, FK_PRODUTO, FK_CLIFOR, PERCENTUAL, ALIQPIS, ALIQCOFINS) "
        "VALUES (1, 'P1', 80, 10, 1.65, 7.6)",
        "INSERT INTO PRODUTOROYALTIES (PK_PRODUTOROYALTIES, FK_PRODUTO, FK_CLIFOR, PERCENTUAL, ALIQPIS, ALIQCOFINS) "
        "VALUES (2, 'P2', 80, 5, 0, 0)",
        "INSERT INTO PRODUTOROYALTIES (PK_PRODUTOROYALTIES, FK_PRODUTO, FK_CLIFOR, PERCENTUAL, ALIQPIS, ALIQCOFINS) "
        "VALUES (3, 'P2', 81, 2, 0, 0)",
        "ALTER SEQUENCE ROYALTIESFORNECEDORES RESTART WITH 100",
        "ALTER SEQUENCE PRODUTOROYALTIES RESTART WITH 100",
    });
}

// An issued outgoing note of company 1 (status 2) dated `data` (emission and
// generation) with one item.
inline void Nota(TKxTestDatabase& db, int chave, const QDate& data, const char* produto, const char* descricao,
                 const char* quantidade, const char* bruto, const char* aliqIcms, int operacao = 9101,
                 int status = 2)
{
    // Generation and emission both get this yyyy-MM-dd text, quoted in the SQL.
    const QString dia = data.toString(Qt::ISODate);
    // chave keys PEDIDONOTA, NOTA, NOTASAIDA and the item alike. Quantity, gross value and ICMS
    // rate go in unquoted, so they must be SQL numeric literals such as "2" or "10.50". The gross
    // value (%5) also fills valorContabil.
    db.Execute({
        QStringLiteral("INSERT INTO PEDIDONOTA (PK_PedidoNota, fk_empresa, fk_operNota, dataGeracao) "
                       "VALUES (%1, 1, %2, '%3')")
            .arg(chave)
            .arg(operacao)
            .arg(dia),
        QStringLiteral("INSERT INTO NOTA (PK_PedidoNota, dataEmissao) VALUES (%1, '%2')").arg(chave).arg(dia),
        QStringLiteral("INSERT INTO NOTASAIDA (PK_PedidoNota, fk_notaSaidaStatus) VALUES (%1, %2)").arg(chave).arg(status),
        QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ItemPedidoNota, FK_PedidoNota, fk_produto, descricao, quantidade, "
                       "totalBruto, valorContabil, aliqICMS) VALUES (%1, %1, '%2', '%3', %4, %5, %5, %6)")
            .arg(chave)
            .arg(QString::fromLatin1(produto))
            .arg(QString::fromLatin1(descricao))
            .arg(QString::fromLatin1(quantidade))
            .arg(QString::fromLatin1(bruto))
            .arg(QString::fromLatin1(aliqIcms)),
    });
}

}  // namespace royaltiestestes
