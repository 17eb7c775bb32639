// Internal stock control documents: posting on save or before a print, the
// average cost each kind of document records, the balance-mode quantities,
// the item save checks and the lot screen asked after saving.
#include "controleinternoesthandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "prodcontrolelotehandle.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"
#include "kxmessagesink.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// When an assertion on a QString fails, gtest calls this overload to show the value as quoted
// UTF-8 text rather than as raw bytes.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

using TModo = TControleInternoEstHandle::TModo;

// Turns a literal such as "2.5" into a TKxDecimal, so quantities and prices in the case tables can
// be written as text and compared with EXPECT_EQ against the handle's results.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the EKxError message it throws, or the sentinel "<no exception>"
// when it returns normally; any other exception type propagates and fails the test.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Places 1 and 2 of company 1. P1 (UN) is kept at 1 (default) and 2 and
// holds 10 at 1; P2 is kept at 1 and holds nothing; INAT is registered
// inactive at 1. Operations: 20 exit at 1, 30 entry at 1.
class ControleInternoEstTest : public ::testing::Test {
protected:
    // Every test starts from this data, so the stock of 10 for P1 at place 1 is the balance that
    // the exit, count and short-stock cases measure against.
    void SetUp() override
    {
        QStringList sql;
        // Places 1 and 2, both owned by company 1.
        for (int local = 1; local <= 2; ++local)
            sql << QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) "
                                  "VALUES (%1, 'LOCAL %1', 1)")
                       .arg(local);
        sql << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('INAT', 'PINO', 'UN')";
        // Columns are product, place, default-place flag and active flag: P1 is default at 1 and
        // also kept at 2, P2 is kept at 1, and INAT is present at 1 but inactive.
        const char* locais[][4] = {
            {"P1", "1", "1", "1"}, {"P1", "2", "0", "1"}, {"P2", "1", "1", "1"}, {"INAT", "1", "1", "0"}};
        // Row keys run 1 to 4 in table order; the tree test adds its own row with key 9.
        int chave = 1;
        for (const auto& l : locais)
            sql << QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                  "FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) VALUES (%1, '%2', 1, %3, '%4', '%5')")
                       .arg(chave++)
                       .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QLatin1String(l[3]));
        // Each operation gets a single place-1 line: operation 20 as 'S' (exit) and operation 30
        // as 'E' (entry). Movement 9001 is the only stock P1 has before the documents, 10 units
        // entered at place 1.
        sql << "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA', 1)"
            << "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (30, 'ENTRADA', 1)"
            << "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
               "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')"
            << "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
               "TIPOBAIXA) VALUES (301, 30, 1, 'E', 'N')"
            << "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
               "TIPOLANCAMENTO) VALUES (9001, 1, 'P1', '2026-01-02 08:00:00', 10, 'E')"
            << "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = NULL, METODOESTOQUE = 'PERM' "
               "WHERE PK_PREFERENCIA = 1"
            << "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1";
        // All inserts run before the session company is set, and documents and items below are
        // created for company 1.
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
    }

    // The lot-screen hook is a static that may capture locals of a test, so it is cleared here to
    // keep it from reaching the next test.
    void TearDown() override { TProdControleLoteHandle::Hooks.TelaLotes = nullptr; }

    // The update has no WHERE clause, so it changes the column on every CONFIGGERAL row.
    void Config(const char* coluna, const char* valor)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = '%2'").arg(QLatin1String(coluna), QLatin1String(valor))});
    }

    // Tipo "0" marks an ordinary document; the implantation and rotating-count tests pass "1".
    void Documento(int id, const char* tipoMovimento, const char* tipo = "0")
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, "
                                     "TIPOMOVIMENTO, TIPO) VALUES (%1, 1, '2026-03-05', '%2', '%3')")
                          .arg(id)
                          .arg(QLatin1String(tipoMovimento), QLatin1String(tipo))});
    }

    // The item key also serves as the FK_CONTROLEINTERNOADJ value that Conta, Linhas and Custo
    // filter on. The same quantity is written as both requested and delivered.
    void Item(int documento, int item, const char* produto, int operacao, const char* quantidade,
              const char* unitario)
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, "
                                     "FK_PRODUTO, FK_UNIDADEFISICA, FK_OPERFISICA, QTDESOLICITADA, QTDEENTREGUE, "
                                     "UNITARIO) VALUES (%1, %2, '%3', 'UN', %4, %5, %5, %6)")
                          .arg(item)
                          .arg(documento)
                          .arg(QLatin1String(produto))
                          .arg(operacao)
                          .arg(QLatin1String(quantidade), QLatin1String(unitario))});
    }

    // Counts the rows of the given table that are tied to one document item.
    static int Conta(const char* tabela, int item)
    {
        return int(kxsql::Key(kxsql::Select(GetDefaultConnection(),
                                            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FK_CONTROLEINTERNOADJ = :I")
                                                .arg(QLatin1String(tabela)),
                                            {{QStringLiteral("I"), item}})[0][0]));
    }

    // "movements/cost rows" of the item.
    static QString Linhas(int item)
    {
        // For example, "1/1" means one stock movement and one average-cost row; "0/0" means
        // nothing was posted for the item.
        return QStringLiteral("%1/%2").arg(Conta("FATMOVESTOQUE", item)).arg(Conta("FATPRECOMEDIO", item));
    }

    // The item's cost row: "kind unit price".
    static QString Custo(int item)
    {
        // The price is cast to text so the test compares its exact stored digits, such as
        // "2.5000", with no floating-point conversion.
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT TIPO, CAST(PRECOUNIT AS VARCHAR(30)) FROM FATPRECOMEDIO "
                           "WHERE FK_CONTROLEINTERNOADJ = :I"),
            {{QStringLiteral("I"), item}});
        // A missing or duplicated cost row shows up as "0 rows" or "2 rows" in the failure message
        // instead of reading past the end.
        if (linhas.size() != 1)
            return QStringLiteral("%1 rows").arg(linhas.size());
        return kxsql::Text(linhas[0][0]).trimmed() + QLatin1Char(' ') + kxsql::Text(linhas[0][1]).trimmed();
    }

    // Saves as the screen does: posting in the saving transaction, committed.
    static void Grava(TControleInternoEstHandle& handle, bool comGuia)
    {
        // The transaction is opened before posting. If LancaAoGravar throws, Commit is skipped,
        // and the rollback tests expect the item to read "0/0" afterwards.
        TKxTransacao transacao;
        handle.LancaAoGravar(comGuia);
        transacao.Commit();
    }

    // Test database whose Execute runs each statement in the list.
    TKxTestDatabase m_db;
};

