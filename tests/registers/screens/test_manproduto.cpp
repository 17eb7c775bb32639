#include "manproduto.h"

#include "dcmetamanager.h"
#include "dmprod.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "formlauncher.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "manprodutoarvore.h"
#include "manprodutofiscal.h"
#include "selpadrao.h"
#include "manprodutolocais.h"
#include "manprodutooutros.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

std::string T(const QStringList& textos) { return textos.join(QStringLiteral(" | ")).toStdString(); }

// Company 1 with stock places 3 and 4, company 2 with place 8; product P1
// (default place 3 of company 1) and the components C1, C2; group 1.
class ManProdutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA) "
            "SELECT 2, 'FILIAL', FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, TIPOPESSOA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (4, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (8, 'FILIAL', 2)",
            "UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'GERAL') MATCHING (PK_GRUPOPROD)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_UNIDADEVENDA, GRUPOINVENTARIO, FK_GRUPOPROD, FORMABAIXA, CST1DIGITO, "
            "DATACADASTRO) VALUES ('P1', 'PRODUTO UM', 'PRODUTO UM', 'P', 10, 'UN', 'UN', 'UN', '1', 1, '1', '0', '2026-01-01')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_UNIDADEVENDA, GRUPOINVENTARIO, FK_GRUPOPROD, FORMABAIXA, CST1DIGITO, "
            "DATACADASTRO) SELECT 'C1', 'COMP UM', 'COMP UM', 'P', 10, 'UN', 'UN', 'UN', '3', 1, '1', '0', '2026-01-01' "
            "FROM RDB$DATABASE UNION ALL SELECT 'C2', 'COMP DOIS', 'COMP DOIS', 'P', 10, 'KG', 'KG', 'KG', '3', 1, '1', '0', "
            "'2026-01-01' FROM RDB$DATABASE",
            "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) VALUES (1, 'C1', 'C2', 1, 2)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) "
            "VALUES (1, 'P1', 1, 3, '1', '1')",
            "ALTER SEQUENCE FATPRODLOCALEST RESTART WITH 10",
            "ALTER SEQUENCE FATARVOREPROD RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        screen = std::make_unique<TManProduto>();
        screen->CreateForm();
        screen->show();
    }
    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
        }
    }
    // The product as another screen opens it (edit only), or an empty data page.
    void AbreProduto(const QString& codigo)
    {
        screen->PopMessage(TMsgObject(), {QStringLiteral("LOCAL ESTOQUE"), codigo});
        ASSERT_TRUE(screen->Produto()->Active());
        for (int i = 0; i < screen->PageCadastro->count(); ++i)
            screen->PageCadastro->setTabVisible(i, true);
        screen->ToolNavigator1->SetDireitos(QStringLiteral("1111"));
    }
    void AbreVazio()
    {
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->Produto()->Active());
    }
    TKxField* Campo(TKxDataSet* dataSet, const char* nome) { return dataSet->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Produto(const char* nome) { return Campo(screen->Produto(), nome); }
    void NovoProdutoValido(const char* codigo, const char* tipo = "P")
    {
        screen->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_EQ(screen->Produto()->State(), dsInsert);
        Produto("PK_PRODUTO")->SetAsString(QString::fromLatin1(codigo));
        Produto("DESCRICAORED")->SetAsString(QStringLiteral("NOVO"));
        Produto("PRODUTOSERVICO")->SetAsString(QString::fromLatin1(tipo));
        Produto("FK_CLASFISCAL")->SetAsInteger(10);
        Produto("FK_UNIDADEESTOQUE")->SetAsString(QStringLiteral("UN"));
        Produto("GRUPOINVENTARIO")->SetAsString(QStringLiteral("1"));
        Produto("FK_GRUPOPROD")->SetAsInteger(1);
    }
    qint64 Conta(const QString& sql) { return kxsql::Key(kxsql::Select(m_db.Connection(), sql).value(0).value(0)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManProduto> screen;
};

TEST_F(ManProdutoTest, ANewProductGetsTheDefaultPlaceInTheSameSave)
{
    AbreVazio();
    NovoProdutoValido("N1");
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{}));
    EXPECT_EQ(screen->Produto()->State(), dsBrowse);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    // Purchase and sale units taken from the stock unit.
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTO WHERE PK_PRODUTO = 'N1' AND FK_UNIDADECOMPRA = 'UN' "
                    "AND FK_UNIDADEVENDA = 'UN'"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'N1' AND FK_EMPRESA = 1 "
                    "AND FK_LOCALESTOQUE = 3 AND ESTOQUEDEFAULT = '1'"),
              1);
    EXPECT_EQ(screen->Dm()->qFatProdLocalEst->RecordCount(), 1);
}

