// What a note's goods post to stock: the unit cost each movement carries into
// the average cost, transfers between places, the refusals that leave
// nothing behind, the goods lying with a processor and the exclusive lock of
// a series.
#include "lancamentos_fixture.h"

#include "arquivoexclusivo.h"
#include "notahandle.h"

#include "estoque.h"
#include "itemnota.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "notaentrada.h"
#include "notasaida.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Places 1 "DEPOSITO" and 2 "LOJA" of company 1; operation 14 takes goods
// out of 1, 13 brings them into 1. CFOP C1 carries the cost into the average
// price, C0 does not. P1 and P2 are kept in UN, LOTE is lot-controlled.
class NotaEstoqueTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (14, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (13, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (141, 14, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (131, 13, 1, 'E', 'N')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO) VALUES ('C1', 'COM CUSTO', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO) VALUES ('C0', 'SEM CUSTO', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, PRODUTOSERVICO) "
            "VALUES ('SERV', 'MONTAGEM', 'UN', 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, CONTROLELOTE) "
            "VALUES ('LOTE', 'VACINA', 'UN', '1')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 6) MATCHING (PK_UNIDADEFISICA)",
        });
    }

    // A goods item leaving through operation 14 under CFOP C1.
    void Item(int pk, int nota, const char* produto, const char* quantidade, const char* unitario,
              QVariantMap item = {}, const QVariantMap& itemNota = {}, const QVariantMap& imposto = {},
              bool saida = true)
    {
        if (!item.contains(QStringLiteral("FK_OPERFISICA")))
            item[QStringLiteral("FK_OPERFISICA")] = saida ? 14 : 13;
        if (!item.contains(QStringLiteral("FK_CFOP")))
            item[QStringLiteral("FK_CFOP")] = QStringLiteral("C1");
        InsereItem(pk, nota, saida, produto, quantidade, unitario, item, itemNota, imposto);
    }

    void Posta(TNota& nota, bool estorno = false)
    {
        TKxTransacao transacao;
        if (estorno)
            TNotaHandle::EstornaEstoque(&nota);
        else
            TNotaHandle::MovimentaEstoque(&nota);
        transacao.Commit();
    }

    // The unit value and quantities of the item's movements, as "value/entry/exit@place" lines.
    QStringList Movimentos(int item)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT M.VLRUNITPRODUTO, M.QUANTENTRADA, M.QUANTSAIDA, M.FK_LOCALESTOQUE "
                                          "FROM FATMOVESTOQUE M INNER JOIN ITEMNOTAMOVESTOQUELINK L "
                                          "ON L.FK_MOVESTOQUE = M.PK_MOVESTOQUE WHERE L.FK_ITEMNOTA = :ITEM "
                                          "ORDER BY M.PK_MOVESTOQUE"),
                           {{QStringLiteral("ITEM"), item}})) {
            TKxDecimal valor, entrada, saida;
            TKxDecimal::TryParse(linha[0].toString(), &valor);
            TKxDecimal::TryParse(linha[1].toString(), &entrada);
            TKxDecimal::TryParse(linha[2].toString(), &saida);
            linhas << QStringLiteral("%1/%2/%3@%4")
                          .arg(valor.Rescaled(2).ToString(), entrada.Rescaled(0).ToString(),
                               saida.Rescaled(0).ToString(), linha[3].toString());
        }
        return linhas;
    }

    TKxDecimal Saldo(const char* produto, int local)
    {
        return TEstoque::SaldoProduto(QString::fromLatin1(produto), local, QDate(2030, 1, 1));
    }

    void Entrada(const char* produto, int local, const char* quantidade)
    {
        Insere(QStringLiteral("FATMOVESTOQUE"),
               {{QStringLiteral("PK_MOVESTOQUE"), m_db.Connection()->NextID(QStringLiteral("FATMOVESTOQUE"), false)},
                {QStringLiteral("FK_LOCALESTOQUE"), local},
                {QStringLiteral("FK_PRODUTO"), QString::fromLatin1(produto)},
                {QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN")},
                {QStringLiteral("DATA"), QDateTime(QDate(2026, 1, 2), QTime(8, 0))},
                {QStringLiteral("QUANTENTRADA"), D(quantidade)},
                {QStringLiteral("QUANTSAIDA"), D("0")},
                {QStringLiteral("TIPOLANCAMENTO"), QStringLiteral("E")},
                {QStringLiteral("VLRUNITPRODUTO"), D("10")}});
    }
};