// Posting on save has to recognise an item it already posted, so the second save adds no movement
// or cost row.
TEST_F(ControleInternoEstTest, SavingTwiceLeavesOneSetOfMovementsAndCostRows)
{
    Documento(1, "E");
    Item(1, 11, "P1", 30, "5", "2");
    TControleInternoEstHandle handle(1);
    Grava(handle, false);
    Grava(handle, false);
    EXPECT_EQ(Linhas(11), "1/1");
}

// With a guide, saving posts nothing and the first print posts. With the protocol setting on, a
// save without a guide is deferred too. A second print must not post again.
TEST_F(ControleInternoEstTest, GuideOrProtocolDefersPostingToThePrint)
{
    Documento(1, "E");
    Item(1, 11, "P1", 30, "5", "2");
    TControleInternoEstHandle handle(1);
    Grava(handle, true);
    EXPECT_EQ(Linhas(11), "0/0");
    handle.LancaParaImpressao();
    EXPECT_EQ(Linhas(11), "1/1");
    handle.LancaParaImpressao();
    EXPECT_EQ(Linhas(11), "1/1");

    Config("USAPROTOCOLOCONTROLEINTERNO", "1");
    Documento(2, "E");
    Item(2, 21, "P2", 30, "3", "1");
    TControleInternoEstHandle protocolo(2);
    Grava(protocolo, false);
    EXPECT_EQ(Linhas(21), "0/0");
    protocolo.LancaParaImpressao();
    EXPECT_EQ(Linhas(21), "1/1");
}