TEST_F(ManProdutoTest, AFailingDefaultPlaceRollsTheProductBack)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_LOCAL 'local recusado'",
                  "CREATE TRIGGER T_TESTE_LOCAL FOR FATPRODLOCALEST BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_LOCAL; END"});
    AbreVazio();
    NovoProdutoValido("N2");
    TKxScriptedMessageSink mensagens;
    EXPECT_ANY_THROW(screen->ToolNavigator1->ButtonClick(nbGravar));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTO WHERE PK_PRODUTO = 'N2'"), 0);
}

TEST_F(ManProdutoTest, NoDefaultPlaceWithoutAPlaceOfTheCompany)
{
    RunTimeSession()->SetCompany(2);
    m_db.Execute({"DELETE FROM FATLOCALESTOQUE WHERE FK_EMPRESAS = 2"});
    AbreVazio();
    NovoProdutoValido("N3");
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTO WHERE PK_PRODUTO = 'N3'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'N3'"), 0);
}

TEST_F(ManProdutoTest, ARefusedSaveShowsTheRuleOnItsTab)
{
    AbreVazio();
    NovoProdutoValido("N4");
    Produto("FK_CLASFISCAL")->SetValue(QVariant());
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("O campo Classificação Fiscal não pode estar em branco!")}));
    EXPECT_EQ(screen->Produto()->State(), dsInsert);
    EXPECT_EQ(screen->PageProdutos->currentWidget(), screen->tsFiscais);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODUTO WHERE PK_PRODUTO = 'N4'"), 0);
}

TEST_F(ManProdutoTest, TheAutomaticCodeStepsPastAUsedNumber)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET GERACODIGOAUTOMATICO = '1'",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, DATACADASTRO) VALUES ('99', 'A', '2026-05-01')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, DATACADASTRO) VALUES ('100', 'B', '2026-05-01')"});
    AbreVazio();
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_EQ(Produto("PK_PRODUTO")->AsString(), QStringLiteral("101"));
    EXPECT_EQ(Produto("FORMABAIXA")->AsString(), QStringLiteral("1"));
    EXPECT_EQ(Produto("PRODATIVO")->AsString(), QStringLiteral("1"));
}

TEST_F(ManProdutoTest, AStructureThatContainsTheProductIsRefusedOnSave)
{
    AbreProduto(QStringLiteral("C2"));
    TKxDataSet* arvore = screen->Dm()->qFatArvoreProd;
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    // C1 holds C2 in its own structure: C2 cannot hold C1.
    screen->Arvore()->tnArvore->ButtonClick(nbNovo);
    Campo(arvore, "FK_PRODUTOFILHO")->SetAsString(QStringLiteral("C1"));
    Campo(arvore, "QUANTIDADE")->SetAsString(QStringLiteral("1"));
    screen->Arvore()->tnArvore->ButtonClick(nbGravar);
    EXPECT_EQ(arvore->State(), dsBrowse);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Texts().first().startsWith(QStringLiteral("-O componente C1"))) << T(mensagens.Texts());
    EXPECT_EQ(screen->Produto()->State(), dsEdit);
    EXPECT_EQ(screen->PageCadastro->currentWidget(), screen->tsArvore);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATARVOREPROD WHERE FK_PRODUTO = 'C2'"), 0);

    // Without that row the structure saves.
    arvore->Delete();
    mensagens.Clear();
    screen->Arvore()->tnArvore->ButtonClick(nbNovo);
    Campo(arvore, "FK_PRODUTOFILHO")->SetAsString(QStringLiteral("P1"));
    Campo(arvore, "QUANTIDADE")->SetAsString(QStringLiteral("0"));
    screen->Arvore()->tnArvore->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("O campo Quantidade não pode estar em branco!")}));
    Campo(arvore, "QUANTIDADE")->SetAsString(QStringLiteral("3"));
    screen->Arvore()->tnArvore->ButtonClick(nbGravar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(screen->Produto()->State(), dsBrowse);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATARVOREPROD WHERE FK_PRODUTO = 'C2' AND FK_PRODUTOFILHO = 'P1'"), 1);
}

