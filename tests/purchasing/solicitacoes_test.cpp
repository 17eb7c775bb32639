// Purchase requests as records: what a new one starts with, the guard on
// requests past status 1, the cost-centre split, the delivery schedule
// rescaled to the item, item numbering, and the request queries.
#include "sc.h"
#include "scdao.h"
#include "schandle.h"
#include "scitem.h"
#include "scitemcusto.h"
#include "scitemprogentrega.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// gtest looks for a PrintTo for the value's type. These make failing QString and TKxDecimal
// comparisons print as text rather than raw bytes.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace {

// Builds an exact decimal from a literal such as "3.333", so quantities are compared without
// floating-point error.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the trimmed message of any EKxError it throws. When nothing is
// thrown it returns "<no exception>", so each case compares a single string. Other exception types
// are not caught.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Company 1 is the session company and user 5 the logged one; product P1 is
// bought in CX; cost centres 10 and 11 exist, with no default for P1.
class SolicitacoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows go in before the session points at company 1 and user 5, the two values new
        // requests take as defaults.
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', 'UN', 'CX')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (10, 'FABRICA', 1)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (11, 'ESCRITORIO', 1)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
    }

    // Returns the first column of the first row as an integer, or -1 when the query returns no
    // rows. It is used for COUNT(*) checks.
    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    // Each row becomes its values trimmed and joined by single spaces, so padded CHAR columns
    // compare as plain words and decimals appear as the database text, like "10.0000".
    QStringList Textos(const QString& sql, const QVariantMap& params = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    // A new request with one item of the quantity, left in insert.
    static void Nova(TSC& sc, const char* quantidade)
    {
        // Loads with key -1 so that Append starts a fresh header, then adds the first item without
        // posting it.
        sc.LoadByPk(-1);
        sc.Append();
        NovoItem(sc, quantidade);
    }

    // Appends an item and sets product and quantity but leaves it unposted, so each test chooses
    // whether to post, cancel or save it.
    static void NovoItem(TSC& sc, const char* quantidade)
    {
        TScItem* item = sc.Itens();
        item->Append();
        item->SetFieldAsString(TScItem::fk_produto, QStringLiteral("P1"));
        item->SetFieldDecimal(TScItem::quantSolicitada, Dec(quantidade));
    }

    // Post and ApplyUpdates run inside a transaction that is committed only if both return. When
    // either throws, Commit is never reached.
    static void Salva(TSC& sc)
    {
        TKxTransacao transacao;
        sc.Post();
        sc.ApplyUpdates(0);
        transacao.Commit();
    }

    // Serves both details. A positive colData marks a schedule row, which gets a fixed delivery
    // date. Otherwise it is a cost-centre row, always given centre 10. The row is posted, so that
    // detail's own checks apply.
    static void Linha(TScItemLinha* linhas, int colQuantidade, int colData, const char* quantidade)
    {
        linhas->Append();
        if (colData > 0)
            linhas->SetFieldAsDateTime(colData, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
        else
            linhas->SetFieldAsInteger(TScItemCusto::fk_CentroCusto, 10);
        linhas->SetFieldDecimal(colQuantidade, Dec(quantidade));
        linhas->Post();
    }

    TKxTestDatabase m_db;
};

TEST_F(SolicitacoesTest, ANewRequestStartsOpenTodayForTheLoggedUser)
{
    TSC sc;
    Nova(sc, "10");
    // Status 1 is the open status the guard below keys on.
    EXPECT_EQ(sc.GetFieldAsInteger(TSC::fk_scstatus), 1);
    EXPECT_EQ(sc.GetFieldAsInteger(TSC::fk_empresa), 1);
    EXPECT_EQ(sc.GetFieldAsInteger(TSC::fk_cooperador), 5);
    // The date is compared with the database's current date, not the client clock.
    EXPECT_EQ(sc.GetFieldAsDateTime(TSC::data).date(), m_db.Connection()->DATE());
    // The product sets the item's unit to its purchase unit.
    EXPECT_EQ(sc.Itens()->GetFieldAsString(TScItem::fk_unidadefisica).trimmed(), "CX");
    Salva(sc);

    // Saved without a schedule, the item gets one row of its whole quantity due today.
    EXPECT_EQ(Textos("SELECT NUMEROITEM, FK_SCITEMSTATUS, FINALIZADO FROM SCITEM"), QStringList({"1 1 0"}));
    // The single schedule row carries the item's quantity of 10 and the database date.
    EXPECT_EQ(Textos("SELECT QUANTIDADE, DATAPREVENTREGA FROM SCITEMPROGENTREGA"),
              QStringList({"10.0000 " + m_db.Connection()->DATE().toString(Qt::ISODate)}));
    // With no default centre for P1 and the requirement off, no cost-centre rows are made.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM SCITEMCUSTO"), 0);
}

TEST_F(SolicitacoesTest, HeaderChecks)
{
    {
        TSC sc;
        Nova(sc, "1");
        // Cancelling the only item leaves the header with none, which the save refuses.
        sc.Itens()->Cancel();
        EXPECT_EQ(MensagemDe([&] { Salva(sc); }), "-Itens não informados!");
    }
    {
        TSC sc;
        Nova(sc, "1");
        sc.Itens()->Post();
        // A cooperator of 0 counts as missing.
        sc.SetFieldAsInteger(TSC::fk_cooperador, 0);
        EXPECT_EQ(MensagemDe([&] { Salva(sc); }), "Cooperador - -Obrigatório informar cooperador!");
    }
    // Neither refused save left a header row behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM SC"), 0);
}

TEST_F(SolicitacoesTest, OnlyAnOpenRequestMayBeChanged)
{
    TSC sc;
    Nova(sc, "5");
    Salva(sc);
    const qint64 chave = sc.PKValue().toLongLong();
    // Status 2 is set directly in the database, bypassing the record's own checks.
    kxsql::Exec(m_db.Connection(), "UPDATE SC SET FK_SCSTATUS = 2 WHERE PK_SC = :K", {{"K", chave}});

    TSC liberada;
    ASSERT_TRUE(liberada.LoadByPk(chave));
    // Any field change on a request past status 1 throws as soon as the field is set, not at post.
    EXPECT_EQ(MensagemDe([&] { liberada.SetFieldAsString(TSC::observacao, QStringLiteral("X")); }),
              "-Não é permitido alterar SC com o status atual!");
    // Cancel discards the refused edit before validation is switched off.
    liberada.Cancel();
    liberada.DisableValidation();
    // With validation off, the status itself can be changed on a non-open request.
    EXPECT_EQ(MensagemDe([&] { liberada.SetFieldAsInteger(TSC::fk_scstatus, 3); }), "<no exception>");
    liberada.EnableValidation();
}

TEST_F(SolicitacoesTest, CostCentreSplitIsNothingOrTheWholeItem)
{
    struct Caso {
        const char* Nome;
        QList<const char*> Linhas;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"4 + 6", {"4", "6"}, "<no exception>"},
        {"no split", {}, "<no exception>"},
        {"4 + 5", {"4", "5"}, "Quant. Solicitada - Quantidade do item diferente do total do Centro de Custos!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TSC sc;
        Nova(sc, "10");
        for (const char* quantidade : caso.Linhas)
            Linha(sc.Itens()->Custo(), TScItemCusto::Quantidade, 0, quantidade);
        // The split is checked when the item posts, after its cost rows were posted one by one.
        EXPECT_EQ(MensagemDe([&] { sc.Itens()->Post(); }), caso.Mensagem);
    }

    // A new row proposes what the others leave; when they cover the item, 0, which fails.
    TSC sc;
    Nova(sc, "10");
    TScItemCusto* custo = sc.Itens()->Custo();
    Linha(custo, TScItemCusto::Quantidade, 0, "7");
    custo->Append();
    // With 7 already posted, a new row proposes 10 − 7 = 3.
    EXPECT_EQ(custo->GetFieldAsDecimal(TScItemCusto::Quantidade), Dec("3"));
    custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto, 11);
    custo->SetFieldDecimal(TScItemCusto::Quantidade, Dec("4"));
    // 7 + 4 = 11 exceeds the item's 10, so the row itself is refused.
    EXPECT_EQ(MensagemDe([&] { custo->Post(); }),
              "Quantidade - -Total do centro custo está ultrapassando total do item!");
    custo->SetFieldDecimal(TScItemCusto::Quantidade, Dec("3"));
    custo->Post();
    custo->Append();
    // 7 + 3 covers all 10, so the proposal is 0, and posting 0 is refused as blank or zero.
    EXPECT_EQ(custo->GetFieldAsDecimal(TScItemCusto::Quantidade), Dec("0"));
    custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto, 11);
    EXPECT_EQ(MensagemDe([&] { custo->Post(); }), "Quantidade - -Valor para o campo não pode estar em branco ou zerado!");
}