// Only one P1 row at place 1 is posted per case: 2 units at 2.5. An exit records kind VE at zero,
// a return (D) records kind CO at the item's price, an ordinary entry records CO at zero, and an
// implantation records CO at the item's price.
TEST_F(ControleInternoEstTest, AverageCostKindAndPricePerDocument)
{
    struct Caso {
        const char* TipoMovimento;
        TModo Modo;
        int Operacao;
        const char* Esperado;
    };
    const Caso casos[] = {
        {"S", TModo::Ordinario, 20, "VE 0.0000"},
        {"D", TModo::Ordinario, 30, "CO 2.5000"},
        {"E", TModo::Ordinario, 30, "CO 0.0000"},
        {"E", TModo::Implantacao, 30, "CO 2.5000"},
    };
    // Document ids run 1 to 4 and item keys 10 to 40, so each case reads only its own cost row.
    int id = 1;
    for (const Caso& caso : casos) {
        Documento(id, caso.TipoMovimento, caso.Modo == TModo::Ordinario ? "0" : "1");
        Item(id, id * 10, "P1", caso.Operacao, "2", "2.5");
        TControleInternoEstHandle handle(id, caso.Modo);
        Grava(handle, false);
        EXPECT_EQ(Custo(id * 10), caso.Esperado) << caso.TipoMovimento << " " << int(caso.Modo);
        ++id;
    }
}

// A rotating count of 8 against P1's balance of 10 yields the difference, 8 - 10 = -2, whereas
// implantation keeps the counted 8 as it is.
TEST_F(ControleInternoEstTest, RotatingCountPostsTheDifferenceAndLeavesTheCost)
{
    const TKxDecimal q =
        TControleInternoEstHandle::QuantidadeBalanco(TModo::InventarioRotativo, "P1", 30, Dec("8"), QDate(2026, 3, 5));
    EXPECT_EQ(q, Dec("-2"));
    EXPECT_EQ(TControleInternoEstHandle::QuantidadeBalanco(TModo::Implantacao, "P1", 30, Dec("8"), QDate(2026, 3, 5)),
              Dec("8"));
    Documento(1, "E", "1");
    // The computed difference is posted as the item quantity. It gives one movement and, as a
    // count, no average-cost row.
    Item(1, 11, "P1", 30, q.ToString().toLatin1().constData(), "0");
    TControleInternoEstHandle handle(1, TModo::InventarioRotativo);
    Grava(handle, false);
    EXPECT_EQ(Conta("FATMOVESTOQUE", 11), 1);
    EXPECT_EQ(Conta("FATPRECOMEDIO", 11), 0);
}

TEST_F(ControleInternoEstTest, ItemChecks)
{
    // This existing implantation document with P2 is what makes the first case a repeated
    // implantation.
    Documento(1, "E", "1");
    Item(1, 11, "P2", 30, "1", "1");
    struct Caso {
        const char* Nome;
        const char* Produto;
        int Operacao;
        const char* TipoMovimento;
        TModo Modo;
        const char* Solicitada;
        const char* Entregue;
        const char* ImplantaSaldo;
        QString Mensagem;  // empty: accepted
        const char* EntregueFinal;
    };
    // Each case gives the product, operation, movement kind, mode, requested, delivered,
    // IMPLANTASALDO setting, expected message and expected final delivered quantity. Example: an
    // entry with 4 requested and 3 delivered ends with 4 delivered, while an exit keeps the typed
    // 3, and an exit with 0 delivered takes the 4 requested.
    const Caso casos[] = {
        {"implantation repeated", "P2", 30, "E", TModo::Implantacao, "1", "0", "0",
         TControleInternoEstHandle::MsgJaImplantado, ""},
        {"implantation repeated allowed", "P2", 30, "E", TModo::Implantacao, "1", "0", "1", "", "1"},
        {"inactive at the place", "INAT", 30, "E", TModo::Ordinario, "1", "0", "0",
         TControleInternoEstHandle::MsgProdutoDesativado, ""},
        {"short stock", "P1", 20, "S", TModo::Ordinario, "12", "0", "0", "short", ""},
        {"entry takes requested", "P1", 30, "E", TModo::Ordinario, "4", "3", "0", "", "4"},
        {"exit keeps typed delivered", "P1", 20, "S", TModo::Ordinario, "4", "3", "0", "", "3"},
        {"exit empty delivered takes requested", "P1", 20, "S", TModo::Ordinario, "4", "0", "0", "", "4"},
    };
    for (const Caso& caso : casos) {
        // The setting is written again for each case, because the allowed repeat relies on '1'
        // while the others need '0'.
        Config("IMPLANTASALDO", caso.ImplantaSaldo);
        TControleInternoEstHandle::TItem item;
        item.Produto = QString::fromLatin1(caso.Produto);
        item.Operacao = caso.Operacao;
        item.QtdeSolicitada = Dec(caso.Solicitada);
        item.QtdeEntregue = Dec(caso.Entregue);
        // ValidaItem works on the item in place. That is why the accepted cases check
        // item.QtdeEntregue after the call.
        const QString mensagem = MensagemDe([&] {
            TControleInternoEstHandle::ValidaItem(item, QString::fromLatin1(caso.TipoMovimento), caso.Modo, false);
        });
        // "short" is a marker rather than a message: asking for 12 from a balance of 10 must
        // produce MsgLancamentoItem followed by further detail, so the test checks only the prefix
        // and that the message is longer.
        if (caso.Mensagem == QLatin1String("short")) {
            EXPECT_TRUE(mensagem.startsWith(TControleInternoEstHandle::MsgLancamentoItem)) << caso.Nome;
            EXPECT_GT(mensagem.size(), TControleInternoEstHandle::MsgLancamentoItem.size()) << caso.Nome;
        } else if (caso.Mensagem.isEmpty()) {
            EXPECT_EQ(mensagem, "<no exception>") << caso.Nome;
            EXPECT_EQ(item.QtdeEntregue, Dec(caso.EntregueFinal)) << caso.Nome;
        } else {
            EXPECT_EQ(mensagem, caso.Mensagem) << caso.Nome;
        }
    }
}