TEST_F(NotaEstoqueTest, UnitCostOfEachItemInTheStockUnit)
{
    struct Caso {
        int Item;
        const char* Nome;
        const char* Produto;
        const char* Quantidade;
        const char* Unitario;
        QVariantMap ColunasItem;
        QVariantMap ColunasItemNota;
        QVariantMap Imposto;
        const char* Esperado;
    };
    const QVector<Caso> casos = {
        {50101, "plain", "P1", "2", "10", {}, {}, {}, "10.00/0/2@1"},
        {50102, "10% discount", "P1", "2", "10", {{"PERCDESCONTO", D("10")}}, {}, {}, "9.00/0/2@1"},
        // Two boxes of 6 at 30,00 are 12 units at 5,00.
        {50103, "other unit", "P1", "2", "30", {{"FK_UNIDADEFISICA", "CX"}}, {{"QTDCONVREAL", D("12")}}, {},
         "5.00/0/12@1"},
        {50104, "freight, insurance and other expenses per unit", "P2", "2", "10",
         {{"VLRFRETE", D("4")}, {"VLRSEGURO", D("1")}, {"VLROUTRASDESP", D("1")}}, {}, {}, "13.00/0/2@1"},
        {50105, "import tax and customs fee per unit", "P2", "4", "10", {{"TXSISCOMEX", D("2")}}, {},
         {{"VLRII", D("6")}}, "12.00/0/4@1"},
        {50106, "CFOP that keeps the cost out of the average", "P2", "2", "10", {{"FK_CFOP", "C0"}}, {}, {},
         "0.00/0/2@1"},
    };
    InsereNota(501, true);
    for (const Caso& caso : casos)
        Item(caso.Item, 501, caso.Produto, caso.Quantidade, caso.Unitario, caso.ColunasItem, caso.ColunasItemNota,
             caso.Imposto);
    // A service moves nothing.
    Item(50107, 501, "SERV", "1", "50");
    TNotaSaida nota;
    nota.LoadByPk(501);
    Posta(nota);
    for (const Caso& caso : casos)
        EXPECT_EQ(Movimentos(caso.Item), QStringList{QString::fromLatin1(caso.Esperado)}) << caso.Nome;
    EXPECT_TRUE(Movimentos(50107).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE M WHERE M.DESCRICAO = 'NOTA FISCAL DE SAIDA'")),
              6);
}

TEST_F(NotaEstoqueTest, UnitCostLessIcmsOnlyWithoutStUnlessThePreferenceSaysSo)
{
    struct Caso {
        const char* Nome;
        const char* DeduzComSt;
        const char* Subst;
        const char* Esperado;
    };
    const Caso casos[] = {
        {"no ST", "0", "0", "8.20/0/2@1"},
        {"ST, not deducted", "0", "1", "10.00/0/2@1"},
        {"ST, deducted all the same", "1", "1", "8.20/0/2@1"},
    };
    int nota = 510;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET CUSTODEDUZICMS = '1', DEDUZICMSHOUVERST = '%1'")
                          .arg(QLatin1String(caso.DeduzComSt))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        ++nota;
        InsereNota(nota, true);
        Item(nota * 100 + 1, nota, "P1", "2", "10", {}, {},
             {{"VLRICMS", D("3.60")}, {"VLRSUBST", D(caso.Subst)}});
        TNotaSaida objeto;
        objeto.LoadByPk(nota);
        Posta(objeto);
        EXPECT_EQ(Movimentos(nota * 100 + 1), QStringList{QString::fromLatin1(caso.Esperado)});
    }
}

