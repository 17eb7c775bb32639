// The need-simulation wizard and the product-tree picker, offscreen: the
// first page's checks in their order, the product preset by the opener, the
// result page with and without the level totals, equivalents in red and
// rows' texts kept as text, the spreadsheet export, the picker's answer,
// and the menu leaf.
#include "frmitemosarvoreproduto.h"
#include "frmsimulacaonecessidadematprima.h"
#include "excelhandle.h"

#include "dcmetamanager.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "stockscreens.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// The result page's name: "ExplodeProd" with a part of the form's own.
bool NomeDaPagina(const QString& arquivo)
{
    static const QRegularExpression nome(QStringLiteral("^ExplodeProd-[A-Za-z0-9]{6}\\.html$"));
    return nome.match(QFileInfo(arquivo).fileName()).hasMatch();
}

// Places 1 "DEPOSITO" and 2 "LOJA" of company 1, 3 "FILIAL" of company 2.
// W -> A x2; A costs 1,5, has 12 at place 1, is bought in "CX" (4) and has
// the equivalent E1; X is inactive and its description holds markup.
class SimulacaoTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        m_db.Execute({
            // Only the places and operations below: the ones a new database ships go.
            "DELETE FROM FATOPERFISICAADJ",
            "DELETE FROM FATOPERFISICA",
            "DELETE FROM FATLOCALESTOQUE",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 4) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'FILIAL', 2)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('W', 'MESA', 'MESA', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('A', 'PE DE MESA', 'PE <b>MESA</b>', 'UN', 'CX')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('E1', 'PE FERRO', 'PE FERRO', 'UN', 'UN')",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
            "VALUES (1, 'W', 'A', 1, 2)",
            "INSERT INTO PRODUTOLINKEQUIVALENTE (PK_PRODUTOLINKEQUIVALENTE, FK_PRODUTO, FK_PRODUTOEQUIVALENTE) "
            "VALUES (1, 'A', 'E1')",
            QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPOTABELA, TIPO, DATA, "
                           "CUSTOMEDIOUNIT) VALUES (1, 'A', 1, 'PERM', 'CO', '%1', 1.5)")
                .arg(ontem),
            QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
                           "VALUES (1, 'A', 1, '%1', 12)")
                .arg(ontem),
        });
        m_antigo = TFrmSimulacaoNecessidadeMatPrima::EscolheArquivoExcel;
        m_abre = TExcelHandle::AbreArquivo;
        TExcelHandle::AbreArquivo = [this](const QString& arquivo) {
            m_abertos << arquivo;
            return true;
        };
    }
    void TearDown() override
    {
        TFrmSimulacaoNecessidadeMatPrima::EscolheArquivoExcel = m_antigo;
        TExcelHandle::AbreArquivo = m_abre;
    }

    std::unique_ptr<TFrmSimulacaoNecessidadeMatPrima> Abre(const QString& produto = QString())
    {
        auto tela = std::make_unique<TFrmSimulacaoNecessidadeMatPrima>();
        if (!produto.isEmpty())
            tela->setProperty("Produto", produto);
        tela->CreateForm();
        tela->show();
        return tela;
    }
    // Product W, quantity 10, place 1 ticked.
    void Preenche(TFrmSimulacaoNecessidadeMatPrima* tela)
    {
        tela->PK_PRODUTO->SetValorCampo(QStringLiteral("W"));
        tela->EdtQtdProduzir->setText(QStringLiteral("10"));
        Marca(tela, QStringLiteral("1"));
    }
    void Marca(TFrmSimulacaoNecessidadeMatPrima* tela, const QString& local)
    {
        TKxDataSet* locais = tela->Locais();
        for (locais->First(); !locais->Eof(); locais->Next())
            if (locais->FieldByName(QStringLiteral("Código"))->AsString() == local)
                tela->dbgLocEstoque->SetRowSelected(true);
    }
    QString Pagina(TFrmSimulacaoNecessidadeMatPrima* tela)
    {
        QFile arquivo(tela->ArquivoHtml());
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    TKxTestDatabase m_db;
    std::function<QString(QWidget*)> m_antigo;
    std::function<bool(const QString&)> m_abre;
    QStringList m_abertos;
};

