// The stock places screen, offscreen: codes never repeated, products added
// one by one or many at once, a product once per place, removals refused
// where stock moved, one default place of a product per company, and the
// menu leaf.
#include "manlocalestoque.h"

#include "frmadicprodutolocalestoque.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "dmprod.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "stockscreens.h"
#include "testdatabase.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// The rows of a place as "product default active company", by product.
QStringList LinhasDoLocal(int local)
{
    std::unique_ptr<TKxDataSet> linhas = OpenSQL(
        QStringLiteral("SELECT FK_PRODUTO, ESTOQUEDEFAULT, ATIVO, FK_EMPRESA FROM FATPRODLOCALEST "
                       "WHERE FK_LOCALESTOQUE = %1 ORDER BY FK_PRODUTO")
            .arg(local));
    QStringList gravadas;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        gravadas << QStringList{linhas->Fields(0)->AsString().trimmed(), linhas->Fields(1)->AsString(),
                                linhas->Fields(2)->AsString(), linhas->Fields(3)->AsString()}
                        .join(QLatin1Char(' '));
    return gravadas;
}

// Company 1: places 1 "DEPOSITO" (P2 there, with a movement) and 2 "LOJA"
// (P1 there as its default place), 4 "ANEXO" with no products but a movement
// of P3; company 2: place 3 "FILIAL". Products P1 to P7.
class LocaisEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            // Only the places and operations below: the ones a new database ships go.
            "DELETE FROM FATOPERFISICAADJ",
            "DELETE FROM FATOPERFISICA",
            "DELETE FROM FATLOCALESTOQUE",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'FILIAL', 2)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (4, 'ANEXO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAF')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P3', 'ARRUELA', 'ARRUELA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P4', 'REBITE', 'REBITE')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P5', 'PREGO', 'PREGO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P6', 'BUCHA', 'BUCHA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P7', 'CHAPA', 'CHAPA')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (1, 'P2', 1, 1, '0', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (2, 'P1', 1, 2, '1', '1')",
            "ALTER SEQUENCE FATPRODLOCALEST RESTART WITH 10",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA) "
            "VALUES (1, 'P2', 1, '2026-03-01', 5, 0)",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA) "
            "VALUES (2, 'P3', 4, '2026-03-01', 5, 0)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
    }

    void Cria()
    {
        screen = std::make_unique<TManLocalEstoque>();
        screen->CreateForm();
        screen->show();
    }

    // The data page with the place chosen on the search page (none: -1).
    void Abre(const QString& codigo = QString())
    {
        if (!screen)
            Cria();
        if (screen->KxPageControl->currentWidget() != screen->KxPagPesquisa)
            screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        ASSERT_NE(screen->lkfLocalEstoque->Form(), nullptr);
        TKxDataSet* lista = screen->lkfLocalEstoque->Form()->Query;
        if (codigo.isEmpty()) {
            lista->Filter = QStringLiteral("CODIGO = -5");
            lista->SetFiltered(true);
        } else {
            ASSERT_TRUE(lista->Locate(QStringLiteral("CODIGO"), codigo)) << codigo.toStdString();
        }
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatLocalEstoque->Active());
        ASSERT_TRUE(screen->qFatLocalEstProd->Active());
    }

    TKxField* Local(const char* nome) { return screen->qFatLocalEstoque->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Linha(const char* nome) { return screen->qFatLocalEstProd->FieldByName(QString::fromLatin1(nome)); }

    // Presses a navigator's button; the boxes shown, in order.
    static QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        navigator->ButtonClick(button);
        return sink.Texts();
    }

    // A product row typed by hand; the boxes its save showed.
    QStringList NovaLinha(const char* produto, const char* padrao = "0")
    {
        EXPECT_TRUE(Clica(screen->tnProduto, nbNovo).isEmpty());
        EXPECT_TRUE(screen->grpDados->isEnabled());
        Linha("FK_PRODUTO")->SetAsString(QString::fromLatin1(produto));
        Linha("ESTOQUEDEFAULT")->SetAsString(QString::fromLatin1(padrao));
        return Clica(screen->tnProduto, nbGravar);
    }

    // The selection form answers by ticking these products and pressing
    // "&Adicionar"; the boxes shown while adding.
    QStringList AdicionaVarios(const QStringList& produtos)
    {
        KxSetModalRunner([produtos](QDialog* dialog) {
            auto* form = qobject_cast<TFrmAdicProdutoLocalEstoque*>(dialog);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            EXPECT_FALSE(form->btnAdicionar->isEnabled());
            TKxClientDataSet* lista = form->grdProdutos->DataSet();
            for (const QString& produto : produtos) {
                EXPECT_TRUE(lista->Locate(QStringLiteral("PK_PRODUTO"), produto)) << produto.toStdString();
                form->grdProdutos->SetRowSelected(true);
            }
            EXPECT_TRUE(form->btnAdicionar->isEnabled());
            form->btnAdicionar->click();
            return form->result();
        });
        EXPECT_TRUE(Clica(screen->tnProduto, nbNovo).isEmpty());
        EXPECT_TRUE(screen->btnAdicionarVarios->isEnabled());
        TKxScriptedMessageSink sink;
        screen->btnAdicionarVarios->click();
        return sink.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManLocalEstoque> screen;
};