// An import note takes the ICMS out of the cost and adds PIS and COFINS on
// their base; its freight stays out only when the note came from its XML.
TEST_F(NotaEstoqueTest, UnitCostOfAnImportNote)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, NOTAIMPORTACAO) VALUES (12, 'IMPORTACAO', '1')"});
    struct Caso {
        const char* Nome;
        int Operacao;
        const char* ImportXml;
        const char* Esperado;
    };
    // 2 at 10,00: ICMS 3,60 (1,80 a unit), PIS 2% and COFINS 8% over a base
    // of 20,00 (1,00 a unit), freight 2,00 (1,00 a unit).
    const Caso casos[] = {
        {"import typed by hand", 12, "0", "10.20/2/0@1"},
        {"import read from its XML", 12, "1", "9.20/2/0@1"},
        {"ordinary purchase", 1, "1", "11.00/2/0@1"},
    };
    int pk = 530;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ++pk;
        InsereNota(pk, false, {{"FK_OPERNOTA", caso.Operacao}}, 3);
        m_db.Execute({QStringLiteral("UPDATE NOTAENTRADA SET IMPORTXML = '%1' WHERE PK_PEDIDONOTA = %2")
                          .arg(QLatin1String(caso.ImportXml))
                          .arg(pk)});
        Item(pk * 100 + 1, pk, "P1", "2", "10",
             {{"FK_OPERNOTA", caso.Operacao}, {"VLRFRETE", D("2")}, {"ALIQPIS", D("2")}, {"ALIQCOFINS", D("8")}}, {},
             {{"VLRICMS", D("3.60")}, {"BASEPIS", D("20")}}, false);
        TNotaEntrada nota;
        nota.LoadByPk(pk);
        Posta(nota);
        EXPECT_EQ(Movimentos(pk * 100 + 1), QStringList{QString::fromLatin1(caso.Esperado)});
    }

    // A company under real profit with the preference takes the same 1,00 of
    // PIS and COFINS out of an ordinary purchase: 10,00 + 1,00 freight - 1,00.
    m_db.Execute({"UPDATE ALLEMPRESAS SET TIPOLUCRO = '0' WHERE PK_EMPRESAS = 1",
                  "UPDATE FATPREFERENCIA SET DEDUZPISCOFINSCUSTO = '1'"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    InsereNota(539, false, {}, 3);
    Item(53901, 539, "P1", "2", "10", {{"VLRFRETE", D("2")}, {"ALIQPIS", D("2")}, {"ALIQCOFINS", D("8")}}, {},
         {{"VLRICMS", D("3.60")}, {"BASEPIS", D("20")}}, false);
    TNotaEntrada nota;
    nota.LoadByPk(539);
    Posta(nota);
    EXPECT_EQ(Movimentos(53901), QStringList{QStringLiteral("10.00/2/0@1")});
}

TEST_F(NotaEstoqueTest, BeneficiationCostSharedByQuantity)
{
    // 40,00 over 3 and 1 units: 30,00 / 3 and 10,00 / 1, 10,00 more per unit each.
    m_db.Execute({"UPDATE FATPREFERENCIA SET RATEIODESPESAS = '2'"});
    InsereNota(520, true, {{"VLRCUSTOBENEFICIAMENTO", D("40")}});
    Item(52001, 520, "P1", "3", "10");
    Item(52002, 520, "P2", "1", "20");
    Item(52003, 520, "SERV", "5", "1");
    TNotaSaida nota;
    nota.LoadByPk(520);
    Posta(nota);
    EXPECT_EQ(Movimentos(52001), QStringList{"20.00/0/3@1"});
    EXPECT_EQ(Movimentos(52002), QStringList{"30.00/0/1@1"});
}

TEST_F(NotaEstoqueTest, RefusalsNameNoteAndItemAndLeaveNothingWritten)
{
    struct Caso {
        const char* Nome;
        const char* Produto;
        QVariantMap ColunasItemNota;
        QVariantMap Cabecalho;
        const char* Mensagem;
    };
    const QVector<Caso> casos = {
        {"no converted quantity", "P2", {{"QTDCONVREAL", D("0")}}, {},
         "-Não é possível movimentar o estoque da nota 531, item 2: a quantidade na unidade de estoque do "
         "produto P2 é zero."},
        {"zero apportionment base", "P2", {}, {{"VLRCUSTOBENEFICIAMENTO", D("40")}, {"TOTALPRODUTO", D("0")}},
         "-Não é possível ratear o custo de beneficiamento da nota 532, item 1: a base do rateio ou a "
         "quantidade do item é zero."},
    };
    int nota = 530;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ++nota;
        InsereNota(nota, true, caso.Cabecalho);
        Item(nota * 100 + 1, nota, "P1", "1", "10");
        Item(nota * 100 + 2, nota, caso.Produto, "1", "10", {}, caso.ColunasItemNota);
        TNotaSaida objeto;
        objeto.LoadByPk(nota);
        EXPECT_EQ(MensagemDe([&] { Posta(objeto); }), QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK")), 0);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO")), 0);
    }
}