TEST_F(ManProdutoTest, CopyAndImportAddRowsToTheStructure)
{
    AbreProduto(QStringLiteral("P1"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->Arvore()->Copia(QStringLiteral("C1"));
    TKxDataSet* arvore = screen->Dm()->qFatArvoreProd;
    ASSERT_EQ(arvore->RecordCount(), 1);
    EXPECT_EQ(Campo(arvore, "FK_PRODUTOFILHO")->AsString(), QStringLiteral("C2"));

    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("itens.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Codigo;Quantidade\nX-C1;1,5\nC2;2\n");
    csv.close();
    TKxScriptedMessageSink mensagens;
    screen->Arvore()->Importa(QString());
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Informe um arquivo.")}));
    mensagens.Clear();
    screen->Arvore()->Importa(csv.fileName());
    // "X-C1" falls back to "1", which is not registered either.
    EXPECT_EQ(T(mensagens.Texts()), T((QStringList{QStringLiteral("Produto: Codigo, não cadastrado no Sistema."),
                                                   QStringLiteral("Produto: X-C1, não cadastrado no Sistema."),
                                                   QStringLiteral("Processo executado com sucesso!")})));
    EXPECT_EQ(arvore->RecordCount(), 2);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATARVOREPROD WHERE FK_PRODUTO = 'P1'"), 2);
}

TEST_F(ManProdutoTest, StockPlacesRefuseRepeatsAndASecondDefaultOfTheSameCompany)
{
    AbreProduto(QStringLiteral("P1"));
    TKxDataSet* locais = screen->Dm()->qFatProdLocalEst;
    TManProdutoLocais* tab = screen->Locais();
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    const auto novo = [&](int empresa, int local, const char* padrao) {
        tab->tnLocalEst->ButtonClick(nbNovo);
        Campo(locais, "FK_EMPRESA")->SetAsInteger(empresa);
        Campo(locais, "FK_LOCALESTOQUE")->SetAsInteger(local);
        Campo(locais, "ESTOQUEDEFAULT")->SetAsString(QString::fromLatin1(padrao));
        tab->tnLocalEst->ButtonClick(nbGravar);
    };
    // A second default in company 1 beside the stored one.
    novo(1, 4, "1");
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Já existe um estoque padrão")}));
    Campo(locais, "ESTOQUEDEFAULT")->SetAsString(QStringLiteral("0"));
    tab->tnLocalEst->ButtonClick(nbGravar);
    EXPECT_EQ(locais->State(), dsBrowse);
    // The same place again, before the product is saved.
    mensagens.Clear();
    novo(1, 4, "0");
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Local de Estoque já cadastrado.")}));
    locais->Cancel();
    // Company 2's default does not count against company 1's; a second one of company 2 does.
    mensagens.Clear();
    novo(2, 8, "1");
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{}));
    EXPECT_EQ(locais->State(), dsBrowse);
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (9, 'F2', 2)"});
    novo(2, 9, "1");
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Já existe um estoque padrão")}));
    locais->Cancel();
    // The stored default's own address may change.
    mensagens.Clear();
    ASSERT_TRUE(locais->Locate(QStringLiteral("FK_LOCALESTOQUE"), 3));
    tab->tnLocalEst->ButtonClick(nbEditar);
    Campo(locais, "ENDERECOFISICO")->SetAsString(QStringLiteral("RUA A"));
    tab->tnLocalEst->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{}));
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'P1'"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(1) FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'P1' AND ENDERECOFISICO = 'RUA A'"), 1);
}

