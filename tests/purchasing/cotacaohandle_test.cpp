// Quotation processes: the award of each item by net price, the supplier's
// totals, finishing and cancelling, the booking of awards against the
// schedules and the receipts that turn booked quantities into delivered ones.
#include "cotacao.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"
#include "cotacaotomadaprog.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// gtest picks up this PrintTo for QString, so a failed EXPECT_EQ on two QStrings prints both texts
// in quotes instead of raw object bytes.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// The success flag of TryParse is dropped, so a text it rejects yields a default-constructed
// TKxDecimal instead of a test failure; every caller here passes plain "."-decimal text.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the trimmed message of the EKxError it throws; other exception types
// pass through. When nothing is thrown it returns the marker "<no exception>", so an EXPECT_EQ
// against an error text fails with a readable value.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Three fixed instants ordered kAntes < kHoje < kDepois; the booking and receipt tests place
// schedule rows before or after the date a step passes in.
const QDateTime kHoje(QDate(2026, 5, 10), QTime(12, 0));
const QDateTime kAntes(QDate(2026, 5, 1), QTime(0, 0));
const QDateTime kDepois(QDate(2026, 6, 1), QTime(0, 0));

// One schedule row as the helpers take it: a quantity as decimal text for Dec and its expected
// delivery date.
struct TLinha {
    const char* Quantidade;
    QDateTime Data;
};

// P1 has an IPI of 10 % on entry, P2 none; buyer 3 is the default.
class CotacaoHandleTest : public ::testing::Test {
protected:
    // Seeds fiscal class 10 with an IPI on entry of 10, P1 in that class, P2 without one, and
    // buyer 3 as default for company 1. It then sets company 1 on the runtime session, which the
    // import test relies on when it moves the quotation to company 2 and it is no longer found.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, DESCRICAO, IPIENTRADA) VALUES (10, 'DEZ', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'PORCA', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
        });
        RunTimeSession()->SetCompany(1);
    }

    // Runs a select and returns one string per row, with each column rendered by kxsql::Text,
    // trimmed, and joined by single spaces; a row (10.0000, 1) becomes "10.0000 1". No rows gives
    // an empty list.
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

    // Rows are joined by '|', so no rows gives an empty string and two rows give "a|b".
    QString Texto(const QString& sql) { return Textos(sql).join(QLatin1Char('|')); }

    // A quotation with one item of the product, its schedule rows, and one
    // offer per supplier of the given quantity, scheduled as the rows say
    // (the first supplier's) or whole today.
    qint64 Cria(const char* produto, const char* quantidade, const QList<TLinha>& entrega,
                const QList<int>& fornecedores, const QList<TLinha>& entregaReal = {})
    {
        // LoadByPk(-1) opens the dataset before Append starts the new quotation; its key is only
        // read back after Salva has applied it.
        TCotacao cotacao;
        cotacao.LoadByPk(-1);
        cotacao.Append();
        TCotacaoItem* item = cotacao.Itens();
        item->Append();
        item->SetFieldAsString(TCotacaoItem::fk_produto, QString::fromLatin1(produto));
        item->SetFieldDecimal(TCotacaoItem::Quantidade, Dec(quantidade));
        // Each schedule row is posted before the next Append, so the list builds up one row at a
        // time; an empty list leaves the item without schedule rows.
        for (const TLinha& linha : entrega) {
            item->Entrega()->Append();
            item->Entrega()->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega, linha.Data);
            item->Entrega()->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade, Dec(linha.Quantidade));
            item->Entrega()->Post();
        }
        // Each supplier gets one offer for the item's whole quantity.
        for (int fornecedor : fornecedores) {
            TCotacaoTomada* tomada = item->Tomada();
            tomada->Append();
            tomada->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, fornecedor);
            tomada->SetFieldDecimal(TCotacaoTomada::Quantidade, Dec(quantidade));
            // The comparison is by value, so only the offer of the first listed supplier gets the
            // real delivery rows; the other offers get none.
            if (fornecedor == fornecedores.first()) {
                for (const TLinha& linha : entregaReal) {
                    tomada->EntregaReal()->Append();
                    tomada->EntregaReal()->SetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega, linha.Data);
                    tomada->EntregaReal()->SetFieldDecimal(TCotacaoTomadaProg::Quantidade, Dec(linha.Quantidade));
                    tomada->EntregaReal()->Post();
                }
            }
            // The offer is posted only after its delivery rows, so they belong to it.
            tomada->Post();
        }
        Salva(cotacao);
        // The key is the one the apply produced, which is why this read follows Salva.
        return cotacao.PKValue().toLongLong();
    }

    // The transaction is opened before Post, so Post, ApplyUpdates and Commit all run inside it.
    // If ApplyUpdates throws, Commit is never reached.
    static void Salva(TCotacao& cotacao)
    {
        TKxTransacao transacao;
        cotacao.Post();
        cotacao.ApplyUpdates(0);
        transacao.Commit();
    }

    // Pairs the i-th entry with the i-th offer in ascending key order and overwrites price,
    // discount and charge in SQL. precos must not hold more entries than there are offers. Offers
    // beyond the list keep their values.
    void Precos(const QList<QStringList>& precos)
    {
        // Offers in key order: price, discount, charge.
        const QStringList chaves = Textos("SELECT PK_COTACAOTOMADA FROM COTACAOTOMADA ORDER BY PK_COTACAOTOMADA");
        for (int i = 0; i < precos.size(); ++i)
            kxsql::Exec(m_db.Connection(),
                        "UPDATE COTACAOTOMADA SET VALORUNITARIO = :V, DESCONTO = :D, ENCARGOFINAN = :E "
                        "WHERE PK_COTACAOTOMADA = :K",
                        {{"V", precos[i][0]}, {"D", precos[i][1]}, {"E", precos[i][2]}, {"K", chaves[i]}});
    }

    TKxTestDatabase m_db;
};

