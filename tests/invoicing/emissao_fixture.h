#pragma once

// Outgoing notes ready to be issued, written straight into the tables: goods
// P1 and P2 leaving place 1 (100 units each at an average cost of 10,00),
// three instalments of a third (condition 3), each item billing an item of
// order 500, a salesman paid per note (his forecast made at billing), and
// the counter of series "1" of company 1 at 41. What a database holds that an
// issue or a cancel may touch is read back as one text (Retrato), so a test
// compares the whole before and after.
#include "lancamentos_fixture.h"

#include "faturamento.h"
#include "notasaidafacade.h"
#include "notasaidahandle.h"

#include "fintestes.h"
#include "kxmessagesink.h"
#include "movestoquedao.h"
#include "notasaida.h"
#include "selecionaimpressaonota.h"

#include <memory>

class EmissaoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        fintestes::SessaoPadrao();
        m_db.Execute({
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (14, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (141, 14, 1, 'S', 'N')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO) VALUES ('C1', 'VENDA', '1')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (3, '3X', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (31, 3, 30, 33.3333)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (32, 3, 60, 33.3333)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (33, 3, 90, 33.3334)",
            "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
            "VALUES (1, 1, '1', 41)",
            "UPDATE FATCLIFORVEND SET PAGTOCOMISSAO = '2' WHERE PK_CLIFORVEND = 20",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'R$', 'TABELA') MATCHING (PK_TABPRECO)",
        });
        for (const char* produto : {"P1", "P2"}) {
            const qint64 movimento = m_db.Connection()->NextID(QStringLiteral("FATMOVESTOQUE"), false);
            Insere(QStringLiteral("FATMOVESTOQUE"),
                   {{QStringLiteral("PK_MOVESTOQUE"), movimento},
                    {QStringLiteral("FK_LOCALESTOQUE"), 1},
                    {QStringLiteral("FK_PRODUTO"), QString::fromLatin1(produto)},
                    {QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN")},
                    {QStringLiteral("DATA"), QDateTime(QDate(2026, 1, 2), QTime(8, 0))},
                    {QStringLiteral("QUANTENTRADA"), D("100")},
                    {QStringLiteral("QUANTSAIDA"), D("0")},
                    {QStringLiteral("TIPOLANCAMENTO"), QStringLiteral("E")},
                    {QStringLiteral("VLRUNITPRODUTO"), D("10")}});
            TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, QString::fromLatin1(produto),
                                              QStringLiteral("CO"), Dec("100"), Dec("10"), movimento);
        }
        // The order the notes bill: one item per note item, 1000 units each.
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), {{QStringLiteral("PK_PEDIDONOTAIMPOSTO"), 900500}});
        Insere(QStringLiteral("PEDIDONOTA"), {{QStringLiteral("PK_PEDIDONOTA"), 500},
                                               {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 900500},
                                               {QStringLiteral("DESDOBRAMENTOIPI"), QStringLiteral("1")},
                                               {QStringLiteral("DESDOBRAMENTOSUBSTRIB"), QStringLiteral("1")},
                                               {QStringLiteral("FK_ENDCOMERCIAL"), 1001},
                                               {QStringLiteral("FK_EMPRESA"), 1},
                                               {QStringLiteral("FK_CLIFOR"), 100},
                                               {QStringLiteral("FK_OPERNOTA"), 1},
                                               {QStringLiteral("FK_CONDPAGTO"), 3},
                                               {QStringLiteral("NUMERO"), QStringLiteral("500")},
                                               {QStringLiteral("TIPODOCUMENTO"), QStringLiteral("2")}});
        Insere(QStringLiteral("PEDIDO"), {{QStringLiteral("PK_PEDIDONOTA"), 500}, {QStringLiteral("FK_INDICE"), QStringLiteral("R$")}});
        Insere(QStringLiteral("PEDIDOSAIDA"), {{QStringLiteral("PK_PEDIDONOTA"), 500},
                                                {QStringLiteral("FK_PEDIDOSAIDASTATUS"), 3},
                                                {QStringLiteral("FK_ENDENTREGA"), 1002},
                                                {QStringLiteral("FK_TABPRECO"), 1},
                                                {QStringLiteral("DATAVALIDADE"), QDate(2026, 12, 31)}});
        InstalaFaturamento();
        TNotaSaidaFacade::Hooks = {};
        m_dialogo = std::make_unique<TKxScriptedMessageSink>();
        m_dialogo->DefaultAnswer = IDNO;
    }

    void TearDown() override
    {
        SetSelecionaImpressaoNotaHook({});
        TNotaSaidaFacade::Hooks = {};
        m_dialogo.reset();
    }

    // An order item (key 5000 + the note item's key) billed by nothing yet.
    void ItemPedido(int pk)
    {
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), {{QStringLiteral("PK_PEDIDONOTAIMPOSTO"), 800000 + pk}});
        Insere(QStringLiteral("ITEMPEDIDONOTA"), {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk},
                                                   {QStringLiteral("FK_PEDIDONOTA"), 500},
                                                   {QStringLiteral("FK_PRODUTO"), QStringLiteral("P1")},
                                                   {QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN")},
                                                   {QStringLiteral("NUMEROITEM"), pk % 1000},
                                                   {QStringLiteral("FK_OPERNOTA"), 1},
                                                   {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                                                   {QStringLiteral("FK_OPERFISICA"), 14},
                                                   {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 800000 + pk},
                                                   {QStringLiteral("STATUSCALC"), QStringLiteral("N")},
                                                   {QStringLiteral("DESCZFM"), QStringLiteral("0")},
                                                   {QStringLiteral("GRUPOIMPRESSAO"), QStringLiteral("0")},
                                                   {QStringLiteral("DESCRICAO"), QStringLiteral("PARAFUSO")},
                                                   {QStringLiteral("DESCRICAORED"), QStringLiteral("PARAFUSO")},
                                                   {QStringLiteral("QUANTIDADE"), D("1000")},
                                                   {QStringLiteral("VLRUNITARIO"), D("30")}});
        Insere(QStringLiteral("ITEMPEDIDO"), {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk},
                                               {QStringLiteral("QUANTFATURADA"), D("0")}});
        Insere(QStringLiteral("ITEMPEDIDOSAIDA"), {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk}});
    }

    // A typed note (key pk) of `itens` goods items, each 2 units at 30,00
    // billing its own order item, with a salesman's commission of 3,00 per item.
    void NotaPronta(int pk, int status = 1, int itens = 2, const QVariantMap& cabecalho = {})
    {
        const TKxDecimal total = Dec("60") * TKxDecimal::FromInt(itens);
        QVariantMap colunas{{QStringLiteral("FK_CONDPAGTO"), 3},
                            {QStringLiteral("NUMERO"), QString()},
                            {QStringLiteral("TOTALGERAL"), QVariant::fromValue(total)},
                            {QStringLiteral("TOTALGERALFINANCEIRO"), QVariant::fromValue(total)}};
        for (auto it = cabecalho.constBegin(); it != cabecalho.constEnd(); ++it)
            colunas[it.key()] = it.value();
        InsereNota(pk, true, colunas, status, QDate());
        for (int i = 1; i <= itens; ++i) {
            const int item = pk * 100 + i;
            InsereItem(item, pk, true, i % 2 ? "P1" : "P2", "2", "30",
                       {{QStringLiteral("FK_OPERFISICA"), 14},
                        {QStringLiteral("FK_CFOP"), QStringLiteral("C1")},
                        {QStringLiteral("NUMEROITEM"), i},
                        {QStringLiteral("VALORCONTABIL"), D("60")}});
            ItemPedido(5000000 + item);
            Insere(QStringLiteral("ITEMPEDIDONOTALINK"), {{QStringLiteral("PK_ITEMPEDIDONOTALINK"), item},
                                                           {QStringLiteral("FK_ITEMNOTA"), item},
                                                           {QStringLiteral("FK_ITEMPEDIDO"), 5000000 + item}});
        }
        Insere(QStringLiteral("PEDIDONOTACOMISSAO"),
               {{QStringLiteral("PK_PEDIDONOTACOMISSAO"), pk},
                {QStringLiteral("FK_PEDIDONOTA"), pk},
                {QStringLiteral("FK_VENDEDOR"), 200},
                {QStringLiteral("PERCCOMISSAO"), D("5")},
                {QStringLiteral("VLRBASE"), QVariant::fromValue(total)},
                {QStringLiteral("VLRCOMISSAO"), QVariant::fromValue(Dec("3") * TKxDecimal::FromInt(itens))}});
        m_db.Execute({QStringLiteral("UPDATE NOTA SET DATAEMISSAO = NULL WHERE PK_PEDIDONOTA = %1").arg(pk)});
    }

    std::unique_ptr<TNotaSaida> Carrega(int pk)
    {
        auto nota = std::make_unique<TNotaSaida>();
        EXPECT_TRUE(nota->LoadByPk(pk));
        return nota;
    }

    // Issues through the NF-e screen's entry point, without printing.
    void Emite(TNotaSaida* nota, const QDate& data = QDate(2026, 3, 10))
    {
        TNotaSaidaFacade::FaturarComNumero(nota, QString(), QString(), QString(), -2, data, false);
    }

    QString Texto(const QString& sql, const QVariantMap& params = {})
    {
        return fintestes::Coluna(m_db.Connection(), sql, params);
    }

    // "value|value" of the note's titles in instalment order.
    QString Titulos(int nota)
    {
        QStringList valores;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT VALORPARCELA FROM FINCREC WHERE FK_ORIGEMDOC = 215 AND "
                                          "FK_ORIGEMDOCID = :N ORDER BY NUMDOCTO"),
                           {{QStringLiteral("N"), nota}}))
            valores << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
        return valores.join(QLatin1Char('|'));
    }

    // Counts and sums of every table an issue or a cancel writes, and the
    // series counters: equal texts, equal databases for what billing touches.
    QString Retrato()
    {
        static const char* const consultas[] = {
            "SELECT 'FATSERIENOTAEMPRESA', LIST(FK_SERIENOTA || '=' || COALESCE(PROXIMANOTA, -1), ',') "
            "FROM (SELECT * FROM FATSERIENOTAEMPRESA ORDER BY PK_SERIENOTAEMPRESA)",
            "SELECT 'FATNUMERONOTAUSADO', COUNT(*) FROM FATNUMERONOTAUSADO",
            "SELECT 'NOTAS', LIST(PK_PEDIDONOTA || ':' || COALESCE(NUMERO, '') || ':' || FK_NOTASAIDASTATUS || ':' || "
            "COALESCE(CAST(DATAEMISSAO AS VARCHAR(12)), '') || ':' || COALESCE(MOTIVOCANCELAMENTO, ''), ',') "
            "FROM (SELECT P.PK_PEDIDONOTA, P.NUMERO, S.FK_NOTASAIDASTATUS, N.DATAEMISSAO, P.MOTIVOCANCELAMENTO "
            "FROM PEDIDONOTA P JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA JOIN NOTASAIDA S "
            "ON S.PK_PEDIDONOTA = P.PK_PEDIDONOTA ORDER BY P.PK_PEDIDONOTA)",
            "SELECT 'FATMOVESTOQUE', COUNT(*), SUM(QUANTENTRADA), SUM(QUANTSAIDA) FROM FATMOVESTOQUE",
            "SELECT 'ITEMNOTAMOVESTOQUELINK', COUNT(*) FROM ITEMNOTAMOVESTOQUELINK",
            "SELECT 'FATPRECOMEDIO', COUNT(*), SUM(CUSTOMEDIOUNIT) FROM FATPRECOMEDIO",
            "SELECT 'FATSALDOPRODUTO', COUNT(*) FROM FATSALDOPRODUTO",
            "SELECT 'FINCREC', COUNT(*), SUM(VALORPARCELA), LIST(FK_SITUACAO, ',') FROM FINCREC",
            "SELECT 'FINCRECDOCBAIXA', COUNT(*) FROM FINCRECDOCBAIXA",
            "SELECT 'FINCPAG', COUNT(*), LIST(FK_SITUACAO, ',') FROM FINCPAG",
            "SELECT 'ITEMPEDIDO', SUM(QUANTFATURADA) FROM ITEMPEDIDO",
            "SELECT 'FATCOMISSAO', COUNT(*), SUM(VALORCREDITO) FROM FATCOMISSAO",
            "SELECT 'COMISSAO', COUNT(*) FROM COMISSAO",
            "SELECT 'IMPOSTOACUM', COUNT(*) FROM IMPOSTOACUM",
            "SELECT 'IMPOSTORETIDO', COUNT(*) FROM IMPOSTORETIDO",
            "SELECT 'IMPOSTORENDAACUM', COUNT(*) FROM IMPOSTORENDAACUM",
        };
        QStringList linhas;
        for (const char* sql : consultas) {
            try {
                for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), QString::fromLatin1(sql))) {
                    QStringList valores;
                    for (const QVariant& valor : linha)
                        valores << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor));
                    linhas << valores.join(QLatin1Char('|'));
                }
            } catch (const EKxError& erro) {
                linhas << QString::fromLatin1(sql).section(QLatin1Char('\''), 1, 1) + QStringLiteral(" ? ") + erro.Message();
            }
        }
        return linhas.join(QLatin1Char('\n'));
    }

    std::unique_ptr<TKxScriptedMessageSink> m_dialogo;
};