TEST_F(ControleInternoEstTest, RefusedPostingLeavesNoItemPosted)
{
    // Item 11 (2 units) fits in the balance of 10 but item 12 (50) does not. The refusal must
    // leave neither item posted, so the check covers the whole document rather than each item.
    Documento(1, "S");
    Item(1, 11, "P1", 20, "2", "0");
    Item(1, 12, "P1", 20, "50", "0");
    TControleInternoEstHandle handle(1);
    EXPECT_NE(MensagemDe([&] { handle.LancaParaImpressao(); }), "<no exception>");
    EXPECT_EQ(Linhas(11), "0/0");
    EXPECT_EQ(Linhas(12), "0/0");
}

// LancaParaImpressao has returned before the simulated printer error is thrown, so both items stay
// posted, "1/1" each.
TEST_F(ControleInternoEstTest, FailedPrintKeepsTheWholePosting)
{
    Documento(1, "E");
    Item(1, 11, "P1", 30, "2", "1");
    Item(1, 12, "P2", 30, "3", "1");
    TControleInternoEstHandle handle(1);
    // The print that follows the posting fails.
    EXPECT_EQ(MensagemDe([&] {
                  handle.LancaParaImpressao();
                  throw EKxError(QStringLiteral("impressora"));
              }),
              "impressora");
    EXPECT_EQ(Linhas(11), "1/1");
    EXPECT_EQ(Linhas(12), "1/1");
}

TEST_F(ControleInternoEstTest, LotFailureAfterSaveRollsTheSaveBack)
{
    // Lots are asked only when both the global setting and the product's CONTROLELOTE flag are on.
    Config("REGISTROPORLOTE", "1");
    m_db.Execute({"UPDATE FATPRODUTO SET CONTROLELOTE = '1' WHERE PK_PRODUTO = 'P1'"});
    Documento(1, "E");
    Item(1, 11, "P1", 30, "2", "1");
    QString aberto;
    // Stands in for the lot screen: it records the direction, document kind and id it was opened
    // with, and returns 1, which the test expects to end the save with MsgFalhaLotes.
    TProdControleLoteHandle::Hooks.TelaLotes = [&](const TProdControleLoteHandle::TAbertura& a) {
        aberto = a.Sentido + QLatin1Char(' ') + a.Documento + QLatin1Char(' ') + QString::number(a.IdDocumento);
        return 1;
    };
    TControleInternoEstHandle handle(1);
    EXPECT_EQ(MensagemDe([&] { Grava(handle, false); }), TControleInternoEstHandle::MsgFalhaLotes);
    EXPECT_EQ(aberto, "E CI 1");
    // The lot screen is asked after the posting, inside the same uncommitted transaction, so its
    // failure leaves the item at "0/0".
    EXPECT_EQ(Linhas(11), "0/0");
}