TEST_F(SolicitacoesTest, TheProductsCostCentreAndTheRequiredOne)
{
    // This flag makes a cost centre mandatory on each request item.
    kxsql::Exec(m_db.Connection(), "UPDATE CONFIGGERAL SET CENTROCUSTOITEMPEDIDOCOMPRA = '1'");
    {
        TSC sc;
        Nova(sc, "3");
        // P1 has no default centre yet, so the item cannot post.
        EXPECT_EQ(MensagemDe([&] { sc.Itens()->Post(); }), "-Obrigatório informar Centro de Custo!");
    }
    // PADRAO '1' marks centre 11 as P1's default for company 1.
    m_db.Execute({"INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_PRODUTO, FK_CENTROCUSTO, FK_EMPRESAS, PADRAO) "
                  "VALUES (1, 'P1', 11, 1, '1')"});
    TSC sc;
    Nova(sc, "3");
    Salva(sc);
    // The item was saved with one row for centre 11 holding its whole quantity of 3.
    EXPECT_EQ(Textos("SELECT FK_CENTROCUSTO, QUANTIDADE FROM SCITEMCUSTO"), QStringList({"11 3.0000"}));
}

TEST_F(SolicitacoesTest, TheScheduleIsRescaledToTheItemOnPost)
{
    struct Caso {
        const char* Item;
        QList<const char*> Linhas;
        QStringList Esperado;
    };
    // Rows are scaled by item ÷ row total, rounded to two places, and the last row takes the
    // remainder. For 90 over 30 + 30 = 60, each row becomes 45. For 7 over 10, 3.333 gives 2.3331
    // → 2.33 and the last gets 7 − 2.33 = 4.67. For 10 over three rows of 1, the rows get 3.33,
    // 3.33 and 10 − 6.66 = 3.34. Rows already summing to the item are left as they are.
    const Caso casos[] = {
        {"90", {"30", "30"}, {"45.0000", "45.0000"}},
        {"7", {"3.333", "6.667"}, {"2.3300", "4.6700"}},
        {"10", {"1", "1", "1"}, {"3.3300", "3.3300", "3.3400"}},
        {"10", {"4", "6"}, {"4.0000", "6.0000"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Item);
        TSC sc;
        Nova(sc, caso.Item);
        TScItemProgEntrega* entrega = sc.Itens()->Entrega();
        // Rows are proposed against the item as it stands; set them as given.
        entrega->DisableValidation();
        for (const char* quantidade : caso.Linhas)
            Linha(entrega, TScItemProgEntrega::quantidade, TScItemProgEntrega::dataPrevEntrega, quantidade);
        entrega->EnableValidation();
        // The rescale happens when the item posts, not when the rows do.
        sc.Itens()->Post();
        QStringList quantidades;
        for (entrega->First(); !entrega->Eof(); entrega->Next())
            quantidades << entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidade).ToString();
        EXPECT_EQ(quantidades, caso.Esperado);
    }
}