// Net price here is price less discount percent plus charge over quantity. In the second case, 10
// less 5 % is 9.50, and a charge of 20 over 100 adds 0.20, giving 9.70, which loses to 9.60.
TEST_F(CotacaoHandleTest, TheLowestNetPriceWinsTheItem)
{
    struct Caso {
        const char* Nome;
        QList<QStringList> Precos;  // price, discount, charge; quantity 100
        QString Vencedores;
    };
    // Vencedores holds the VENCEDOR flags of the offers in key order, as Textos renders them.
    const Caso casos[] = {
        {"a tie goes to the first row", {{"10", "0", "0"}, {"10", "0", "0"}}, "1 0"},
        {"9.70 net loses to 9.60", {{"10", "5", "20"}, {"9.60", "0", "0"}}, "0 1"},
        {"a row without price never wins", {{"0", "0", "0"}, {"12", "0", "0"}, {"11", "0", "0"}}, "0 0 1"},
        {"no prices at all: the first row", {{"0", "0", "0"}, {"0", "0", "0"}}, "1 0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Tables are cleared from children to parents, so each case starts with a single quotation
        // and only its own offers.
        m_db.Execute({"DELETE FROM COTACAOTOMADAPROG", "DELETE FROM COTACAOTOMADA", "DELETE FROM COTACAOFORNECEDOR",
                      "DELETE FROM COTACAOITEMPROGENTREGA", "DELETE FROM COTACAOITEM", "DELETE FROM COTACAO"});
        // Takes as many suppliers as there are price rows, so a case with three rows uses 100, 200
        // and 300.
        const QList<int> fornecedores = QList<int>({100, 200, 300}).mid(0, caso.Precos.size());
        const qint64 chave = Cria("P1", "100", {}, fornecedores);
        Precos(caso.Precos);
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(chave));
        // ApuraVencedores marks the flags on the loaded datasets; they only reach the table after
        // Salva.
        TCotacaoHandle::ApuraVencedores(cotacao);
        Salva(cotacao);
        EXPECT_EQ(Textos("SELECT VENCEDOR FROM COTACAOTOMADA ORDER BY PK_COTACAOTOMADA").join(' '), caso.Vencedores);
    }
    // After the loop the database holds the last case, two unpriced offers, so the first offer's
    // net price is 0.0000.
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(Textos("SELECT PK_COTACAO FROM COTACAO").first()));
    EXPECT_EQ(TCotacaoHandle::PrecoLiquido(*cotacao.Itens()->Tomada()).ToString(), "0.0000");

    // By hand: the chosen row wins and the others lose.
    TCotacaoTomada* tomadas = cotacao.Itens()->Tomada();
    tomadas->Last();
    TCotacaoHandle::MarcaVencedor(*tomadas);
    EXPECT_EQ(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor), 200);
    Salva(cotacao);
    EXPECT_EQ(Textos("SELECT VENCEDOR FROM COTACAOTOMADA ORDER BY PK_COTACAOTOMADA").join(' '), "0 1");
}

TEST_F(CotacaoHandleTest, NetPriceIsRoundedHalfAwayFromZeroAtTheFourthDecimal)
{
    // Quantity 3 is chosen so that the charge over quantity lands exactly on a half at the fifth
    // decimal.
    Cria("P1", "3", {}, {100});
    // 1.00005 - 0 + 0 / 3 would round to even as 1.0000.
    Precos({{"1.00005", "0", "0"}});
    // Overwrites the price written just before with 1 and sets the charge to 0.00015, so the net
    // price is 1 + 0.00005.
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAOTOMADA SET VALORUNITARIO = 1, ENCARGOFINAN = 0.00015");
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(Textos("SELECT PK_COTACAO FROM COTACAO").first()));
    // 0.00015 / 3 = 0.00005: half away from zero gives 1.0001.
    EXPECT_EQ(TCotacaoHandle::PrecoLiquido(*cotacao.Itens()->Tomada()).ToString(), "1.0001");
}