TEST_F(NotaEstoqueTest, ReversalMovesTheGoodsBackAndDeletionRemovesThem)
{
    Entrada("P1", 1, "10");
    InsereNota(540, true);
    Item(54001, 540, "P1", "4", "10");
    TNotaSaida nota;
    nota.LoadByPk(540);
    Posta(nota);
    EXPECT_EQ(Saldo("P1", 1), Dec("6"));
    Posta(nota, true);
    EXPECT_EQ(Saldo("P1", 1), Dec("10"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE DESCRICAO = "
                                   "'NOTA FISCAL DE SAIDA - [ESTORNO]' AND QUANTENTRADA = 4")),
              1);
    // The reversal of a sale posts its cost as "DV".
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO WHERE TIPO = 'DV'")), 1);

    {
        TKxTransacao transacao;
        TNotaHandle::ExcluiMovimentosEstoque(&nota);
        transacao.Commit();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK")), 0);
    EXPECT_EQ(Saldo("P1", 1), Dec("10"));
}

TEST_F(NotaEstoqueTest, TransferPostedAndReversedLeavesBothPlacesAsTheyWere)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET UTILIZALOCALORIGDESTESTQ = '1'",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, TRANSFERENCIA) VALUES (9, 'TRANSF', '1')"});
    Entrada("P1", 1, "10");
    Entrada("P1", 2, "1");
    InsereNota(550, true, {{"FK_OPERNOTA", 9}});
    Item(55001, 550, "P1", "3", "99", {}, {{"FK_LOCALESTQORIG", 1}, {"FK_LOCALESTQDEST", 2}});
    TNotaSaida nota;
    nota.LoadByPk(550);

    Posta(nota);
    EXPECT_EQ(Saldo("P1", 1), Dec("7"));
    EXPECT_EQ(Saldo("P1", 2), Dec("4"));
    // Two movements, valued at the average cost whatever the note's price.
    const QStringList movimentos = Movimentos(55001);
    ASSERT_EQ(movimentos.size(), 2);
    EXPECT_FALSE(movimentos[0].startsWith(QStringLiteral("99")));

    Posta(nota, true);
    EXPECT_EQ(Saldo("P1", 1), Dec("10"));
    EXPECT_EQ(Saldo("P1", 2), Dec("1"));
}