TEST_F(SolicitacoesTest, ScheduleRowsWeighTheOtherRowsAgainstTheItem)
{
    TSC sc;
    Nova(sc, "10");
    TScItemProgEntrega* entrega = sc.Itens()->Entrega();
    Linha(entrega, TScItemProgEntrega::quantidade, TScItemProgEntrega::dataPrevEntrega, "4");
    Linha(entrega, TScItemProgEntrega::quantidade, TScItemProgEntrega::dataPrevEntrega, "4");
    // Beside 8, a row of 6 passes its own check: only the others are weighed.
    entrega->Append();
    // Two rows of 4 leave 10 − 8 = 2, which the new row proposes.
    EXPECT_EQ(entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidade), Dec("2"));
    entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega, QDateTime(QDate(2026, 5, 2), QTime(0, 0)));
    entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, Dec("0"));
    EXPECT_EQ(MensagemDe([&] { entrega->Post(); }), "Quantidade - -Valor para o campo não pode estar em branco ou zerado!");
    entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, Dec("6"));
    EXPECT_EQ(MensagemDe([&] { entrega->Post(); }), "<no exception>");
    // Saving posts the item and scales by 10 ÷ 14. 4 × 10/14 ≈ 2.857 rounds to 2.86 for each of
    // the first two rows, and the last row gets 10 − 5.72 = 4.28.
    Salva(sc);
    // 4 + 4 + 6 rescaled to 10, the last row taking what the others leave.
    EXPECT_EQ(Textos("SELECT QUANTIDADE FROM SCITEMPROGENTREGA ORDER BY PK_SCITEMPROGENTREGA"),
              QStringList({"2.8600", "2.8600", "4.2800"}));
}