TEST_F(CotacaoHandleTest, SupplierTotalsCountIpiOnlyWhereNotIncluded)
{
    // Supplier 100: 2 x 10.00 of P1 (IPI 10 %, not included) and 3 x 5.00 of
    // P2 (IPI included); supplier 200 quotes P1 too and is not counted.
    const qint64 chave = Cria("P1", "2", {}, {100, 200});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    cotacao.Edit();
    TCotacaoItem* item = cotacao.Itens();
    item->Append();
    item->SetFieldAsString(TCotacaoItem::fk_produto, QStringLiteral("P2"));
    item->SetFieldDecimal(TCotacaoItem::Quantidade, Dec("3"));
    item->Tomada()->Append();
    item->Tomada()->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, 100);
    item->Tomada()->SetFieldDecimal(TCotacaoTomada::Quantidade, Dec("3"));
    item->Tomada()->Post();
    Salva(cotacao);
    // The first update sets every offer to 10 with IPI not included. The second picks out P2's
    // offer, the only one with quantity 3, and sets it to 5 with IPI included.
    m_db.Execute({"UPDATE COTACAOTOMADA SET VALORUNITARIO = 10, IPIINCLUSO = '0'",
                  "UPDATE COTACAOTOMADA SET VALORUNITARIO = 5, IPIINCLUSO = '1' WHERE QUANTIDADE = 3"});
    TCotacao carregada;
    ASSERT_TRUE(carregada.LoadByPk(chave));
    TCotacaoHandle handle;
    // Totals only supplier 100, so the result has one row even though supplier 200 also quotes P1.
    handle.TotalizaFornecedor(carregada, 100);
    TKxClientDataSet* totais = handle.TotaisFornecedor();
    ASSERT_EQ(totais->RecordCount(), 1);
    EXPECT_EQ(totais->FieldByName("fk_clifor")->AsInteger(), 100);
    EXPECT_EQ(totais->FieldByName("VlrTotal")->AsBCD().ToString(), "35.0000");
    EXPECT_EQ(totais->FieldByName("VlrTotalIpi")->AsBCD().ToString(), "2.0000");
}

TEST_F(CotacaoHandleTest, StatusListJoinsKeysThenDescriptions)
{
    // section(' ', 1) keeps the rest of the line, so a description that contains spaces stays
    // whole. The expected string assumes ListaStatus reads the rows in the same order as this
    // unordered select.
    const QStringList linhas = Textos("SELECT PK_COTACAOSTATUS, DESCRICAO FROM COTACAOSTATUS");
    QStringList chaves;
    QStringList descricoes;
    for (const QString& linha : linhas) {
        chaves << linha.section(' ', 0, 0);
        descricoes << linha.section(' ', 1);
    }
    EXPECT_EQ(TCotacaoHandle::ListaStatus(), chaves.join(',') + ';' + descricoes.join(','));
    // With no statuses, both comma lists are empty and only the ';' separator remains.
    kxsql::Exec(m_db.Connection(), "DELETE FROM COTACAOSTATUS");
    EXPECT_EQ(TCotacaoHandle::ListaStatus(), ";");
}

TEST_F(CotacaoHandleTest, OnlyAnOpenQuotationIsFinished)
{
    const qint64 chave = Cria("P1", "10", {}, {100});
    // Status 2 is not one FinalizaCotacao accepts: it throws, and neither the schedule rows nor
    // the status change.
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_COTACAOSTATUS = 2");
    {
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(chave));
        EXPECT_EQ(MensagemDe([&] { TCotacaoHandle::FinalizaCotacao(cotacao); }),
                  "-Não é permitido alterar A Cotação com o status atual!");
    }
    EXPECT_EQ(Texto("SELECT FINALIZADO FROM COTACAOITEMPROGENTREGA WHERE DATAFINALIZADO IS NULL"), "0");
    EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), "2");

    // From status 1 finishing flags every schedule row as finished and moves the quotation to
    // status 4.
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_COTACAOSTATUS = 1");
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    TKxTransacao transacao;
    TCotacaoHandle::FinalizaCotacao(cotacao);
    transacao.Commit();
    EXPECT_EQ(Texto("SELECT FINALIZADO FROM COTACAOITEMPROGENTREGA"), "1");
    EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), "4");
}