TEST_F(LocaisEstoqueTest, ATakenCodeIsRefusedOnLeavingTheField)
{
    struct Caso {
        const char* nome;
        int codigo;
        const char* mensagem;  // "": accepted
    } const casos[] = {
        {"another company's place", 3, "Este código de estoque já existe."},
        {"a place of the company", 1, "Este código de estoque já existe."},
        {"a free code", 9, ""},
    };
    Cria();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Locais de Estoque"));
    Abre();
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(screen->pnlCabecalho->isEnabled());
    EXPECT_EQ(Local("FK_EMPRESAS")->AsInteger(), 1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Local("PK_LOCALESTOQUE")->SetAsInteger(caso.codigo);
        TKxScriptedMessageSink sink;
        bool recusado = false;
        try {
            screen->ldbPK_LocalEstoque->OnExit(screen->ldbPK_LocalEstoque);
        } catch (const EKxAbort&) {
            recusado = true;
        }
        EXPECT_EQ(recusado, *caso.mensagem != 0);
        EXPECT_EQ(sink.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.mensagem));
    }
    // The free code is saved, names in upper case and the table's defaults kept.
    Local("DESCRICAO")->SetAsString(QStringLiteral("galpão"));
    Local("REFERENCIA")->SetAsString(QStringLiteral("ref-1"));
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '|' || REFERENCIA || '|' || FK_EMPRESAS || '|' || "
                                   "COMPOESALDOFISICO || POSSEPRODUTO FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = 9"))
                  .toString(),
              QStringLiteral("GALPÃO|REF-1|1|10"));
}

TEST_F(LocaisEstoqueTest, RequiredHeaderFieldsKeepTheSave)
{
    struct Caso {
        const char* nome;
        int codigo;  // 0 counts as missing
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {"code 0", 0, "NOVO", "O campo Código não pode estar em branco!"},
        {"no description", 8, "", "O campo Descrição não pode estar em branco!"},
    };
    Abre();
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Local("PK_LOCALESTOQUE")->SetAsInteger(caso.codigo);
        if (*caso.descricao)
            Local("DESCRICAO")->SetAsString(QString::fromLatin1(caso.descricao));
        else
            Local("DESCRICAO")->Clear();
        EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qFatLocalEstoque->State(), dsInsert);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATLOCALESTOQUE")).toInt(), 4);
}

