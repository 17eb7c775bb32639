// Two workstations write off one open payable title at once: the first
// commits; the second, waiting on the title row, is refused and writes
// nothing, so no payment vanishes and none is counted twice.
#include "cpag_fixture.h"
#include "fincpagdocbaixa.h"

#include "estacoesservidor.h"


#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace cpagtest;

using TColuna = std::function<QString(const QString&)>;

// Shared body of both races. Title 1 is loaded once per connection, the first connection posts a
// full 100.00 payment inside a transaction it keeps open, and a second thread posts the same
// payment through the other connection. The caller's `coluna` reads the final rows, so the same
// checks work on the embedded database and through the server.
void DuasEstacoes(TKxConnection* primeira, TKxConnection* segunda, const TColuna& coluna)
{
    // The caller's default connection is saved here and restored after the join, so the fixture's
    // own queries afterwards run on it again.
    TKxConnection* anterior = TKxConnection::GetDefault();
    TKxConnection::SetDefault(primeira);
    auto tituloA = TEntidadeCustom::Create<TfinCPag>();
    ASSERT_TRUE(tituloA->Load(1));
    TKxConnection::SetDefault(segunda);
    auto tituloB = TEntidadeCustom::Create<TfinCPag>();
    ASSERT_TRUE(tituloB->Load(1));
    // The default is switched before each Create, so each title entity is made and loaded under
    // its own connection. It is then left on `primeira` for the main thread's work.
    TKxConnection::SetDefault(primeira);

    // The payment typed and saved on the title's write-off entity: 100.00 of kind 40 from account
    // 1, which is the whole value of the title made by the fixture or the server seed.
    const auto lanca = [](TfinCPag* titulo) {
        TfinCPagDocBaixa* baixa = titulo->DocBaixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec("100.00"));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    };

    // This transaction stays open through the sleep below, so the first posting holds the title
    // row while the second one runs.
    primeira->StartTransaction();
    lanca(tituloA.get());
    tituloA->EfetuaBaixa(true);

    std::atomic<bool> terminou{false};
    // A sentinel: if the second posting never throws, the check on the message fails and prints
    // this text instead of an empty one.
    QString erro = QStringLiteral("<sem exceção>");
    // The second write-off is typed and saved on the main thread inside `segunda`'s transaction.
    // Only the posting and the commit run on the other thread, because those are what must wait.
    segunda->StartTransaction();
    lanca(tituloB.get());
    std::thread outra([&] {
        try {
            tituloB->EfetuaBaixa(true);
            segunda->Commit();
        } catch (const EKxError& e) {
            // Rolling back also drops the write-off saved by `lanca`, which is why only one
            // write-off row is expected afterwards.
            erro = e.Message();
            segunda->Rollback();
        }
        terminou = true;
    });
    // 400 ms is long enough for an unblocked posting to finish. If `terminou` is already set, the
    // second posting did not wait on the row.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second write-off did not wait for the title row";
    // This commit releases the title row. The waiting posting then finds the title changed and
    // throws `MsgTituloAlterado`.
    primeira->Commit();
    // `erro` and `terminou` are written by the thread, so they are only read after the join.
    outra.join();
    TKxConnection::SetDefault(anterior);

    EXPECT_EQ(erro, QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
    // The title shows 100.00 paid, not 200.00: only one of the two payments was counted.
    EXPECT_EQ(coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCPAG"), "100.00/10");
    // Each table holds one row: one write-off, its one link, one account movement of 100.00 and
    // one occurrence.
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "1");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXALINK"), "1");
    EXPECT_EQ(coluna("SELECT COUNT(*) || '/' || CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR"),
              "1/100.00");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), "1");
}

class BaixaConcorrenteTest : public CPagTest {};

TEST_F(BaixaConcorrenteTest, TwoConnectionsOnTheEmbeddedDatabaseOneIsRefused)
{
    // The fixture's default title, which `DuasEstacoes` loads as key 1.
    NovoTitulo(Titulo{});
    DuasEstacoes(m_db.NewConnection(), m_db.NewConnection(), [&](const QString& sql) { return Coluna(sql); });
}