TEST_F(CotacaoHandleTest, CancellingGivesTheRequestsTheirQuantitiesBack)
{
    const qint64 chave = Cria("P1", "10", {}, {100});
    // A request whose schedule row 111 has 10 in process and is linked by 10 to the quotation's
    // only schedule row; cancelling must undo both.
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, '2026-03-01', 5)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
        "NUMEROITEM) VALUES (11, 1, 1, 'P1', 'UN', 10, 1)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 10, 10, 0, '2026-04-01')",
        "INSERT INTO SCITEMPROGENTLINK (PK_SCITEMPROGENTLINK, FK_SCITEMPROGENTREGA, FK_COTACAOITEMPROGENTREGA, "
        "QUANTIDADE) SELECT 1, 111, PK_COTACAOITEMPROGENTREGA, 10 FROM COTACAOITEMPROGENTREGA",
    });
    // Reads the request row's quantity in process together with the number of links, so a single
    // string shows both effects.
    const QString sc = QStringLiteral(
        "SELECT E.QUANTIDADETRAMITE, (SELECT COUNT(*) FROM SCITEMPROGENTLINK) FROM SCITEMPROGENTREGA E");

    // Refused by the status: the caller's transaction takes back what the
    // requests were given.
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_COTACAOSTATUS = 4");
    {
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(chave));
        TKxTransacao transacao;
        EXPECT_EQ(MensagemDe([&] { TCotacaoHandle::CancelaCotacao(cotacao); }),
                  "-O status do pedido não permite cancelamento!");
    }
    // The refused cancel leaves 10 in process and the link in place once the uncommitted
    // transaction is gone.
    EXPECT_EQ(Texto(sc), "10.0000 1");
    EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), "4");

    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_COTACAOSTATUS = 1");
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    TKxTransacao transacao;
    TCotacaoHandle::CancelaCotacao(cotacao);
    // CancelaCotacao changes the loaded quotation in memory; ApplyUpdates writes that before the
    // commit, which is how status 5 reaches the table.
    cotacao.ApplyUpdates(0);
    transacao.Commit();
    EXPECT_EQ(Texto(sc), "0.0000 0");
    EXPECT_EQ(Texto("SELECT FK_COTACAOSTATUS FROM COTACAO"), "5");
}

TEST_F(CotacaoHandleTest, ItemInProcessIsTold)
{
    Cria("P1", "10", {}, {100});
    const qint64 item = Textos("SELECT PK_COTACAOITEM FROM COTACAOITEM").first().toLongLong();
    // True while every schedule row of the item has nothing in process; a single unit in process
    // turns it false.
    EXPECT_TRUE(TCotacaoHandle::ItemSemTramite(item));
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAOITEMPROGENTREGA SET QUANTIDADETRAMITE = 1");
    EXPECT_FALSE(TCotacaoHandle::ItemSemTramite(item));
}

