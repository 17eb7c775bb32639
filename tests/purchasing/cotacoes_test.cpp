// Quotations as records: what a new one starts with, the default schedules
// of items and offers, item numbering, the schedule proposals and checks,
// the suppliers' charges spread over their offers, and the status guard.
#include "cotacao.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"
#include "cotacaotomadaprog.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// These overloads make gtest print a failed comparison of QString or TKxDecimal values as readable
// text, with strings in quotes, instead of as raw bytes.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace {

// The result of TryParse is not checked. The callers pass only plain literals such as "10" or "0"
// and compare them with values built the same way.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the trimmed message of the EKxError it throws, or "<no exception>"
// if it returns normally. Any other exception type passes through and fails the test. The tests
// compare whole messages, so trimming drops only the surrounding whitespace.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Product P1 is bought in CX; buyer 3 is the active default one (4 is a
// default but inactive); suppliers 100 and 200.
class CotacoesTest : public ::testing::Test {
protected:
    // Buyer 4 is the default but inactive, and buyer 2 is active but not the default, so the new
    // quotation's buyer of 3 shows that the lookup needs both flags. Company 1 is set last and
    // matches the buyers' FK_EMPRESAS.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'CX')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (4, 'ANTIGO', 1, '0', '1')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (2, 'CIDA', 1, '1', '0')",
        });
        RunTimeSession()->SetCompany(1);
    }

    // Returns one string per row, with each column's text trimmed and joined by single spaces. For
    // example, the row (1, 1) becomes "1 1", and a decimal comes back in the database's own text,
    // as "10.0000".
    QStringList Textos(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    // Opens the quotation on key -1 and then appends, so every test begins with a new record that
    // already carries the defaults the first test checks.
    static void Nova(TCotacao& cotacao)
    {
        cotacao.LoadByPk(-1);
        cotacao.Append();
    }

    // Leaves the item in insert mode. The caller either posts it or keeps it current, so the
    // offers and schedule rows added next belong to this item.
    static void NovoItem(TCotacao& cotacao, const char* quantidade)
    {
        TCotacaoItem* item = cotacao.Itens();
        item->Append();
        item->SetFieldAsString(TCotacaoItem::fk_produto, QStringLiteral("P1"));
        item->SetFieldDecimal(TCotacaoItem::Quantidade, Dec(quantidade));
    }

    // Adds the offer under whichever item is current and leaves it unposted, so a test can add its
    // schedule rows or check the error from its Post.
    static void NovaTomada(TCotacao& cotacao, int fornecedor, const char* quantidade)
    {
        TCotacaoTomada* tomada = cotacao.Itens()->Tomada();
        tomada->Append();
        tomada->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, fornecedor);
        tomada->SetFieldDecimal(TCotacaoTomada::Quantidade, Dec(quantidade));
    }

    // Post and ApplyUpdates run inside one transaction, and Commit is reached only if neither
    // throws. Saving is what puts rows into the tables that Textos reads.
    static void Salva(TCotacao& cotacao)
    {
        TKxTransacao transacao;
        cotacao.Post();
        cotacao.ApplyUpdates(0);
        transacao.Commit();
    }

    TKxTestDatabase m_db;
};

TEST_F(CotacoesTest, ANewQuotationGetsItsDefaultsAndOneScheduleRowPerItemAndOffer)
{
    TCotacao cotacao;
    Nova(cotacao);
    EXPECT_EQ(cotacao.GetFieldAsInteger(TCotacao::fk_CotacaoStatus), 1);
    EXPECT_EQ(cotacao.GetFieldAsInteger(TCotacao::fk_empresa), 1);
    EXPECT_EQ(cotacao.GetFieldAsInteger(TCotacao::fk_comprador), 3);
    // The creation date is compared with the date reported by the database connection, not with
    // the local clock.
    EXPECT_EQ(cotacao.GetFieldAsDateTime(TCotacao::criacao).date(), m_db.Connection()->DATE());
    NovoItem(cotacao, "10");
    // The item's unit comes from the product's purchase unit CX, not from its stock unit UN.
    EXPECT_EQ(cotacao.Itens()->GetFieldAsString(TCotacaoItem::fk_unidadefisica).trimmed(), "CX");
    NovaTomada(cotacao, 100, "8");
    // Only the offer is posted here. The item is still in insert mode when Salva posts the
    // quotation.
    cotacao.Itens()->Tomada()->Post();
    Salva(cotacao);

    // The default schedule rows read back as ISO date text and are compared with the local date,
    // so both rows below are dated today.
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(Textos("SELECT NUMEROITEM, FK_COTACAOITEMSTATUS FROM COTACAOITEM"), QStringList({"1 1"}));
    EXPECT_EQ(Textos("SELECT QUANTIDADE, DATAPREVENTREGA FROM COTACAOITEMPROGENTREGA"), QStringList({"10.0000 " + hoje}));
    EXPECT_EQ(Textos("SELECT QUANTIDADE, DATAPREVENTREGA FROM COTACAOTOMADAPROG"), QStringList({"8.0000 " + hoje}));
    // The offer's supplier joined the quotation's suppliers.
    EXPECT_EQ(Textos("SELECT FK_CLIFOR FROM COTACAOFORNECEDOR"), QStringList({"100"}));
}

