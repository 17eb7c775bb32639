#pragma once

// Order 50 (released) of company 1 with item 501 of 15 P1 scheduled 10 (4
// delivered) and 5, a closed row of 3, and item 502 with one row of 2.
#include "reprogramacaoentregaitem.h"

#include "compras.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

inline TKxDecimal DecReprogramacao(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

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
            linhas->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, DecReprogramacao(quantidade));
        linhas->Post();
    }

    TKxTestDatabase m_db;
};