TEST_F(CotacaoHandleTest, BookingSpreadsOverTheDueRowsAndReversingTakesBackFromTheLinks)
{
    struct Passo {
        const char* Quantidade;
        bool Estorno;
        QDateTime Data;
    };
    struct Caso {
        const char* Nome;
        QList<TLinha> Entrega;
        QList<TLinha> EntregaReal;
        QList<Passo> Passos;
        // The four strings give, in key order, the quantity in process of each offer schedule row,
        // the same for each item schedule row, the link quantities, and the entries of the
        // handle's temporary schedule after the last step.
        QString TramiteOferta;
        QString TramiteItem;
        QString Links;
        QString Temp;
    };
    const Caso casos[] = {
        {"60 of a row of 100", {{"100", kAntes}}, {{"100", kAntes}}, {{"60", false, kHoje}}, "60", "60", "60", "60"},
        {"60 over two due rows of 50",
         {{"50", kAntes}, {"50", kAntes}},
         {{"100", kAntes}},
         {{"60", false, kHoje}},
         "60",
         "50 10",
         "50 10",
         "50 10"},
        {"a row after the date is skipped",
         {{"40", kAntes}, {"60", kDepois}},
         {{"40", kAntes}, {"60", kDepois}},
         {{"100", false, kHoje}},
         "40 0",
         "40 0",
         "40",
         "40"},
        {"reversing works on rows after the date",
         {{"40", kAntes}, {"60", kDepois}},
         {{"40", kAntes}, {"60", kDepois}},
         {{"100", false, kDepois}, {"100", true, kHoje}},
         "0 0",
         "0 0",
         "",
         "0 60"},
        {"reversing 30 over links of 20 and 40",
         {{"20", kAntes}, {"40", kAntes}},
         {{"60", kAntes}},
         {{"60", false, kHoje}, {"30", true, kHoje}},
         "30",
         "0 30",
         "30",
         "20 10"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM COTACAOITEMPROGENTLINK", "DELETE FROM COTACAOTOMADAPROG",
                      "DELETE FROM COTACAOTOMADA", "DELETE FROM COTACAOFORNECEDOR",
                      "DELETE FROM COTACAOITEMPROGENTREGA", "DELETE FROM COTACAOITEM", "DELETE FROM COTACAO"});
        TKxDecimal total;
        for (const TLinha& linha : caso.Entrega)
            total += Dec(linha.Quantidade);
        const qint64 chave =
            Cria("P1", total.ToString().toLatin1().constData(), caso.Entrega, {100}, caso.EntregaReal);
        // One handle serves every step, so ProgramacaoTemp shows its state after the last step.
        // Each step reloads the quotation and commits its own transaction.
        TCotacaoHandle handle;
        for (const Passo& passo : caso.Passos) {
            TCotacao cotacao;
            ASSERT_TRUE(cotacao.LoadByPk(chave));
            TKxTransacao transacao;
            handle.AtenderTomada(*cotacao.Itens(), nullptr, passo.Data, Dec(passo.Quantidade), passo.Estorno, false,
                                 cotacao);
            transacao.Commit();
        }
        EXPECT_EQ(Textos("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG "
                         "ORDER BY PK_COTACAOTOMADAPROG").join(' '),
                  caso.TramiteOferta);
        EXPECT_EQ(Textos("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOITEMPROGENTREGA "
                         "ORDER BY PK_COTACAOITEMPROGENTREGA").join(' '),
                  caso.TramiteItem);
        EXPECT_EQ(Textos("SELECT CAST(QUANTIDADE AS INTEGER) FROM COTACAOITEMPROGENTLINK "
                         "ORDER BY PK_COTACAOITEMPROGENTLINK").join(' '),
                  caso.Links);
        QStringList temp;
        TKxClientDataSet* programacao = handle.ProgramacaoTemp();
        for (programacao->First(); !programacao->Eof(); programacao->Next())
            temp << QString::number(programacao->FieldByName("quantidade")->AsBCD().ToDouble());
        EXPECT_EQ(temp.join(' '), caso.Temp);
        // Nothing received: nothing closed, statuses stay open.
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM COTACAOITEMPROGENTREGA WHERE FINALIZADO = '1'"), "0");
        EXPECT_EQ(Texto("SELECT I.FK_COTACAOITEMSTATUS, C.FK_COTACAOSTATUS FROM COTACAOITEM I, COTACAO C"), "1 1");
    }
}

// Order 50 has the row 900 booked against the quotation item's first
// schedule row; notes 70 and 71 receive parts of it.
class RecebimentoCotacaoTest : public CotacaoHandleTest {
protected:
    // Marks every schedule row as fully in process and links order row 900 (100 units) to the
    // schedule row with the lowest key. It then adds note 70 + i with item note * 10 + 1 for each
    // received quantity; two receipts give notes 70 and 71 with items 701 and 711.
    qint64 Prepara(const QList<TLinha>& entrega, const QList<const char*>& recebido)
    {
        TKxDecimal total;
        for (const TLinha& linha : entrega)
            total += Dec(linha.Quantidade);
        const qint64 chave = Cria("P1", total.ToString().toLatin1().constData(), entrega, {100});
        m_db.Execute({
            "UPDATE COTACAOITEMPROGENTREGA SET QUANTIDADETRAMITE = QUANTIDADE",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (50, 1)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (501, 50, 'P1')",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, FK_ITEMPEDIDONOTA) "
            "VALUES (900, 100, 501)",
            "INSERT INTO COTACAOITEMPROGITEMPEDIDO (PK_COTACAOITEMPROGITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
            "FK_COTACAOITEMPROGENTREGA, QUANTIDADE) SELECT 1, 900, MIN(PK_COTACAOITEMPROGENTREGA), 100 "
            "FROM COTACAOITEMPROGENTREGA",
        });
        for (int i = 0; i < recebido.size(); ++i) {
            const int nota = 70 + i;
            kxsql::Exec(m_db.Connection(), "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (:N, 1)",
                        {{"N", nota}});
            kxsql::Exec(m_db.Connection(),
                        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) "
                        "VALUES (:I, :N, 'P1')",
                        {{"I", nota * 10 + 1}, {"N", nota}});
            kxsql::Exec(m_db.Connection(),
                        "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, "
                        "FK_ITEMPROGRAMACAOENTREGA, QUANTENTREGUE) VALUES (:K, :I, 900, :Q)",
                        {{"K", nota}, {"I", nota * 10 + 1}, {"Q", QString::fromLatin1(recebido[i])}});
        }
        return chave;
    }

    // A fresh handle and committed transaction per call, so no state carries over between
    // receipts.
    void Recebe(int nota, bool estorno)
    {
        TCotacaoHandle handle;
        TKxTransacao transacao;
        handle.AtualizaEntregaPedido(50, nota, estorno);
        transacao.Commit();
    }

    QString Linhas()
    {
        // Ordered by due date first, so a row created later but due earlier is listed first.
        return Textos("SELECT CAST(QUANTIDADEENTREGUE AS INTEGER), CAST(QUANTIDADETRAMITE AS INTEGER), FINALIZADO "
                      "FROM COTACAOITEMPROGENTREGA ORDER BY DATAPREVENTREGA, PK_COTACAOITEMPROGENTREGA")
            .join(" | ");
    }

    // The cross join gives one line only because each test has a single item and a single
    // quotation.
    QString Status() { return Texto("SELECT I.FK_COTACAOITEMSTATUS, C.FK_COTACAOSTATUS FROM COTACAOITEM I, COTACAO C"); }
};