TEST_F(ControleInternoEstTest, CompanyWithoutPreferenceIsRefused)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_PREFERENCIA = NULL WHERE PK_EMPRESAS = 1"});
    Documento(1, "E");
    Item(1, 11, "P1", 30, "2", "1");
    TControleInternoEstHandle handle(1);
    EXPECT_EQ(MensagemDe([&] { handle.LancaParaImpressao(); }), TControleInternoEstHandle::MsgSemPreferencia);
    EXPECT_EQ(Linhas(11), "0/0");
}

TEST_F(ControleInternoEstTest, CollectorImportReadsEachLineAndSkipsTheBadOnes)
{
    // P2 gets a bar code and product 1020 is added, so lines can name a product by bar code, by
    // key or by key written with a dot.
    m_db.Execute({"UPDATE FATPRODUTO SET CODIGOBARRA = '7891000' WHERE PK_PRODUTO = 'P2'",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('1020', 'ROSCA', 'UN')"});
    // Fields are document|operation|product|counted|unit price. "1,5" is read as 1.5, blanks
    // before fields are ignored, "10.20" resolves to product 1020, and the empty line produces
    // neither a row nor a warning.
    const QStringList arquivo = {
        "DOC1|30|7891000|4|1,5",  // bar code
        "DOC2| 30| P1|2|3",       // key, blanks before fields
        "DOC3|30|10.20|1|0",      // key digits
        "",
        "DOC4|30|XYZ|1|0",        // unknown product
        "DOC5|trinta|P1|1|0",     // bad operation
        "DOC6|30|P1|7|2",         // read after the bad line
    };
    QStringList avisos;
    const QVector<TControleInternoEstHandle::TLinhaColetor> lidas =
        TControleInternoEstHandle::LeColetor(arquivo, true, avisos);
    QStringList resumo;
    for (const auto& l : lidas)
        resumo << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(l.Documento)
                      .arg(l.Operacao)
                      .arg(l.Produto, l.Contada.ToString(), l.Unitario.ToString());
    EXPECT_EQ(resumo.join(" / "), "DOC1 30 P2 4 1.5 / DOC2 30 P1 2 3 / DOC3 30 1020 1 0 / DOC6 30 P1 7 2");
    // Only the unknown product and the bad operation give warnings, and the line after the bad one
    // is still read.
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos[0], "Produto: XYZ, não cadastrado no Sistema.");
    EXPECT_TRUE(avisos[1].startsWith("Falha na importação ")) << avisos[1].toStdString();
}

TEST_F(ControleInternoEstTest, TreeEntryMovesTheComponentsOutWithTheDocumentsHistory)
{
    // KIT has one child, P1, with 2 per KIT. Operation 40 is a place-1 exit line with TIPOBAIXA
    // 'C', and KIT's reduced description is longer than the history field.
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
                  "VALUES ('KIT', 'KIT MONTAGEM', 'KIT MONTAGEM REDUZIDO PARA CABER NA LINHA DO HISTORICO', 'CX')",
                  "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
                  "ESTOQUEDEFAULT, ATIVO) VALUES (9, 'KIT', 1, 1, '1', '1')",
                  "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
                  "VALUES (1, 'KIT', 'P1', 1, 2)",
                  "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (40, 'BAIXA ARVORE', 1)",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (401, 40, 1, 'S', 'C')"});
    Documento(1, "E");
    Item(1, 11, "KIT", 30, "3", "4");
    TControleInternoEstHandle handle(1);
    // The tree item names exit operation 40, product KIT in unit CX, quantity 3, price 4 and
    // document OS7.
    handle.SetItemArvore({40, QStringLiteral("KIT"), QStringLiteral("CX"), Dec("3"), Dec("4"), QStringLiteral("OS7")});
    Grava(handle, false);
    // Filtering on a null item link and excluding the seed movement 9001 leaves only the component
    // exits.
    const QVector<kxsql::TRow> saidas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_PRODUTO, CAST(QUANTSAIDA AS VARCHAR(30)), DOCUMENTO, DESCRICAO FROM FATMOVESTOQUE "
                       "WHERE FK_CONTROLEINTERNOADJ IS NULL AND PK_MOVESTOQUE <> 9001"));
    ASSERT_EQ(saidas.size(), 1);
    EXPECT_EQ(kxsql::Text(saidas[0][0]).trimmed(), "P1");
    // 3 KIT × 2 P1 each = 6 units of P1 go out.
    EXPECT_EQ(Dec(kxsql::Text(saidas[0][1]).toLatin1().constData()), Dec("6"));
    EXPECT_EQ(kxsql::Text(saidas[0][2]).trimmed(), "OS7");
    const QString historico = kxsql::Text(saidas[0][3]);
    // The history is cut to exactly 60 characters, beginning with the document number and KIT's
    // reduced description.
    EXPECT_EQ(historico.size(), 60) << historico.toStdString();
    EXPECT_TRUE(historico.startsWith("CONTROLE INTERNO Nº. 1 - KIT MONTAGEM REDUZIDO")) << historico.toStdString();
    // The item itself still posts with its own price, as a tree entry does.
    EXPECT_EQ(Linhas(11), "1/1");
    EXPECT_EQ(Custo(11), "CO 4.0000");
}