TEST_F(NotaEstoqueTest, GoodsWithAProcessorFollowTheNoteAndItsReversal)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO, OPERACAOBENEF) "
                  "VALUES (8, 'REMESSA BENEF', '1', '1')"});
    InsereNota(560, true, {{"FK_OPERNOTA", 8}});
    Item(56001, 560, "P1", "5", "10");
    TNotaSaida nota;
    nota.LoadByPk(560);
    {
        TKxTransacao transacao;
        TNotaHandle::AtualizaSaldoTerceiros(&nota);
        transacao.Commit();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT SALDO FROM SALDOESTQTERCEIRO WHERE FK_CLIFOR = 100 AND FK_PRODUTO = 'P1' "
                                   "AND FK_ITEMPEDIDONOTA = 56001")),
              5);

    // 2 of them come back on an incoming note, and its reversal puts them back.
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO, OPERACAOBENEF) "
                  "VALUES (10, 'RETORNO BENEF', '1', '2')"});
    InsereNota(565, false, {{"FK_OPERNOTA", 10}}, 3);
    Item(56501, 565, "P1", "2", "10", {}, {}, {}, false);
    Insere(QStringLiteral("ITEMNOTALINK"), {{"PK_ITEMNOTALINK", 1}, {"FK_ITEMNOTA", 56501}, {"FK_ITEMNOTADEST", 56001},
                                            {"QUANTIDADE", D("2")}});
    TNotaEntrada retorno;
    retorno.LoadByPk(565);
    auto saldo = [&] { return Valor(QStringLiteral("SELECT SALDO FROM SALDOESTQTERCEIRO WHERE FK_ITEMPEDIDONOTA = 56001")); };
    TNotaHandle::AtualizaSaldoTerceiros(&retorno);
    EXPECT_EQ(saldo(), 3);
    TNotaHandle::EstornaSaldoTerceiros(&retorno);
    EXPECT_EQ(saldo(), 5);
    {
        TKxTransacao transacao;
        TNotaHandle::EstornaSaldoTerceiros(&nota);
        transacao.Commit();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SALDOESTQTERCEIRO")), 0);
    // A reversal whose balance row is gone cannot give back what it does not find.
    EXPECT_EQ(MensagemDe([&] { TNotaHandle::EstornaSaldoTerceiros(&nota); }),
              QStringLiteral("-O saldo de terceiros da nota 560, item 1 não foi encontrado."));
}

// Operation 15 sends goods to a processor: out of place 1 into place 2,
// which holds what lies with third parties. Transformed material coming back
// takes the raw material out of place 2 at the price it was sent for.
TEST_F(NotaEstoqueTest, TransformedMaterialBackFromAProcessorLeavesThePlaceOfThirdParties)
{
    m_db.Execute({"INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (15, 'REMESSA', 1)",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (151, 15, 1, 'S', 'N')",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (152, 15, 2, 'E', 'N')",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO, OPERACAOBENEF) "
                  "VALUES (10, 'RETORNO BENEF', '1', '2')"});
    struct Caso {
        const char* Nome;
        const char* ProdutoEnviado;
        bool Transformado;
        QStringList Movimentos; // of the returning item
    };
    const Caso casos[] = {
        {"transformed goods", "P1", true, {QStringLiteral("10.00/0/2@2")}},
        {"goods returned as they went", "P1", false, {}},
        {"a service sent moves nothing", "SERV", true, {}},
    };
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        chave += 10;
        const int enviada = 560 + chave, retorno = 565 + chave;
        InsereNota(enviada, true);
        Item(enviada * 100 + 1, enviada, caso.ProdutoEnviado, "5", "10", {{"FK_OPERFISICA", 15}});
        InsereNota(retorno, false, {{"FK_OPERNOTA", 10}}, 3);
        Item(retorno * 100 + 1, retorno, "P2", "2", "30", {{"FK_OPERNOTA", 10}}, {}, {}, false);
        Insere(QStringLiteral("ITEMNOTALINK"),
               {{"PK_ITEMNOTALINK", chave}, {"FK_ITEMNOTA", retorno * 100 + 1}, {"FK_ITEMNOTADEST", enviada * 100 + 1},
                {"QUANTIDADE", D("2")}, {"MATERIALTRANSFORMADO", caso.Transformado ? "1" : "0"}});
        TNotaEntrada nota;
        nota.LoadByPk(retorno);
        TNotaHandle::TNotasReferenciadas lista;
        TNotaHandle::GetNotasReferenciadas(&nota, [] { return std::make_unique<TNotaSaida>(); }, lista);
        ASSERT_EQ(lista.size(), 1u);
        {
            TKxTransacao transacao;
            TNotaHandle::AtualizaQtdDevolvida(&nota, lista, false);
            transacao.Commit();
        }
        EXPECT_EQ(Movimentos(retorno * 100 + 1), caso.Movimentos);
        if (!caso.Movimentos.isEmpty()) {
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE DESCRICAO = "
                                           "'NF ENTRADA - ESTORNO EST. MA. EM TERCEIROS' AND DOCUMENTO = :D"),
                            {{QStringLiteral("D"), QString::number(retorno)}}),
                      1);
        }
        TItemNota* enviados = lista[0]->GetItems();
        enviados->First();
        EXPECT_EQ(enviados->GetFieldAsDecimal(TItemNota::qtdDevolvida), Dec("2"));

        // The reversal gives the returned quantity back and posts nothing more.
        {
            TKxTransacao transacao;
            TNotaHandle::AtualizaQtdDevolvida(&nota, lista, true);
            transacao.Commit();
        }
        EXPECT_EQ(enviados->GetFieldAsDecimal(TItemNota::qtdDevolvida), Dec("0"));
        EXPECT_EQ(Movimentos(retorno * 100 + 1), caso.Movimentos);
    }
}