TEST_F(RecebimentoCotacaoTest, AFullReceiptServesTheQuotationAndItsUndoReopensIt)
{
    Prepara({{"100", kAntes}}, {"100"});
    Recebe(70, false);
    // Delivering the whole 100 leaves nothing in process and finishes the row; undoing the note
    // restores 100 in process and reopens both statuses.
    EXPECT_EQ(Linhas(), "100 0 1");
    EXPECT_EQ(Status(), "3 3");
    Recebe(70, true);
    EXPECT_EQ(Linhas(), "0 100 0");
    EXPECT_EQ(Status(), "1 1");
}

// Each receipt used to add the order row's running total to every row of
// the item's schedule, and undoing one note cleared every receipt.
TEST_F(RecebimentoCotacaoTest, EachReceiptMovesOnlyWhatItsNoteDeliveredOverTheRowsInDateOrder)
{
    // The row due later is created first and so holds the order link, yet the receipts land on the
    // earlier-due row first, as Linhas shows.
    Prepara({{"50", kDepois}, {"50", kAntes}}, {"30", "20"});
    Recebe(70, false);
    EXPECT_EQ(Linhas(), "30 20 0 | 0 50 0");
    // After a partial receipt of 30 of 50 the item shows status 2 while the quotation stays at 1.
    EXPECT_EQ(Status(), "2 1");
    Recebe(71, false);
    EXPECT_EQ(Linhas(), "50 0 1 | 0 50 0");
    Recebe(71, true);
    EXPECT_EQ(Linhas(), "30 20 0 | 0 50 0");
    // A note of another order moves nothing.
    TCotacaoHandle handle;
    // Order 51 has no rows, so the call finds nothing to move; it runs without a transaction
    // because nothing is written.
    handle.AtualizaEntregaPedido(51, 70, false);
    EXPECT_EQ(Linhas(), "30 20 0 | 0 50 0");
}

// A supplier's sheet as the import reads it: the cells the supplier filled,
// written as ";"-separated text.
class PlanilhaFornecedor {
public:
    // A grid of 714 rows by 9 cells, all empty, so the written file always has the same shape;
    // Celula takes 1-based row and column and must stay inside it.
    PlanilhaFornecedor() : m_linhas(714, QStringList(9)) {}
    PlanilhaFornecedor& Celula(int linha, int coluna, const QString& texto)
    {
        m_linhas[linha - 1][coluna - 1] = texto;
        return *this;
    }
    PlanilhaFornecedor& Item(int linha, const char* produto, const char* quantidade, const char* ipi,
                             const char* preco)
    {
        // An item row puts the product in column 1, quantity in 3, IPI in 5 and price in 6.
        return Celula(linha, 1, produto).Celula(linha, 3, quantidade).Celula(linha, 5, ipi).Celula(linha, 6, preco);
    }
    QString Grava(const QString& pasta) const
    {
        // Truncate makes each Grava overwrite the previous sheet, so a test can change cells and
        // import again. Rows end in CRLF and are UTF-8 encoded.
        const QString arquivo = pasta + QStringLiteral("/cotacao.csv");
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QStringList& linha : m_linhas)
            f.write((linha.join(';') + QStringLiteral("\r\n")).toUtf8());
        return arquivo;
    }

private:
    QVector<QStringList> m_linhas;
};