// Clearing every PADRAO flag makes CompradorPadrao return 0. The new quotation then keeps 0 as its
// buyer, and saving it fails the required-field check.
TEST_F(CotacoesTest, NoDefaultBuyerLeavesTheBuyerToBeChosen)
{
    kxsql::Exec(m_db.Connection(), "UPDATE FATCOMPRADOR SET PADRAO = '0'");
    EXPECT_EQ(TCotacaoHandle::CompradorPadrao(), 0);
    TCotacao cotacao;
    Nova(cotacao);
    NovoItem(cotacao, "1");
    cotacao.Itens()->Post();
    EXPECT_EQ(MensagemDe([&] { Salva(cotacao); }), "Comprador - -Valor para o campo não pode estar em branco ou zerado!");
}

TEST_F(CotacoesTest, ItemsAreRenumberedAfterADeletion)
{
    TCotacao cotacao;
    Nova(cotacao);
    for (const char* quantidade : {"1", "2", "3"}) {
        NovoItem(cotacao, quantidade);
        cotacao.Itens()->Post();
    }
    Salva(cotacao);
    TCotacao carregada;
    ASSERT_TRUE(carregada.LoadByPk(cotacao.PKValue()));
    ASSERT_TRUE(carregada.Itens()->Locate({TCotacaoItem::NumeroItem}, {2}));
    carregada.Edit();
    carregada.Itens()->Delete();
    Salva(carregada);
    EXPECT_EQ(Textos("SELECT NUMEROITEM, QUANTIDADE FROM COTACAOITEM ORDER BY NUMEROITEM"),
              QStringList({"1 1.0000", "2 3.0000"}));
}

// With an item of 10 and rows of 3 and 4, the next row proposes 3, which is 10 - 7. With an item
// of 6 and rows of 3 and 3, it proposes 0. In both cases, typing 4 into that row pushes the total
// past the item (3+4+4=11 > 10, 3+3+4=10 > 6), so its Post is refused.
TEST_F(CotacoesTest, ScheduleRowsProposeWhatIsLeftAndStayWithinTheItem)
{
    struct Caso {
        const char* Item;
        QList<const char*> Linhas;
        const char* Proposta;
    };
    const Caso casos[] = {
        {"10", {"3", "4"}, "3"},
        {"6", {"3", "3"}, "0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Item);
        TCotacao cotacao;
        Nova(cotacao);
        NovoItem(cotacao, caso.Item);
        TCotacaoItemProgEntrega* entrega = cotacao.Itens()->Entrega();
        for (const char* quantidade : caso.Linhas) {
            entrega->Append();
            entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega,
                                        QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
            entrega->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, Dec(quantidade));
            entrega->Post();
        }
        entrega->Append();
        EXPECT_EQ(entrega->GetFieldAsDecimal(TCotacaoItemProgEntrega::Quantidade), Dec(caso.Proposta));
        entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega, QDateTime(QDate(2026, 5, 2), QTime(0, 0)));
        entrega->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, Dec("4"));
        EXPECT_EQ(MensagemDe([&] { entrega->Post(); }),
                  "Quantidade - -Total da programação está ultrapassando total do item!");
        // Cancel discards the refused row, so it is not left in insert mode on the schedule.
        entrega->Cancel();
    }

    // Rows of 3 and 4 under an item of 10 are not the item.
    TCotacao cotacao;
    Nova(cotacao);
    NovoItem(cotacao, "10");
    TCotacaoItemProgEntrega* entrega = cotacao.Itens()->Entrega();
    entrega->Append();
    entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    // A single row of 7 fits within the item of 10, so the row posts. The mismatch is caught only
    // when the item itself posts.
    entrega->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, Dec("7"));
    entrega->Post();
    EXPECT_EQ(MensagemDe([&] { cotacao.Itens()->Post(); }),
              "Quantidade - Quantidade do item diferente do total da Programacao de Entrega!");
}