// With the preference set, what an incoming note posts becomes the product's
// cost and every sale price of it follows with its own margin.
TEST_F(NotaEstoqueTest, IncomingNoteRefreshesSalePricesFromCostOnlyWithThePreference)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('R$', 'REAL') MATCHING (PK_INDICE)",
                  "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'R$', 'VAREJO') MATCHING (PK_TABPRECO)",
                  "INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (2, 'R$', 'ATACADO')"});
    struct Caso {
        const char* Nome;
        bool Preferencia;
        bool Saida;
        const char* Varejo;
        const char* Atacado;
    };
    const Caso casos[] = {
        {"incoming with the preference", true, false, "15", "12"},
        {"incoming without it", false, false, "99", "99"},
        {"outgoing notes never touch prices", true, true, "99", "99"},
    };
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM FATPRECOVENDA",
                      "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, MARGEMLUCRO) "
                      "VALUES (1, 1, 'P1', 99, 50)",
                      "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, MARGEMLUCRO) "
                      "VALUES (2, 2, 'P1', 99, 20)"});
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE FATPREFERENCIA SET ATUALIZATBPRECOCUSTO = :P"),
                    {{QStringLiteral("P"), caso.Preferencia ? QStringLiteral("1") : QStringLiteral("0")}});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        chave += 1;
        const int pk = 590 + chave;
        InsereNota(pk, caso.Saida, {}, caso.Saida ? 2 : 3);
        Item(pk * 100 + 1, pk, "P1", "2", "10", {}, {}, {}, caso.Saida);
        std::unique_ptr<TNota> nota;
        if (caso.Saida)
            nota = std::make_unique<TNotaSaida>();
        else
            nota = std::make_unique<TNotaEntrada>();
        nota->LoadByPk(pk);
        Posta(*nota);
        auto preco = [&](int tabela) {
            return Decimal(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = :T"),
                           {{QStringLiteral("T"), tabela}});
        };
        EXPECT_EQ(preco(1), Dec(caso.Varejo));
        EXPECT_EQ(preco(2), Dec(caso.Atacado));
        {
            TKxTransacao transacao;
            TNotaHandle::ExcluiMovimentosEstoque(nota.get());
            transacao.Commit();
        }
        m_db.Execute({"DELETE FROM ITEMNOTAMOVESTOQUELINK", "DELETE FROM FATPRECOMEDIO", "DELETE FROM FATMOVESTOQUE"});
    }
}