// The same race through the server, as workstations meet in an office.
TEST(BaixaConcorrenteServidor, TwoWorkstationsThroughTheServerOneIsRefused)
{
    // With no server available, the test is skipped and reports the reason.
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("cpagbaixa"));
    // The server database is seeded with supplier 200, the account statement from fintestes, and
    // title 1 of 100, matching what `NovoTitulo` creates on the embedded side.
    estacoes.Executa(
        {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORNECEDOR TESTE', '0', '1')",
         fintestes::kContaCaixa,
         "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
         "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
         "FK_CONTACORRENTE) VALUES (1, 1, 200, 'P-1', 'TITULO DE TESTE', 'R$', '1', 100, 1, 1000, '2026-03-02', "
         "'2026-03-02', '2026-04-02', '2026-04-02', 100, 1)"});
    DuasEstacoes(estacoes.Primeira(), estacoes.Segunda(), [&](const QString& sql) { return estacoes.Coluna(sql); });
}

} // namespace

namespace {

// Two workstations pay two different titles from one account at once. The
// account's balance rows are shared: the second posting, when it owns its
// transaction, is rerun whole after the first commits, and both are counted.
TEST_F(BaixaConcorrenteTest, TwoTitlesFromOneAccountAtOnceBothPosted)
{
    NovoTitulo(Titulo{});
    Titulo t2;
    t2.chave = 2;
    t2.numero = QStringLiteral("P-2");
    // A second title of the default shape, with key 2 and number P-2, so each connection loads a
    // title of its own.
    NovoTitulo(t2);
    TKxConnection* primeira = m_db.NewConnection();
    TKxConnection* segunda = m_db.NewConnection();
    TKxConnection* anterior = TKxConnection::GetDefault();
    TKxConnection::SetDefault(primeira);
    auto tituloA = TEntidadeCustom::Create<TfinCPag>();
    ASSERT_TRUE(tituloA->Load(1));
    TKxConnection::SetDefault(segunda);
    auto tituloB = TEntidadeCustom::Create<TfinCPag>();
    ASSERT_TRUE(tituloB->Load(2));
    TKxConnection::SetDefault(primeira);
    // As in `DuasEstacoes`, but with the amount passed in; 30.00 and 20.00 are each less than a
    // title's 100.
    const auto lanca = [](TfinCPag* titulo, const char* valor) {
        TfinCPagDocBaixa* baixa = titulo->DocBaixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(valor));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    };
    // The first posting keeps its transaction open, so its account balance rows stay held.
    primeira->StartTransaction();
    lanca(tituloA.get(), "30.00");
    tituloA->EfetuaBaixa(true);

    QString erro = QStringLiteral("<sem exceção>");
    // No transaction is started on `segunda`, so the posting in the thread runs in one of its own;
    // that is the case the comment above says is rerun whole.
    lanca(tituloB.get(), "20.00");
    std::thread outra([&] {
        try {
            tituloB->EfetuaBaixa(true);
        } catch (const EKxError& e) {
            erro = e.Message();
        }
    });
    // `terminou` is not checked here: this test asserts only that both payments land, not whether
    // the second one waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    primeira->Commit();
    outra.join();
    TKxConnection::SetDefault(anterior);

    // The sentinel is unchanged, so the second posting did not throw.
    EXPECT_EQ(erro, QStringLiteral("<sem exceção>"));
    // Each title is partly paid, and the test expects the same situation, 9, for both.
    EXPECT_EQ(Coluna("SELECT LIST(CAST(VALORPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO, ',') FROM "
                     "(SELECT VALORPAGO, FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG)"),
              "30.00/9,20.00/9");
    // Two movements whose sum, 50.00, is 30.00 plus 20.00, so neither posting was lost.
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '/' || CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR"),
              "2/50.00");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "2");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), "2");
}

} // namespace