// The offer is 8 under an item of 10. Totals of 5 and 8 pass and only 9 is refused, so the check
// on the offer's Post rejects a total above the offer, not one below it.
TEST_F(CotacoesTest, AnOffersScheduleHoldsSomethingAndNoMoreThanTheOffer)
{
    struct Caso {
        const char* Programado;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"5", "<no exception>"},
        {"8", "<no exception>"},
        {"9", "-Quantidade programada diferente da quantidade Cotada."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Programado);
        TCotacao cotacao;
        Nova(cotacao);
        NovoItem(cotacao, "10");
        NovaTomada(cotacao, 100, "8");
        TCotacaoTomadaProg* prog = cotacao.Itens()->Tomada()->EntregaReal();
        prog->Append();
        prog->SetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
        prog->SetFieldDecimal(TCotacaoTomadaProg::Quantidade, Dec(caso.Programado));
        prog->Post();
        EXPECT_EQ(MensagemDe([&] { cotacao.Itens()->Tomada()->Post(); }), caso.Mensagem);
    }
    // A schedule of 0 is refused too: the row's required quantity stops it first.
    TCotacao cotacao;
    Nova(cotacao);
    NovoItem(cotacao, "10");
    NovaTomada(cotacao, 100, "8");
    TCotacaoTomadaProg* prog = cotacao.Itens()->Tomada()->EntregaReal();
    prog->Append();
    prog->SetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    prog->SetFieldDecimal(TCotacaoTomadaProg::Quantidade, Dec("0"));
    // Both Posts sit inside the lambda, so the expectation holds whichever of them refuses first.
    EXPECT_NE(MensagemDe([&] { prog->Post(); cotacao.Itens()->Tomada()->Post(); }), "<no exception>");
}

// Each of the three items gets an offer from supplier 100 for the same quantity. After the loop,
// the third item is still current, so supplier 200's offer of 3 goes under it.
TEST_F(CotacoesTest, ASuppliersChargeIsSharedByItsOffers)
{
    TCotacao cotacao;
    Nova(cotacao);
    for (const char* quantidade : {"1", "2", "3"}) {
        NovoItem(cotacao, quantidade);
        NovaTomada(cotacao, 100, quantidade);
        cotacao.Itens()->Tomada()->Post();
        cotacao.Itens()->Post();
    }
    NovaTomada(cotacao, 200, "3");
    cotacao.Itens()->Tomada()->Post();
    TCotacaoFornecedor* fornecedores = cotacao.CotacaoFornecedor();
    // Posting the offers added their suppliers to the quotation, so supplier 100's row is there to
    // locate.
    ASSERT_TRUE(fornecedores->Locate({TCotacaoFornecedor::fk_CliFor}, {100}));
    fornecedores->Edit();
    fornecedores->SetFieldDecimal(TCotacaoFornecedor::EncargoFinan, Dec("100"));
    fornecedores->Post();
    Salva(cotacao);
    // A charge of 100 is split evenly over supplier 100's three offers: 100 / 3 rounds to 33.33
    // each, not in proportion to the quantities 1, 2 and 3. Supplier 200 has no charge, so its
    // offer gets 0.
    EXPECT_EQ(Textos("SELECT FK_CLIFOR, ENCARGOFINAN FROM COTACAOTOMADA ORDER BY PK_COTACAOTOMADA"),
              QStringList({"100 33.3300", "100 33.3300", "100 33.3300", "200 0.0000"}));
}

// Status 1 is the one a new quotation starts with, in the first test. Statuses 2, 4 and 5 all
// refuse a user's field change, and only status 2 allows Cancelar, which moves it to 5.
TEST_F(CotacoesTest, OnlyAnOpenQuotationMayBeChangedByUsers)
{
    TCotacao cotacao;
    Nova(cotacao);
    NovoItem(cotacao, "1");
    cotacao.Itens()->Post();
    Salva(cotacao);
    for (int status : {2, 4, 5}) {
        SCOPED_TRACE(status);
        // The status is written straight into the table, outside the record's own guard, and then
        // a fresh record loads it.
        kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_COTACAOSTATUS = :S", {{"S", status}});
        TCotacao carregada;
        ASSERT_TRUE(carregada.LoadByPk(cotacao.PKValue()));
        EXPECT_EQ(MensagemDe([&] { carregada.SetFieldAsString(TCotacao::numero, QStringLiteral("X")); }),
                  "-Não é permitido alterar A Cotação com o status atual!");
        // Cancel drops whatever edit the refused SetFieldAsString left open before Cancelar is
        // tried.
        carregada.Cancel();
        EXPECT_EQ(MensagemDe([&] { carregada.Cancelar(); }),
                  status == 2 ? "<no exception>" : "-O status do pedido não permite cancelamento!");
        if (status == 2) {
            EXPECT_EQ(carregada.GetFieldAsInteger(TCotacao::fk_CotacaoStatus), 5);
        }
    }
}

}  // namespace
