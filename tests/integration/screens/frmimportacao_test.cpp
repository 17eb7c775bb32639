// The three import screens offscreen: file and layout on the first page,
// the error list on "Avançar", the counts after the import step; a missing
// file or layout sends the user back to the first page.
#include "importacao_fixture.h"

#include "frmcliimpnnf.h"
#include "frmclicontatoimpnnf.h"
#include "frmprodimpnnf.h"
#include "integrationscreens.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Read as first and last position, the columns follow each other with no gap: 1–10, 11–40 and
// 41–43.
const QVector<TColunaLayout> kProduto = {{"#CODPRODUTO", 1, 10}, {"#DESCRICAO", 11, 40}, {"#UNIDADEVENDA", 41, 43}};
// The client line spans positions 1 to 121 in seven contiguous columns, and the contact line spans
// 1 to 26 in two columns.
const QVector<TColunaLayout> kCliente = {{"#CODCLI", 1, 6},     {"#NOMCLI", 7, 36},  {"#ENDCLI", 37, 66},
                                         {"#BAICLI", 67, 81},   {"#MUNCLI", 82, 101}, {"#ESTCLI", 102, 103},
                                         {"#CGCCLI", 104, 121}};
const QVector<TColunaLayout> kContato = {{"#CLIENTE", 1, 6}, {"#NOMECONTATO", 7, 26}};

// Besides the database, wait sink and folder, each test gets company 1 set on the runtime session
// before any screen opens.
class ImportacaoTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
        ASSERT_TRUE(m_pasta.isValid());
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    template <class T>
    std::unique_ptr<T> Abre()
    {
        auto tela = std::make_unique<T>();
        tela->CreateForm();
        tela->show();
        QEvent ativa(QEvent::WindowActivate);
        QApplication::sendEvent(tela.get(), &ativa);
        return tela;
    }

    // After the step forward, events are pumped a fixed five times, so work queued by the page
    // change has run before the caller checks pages, boxes or counts.
    static void Avanca(TFrmImportacaoLayout& t)
    {
        t.Navega(2);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Only the first four result labels are collected; index 4 holds the log path and is checked
    // on its own.
    static QStringList Valores(const TFrmImportacaoLayout& t)
    {
        QStringList v;
        for (int i = 0; i < 4; ++i)
            v << t.Valores[i]->text();
        return v;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// After RegisterIntegrationScreens, each import screen must be found in the registry by its class
// name.
TEST_F(ImportacaoTela, TelasRegistradasPeloNomeDaClasse)
{
    RegisterIntegrationScreens();
    for (const char* nome : {"TfrmProdImpNNF", "TfrmCliImpNNF", "TfrmCliContatoImpNNF"})
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QLatin1String(nome))) << nome;
}

// The database has group 5 and an existing product OLD, and the file holds a new product N1 plus
// OLD. The test walks three steps: a refusal for the missing layout, the validation page with two
// errors, then the import page with its counts. N1 must be written with group 5.
TEST_F(ImportacaoTela, ProdutosListaOsErrosEImporta)
{
    m_db.Execute({"INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (5, 'GERAL')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('OLD', 'Velho', 'VELHO')"});
    GravaLayout(1, kProduto);
    const QString arquivo = GravaArquivoTeste(
        m_pasta.path(), QStringLiteral("produtos.txt"),
        {LinhaFixa(kProduto, {{"#CODPRODUTO", "N1"}, {"#DESCRICAO", "Novo"}, {"#UNIDADEVENDA", "UN"}}),
         LinhaFixa(kProduto, {{"#CODPRODUTO", "OLD"}, {"#DESCRICAO", "Velho"}, {"#UNIDADEVENDA", "UN"}})});
    auto tela = Abre<TfrmProdImpNNF>();
    TfrmProdImpNNF& t = *tela;
    // The log file is redirected into the temporary folder, and its path appears later in
    // Valores[4] with native separators.
    t.ArquivoLog = QDir(m_pasta.path()).filePath(QStringLiteral("ProdLog.TXT"));
    t.NomeArquivo->setText(arquivo);

    TKxScriptedMessageSink caixas;
    Avanca(t);  // no layout yet
    EXPECT_EQ(t.Pages->currentWidget(), t.tsBegin);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Layout não informado."));

    // The layout and group are chosen by setting the key fields of the screen's data sets
    // directly, not through controls.
    t.Layout->FieldByName(QStringLiteral("pk_layout"))->SetAsInteger(1);
    t.Grupo->FieldByName(QStringLiteral("pk_grupoprod"))->SetAsInteger(5);
    caixas.Clear();
    Avanca(t);
    EXPECT_EQ(t.Pages->currentWidget(), t.tsValidacao);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Foram encontrados erros nos dados a serem importados.\n\r"
                                                 "Para importar apenas os registros corretos, clique no botão Avançar."));
    ASSERT_EQ(t.Erros->RecordCount(), 2);  // the group mark of N1 and the registered OLD
    t.Erros->Last();
    EXPECT_EQ(t.Erros->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("OLD"));
    // The layout has no group: both rows carry the group mark; OLD stays out.
    EXPECT_EQ(t.Erros->FieldByName(QStringLiteral("MENS_ERRO"))->AsString(),
              QStringLiteral("IMPORTADO PORÉM GRUPO PRODUTO NÃO INFORMADO, Produto cadastrado"));

    // The third step goes from validation to tsImportacao, importing only the rows the validation
    // allows.
    Avanca(t);
    EXPECT_EQ(t.Pages->currentWidget(), t.tsImportacao);
    EXPECT_EQ(Valores(t), QStringList({"2", "0", "1", "1"}));
    // The legend is padded with blanks to 50 characters by leftJustified.
    EXPECT_EQ(t.Legendas[0]->text(), QStringLiteral("Número de registros do arquivo").leftJustified(50));
    EXPECT_EQ(t.Valores[4]->text(), QDir::toNativeSeparators(t.ArquivoLog));
    // The row for N1 carries the group mark yet is stored with the group chosen earlier, 5.
    EXPECT_EQ(kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FK_GRUPOPROD FROM FATPRODUTO WHERE PK_PRODUTO = 'N1'"))
                  .value(0)
                  .value(0)
                  .toInt(),
              5);
}