TEST_F(SolicitacoesTest, ItemsAreRenumberedAfterADeletion)
{
    TSC sc;
    Nova(sc, "1");
    NovoItem(sc, "2");
    NovoItem(sc, "3");
    // Items are numbered 1, 2, 3 in the order they were appended.
    Salva(sc);
    EXPECT_EQ(Textos("SELECT NUMEROITEM, QUANTSOLICITADA FROM SCITEM ORDER BY NUMEROITEM"),
              QStringList({"1 1.0000", "2 2.0000", "3 3.0000"}));

    TSC carregada;
    ASSERT_TRUE(carregada.LoadByPk(sc.PKValue()));
    TScItem* itens = carregada.Itens();
    // Finds the item numbered 2, with quantity 2, to delete.
    ASSERT_TRUE(itens->Locate({TScItem::numeroItem}, {2}));
    // The header is put in edit before its item is deleted, and both go out in one save.
    carregada.Edit();
    itens->Delete();
    Salva(carregada);
    // The item that was number 3 is renumbered to 2, closing the gap.
    EXPECT_EQ(Textos("SELECT NUMEROITEM, QUANTSOLICITADA FROM SCITEM ORDER BY NUMEROITEM"),
              QStringList({"1 1.0000", "2 3.0000"}));
    // Each item got one default schedule row, and the deleted item's row went with it, leaving
    // two.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM SCITEMPROGENTREGA"), 2);
}

// Requests 1 (open, 03-01) and 2 (awaiting, 03-05) of company 1, 3 (open,
// 04-01) of company 1, and 4 (awaiting, 03-01) and 5 (open) of company 2.
TEST_F(SolicitacoesTest, ReleaseListHoldsOnlyTheCompanysRequestsUpToTheDate)
{
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (1, 1, 1, '2026-03-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (2, 1, 6, '2026-03-05')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (3, 1, 1, '2026-04-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (4, 2, 6, '2026-03-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (5, 2, 1, '2026-03-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (6, 1, 2, '2026-03-01')",
    });
    // Of company 1's requests, 1 and 2 have status 1 or 6 on or before the date. Request 3 is
    // later, 4 and 5 belong to company 2, and 6 has status 2.
    const TSqlComando comando = TScDAO::SQLSolicitacoesALiberar(1, QDate(2026, 3, 31));
    QStringList chaves;
    for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params))
        chaves << kxsql::Text(linha[0]);
    EXPECT_EQ(chaves, QStringList({"1", "2"}));

    // Searching company 1 for statuses 1 and 6 ignores the date, so request 3 is listed too. The
    // fifth column is the status description.
    const TSqlComando pesquisa = TScDAO::SQLPesquisa(1, {1, 6});
    chaves.clear();
    for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), pesquisa.Sql, pesquisa.Params))
        chaves << kxsql::Text(linha[0]) + " " + kxsql::Text(linha[4]).trimmed();
    EXPECT_EQ(chaves, QStringList({"1 ABERTO", "2 AGUARDANDO LIBERAÇÃO", "3 ABERTO"}));
}