// Supplier 100 (CNPJ 12345678000190) has an offer for P1; 200 has none;
// P2 is an item nobody quoted yet.
class ImportacaoPlanilhaTest : public CotacaoHandleTest {
protected:
    void SetUp() override
    {
        CotacaoHandleTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, CPF) VALUES (100, 'ACME', '1', '12345678000190')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, CPF) VALUES (200, 'BETA', '1', '98765432000110')",
        });
        // P1 gets offers from 100 and 200, and P2 is added with quantity 4 and no offer. Supplier
        // 100's offer has the lower key, which puts it first in Ofertas.
        m_chave = Cria("P1", "10", {}, {100, 200});
        TCotacao cotacao;
        cotacao.LoadByPk(m_chave);
        cotacao.Edit();
        cotacao.Itens()->Append();
        cotacao.Itens()->SetFieldAsString(TCotacaoItem::fk_produto, QStringLiteral("P2"));
        cotacao.Itens()->SetFieldDecimal(TCotacaoItem::Quantidade, Dec("4"));
        cotacao.Itens()->Post();
        Salva(cotacao);
        // Row 502 names the quotation, 505 the CNPJ that must match a party, and 508 the payment
        // condition, whose leading number ends up in FK_CONDPAGTO. P9 is not on the quotation, and
        // no offer ever shows for it.
        m_planilha.Celula(502, 9, QString::number(m_chave))
            .Celula(504, 2, "ACME")
            .Celula(505, 2, "12.345.678/0001-90")
            .Celula(508, 7, "3 - 30 DIAS")
            .Celula(50, 2, "2,5")
            .Celula(51, 2, "1")
            .Item(514, "P1", "10", "5", "9,5")
            .Item(515, "P9", "1", "0", "1")
            .Item(516, "P2", "4", "0", "7");
    }

    // The charge is left out: saving shares the supplier row's charge over
    // its offers.
    QStringList Ofertas()
    {
        // Offers with their item's product, in offer key order, so a new offer appears last.
        return Textos("SELECT I.FK_PRODUTO, T.FK_CLIFOR, T.QUANTIDADE, T.VALORUNITARIO, T.DESCONTO, "
                      "T.IPIINCLUSO, T.FK_CONDPAGTO FROM COTACAOTOMADA T JOIN COTACAOITEM I "
                      "ON I.PK_COTACAOITEM = T.FK_COTACAOITEM ORDER BY T.PK_COTACAOTOMADA");
    }

    qint64 m_chave = 0;
    PlanilhaFornecedor m_planilha;
    // QTemporaryDir removes the folder with the fixture, so each test writes its sheet into an
    // empty place.
    QTemporaryDir m_pasta;
};

TEST_F(ImportacaoPlanilhaTest, TheSheetFillsTheSuppliersOffersAndAsksPerRowWithoutOne)
{
    const QStringList antes = Ofertas();
    {
        // P2 has no offer of the supplier: answering No leaves it out.
        TKxScriptedMessageSink caixas({IDNO});
        EXPECT_TRUE(TCotacaoHandle::ImportaPlanilhaFornecedor(m_planilha.Grava(m_pasta.path())));
        EXPECT_EQ(caixas.Texts(),
                  QStringList({QStringLiteral("O fornecedor ACME não está cadastrado na Cotação nº %1.\rDeseja inserir?")
                                   .arg(m_chave),
                               "Arquivo importado com sucesso."}));
    }
    QStringList esperado = antes;
    // The P1 row of the sheet updates supplier 100's existing offer in place: quantity 10, price
    // 9.5, IPI included, condition 3.
    esperado[0] = "P1 100 10.0000 9.5000 1.0000 1 3";
    EXPECT_EQ(Ofertas(), esperado);

    // Yes appends the offer; an IPI of 0 leaves the IPI out of the price.
    TKxScriptedMessageSink caixas({IDYES});
    EXPECT_TRUE(TCotacaoHandle::ImportaPlanilhaFornecedor(m_planilha.Grava(m_pasta.path())));
    esperado << "P2 100 4.0000 7.0000 1.0000 0 3";
    EXPECT_EQ(Ofertas(), esperado);
}

// The sheet used to write into whatever quotation and party it named.
TEST_F(ImportacaoPlanilhaTest, ASheetOfAnotherCompanysQuotationOrAnUnknownCnpjWritesNothing)
{
    const QStringList antes = Ofertas();
    // Under company 2 the quotation is not found for the session's company 1, so the import
    // returns false and shows only that box.
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_EMPRESA = 2");
    {
        TKxScriptedMessageSink caixas({IDYES});
        EXPECT_FALSE(TCotacaoHandle::ImportaPlanilhaFornecedor(m_planilha.Grava(m_pasta.path())));
        EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Cotação nº %1 enviada pelo fornecedor ACME não encontrada.")
                                                   .arg(m_chave)}));
    }
    kxsql::Exec(m_db.Connection(), "UPDATE COTACAO SET FK_EMPRESA = 1");
    // An unknown CNPJ and an empty condition throw instead of returning, before any box is shown
    // or any offer written.
    m_planilha.Celula(505, 2, "11.111.111/0001-11");
    TKxScriptedMessageSink caixas({IDYES});
    EXPECT_EQ(MensagemDe([&] { TCotacaoHandle::ImportaPlanilhaFornecedor(m_planilha.Grava(m_pasta.path())); }),
              "-Fornecedor de CNPJ 11.111.111/0001-11 não cadastrado.");
    m_planilha.Celula(505, 2, "12.345.678/0001-90").Celula(508, 7, "");
    EXPECT_EQ(MensagemDe([&] { TCotacaoHandle::ImportaPlanilhaFornecedor(m_planilha.Grava(m_pasta.path())); }),
              "-Condição de pagamento inválida na planilha: \"\".");
    EXPECT_EQ(Ofertas(), antes);
    // This sink lived through both throwing imports; a count of 0 shows that neither asked a
    // question.
    EXPECT_EQ(caixas.Count(), 0);
}