// A path to a file that does not exist sends the client screen back to tsBegin with one box on the
// first step.
TEST_F(ImportacaoTela, ArquivoAusenteVoltaAoInicio)
{
    auto tela = Abre<TfrmCliImpNNF>();
    tela->NomeArquivo->setText(QDir(m_pasta.path()).filePath(QStringLiteral("nada.txt")));
    TKxScriptedMessageSink caixas;
    Avanca(*tela);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Arquivo não localizado ou não informado."));
}

// The municipality row lets "Cidade Kova"/SP resolve. K2 has no #BAICLI, so it yields the single
// "BAIRRO " error, and the import then counts 2, 1, 1, 0. The same database is then used for
// contacts: one line for K1, imported just before, and one for an unknown ZZ.
TEST_F(ImportacaoTela, ClientesEContatosPeloMesmoCaminho)
{
    m_db.Execute({"INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (800001, 'Cidade Kova', 'SP')"});
    GravaLayout(2, kCliente);
    GravaLayout(3, kContato);
    const QString clientes = GravaArquivoTeste(
        m_pasta.path(), QStringLiteral("clientes.txt"),
        {LinhaFixa(kCliente, {{"#CODCLI", "K1"}, {"#NOMCLI", "Loja Um"}, {"#ENDCLI", "Rua A, 1"}, {"#BAICLI", "Centro"},
                              {"#MUNCLI", "Cidade Kova"}, {"#ESTCLI", "SP"}, {"#CGCCLI", "11222333000181"}}),
         LinhaFixa(kCliente, {{"#CODCLI", "K2"}, {"#NOMCLI", "Loja Dois"}, {"#ENDCLI", "Rua B"},
                              {"#MUNCLI", "Cidade Kova"}, {"#ESTCLI", "SP"}, {"#CGCCLI", "12345678909"}})});
    auto tela = Abre<TfrmCliImpNNF>();
    TfrmCliImpNNF& t = *tela;
    t.NomeArquivo->setText(clientes);
    t.Layout->FieldByName(QStringLiteral("pk_layout"))->SetAsInteger(2);
    TKxScriptedMessageSink caixas;
    Avanca(t);
    ASSERT_EQ(t.Pages->currentWidget(), t.tsValidacao);
    EXPECT_EQ(caixas.Texts(), QStringList({"Foram encontrados erros nos dados a serem importados!"}));
    ASSERT_EQ(t.Erros->RecordCount(), 1);
    EXPECT_EQ(t.Erros->FieldByName(QStringLiteral("MENS_ERRO"))->AsString(), QStringLiteral("BAIRRO "));
    Avanca(t);
    EXPECT_EQ(Valores(t), QStringList({"2", "1", "1", "0"}));
    EXPECT_EQ(t.Legendas[1]->text(), QStringLiteral("Número de registros importados SEM inconsistência"));

    // The contact file has two lines, but the counts expected after the import step are 1, 0, 0,
    // 0.
    const QString contatos = GravaArquivoTeste(
        m_pasta.path(), QStringLiteral("contatos.txt"),
        {LinhaFixa(kContato, {{"#CLIENTE", "K1"}, {"#NOMECONTATO", "Bia"}}),
         LinhaFixa(kContato, {{"#CLIENTE", "ZZ"}, {"#NOMECONTATO", "Sem cliente"}})});
    auto tc = Abre<TfrmCliContatoImpNNF>();
    tc->NomeArquivo->setText(contatos);
    tc->Layout->FieldByName(QStringLiteral("pk_layout"))->SetAsInteger(3);
    // With chkValidar ticked, the second step writes nothing: the final query expects no contact
    // named 'Bia'.
    tc->chkValidar->setChecked(true);
    caixas.Clear();
    Avanca(*tc);
    EXPECT_EQ(caixas.Texts(), QStringList({"Não foram encontrados erros nos dados a serem importados.\n\r"
                                           "Para importar clique no botão Avançar."}));
    Avanca(*tc);
    EXPECT_EQ(Valores(*tc), QStringList({"1", "0", "0", "0"}));  // only validated
    EXPECT_EQ(kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE NOME = 'Bia'"))
                  .value(0)
                  .value(0)
                  .toInt(),
              0);
}

}  // namespace