TEST_F(LocaisEstoqueTest, SeveralProductsAreAddedAtOnceNotDefaultAndActive)
{
    struct Caso {
        const char* nome;
        QStringList escolhidos;
        const char* mensagem;  // "": all added
        QStringList gravadas;  // rows of place 1 after the place is saved
    } const casos[] = {
        {"five new products",
         {"P1", "P3", "P4", "P5", "P6"},
         "",
         {"P1 0 1 1", "P2 0 1 1", "P3 0 1 1", "P4 0 1 1", "P5 0 1 1", "P6 0 1 1"}},
        // The last row is saved through the navigator and its checks.
        {"the last one already at the place",
         {"P1", "P2"},
         "Produto já existe neste local de estoque, verifique.",
         {"P1 0 1 1", "P2 0 1 1"}},
        // Rows before the last are checked alike: the adding stops there.
        {"one before the last already at the place",
         {"P2", "P3", "P4"},
         "Produto já existe neste local de estoque, verifique.",
         {"P2 0 1 1"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM FATPRODLOCALEST WHERE FK_LOCALESTOQUE = 1 AND FK_PRODUTO <> 'P2'"});
        Abre(QStringLiteral("1"));
        ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
        EXPECT_EQ(AdicionaVarios(caso.escolhidos).join(QLatin1Char('|')), QString::fromUtf8(caso.mensagem));
        if (*caso.mensagem) {
            // The refused row waits for the user; dropping it keeps the others.
            EXPECT_EQ(screen->qFatLocalEstProd->State(), dsInsert);
            Clica(screen->tnProduto, nbCancelar, {IDYES});
        }
        EXPECT_FALSE(screen->btnAdicionarVarios->isEnabled());
        EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
        EXPECT_FALSE(m_db.Connection()->InTransaction());
        EXPECT_EQ(LinhasDoLocal(1), caso.gravadas);
    }
}

TEST_F(LocaisEstoqueTest, TheSelectionFormAsksForRowsAndSaysWhenThereAreNone)
{
    TKxDataSet* lista = DmProd()->qSelProduto;
    lista->Open();
    {
        TFrmAdicProdutoLocalEstoque form;
        form.CreateForm();
        EXPECT_EQ(form.CaptionBase(), QStringLiteral("Selecione os produtos para adicionar no Local de Estoque"));
        EXPECT_FALSE(form.btnAdicionar->isEnabled());
        form.btnMarcaTodos->click();
        EXPECT_EQ(form.grdProdutos->SelectedCount(), 7);
        EXPECT_TRUE(form.btnAdicionar->isEnabled());
        EXPECT_EQ(form.ProdutosSelecionados().size(), 7);
        form.btnDesmarcaTodos->click();
        EXPECT_FALSE(form.btnAdicionar->isEnabled());
        form.DestroyForm();
    }
    lista->Close();
    m_db.Execute({"DELETE FROM FATMOVESTOQUE", "DELETE FROM FATPRODLOCALEST", "DELETE FROM FATPRODUTO"});
    lista->Open();
    TFrmAdicProdutoLocalEstoque vazio;
    vazio.CreateForm();
    TKxScriptedMessageSink sink;
    vazio.btnMarcaTodos->click();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Não há produtos para vincular a esta automação !!!")});
    vazio.DestroyForm();
    lista->Close();
}

TEST_F(LocaisEstoqueTest, AProductIsKeptOncePerPlace)
{
    Abre(QStringLiteral("1"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    EXPECT_EQ(NovaLinha("P2"), QStringList{QStringLiteral("Produto já existe neste local de estoque, verifique.")});
    EXPECT_EQ(screen->qFatLocalEstProd->State(), dsInsert);
    Clica(screen->tnProduto, nbCancelar, {IDYES});
    // A row changed in place is no repeat of itself.
    ASSERT_TRUE(screen->qFatLocalEstProd->Locate(QStringLiteral("FK_PRODUTO"), QStringLiteral("P2")));
    ASSERT_TRUE(Clica(screen->tnProduto, nbEditar).isEmpty());
    EXPECT_FALSE(screen->lcFK_Produto->isEnabled());
    Linha("ENDERECOFISICO")->SetAsString(QStringLiteral("rua a"));
    EXPECT_EQ(Clica(screen->tnProduto, nbGravar), QStringList{});
    EXPECT_TRUE(NovaLinha("P3").isEmpty());
    EXPECT_EQ(NovaLinha("P3"), QStringList{QStringLiteral("Produto já existe neste local de estoque, verifique.")});
    Clica(screen->tnProduto, nbCancelar, {IDYES});
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(LinhasDoLocal(1), (QStringList{QStringLiteral("P2 0 1 1"), QStringLiteral("P3 0 1 1")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ENDERECOFISICO FROM FATPRODLOCALEST WHERE PK_PRODLOCALEST = 1")).toString(),
              QStringLiteral("RUA A"));
}

TEST_F(LocaisEstoqueTest, NothingIsRemovedWhereStockMoved)
{
    // Place 1: its product P2 moved there. Place 4: no products, but P3 moved there.
    Abre(QStringLiteral("1"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(screen->qFatLocalEstProd->Locate(QStringLiteral("FK_PRODUTO"), QStringLiteral("P2")));
    EXPECT_EQ(Clica(screen->tnProduto, nbDeletar),
              QStringList{QStringLiteral("Não é possível excluir um item que teve movimentação !")});
    // A product that never moved goes after the question.
    EXPECT_TRUE(NovaLinha("P5").isEmpty());
    EXPECT_EQ(Clica(screen->tnProduto, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    Clica(screen->ToolNavigator1, nbCancelar, {IDYES});

    struct Caso {
        const char* nome;
        const char* local;
        QStringList mensagens;
        int locais;  // places left
    } const casos[] = {
        {"its product moved there", "1", {"Não é possível excluir um item que teve movimentação!"}, 4},
        {"a product not listed moved there", "4", {"Não é possível excluir um item que teve movimentação!"}, 4},
        {"no movement: asked, then gone with its products", "2", {"Confirma Exclusão?"}, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Abre(QString::fromLatin1(caso.local));
        EXPECT_EQ(Clica(screen->ToolNavigator1, nbDeletar, {IDYES}), caso.mensagens);
        EXPECT_FALSE(m_db.Connection()->InTransaction());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATLOCALESTOQUE")).toInt(), caso.locais);
    }
    EXPECT_EQ(LinhasDoLocal(1), QStringList{QStringLiteral("P2 0 1 1")});
    EXPECT_TRUE(LinhasDoLocal(2).isEmpty());
}

TEST_F(LocaisEstoqueTest, AProductHasOneDefaultPlacePerCompany)
{
    struct Caso {
        const char* nome;
        const char* local;
        const char* produto;
        const char* mensagem;  // "": saved
    } const casos[] = {
        {"a second default in the company", "1", "P1", "Já existe um estoque padrão"},
        {"the default in another company", "3", "P1", ""},
        {"a first default", "1", "P4", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Abre(QString::fromLatin1(caso.local));
        ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
        EXPECT_EQ(NovaLinha(caso.produto, "1").join(QLatin1Char('|')), QString::fromUtf8(caso.mensagem));
        if (*caso.mensagem) {
            EXPECT_EQ(screen->qFatLocalEstProd->State(), dsInsert);
            Clica(screen->ToolNavigator1, nbCancelar, {IDYES});
        } else {
            EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
        }
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'P1' "
                                   "AND ESTOQUEDEFAULT = '1' AND FK_EMPRESA = 1"))
                  .toInt(),
              1);

    // The saved default row itself may be changed and stay the default.
    Abre(QStringLiteral("2"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(Clica(screen->tnProduto, nbEditar).isEmpty());
    Linha("ENDERECOFISICO")->SetAsString(QStringLiteral("PRATELEIRA 2"));
    EXPECT_EQ(Clica(screen->tnProduto, nbGravar), QStringList{});
    // Another workstation marks a default meanwhile: the place's save says so.
    m_db.Execute({"INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
                  "ESTOQUEDEFAULT, ATIVO) VALUES (50, 'P1', 1, 4, '1', '1')"});
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{QStringLiteral("Já existe um estoque padrão")});
    EXPECT_EQ(screen->qFatLocalEstoque->State(), dsEdit);
    EXPECT_TRUE(Valor(QStringLiteral("SELECT ENDERECOFISICO FROM FATPRODLOCALEST WHERE PK_PRODLOCALEST = 2")).isNull());
}

TEST_F(LocaisEstoqueTest, TheGridNamesProductsAndDefaultsAndFindsAProduct)
{
    Abre(QStringLiteral("2"));
    QAbstractItemModel* model = screen->KxDbGrid1->model();
    ASSERT_EQ(model->rowCount(), 1);
    QStringList celulas;
    for (int col = 0; col < model->columnCount(); ++col)
        celulas << model->data(model->index(0, col)).toString();
    EXPECT_EQ(celulas.join(QLatin1Char('|')), QStringLiteral("P1 - PARAF||Sim|Sim"));

    Abre(QStringLiteral("1"));
    struct Caso {
        const char* texto;
        const char* mensagem;
    } const casos[] = {{"P2", ""}, {"P7", "Produto não localizado."}, {"", ""}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        screen->edLocalizarProduto->setText(QString::fromLatin1(caso.texto));
        TKxScriptedMessageSink sink;
        bool recusado = false;
        try {
            screen->LocalizaProduto();
        } catch (const EKxAbort&) {
            recusado = true;
        }
        EXPECT_EQ(recusado, *caso.mensagem != 0);
        EXPECT_EQ(sink.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.mensagem));
    }
}

// --- menu

class LocaisEstoqueMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }
    void TearDown() override
    {
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        FreeCheckAcess();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
};

TEST_F(LocaisEstoqueMenuTest, TheMenuActionOpensTheScreen)
{
    RegisterStockScreens();
    std::unique_ptr<TKxDataSet> folha = OpenSQL(QStringLiteral(
        "SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE C.FK_CELULA = 1 "
        "AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
        "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = 'ACTCOMESTTABLOCEST'"));
    ASSERT_FALSE(folha->IsEmpty());
    EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("actEstoque"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QStringLiteral("Local de Estoque"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);

    m_dm = std::make_unique<TDM>(m_db.Connection());
    QAction* acao = m_dm->FindAction(QStringLiteral("ACTCOMESTTABLOCEST"));
    ASSERT_NE(acao, nullptr);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1600, 1200);
    m_area->show();
    KxSetMdiArea(m_area.get());
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(1, user->IsAdmin(), false);

    TKxScriptedMessageSink mensagens;
    acao->trigger();
    ASSERT_EQ(m_area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    auto* tela = qobject_cast<TManLocalEstoque*>(m_area->subWindowList().at(0)->widget());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Acao(), acao);
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    m_area->closeAllSubWindows();
}

}  // namespace