TEST(RelatorioCotacaoTest, RowsAreNumberedPerSupplierAndGroupValuesRepeatOnEveryRow)
{
    TKxClientDataSet dados;
    QVector<TKxFieldDef> defs;
    // Two text fields, two integer fields and then BCD fields with four decimals, matching the
    // 0.0000 shape of the expected values.
    for (const char* nome : {"COTACAO_ID", "FORNECEDOR_NOME"}) {
        TKxFieldDef d;
        d.Name = nome;
        d.Size = 40;
        defs << d;
    }
    for (const char* nome : {"Item", "TipoRelatorio"}) {
        TKxFieldDef d;
        d.Name = nome;
        d.DataType = ftInteger;
        defs << d;
    }
    for (const char* nome : {"ITEM_QTD", "VALOR_UNITARIO", "VALOR_TOMADA_DESCONTO", "ITEM_IPI", "ALIQICMS",
                             "PERCENTUAL_ENCARGOS", "PERCENTUAL_DESCONTO_GER", "VALOR_TOTAL", "VALOR_FINAL_SUBTOTAL",
                             "VALOR_FINAL_IPI", "VALOR_ICMS", "VALOR_FINAL_DESCONTO", "VALOR_ENCARGOS",
                             "VALOR_FINAL_COM_IPI"}) {
        TKxFieldDef d;
        d.Name = nome;
        d.DataType = ftBCD;
        d.Size = 4;
        d.Precision = 18;
        defs << d;
    }
    dados.FieldDefs() = defs;
    dados.CreateDataSet();
    // Quotation 1: ACME with two rows, BETA with one; quotation 2: ACME.
    const QList<QStringList> linhas = {
        {"1", "ACME", "2", "10", "10", "10", "0", "5", "10"},
        {"1", "ACME", "1", "20", "0", "0", "0", "5", "10"},
        {"1", "BETA", "3", "5", "0", "0", "18", "0", "0"},
        {"2", "ACME", "1", "1", "0", "0", "0", "0", "0"},
    };
    for (const QStringList& linha : linhas) {
        dados.Append();
        // The columns of each data line fill these fields in this order.
        const char* campos[] = {"COTACAO_ID", "FORNECEDOR_NOME", "ITEM_QTD", "VALOR_UNITARIO",
                                "VALOR_TOMADA_DESCONTO", "ITEM_IPI", "ALIQICMS", "PERCENTUAL_ENCARGOS",
                                "PERCENTUAL_DESCONTO_GER"};
        for (int i = 0; i < linha.size(); ++i)
            dados.FieldByName(campos[i])->SetAsString(linha[i]);
        dados.Post();
    }
    // Numbering, report type and values are applied in this order; the cursor is back on the first
    // record afterwards.
    TCotacaoHandle::NumeraItensRelatorio(&dados);
    TCotacaoHandle::DefineTipoRelatorio(true, &dados);
    TCotacaoHandle::CalculaValoresRelatorio(&dados);
    EXPECT_EQ(dados.RecNo(), 1);
    QStringList resultado;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        QStringList partes;
        for (const char* campo : {"Item", "TipoRelatorio", "VALOR_TOTAL", "VALOR_FINAL_SUBTOTAL", "VALOR_FINAL_IPI",
                                  "VALOR_ICMS", "VALOR_FINAL_DESCONTO", "VALOR_ENCARGOS", "VALOR_FINAL_COM_IPI"})
            partes << dados.FieldByName(campo)->AsString();
        resultado << partes.join(' ');
    }
    // ACME in 1: 2 x 10 less 10 % = 18 with IPI 1.80, plus 20; discount 10 % of 38.
    EXPECT_EQ(resultado, QStringList({
                             "1 1 18.0000 38.0000 1.8000 0.0000 3.8000 5.0000 41.0000",
                             "2 1 20.0000 38.0000 1.8000 0.0000 3.8000 5.0000 41.0000",
                             "1 1 15.0000 15.0000 0.0000 2.7000 0.0000 0.0000 17.7000",
                             "1 1 1.0000 1.0000 0.0000 0.0000 0.0000 0.0000 1.0000",
                         }));
}

}  // namespace