// Request 1 (released) has an item of P1 with rows of 10 (5 in process, due
// 05-01) and 4 (fully delivered), linked to requisition 7's item and line;
// request 2 (open) has another item of P1.
TEST_F(SolicitacoesTest, RequestQueries)
{
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (1, 1, 2, '2026-03-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (2, 1, 1, '2026-03-02')",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, DESCRICAORED, FK_UNIDADEFISICA, QUANTSOLICITADA, NUMEROITEM) "
        "VALUES (11, 1, 'P1', 'PARAFUSO', 'CX', 14, 1)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, NUMEROITEM) "
        "VALUES (21, 2, 'P1', 'CX', 3, 1)",
        "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (1, 11, 10, 8)",
        "INSERT INTO SCITEMCUSTO (PK_SCITEMCUSTO, FK_SCITEM, FK_CENTROCUSTO, QUANTIDADE) VALUES (2, 11, 11, 6)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 10, 5, 0, '2026-05-01')",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (112, 11, 4, 0, 4, '2026-05-01')",
        "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS) VALUES (7, 1, 2)",
        "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, QUANTIDADE) VALUES (71, 7, 'P1', 10)",
        "INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE) VALUES (711, 71, 10)",
        "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_SCITEM, FK_RMITEM) VALUES (1, 11, 71)",
        "INSERT INTO RMITEMPROGENTLINK (PK_RMITEMPROGENTLINK, FK_SCITEMPROGENTREGA, FK_RMITEMPROGENTREGA, QUANTIDADE) "
        "VALUES (1, 111, 711, 10)",
    });
    auto linhas = [&](const TSqlComando& c) { return Textos(c.Sql, c.Params); };
    // Request 1's item 11 is listed and request 2 gives nothing.
    EXPECT_EQ(linhas(TScDAO::SQLItensEmTramite(1)), QStringList({"11"}));
    EXPECT_TRUE(linhas(TScDAO::SQLItensEmTramite(2)).isEmpty());
    // Item 11's two centre rows come back with product and short description. Item 21 has no rows
    // and an empty key list returns nothing.
    EXPECT_EQ(linhas(TScDAO::SQLCentrosCustoItens({11, 21})),
              QStringList({"P1 PARAFUSO 10 8.0000", "P1 PARAFUSO 11 6.0000"}));
    EXPECT_TRUE(linhas(TScDAO::SQLCentrosCustoItens({})).isEmpty());
    // Only row 111 is pending in the window. Row 112 has all 4 of its 4 delivered.
    const QStringList pendentes = linhas(TScDAO::SQLProgramacoesPendentes(0, QDate(2026, 4, 1), QDate(2026, 5, 31)));
    ASSERT_EQ(pendentes.size(), 1);
    // The line holds row 111's 5 in process, nothing delivered, its key and the product P1 with
    // its description.
    EXPECT_TRUE(pendentes[0].contains(" 5.0000 0.00000 2026-05-01 111 P1PARAFUSO 1")) << pendentes[0].toStdString();
    EXPECT_TRUE(linhas(TScDAO::SQLProgramacoesPendentes(2, QDate(2026, 4, 1), QDate(2026, 5, 31))).isEmpty());
    EXPECT_TRUE(linhas(TScDAO::SQLProgramacoesPendentes(1, QDate(2026, 6, 1), QDate(2026, 6, 30))).isEmpty());
    // Requisition 7 is linked to request 1 through the item link, which shows the request's status
    // as LIBERADA.
    EXPECT_EQ(linhas(TScDAO::SQLSolicitacoesDaRM(7)), QStringList({"1 2026-03-01 LIBERADA"}));
    // Request 1 gives its item 11, the linked requisition item 71 and the 10 linked between their
    // schedule rows.
    EXPECT_EQ(linhas(TScDAO::SQLQuantidadesRM(1)), QStringList({"11 71 10.000000"}));
    // Both requests holding P1 are listed with the requested quantity and unit, the released
    // request 1 included.
    EXPECT_EQ(linhas(TScDAO::SQLSolicitacoesAbertasProduto(QStringLiteral("P1"))),
              QStringList({"1 14.0000 CX", "2 3.0000 CX"}));
}

TEST_F(SolicitacoesTest, QuotationsAndOrdersThatServedARequest)
{
    // Request 1's item went into quotation 30 (twice, through two items) and
    // into purchase order 40; request 2 served nothing.
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (1, 1, 2, '2026-03-01')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (2, 1, 1, '2026-03-02')",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) VALUES (11, 1, 'P1', 'CX', 5)",
        "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO, NUMERO) "
        "VALUES (30, 1, 1, '2026-03-03', 'C-30')",
        "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (301, 30, 'P1', 5)",
        "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (302, 30, 'P1', 5)",
        "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (1, 11, 301)",
        "INSERT INTO SCITEMLINKCOTACAOITEM (PK_SCITEMLINKCOTACAOITEM, FK_SCITEM, FK_COTACAOITEM) VALUES (2, 11, 302)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (40, 1, '4000', '2026-03-04')",
        "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (40, 3)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (401, 40, 'P1')",
        "INSERT INTO SCITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_SCITEM, FK_ITEMPEDIDONOTA) VALUES (1, 11, 401)",
    });
    const TSqlComando comando = TScDAO::SQLPedidosCotacoes(1);
    QStringList linhas = Textos(comando.Sql, comando.Params);
    // Sorted so the check does not depend on the order the query returns quotations and orders in.
    linhas.sort();
    // Quotation 30 appears once even though two of its items are linked to the request.
    EXPECT_EQ(linhas, QStringList({"30 2026-03-03 ABERTA Cotação C-30", "40 2026-03-04 LIBERADO Pedido 4000"}));
    const TSqlComando vazio = TScDAO::SQLPedidosCotacoes(2);
    // Request 2 has no links, so nothing is returned.
    EXPECT_TRUE(Textos(vazio.Sql, vazio.Params).isEmpty());
}

}  // namespace