TEST_F(SimulacaoTelaTest, TheFirstPageChecksRunInOrderAndKeepThePage)
{
    struct Caso {
        const char* nome;
        bool produto;
        bool local;
        const char* quantidade;
        QStringList mensagens;
    };
    const QString produto = QStringLiteral("Informe o produto.");
    const QString local = QStringLiteral("É necessário selecionar ao menos um local de estoque.");
    const QString quantidade = QStringLiteral("Quantidade a produizir não pode ser menor que 1.");
    const Caso casos[] = {
        {"all three", false, false, "", {produto, local, quantidade}},
        {"below one", true, true, "0,5", {quantidade}},
        {"not a number", true, true, "abc", {quantidade}},
        {"no place", true, false, "3", {local}},
        {"all given", true, true, "1", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto tela = Abre();
        if (caso.produto)
            tela->PK_PRODUTO->SetValorCampo(QStringLiteral("W"));
        if (caso.local)
            Marca(tela.get(), QStringLiteral("2"));
        tela->EdtQtdProduzir->setText(QString::fromUtf8(caso.quantidade));
        TKxScriptedMessageSink mensagens;
        tela->btnNext->click();
        EXPECT_EQ(mensagens.Texts(), caso.mensagens);
        EXPECT_EQ(tela->Pages->currentWidget() == tela->TabSheet1, caso.mensagens.isEmpty());
    }
}

TEST_F(SimulacaoTelaTest, TheOpenerPresetsTheProductAndTheMenuLeavesItEmpty)
{
    auto doProduto = Abre(QStringLiteral("W"));
    EXPECT_EQ(doProduto->ProdutoEscolhido(), QStringLiteral("W"));
    auto doMenu = Abre();
    EXPECT_EQ(doMenu->ProdutoEscolhido(), QString());
    // Only the session company's places are offered.
    EXPECT_EQ(doMenu->Locais()->RecordCount(), 2);
}

TEST_F(SimulacaoTelaTest, TheResultPageShowsTheLevelTotalOnlyWhenAsked)
{
    for (const bool totaliza : {false, true}) {
        SCOPED_TRACE(totaliza);
        auto tela = Abre();
        Preenche(tela.get());
        tela->ChkTotNivel->setChecked(totaliza);
        TKxScriptedMessageSink mensagens;
        tela->btnNext->click();
        ASSERT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(tela->LocaisEscolhidos(), QStringList{QStringLiteral("1")});
        const QString pagina = Pagina(tela.get());
        EXPECT_TRUE(NomeDaPagina(tela->ArquivoHtml()));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Simulação de Necessidade de Matéria Prima")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("border=0>")));
        EXPECT_EQ(pagina.contains(QStringLiteral("Tot. Nível")), totaliza);
        EXPECT_EQ(tela->Resultado()->RecordCount(), 2);
        EXPECT_FALSE(tela->WBrowser->toPlainText().isEmpty());
        // A row's own text is shown as text, never read as markup.
        EXPECT_TRUE(pagina.contains(QStringLiteral("PE &lt;b&gt;MESA&lt;/b&gt;")));
        const QString arquivo = tela->ArquivoHtml();
        tela.reset();
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

TEST_F(SimulacaoTelaTest, EquivalentsShowInRedAndGoingBackRunsTheSimulationAgain)
{
    auto tela = Abre(QStringLiteral("W"));
    Preenche(tela.get());
    tela->btnNext->click();
    EXPECT_EQ(tela->Resultado()->RecordCount(), 2);
    tela->btnBack->click();
    tela->CkbVisProdutoEquiv->setChecked(true);
    tela->btnNext->click();
    EXPECT_EQ(tela->Resultado()->RecordCount(), 3);
    EXPECT_TRUE(Pagina(tela.get()).contains(QStringLiteral("<font color=\"red\">E1")));
}

TEST_F(SimulacaoTelaTest, TheExportWritesTheSpreadsheetWhereTheUserChose)
{
    QTemporaryDir pasta;
    QString pedido;
    TFrmSimulacaoNecessidadeMatPrima::EscolheArquivoExcel = [&](QWidget*) { return pedido; };
    auto tela = Abre(QStringLiteral("W"));
    Preenche(tela.get());
    tela->btnNext->click();
    tela->SpeedButton1->click();  // nothing chosen: nothing written
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    pedido = pasta.filePath(QStringLiteral("necessidade"));
    TKxScriptedMessageSink mensagens;
    tela->SpeedButton1->click();
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    QFile planilha(pedido + QStringLiteral(".xlsx"));
    ASSERT_TRUE(planilha.open(QIODevice::ReadOnly));
    EXPECT_TRUE(planilha.read(4).startsWith("PK\x03\x04"));
    EXPECT_EQ(m_abertos, QStringList{planilha.fileName()});
}

TEST_F(SimulacaoTelaTest, ThePageGoesToTheDataFolderWhenTheProgramFolderCannotTakeIt)
{
    QTemporaryDir pasta;
    const QString noPrograma = TFrmSimulacaoNecessidadeMatPrima::ArquivoPagina(pasta.path());
    EXPECT_EQ(QFileInfo(noPrograma).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());
    EXPECT_TRUE(NomeDaPagina(noPrograma));
    const QString dados = pasta.filePath(QStringLiteral("dados"));
    const QString nosDados =
        TFrmSimulacaoNecessidadeMatPrima::ArquivoPagina(pasta.filePath(QStringLiteral("nao-existe")), dados);
    EXPECT_EQ(QFileInfo(nosDados).absolutePath(), QFileInfo(dados).absoluteFilePath());
    EXPECT_TRUE(NomeDaPagina(nosDados));
    // Two forms open at once (or two sessions in one program folder) never share a page.
    EXPECT_NE(TFrmSimulacaoNecessidadeMatPrima::ArquivoPagina(pasta.path()), noPrograma);
}

TEST_F(SimulacaoTelaTest, ThePickerAnswersOnlyAfterOk)
{
    struct Caso {
        const char* nome;
        std::function<void(TFrmItemOSArvoreProduto*)> acao;
        QString esperado;
    };
    const Caso casos[] = {
        {"ok", [](TFrmItemOSArvoreProduto* t) { t->BitBtn1->click(); }, QStringLiteral("A")},
        {"cancel", [](TFrmItemOSArvoreProduto* t) { t->BitBtn2->click(); }, QString()},
        {"closed", [](TFrmItemOSArvoreProduto* t) { t->close(); }, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TKxModalRunner antigo = KxSetModalRunner([&](QDialog* dialogo) {
            auto* tela = qobject_cast<TFrmItemOSArvoreProduto*>(dialogo);
            if (!tela)
                return 0;
            tela->show();
            EXPECT_EQ(tela->windowTitle(), QStringLiteral("Explosão da Arvore do Produto"));
            tela->FK_PRODUTO->SetValorCampo(QStringLiteral("A"));
            caso.acao(tela);
            return tela->result();
        });
        EXPECT_EQ(TFrmItemOSArvoreProduto::Executa(), caso.esperado);
        KxSetModalRunner(antigo);
    }
}

TEST_F(SimulacaoTelaTest, TheMenuLeafAndTheRegistryReachBothScreens)
{
    RegisterStockScreens();
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmSimulacaoNecessidadeMatPrima")));
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmItemOSArvoreProduto")));
    std::unique_ptr<TKxDataSet> folha = OpenSQL(QStringLiteral(
        "SELECT P.APELIDO AS PAI, A.NOME FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE "
        "WHERE A.APELIDO = 'actSimulaNecessidadeMateriaPrima'"));
    ASSERT_FALSE(folha->IsEmpty());
    EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("actEstoque"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
              QStringLiteral("Simulação de Necessidade de Matéria Prima"));
}

// Test programs run side by side (CTest's shards, other programs): two
// processes running the screen's tests at once both pass, each in a folder of
// its own, the page each writes named for its own form.
TEST(SimulacaoTelaEmParalelo, TwoProcessesRunTheScreensTestsAtOnce)
{
    if (qEnvironmentVariableIsSet("KOVA_SIMULACAO_PARALELA"))
        GTEST_SKIP() << "already one of the parallel processes";
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < 2; ++i) {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        ambiente.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        ambiente.insert(QStringLiteral("KOVA_SIMULACAO_PARALELA"), QStringLiteral("1"));
        processo->setProcessEnvironment(ambiente);
        processo->setProcessChannelMode(QProcess::MergedChannels);
        processo->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=SimulacaoTelaTest.*"), QStringLiteral("--gtest_repeat=3")});
        ASSERT_TRUE(processo->waitForStarted(30000));
        processos.push_back(std::move(processo));
    }
    for (auto& processo : processos) {
        ASSERT_TRUE(processo->waitForFinished(600000));
        const QByteArray saida = processo->readAll();
        EXPECT_EQ(processo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(processo->exitCode(), 0) << saida.right(4000).toStdString();
    }
}

}  // namespace