TEST_F(NotaEstoqueTest, ModeloDoctoOfASeries)
{
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('5', 'NFE', '55')",
                  "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('6', 'NF', '1')"});
    EXPECT_EQ(TNotaHandle::GetModeloDocto(QStringLiteral("5")), 55);
    EXPECT_EQ(TNotaHandle::GetModeloDocto(QStringLiteral("6")), 1);
    EXPECT_EQ(TNotaHandle::GetModeloDocto(QStringLiteral("X")), 0);
}

TEST_F(NotaEstoqueTest, BillingConsumesTheOrderReservationAndItsReversalGivesItBack)
{
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, TIPODOCUMENTO) VALUES (100, 1, 100, '2')",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (100)",
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (100, 3)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERFISICA, QUANTIDADE) "
        "VALUES (10001, 100, 'P1', 14, 10)",
        "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (10001, 0)",
        "INSERT INTO ITEMPEDIDOSAIDA (PK_ITEMPEDIDONOTA) VALUES (10001)",
        "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
        "QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 10001, 'P1', 1, 10, 0, 'PV')",
    });
    Entrada("P1", 1, "10");
    InsereNota(570, true);
    Item(57001, 570, "P1", "4", "10");
    Insere(QStringLiteral("ITEMPEDIDONOTALINK"), {{"PK_ITEMPEDIDONOTALINK", 1}, {"FK_ITEMNOTA", 57001},
                                                   {"FK_ITEMPEDIDO", 10001}});
    TNotaSaida nota;
    nota.LoadByPk(570);
    auto baixado = [&] {
        return Decimal(QStringLiteral("SELECT QTDBAIXADO FROM PRODUTORESERVAITEM WHERE PK_PRODUTORESERVAITEM = 1"));
    };
    Posta(nota);
    EXPECT_EQ(baixado(), Dec("4"));
    Posta(nota, true);
    EXPECT_EQ(baixado(), Dec("0"));
}