TEST_F(ControleInternoEstTest, TreeExitFailureRollsTheWholeSaveBack)
{
    Documento(1, "E");
    Item(1, 11, "P1", 30, "3", "4");
    TControleInternoEstHandle handle(1);
    // Operation 77 is not set up in the fixture, so the tree exit fails and takes the item's own
    // posting down with it.
    handle.SetItemArvore({77, QStringLiteral("P1"), QStringLiteral("UN"), Dec("3"), Dec("4"), QString()});
    EXPECT_NE(MensagemDe([&] { Grava(handle, false); }), "<no exception>");
    EXPECT_EQ(Linhas(11), "0/0");
}

TEST_F(ControleInternoEstTest, PricesFromUnitOrTotal)
{
    struct Caso {
        const char* Nome;
        const char* Tipo;
        const char* Entregue;
        const char* Solicitada;
        const char* Unitario;  // in: gives the total
        const char* Total;     // in: gives the unit price
        const char* TotalEsperado;
        const char* UnitarioEsperado;
    };
    // Each case gives the movement kind, delivered quantity, requested quantity, input unit price,
    // input total, expected total and expected unit price. Totals use delivered when it is
    // non-zero and requested otherwise: 1.005 × 3 = 3.015 → 3.02, and 2.5 × 4 = 10.00. The unit
    // price divides by delivered for S (10 / 3 → 3.33, and 0 when nothing was delivered) and by
    // requested for E (10 / 4 = 2.50). The last case shows halves rounding away from zero: 0.05 /
    // 2 = 0.025 → 0.03.
    const Caso casos[] = {
        {"total over delivered", "S", "3", "5", "1.005", "10", "3.02", "3.33"},
        {"total over requested while nothing delivered", "S", "0", "4", "2.5", "10", "10.00", "0"},
        {"entry divides by requested", "E", "3", "4", "1", "10", "3.00", "2.50"},
        {"half rounds away from zero", "D", "2", "2", "1.125", "0.05", "2.25", "0.03"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TControleInternoEstHandle::TotalDoUnitario(Dec(c.Unitario), Dec(c.Entregue), Dec(c.Solicitada)),
                  Dec(c.TotalEsperado))
            << c.Nome;
        EXPECT_EQ(TControleInternoEstHandle::UnitarioDoTotal(Dec(c.Total), QString::fromLatin1(c.Tipo), Dec(c.Entregue),
                                                             Dec(c.Solicitada)),
                  Dec(c.UnitarioEsperado))
            << c.Nome;
    }
}

TEST_F(ControleInternoEstTest, ReturnPriceFallsBackToLastPurchaseOnlyWhenAsked)
{
    // No cost history for P2: the question decides.
    for (const int resposta : {IDYES, IDNO}) {
        // The scripted sink answers the one question with IDYES and then with IDNO. Each call must
        // ask exactly once, with PerguntaUltimaCompra, whichever answer it gets.
        TKxScriptedMessageSink sink({resposta});
        TControleInternoEstHandle::PrecoDevolucao(QStringLiteral("P2"), 1);
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, TControleInternoEstHandle::PerguntaUltimaCompra);
    }
    // The key is matched after trimming blanks, and an unknown product gives an empty unit.
    EXPECT_EQ(TControleInternoEstHandle::UnidadeProduto(QStringLiteral(" P1 ")), "UN");
    EXPECT_EQ(TControleInternoEstHandle::UnidadeProduto(QStringLiteral("NADA")), "");
}

} // namespace