// Coming to the stock place before the company (a click, or Tab past the
// blank company) refuses nothing and keeps the focus there; the row's save
// names the blank company.
TEST_F(ManProdutoTest, TheBlankCompanyIsToldOnSavingThePlaceNotOnReachingIt)
{
    AbreProduto(QStringLiteral("P1"));
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    TKxDataSet* locais = screen->Dm()->qFatProdLocalEst;
    TManProdutoLocais* tab = screen->Locais();
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    screen->PageCadastro->setCurrentWidget(screen->tsLocalEst);
    tab->tnLocalEst->ButtonClick(nbNovo);
    ASSERT_EQ(locais->State(), dsInsert);
    Campo(locais, "FK_EMPRESA")->Clear();
    QApplication::processEvents();
    TKxScriptedMessageSink mensagens;
    tab->lcLocalEstoque->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.Texts().isEmpty()) << T(mensagens.Texts());
    EXPECT_TRUE(tab->lcLocalEstoque->hasFocus());
    Campo(locais, "FK_LOCALESTOQUE")->SetAsInteger(4);
    tab->tnLocalEst->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("O campo Empresa não pode estar em branco!")}));
    EXPECT_EQ(locais->State(), dsInsert);
    locais->Cancel();
}

TEST_F(ManProdutoTest, AServicesPlaceIsDefault)
{
    m_db.Execute({"UPDATE FATPRODUTO SET PRODUTOSERVICO = 'S' WHERE PK_PRODUTO = 'C1'"});
    AbreProduto(QStringLiteral("C1"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TManProdutoLocais* tab = screen->Locais();
    tab->tnLocalEst->ButtonClick(nbNovo);
    EXPECT_EQ(Campo(screen->Dm()->qFatProdLocalEst, "ESTOQUEDEFAULT")->AsString(), QStringLiteral("1"));
    EXPECT_FALSE(tab->ldbckbPadrao->isEnabled());
}

TEST_F(ManProdutoTest, APlaceWithMovementIsNotDeleted)
{
    m_db.Execute({"INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA) "
                  "VALUES (1, 3, 'P1', '2026-01-02', 1)"});
    AbreProduto(QStringLiteral("P1"));
    TManProdutoLocais* tab = screen->Locais();
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    tab->tnLocalEst->ButtonClick(nbDeletar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Não é possível excluir um item que teve movimentação !")}));
    EXPECT_EQ(screen->Dm()->qFatProdLocalEst->RecordCount(), 1);
}

TEST_F(ManProdutoTest, ASupplierRowNeedsItsSupplierAndOneCostCentreIsDefault)
{
    AbreProduto(QStringLiteral("P1"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TManProdutoOutros* outros = screen->Outros();
    TKxScriptedMessageSink mensagens;
    outros->TnFornec->ButtonClick(nbNovo);
    outros->TnFornec->ButtonClick(nbGravar);
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("O campo Fornecedor não pode estar em branco!")}));
    EXPECT_EQ(screen->PageCadastro->currentWidget(), screen->tsFornecedores);
    EXPECT_EQ(screen->Dm()->qFatFornecedorProduto->State(), dsInsert);
    screen->Dm()->qFatFornecedorProduto->Cancel();

    m_db.Execute({"INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (5, 'CC', 'ADM', 1, '1')"});
    TKxDataSet* cc = screen->Dm()->qCentroCustoProduto;
    outros->tnCentroCusto->ButtonClick(nbNovo);
    EXPECT_TRUE(outros->ldbckbPadraoCC->isEnabled());
    Campo(cc, "FK_EMPRESAS")->SetAsInteger(1);
    Campo(cc, "FK_CENTROCUSTO")->SetAsInteger(5);
    Campo(cc, "PADRAO")->SetAsString(QStringLiteral("1"));
    outros->tnCentroCusto->ButtonClick(nbGravar);
    EXPECT_EQ(cc->State(), dsBrowse);
    outros->tnCentroCusto->ButtonClick(nbNovo);
    EXPECT_FALSE(outros->ldbckbPadraoCC->isEnabled());
}

TEST_F(ManProdutoTest, ThePictureIsCopiedUnderASafeNameAndOnlyAPictureOpens)
{
    QTemporaryDir dir;
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1/'").arg(dir.path())});
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED) VALUES ('../X', 'PERIGO')"});
    AbreProduto(QStringLiteral("../X"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    const QString foto = dir.filePath(QStringLiteral("foto.png"));
    QImage imagem(4, 4, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(foto, "PNG"));
    screen->Outros()->CarregaImagem(foto);
    const QString esperado = dir.path() + QStringLiteral("/ProdutoImgs/___X.png");
    EXPECT_EQ(Produto("PATHIMG")->AsString(), esperado);
    EXPECT_TRUE(QFile::exists(esperado));

    QStringList abertos;
    screen->Outros()->AbreVisualizador = [&abertos](const QString& arquivo) {
        abertos << arquivo;
        return true;
    };
    EXPECT_TRUE(screen->Outros()->AbreImagem());
    const QString script = dir.filePath(QStringLiteral("x.sh"));
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("#!/bin/sh\n");
    s.close();
    Produto("PATHIMG")->SetAsString(script);
    EXPECT_FALSE(screen->Outros()->AbreImagem());
    EXPECT_EQ(abertos, QStringList{esperado});
}

TEST_F(ManProdutoTest, OpenedForTheSuppliersOnlyThatTabShowsAndOnlyEditIsAllowed)
{
    screen->PopMessage(TMsgObject(), {QStringLiteral("FORNECEDORES"), QStringLiteral("P1")});
    EXPECT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
    EXPECT_EQ(Produto("PK_PRODUTO")->AsString(), QStringLiteral("P1"));
    int visiveis = 0;
    for (int i = 0; i < screen->PageCadastro->count(); ++i)
        visiveis += screen->PageCadastro->isTabVisible(i) ? 1 : 0;
    EXPECT_EQ(visiveis, 1);
    EXPECT_EQ(screen->PageCadastro->currentWidget(), screen->tsFornecedores);
    EXPECT_EQ(screen->ToolNavigator1->Direitos(), QStringLiteral("0100"));
}

}  // namespace

namespace {

TEST_F(ManProdutoTest, TheLevelsViewShowsTheTreeAndCutsACycle)
{
    // C2 -> C1 closes a cycle with the stored C1 -> C2, as an older database may hold.
    m_db.Execute({"INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
                  "VALUES (2, 'C2', 'C1', 1, 1)"});
    AbreProduto(QStringLiteral("C1"));
    TManProdutoArvore* arvore = screen->Arvore();
    TKxScriptedMessageSink mensagens;
    arvore->btnVisualizar->trigger();
    EXPECT_EQ(arvore->btnVisualizar->text(), QStringLiteral("Listagem"));
    EXPECT_FALSE(arvore->tvArvore->isHidden());
    EXPECT_TRUE(arvore->grdArvore->isHidden());
    ASSERT_EQ(arvore->tvArvore->topLevelItemCount(), 1);
    QTreeWidgetItem* raiz = arvore->tvArvore->topLevelItem(0);
    EXPECT_EQ(raiz->text(0), QStringLiteral("C1 - COMP UM"));
    ASSERT_EQ(raiz->childCount(), 1);
    EXPECT_EQ(raiz->child(0)->text(0), QStringLiteral("C2 - COMP DOIS"));
    EXPECT_EQ(raiz->child(0)->childCount(), 0);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Texts().first().startsWith(QStringLiteral("-O componente C1"))) << T(mensagens.Texts());
    arvore->btnVisualizar->trigger();
    EXPECT_EQ(arvore->btnVisualizar->text(), QStringLiteral("Níveis"));
    EXPECT_TRUE(arvore->tvArvore->isHidden());
}

TEST_F(ManProdutoTest, TheRowQuantityComesFromTheComponentsWeight)
{
    m_db.Execute({"UPDATE FATPREFERENCIA SET CALCQTDEPORMEDIDAS = '1'",
                  "UPDATE FATPRODUTO SET PESOLIQUIDO = 0.5 WHERE PK_PRODUTO = 'C2'"});
    AbreProduto(QStringLiteral("P1"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxDataSet* linhas = screen->Dm()->qFatArvoreProd;
    screen->Arvore()->tnArvore->ButtonClick(nbNovo);
    Campo(linhas, "FK_PRODUTOFILHO")->SetAsString(QStringLiteral("C2"));
    Campo(linhas, "QTDEPECAS")->SetAsString(QStringLiteral("2"));
    screen->Arvore()->btnCalculaQuantidade->click();
    EXPECT_EQ(Campo(linhas, "QUANTIDADE")->AsBCD(), TKxDecimal(4, 0));

    // Without weight nor standard measures the user is told and the quantity stays.
    Campo(linhas, "FK_PRODUTOFILHO")->SetAsString(QStringLiteral("C1"));
    TKxScriptedMessageSink mensagens;
    screen->Arvore()->btnCalculaQuantidade->click();
    EXPECT_EQ(T(mensagens.Texts()), T(QStringList{QStringLiteral("Medidas padrões do item [C1] não informadas no cadastro ")}));
    EXPECT_EQ(Campo(linhas, "QUANTIDADE")->AsBCD(), TKxDecimal(4, 0));
}

TEST_F(ManProdutoTest, TheStatusChoiceIsKeptForTheUser)
{
    screen->rbInativos->setChecked(true);
    screen->hide();
    screen->DestroyForm();
    screen = std::make_unique<TManProduto>();
    screen->CreateForm();
    EXPECT_TRUE(screen->rbInativos->isChecked());
    EXPECT_EQ(screen->StatusIndex(), 2);
}

}  // namespace

namespace {

TEST_F(ManProdutoTest, TheClassificationSearchBindsWhatWasTyped)
{
    m_db.Execute({"INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '7318', 'PARAFUSOS DE ACO')",
                  "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (2, '8471', 'MAQUINAS COM PARAF')",
                  "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (3, '1731', 'OUTROS')"});
    AbreProduto(QStringLiteral("P1"));
    TKxDataSet* destino = screen->Dm()->qClassProduto;
    TSelPadrao selecao;
    selecao.Sql = QStringLiteral("SELECT * FROM FATCLASFISCAL");
    selecao.Campos = QStringLiteral("CLASSIFICACAO,DESCRICAO");
    selecao.CampoOrigem = QStringLiteral("PK_CLASFISCAL");
    selecao.CampoDestino = QStringLiteral("FK_CLASFISCAL");
    selecao.QueryDestino = destino;
    selecao.Prepara();
    ASSERT_EQ(selecao.RowCount(), 3);
    struct Caso {
        const char* coluna;
        const char* texto;
        int linhas;
    };
    const Caso casos[] = {
        {"Descricao", "PARAF", 2},           // text columns match anywhere
        {"Classificacao", "73", 2},          // so do codes kept as text
        {"Descricao", "' OR '1'='1", 0},     // typed text is a value, never SQL
        {"Descricao", "", 3},
    };
    for (const Caso& caso : casos) {
        TManProdutoFiscal::FiltraClassificacoes(&selecao, QString::fromLatin1(caso.coluna), QString::fromLatin1(caso.texto));
        EXPECT_EQ(selecao.RowCount(), caso.linhas) << caso.coluna << " " << caso.texto;
    }
}

}  // namespace

namespace manproduto_ultimas_test {

// The product's last sales and purchases run modal over the product screen
// and are freed when they close.
TEST_F(ManProdutoTest, LastSalesAndPurchasesRunModalOverTheProduct)
{
    AbreProduto(QStringLiteral("P1"));
    for (const char* nome : {"btnVendas", "btnCompras"}) {
        const QString classe = QString::fromLatin1(nome) == QLatin1String("btnVendas")
                                   ? QStringLiteral("TFrmUltmasVendasProdutoNNF")
                                   : QStringLiteral("TFrmUltmasComprasProdutoNNF");
        TScreenRegistry::Register(classe, &QDialog::staticMetaObject, [](QWidget* pai) -> QWidget* {
            return new QDialog(pai);
        });
        QPointer<QDialog> aberta;
        QWidget* pai = nullptr;
        const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
            aberta = dialogo;
            pai = dialogo->parentWidget();
            return 0;
        });
        auto* acao = screen->findChild<QAction*>(QString::fromLatin1(nome));
        ASSERT_NE(acao, nullptr) << nome;
        acao->trigger();
        KxSetModalRunner(anterior);
        TScreenRegistry::Unregister(classe);
        EXPECT_EQ(pai, screen.get()) << nome;
        EXPECT_TRUE(aberta.isNull()) << nome;
    }
}

}  // namespace manproduto_ultimas_test