TEST_F(NotaEstoqueTest, PurchaseRewritesTheProductCostBeforeFreight)
{
    m_db.Execute({"UPDATE FATCFOP SET OPERCOMPRAVENDA = '1' WHERE PK_CFOP = 'C1'",
                  "UPDATE FATPREFERENCIA SET SOMAIPICUSTO = '1'",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (4, 'COMPRA', '1')"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    InsereNota(580, false, {{"FK_OPERNOTA", 4}}, 3);
    // 2 at 10,00 with 4,00 IPI (2,00 a unit) and 2,00 freight (1,00 a unit).
    Item(58001, 580, "P1", "2", "10", {{"VLRFRETE", D("2")}}, {}, {{"VLRIPI", D("4")}}, false);
    TNotaEntrada nota;
    nota.LoadByPk(580);
    Posta(nota);
    EXPECT_EQ(Movimentos(58001), QStringList{"13.00/2/0@1"});
    EXPECT_EQ(Decimal(QStringLiteral("SELECT PRECOCUSTO FROM FATPRODUTO WHERE PK_PRODUTO = 'P1'")), Dec("12"));
    EXPECT_EQ(Decimal(QStringLiteral("SELECT PRECOCOMPRA FROM FATPRODUTO WHERE PK_PRODUTO = 'P1'")), Dec("10"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE DESCRICAO = 'NOTA FISCAL DE ENTRADA'")),
              1);
}

TEST_F(NotaEstoqueTest, NFeReturnDataOfANote)
{
    m_db.Execute({"INSERT INTO NFE (PK_PEDIDONOTA, TEXTORETORNO, NUMERORECIBO, NUMPROTOCOLOREC, CONTINGENCIA) "
                  "VALUES (42, 'Autorizado o uso da NF-e', '351', '135', '1')"});
    std::unique_ptr<TKxDataSet> dados = TNotaHandle::GetDadosNFe(42);
    ASSERT_FALSE(dados->IsEmpty());
    EXPECT_EQ(dados->FieldByName(QStringLiteral("NUMPROTOCOLOREC"))->AsString(), QStringLiteral("135"));
    EXPECT_TRUE(TNotaHandle::GetDadosNFe(43)->IsEmpty());
}

TEST(ArquivoExclusivoTest, SeriesAndCompanyNameDifferentLocks)
{
    EXPECT_NE(TArquivoExclusivo::NomeArquivo(QStringLiteral("/tmp"), QStringLiteral("1"), 23),
              TArquivoExclusivo::NomeArquivo(QStringLiteral("/tmp"), QStringLiteral("12"), 3));
    // Without a configured folder the lock goes to the user's data folder, never the working folder.
    EXPECT_EQ(TArquivoExclusivo::NomeArquivo(QString(), QStringLiteral("1"), 2),
              QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("1_2.TXT")));
    EXPECT_EQ(MensagemDe([] { TArquivoExclusivo::Abre(QStringLiteral("/tmp"), QStringLiteral("../x"), 1); }),
              QStringLiteral("-Série de nota inválida para o controle exclusivo: \"../x\"."));
}

TEST(ArquivoExclusivoTest, AHostileSeriesNamesALockInsideItsFolder)
{
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/travas-hostis");
    const struct {
        const char* serie;
        const char* nome;
    } casos[] = {
        {"/", "_1.TXT"},
        {"../..", "_1.TXT"},
        {"../../etc/x", "etcx_1.TXT"},
        {"1/../../2", "12_1.TXT"},
        {"..\\..\\A", "A_1.TXT"},
        {" 1 ", "1_1.TXT"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.serie);
        const QString nome = TArquivoExclusivo::NomeArquivo(pasta, QString::fromUtf8(caso.serie), 1);
        EXPECT_EQ(QFileInfo(nome).absolutePath(), QDir(pasta).absolutePath());
        EXPECT_EQ(QFileInfo(nome).fileName(), QString::fromUtf8(caso.nome));
    }
    // Without a folder the same holds in the data folder.
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(QFileInfo(TArquivoExclusivo::NomeArquivo(QString(), QStringLiteral("../.."), 1)).absolutePath(),
              QDir(dados).absolutePath());
}

TEST(ArquivoExclusivoTest, SecondHolderWaitsUntilTheFirstLetsGoOrGivesUp)
{
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/travas-%1").arg(::getpid());
    QDir().mkpath(pasta);
    std::unique_ptr<TArquivoExclusivo> primeiro = TArquivoExclusivo::Abre(pasta, QStringLiteral("1"), 1);
    ASSERT_TRUE(primeiro);

    // The wait pauses between tries and stops when the user gives up.
    int perguntas = 0;
    TArquivoExclusivo::TDesistencia anterior =
        TArquivoExclusivo::InstalaDesistencia([&perguntas] { return ++perguntas >= 6; });
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(TArquivoExclusivo::Abre(pasta, QStringLiteral("1"), 1));
    EXPECT_GE(relogio.elapsed(), 200);
    // Another company's lock of the same series is free.
    EXPECT_TRUE(TArquivoExclusivo::Abre(pasta, QStringLiteral("1"), 2));

    primeiro.reset();
    perguntas = 0;
    EXPECT_TRUE(TArquivoExclusivo::Abre(pasta, QStringLiteral("1"), 1));

    // A program that dies holding the lock frees it.
    const pid_t filho = ::fork();
    if (filho == 0) {
        auto trava = TArquivoExclusivo::Abre(pasta, QStringLiteral("7"), 1);
        ::_exit(trava ? 0 : 1);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    perguntas = 0;
    EXPECT_TRUE(TArquivoExclusivo::Abre(pasta, QStringLiteral("7"), 1));
    TArquivoExclusivo::InstalaDesistencia(anterior);
}

} // namespace
