#pragma once

// Incoming notes written straight into the tables and received through the
// facade: supplier 300, places 1 "DEPOSITO" of company 1 with physical
// operation 13 bringing goods into it, CFOP C1 carrying the cost into the
// average price, products P1 and P2 kept in UN and LOTE lot-controlled, a
// purchase operation generating finance (31), a condition of two halves at 30
// and 60 days (2), the finance preference's creditor 50 for IR and ISS, and
// series "E" numbered by the company from 41.
#include "lancamentos_fixture.h"

#include "faturamento.h"
#include "notaentrada.h"
#include "notaentradafacade.h"
#include "notaentradahandle.h"

#include "estoque.h"
#include "fintestes.h"
#include "kxmessagesink.h"

#include <memory>

class NotaEntradaTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        fintestes::SessaoPadrao();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (300, 'FORNECEDOR', '1', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (3001, 300, 1, '1', '1', 'RUA DO FORNECEDOR', 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (50, 'RECEITA', '1')",
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "CALCULONFREF, PROGRAMAVENCTO, DIAFIXO) VALUES (1, 1, 2, 50, 'E', 'D', 20)",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "CALCULONFREF, PROGRAMAVENCTO, DIAFIXO) VALUES (2, 1, 7, 50, 'E', 'D', 20)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (13, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (131, 13, 1, 'E', 'N')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO, OPERCOMPRAVENDA) "
            "VALUES ('C1', 'COMPRA', '1', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, CONTROLELOTE) "
            "VALUES ('LOTE', 'VACINA', 'UN', '1')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, COMPRA) VALUES (31, 'COMPRA', '1', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (2, '30/60', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (21, 2, 30, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (22, 2, 60, 50)",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('E', 'ENTRADA', '1')",
            "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
            "VALUES (1, 1, 'E', 41)",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        InstalaFaturamento();
        m_sink = std::make_unique<TKxScriptedMessageSink>();
    }

    // A purchase of supplier 300 under operation 31 and condition 2, entered
    // on 10/03/2026, with `itens` items of P1 (quantity 2) adding up to `total`.
    void Compra(int pk, const char* total = "1000", const QVariantMap& imposto = {}, const QVariantMap& cabecalho = {},
                const char* produto = "P1")
    {
        QVariantMap pn{{QStringLiteral("FK_CLIFOR"), 300},
                       {QStringLiteral("FK_ENDCOMERCIAL"), 3001},
                       {QStringLiteral("FK_OPERNOTA"), 31},
                       {QStringLiteral("FK_CONDPAGTO"), 2},
                       {QStringLiteral("NUMERO"), QStringLiteral("%1").arg(pk, 6, 10, QLatin1Char('0'))},
                       {QStringLiteral("TOTALGERAL"), D(total)},
                       {QStringLiteral("TOTALPRODUTO"), D(total)},
                       {QStringLiteral("TOTALGERALFINANCEIRO"), D(total)}};
        for (auto it = cabecalho.constBegin(); it != cabecalho.constEnd(); ++it)
            pn[it.key()] = it.value();
        InsereNota(pk, false, pn, 1, QDate(2026, 3, 10), imposto);
        const TKxDecimal unitario = Dec(total).Dividido(Dec("2"), 4);
        InsereItem(pk * 10 + 1, pk, false, produto, "2", unitario.ToString().toLatin1().constData(),
                   {{QStringLiteral("FK_OPERFISICA"), 13},
                    {QStringLiteral("FK_CFOP"), QStringLiteral("C1")},
                    {QStringLiteral("FK_OPERNOTA"), 31},
                    {QStringLiteral("VALORCONTABIL"), D(total)}});
    }

    std::unique_ptr<TNotaEntrada> Carrega(int pk)
    {
        auto nota = std::make_unique<TNotaEntrada>();
        EXPECT_TRUE(nota->LoadByPk(pk));
        return nota;
    }

    int Status(int pk)
    {
        return int(Valor(QStringLiteral("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA WHERE PK_PEDIDONOTA = :N"),
                         {{QStringLiteral("N"), pk}}));
    }

    TKxDecimal Saldo(const char* produto)
    {
        return TEstoque::SaldoProduto(QString::fromLatin1(produto), 1, QDate(2030, 1, 1));
    }

    // "value|value" of the supplier's titles of the note, in instalment order.
    QString TitulosFornecedor(int nota)
    {
        QStringList valores;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT VALORPARCELA FROM FINCPAG WHERE FK_ORIGEMDOC = 220 AND "
                                          "FK_ORIGEMDOCID = :N AND FK_CLIFOR = 300 ORDER BY NUMDOCTO"),
                           {{QStringLiteral("N"), nota}}))
            valores << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
        return valores.join(QLatin1Char('|'));
    }

    // What a receipt or cancel may write, summed: a failed one must leave
    // every figure as it was.
    QStringList Retrato()
    {
        const char* consultas[] = {
            "SELECT COUNT(*) || '/' || COALESCE(SUM(QUANTENTRADA), 0) FROM FATMOVESTOQUE",
            "SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK",
            "SELECT COUNT(*) || '/' || COALESCE(SUM(PRECOTOTAL), 0) FROM FATPRECOMEDIO",
            "SELECT COUNT(*) || '/' || COALESCE(SUM(VALORPARCELA), 0) || '/' || COALESCE(SUM(FK_SITUACAO), 0) "
            "FROM FINCPAG",
            "SELECT COUNT(*) || '/' || COALESCE(SUM(VALOR), 0) FROM FINCPAGIMPOSTO",
            "SELECT COUNT(*) || '/' || COALESCE(SUM(VALORRATEIO), 0) FROM FINCPAGAPROPRATEIO",
            "SELECT COUNT(*) FROM FINCPAGDOCBAIXA",
            "SELECT LIST(PK_PEDIDONOTA || ':' || COALESCE(FK_NOTAENTRADASTATUS, 0) || ':' || COALESCE(NUMERODI, '')) "
            "FROM NOTAENTRADA",
            "SELECT LIST(PK_PEDIDONOTA || ':' || NUMERO) FROM PEDIDONOTA",
            "SELECT LIST(FK_SERIENOTA || ':' || PROXIMANOTA) FROM FATSERIENOTAEMPRESA",
            "SELECT COUNT(*) FROM FATNUMERONOTAUSADO",
            "SELECT COUNT(*) FROM IMPOSTOACUM",
            "SELECT COUNT(*) FROM FATFORNECEDORPRODUTO",
        };
        QStringList retrato;
        for (const char* consulta : consultas)
            retrato << fintestes::Coluna(m_db.Connection(), QString::fromLatin1(consulta));
        return retrato;
    }

    std::unique_ptr<TKxScriptedMessageSink> m_sink;
};
