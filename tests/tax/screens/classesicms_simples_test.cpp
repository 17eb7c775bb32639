// The ICMS class register, the Simples range tables and the physical
// operation per company, offscreen: a class a product uses stays, an
// exception needs two different states, the goods origin is one digit up to
// 8, the list file loads only for a user who may insert, emptying a range
// closes the ranges after it, and the per-company dialog shows and writes only
// the session company's rows for its formula.
#include "configuracaoinicial.h"
#include "frmmacrooperfisicaempresa.h"
#include "macrooperfisicaempresa.h"
#include "manclasseicms.h"
#include "mansimples.h"

#include "actioncatalogue.h"
#include "dcmetamanager.h"
#include "escolhaarquivo.h"
#include "frmshowerros.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "taxscreens.h"
#include "testdatabase.h"
#include "tools.h"

#include <QAction>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

class TelasFiscaisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-IMPORT")});
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO, REDUCAOENTRADA, REDUCAOSAIDA) VALUES (7, 'Normal', '0', '0')",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO, REDUCAOENTRADA, REDUCAOSAIDA) VALUES (8, 'Livre', '0', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASSEICMS) VALUES ('P1', 'Parafuso', 7)",
            "ALTER SEQUENCE FATCLASSEICMSORIGDEST RESTART WITH 50",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        for (TFormPadraoSql* screen : m_telas) {
            screen->hide();
            screen->DestroyForm();
            delete screen;
        }
        TTools::SetArgumentos({QStringLiteral("kova")});
    }

    template <typename T>
    T* Cria(const QString& direitos = QStringLiteral("1111"))
    {
        auto* screen = new T;
        m_telas << screen;
        screen->SetDireitos(direitos);
        screen->CreateForm();
        screen->show();
        return screen;
    }

    static void Abre(TFormPadraoSql* screen, TLookUpForm* lookUp, const QString& coluna, const QVariant& valor)
    {
        if (!lookUp->Form())
            lookUp->Execute();
        ASSERT_NE(lookUp->Form(), nullptr);
        lookUp->Form()->Search();
        ASSERT_TRUE(lookUp->Form()->Query->Locate(coluna, valor)) << valor.toString().toStdString();
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
};

TEST_F(TelasFiscaisTest, ClasseUsadaPorProdutoNaoEExcluida)
{
    auto* tela = Cria<TManClasseIcms>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Classificação de ICMS"));
    Abre(tela, tela->lkfClasseIcms, QStringLiteral("CODIGO"), 7);
    ASSERT_TRUE(tela->qClasseIcms->Active());
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar),
              QStringList{QStringLiteral("Classe ICMS não pode ser excluída !!! Já cadastrada no PRODUTO !!!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATCLASSEICMS WHERE PK_CLASSEICMS = 7")).toInt(), 1);

    // An unused class asks first, then goes.
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    Abre(tela, tela->lkfClasseIcms, QStringLiteral("CODIGO"), 8);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATCLASSEICMS WHERE PK_CLASSEICMS = 8")).toInt(), 0);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(TelasFiscaisTest, ExcecaoRecusadaENovaGravadaComAClasse)
{
    auto* tela = Cria<TManClasseIcms>();
    Abre(tela, tela->lkfClasseIcms, QStringLiteral("CODIGO"), 8);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(Clica(tela->tnOrigDest, nbNovo).isEmpty());
    EXPECT_TRUE(tela->grpFiltros->isEnabled());
    TKxDataSet* ds = tela->qClasseIcmsOrigDest;
    auto campo = [ds](const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)); };

    // "Origem Produto": digits only, 0 to 8.
    struct Origem {
        const char* digitado;
        bool aceito;
        const char* fica;
    } const origens[] = {{"9", false, ""}, {"3", true, "3"}, {"0", true, "0"}};
    for (const Origem& caso : origens) {
        SCOPED_TRACE(caso.digitado);
        campo("CST_PRIMDIG")->SetAsString(QString::fromLatin1(caso.digitado));
        TKxScriptedMessageSink sink;
        if (caso.aceito) {
            EXPECT_NO_THROW(tela->edtCstPrimDig->OnExit(tela->edtCstPrimDig));
            EXPECT_TRUE(sink.Texts().isEmpty());
        } else {
            EXPECT_THROW(tela->edtCstPrimDig->OnExit(tela->edtCstPrimDig), EKxAbort);
            EXPECT_EQ(sink.Texts(),
                      QStringList{QStringLiteral("Preenchimento incorreto no campo. Valor informado: ") +
                                  QString::fromLatin1(caso.digitado)});
        }
        EXPECT_EQ(campo("CST_PRIMDIG")->AsString(), QString::fromLatin1(caso.fica));
    }

    campo("CST_PRIMDIG")->SetAsString(QStringLiteral("3"));
    campo("FK_UFORIGEM")->SetAsString(QStringLiteral("SP"));
    campo("FK_UFDESTINO")->SetAsString(QStringLiteral("sp"));
    campo("ALIQORIGEM")->SetAsInteger(4);
    campo("ALIQDESTINO")->SetAsInteger(12);
    campo("CST_SEGDIG")->SetAsString(QStringLiteral("90"));
    EXPECT_EQ(Clica(tela->tnOrigDest, nbGravar), QStringList{QStringLiteral("Uf de Origem e Destino não pode ser iguais !!")});
    EXPECT_EQ(ds->State(), dsInsert);

    campo("FK_UFDESTINO")->SetAsString(QStringLiteral("MG"));
    campo("CST_SEGDIG")->SetAsString(QStringLiteral("9"));
    EXPECT_EQ(Clica(tela->tnOrigDest, nbGravar), QStringList{QStringLiteral("O campo 2 DIGITO CST deve conter 2 posições !!!")});
    campo("CST_SEGDIG")->SetAsString(QStringLiteral("90"));
    EXPECT_TRUE(Clica(tela->tnOrigDest, nbGravar).isEmpty());
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_CLASSEICMS || FK_UFORIGEM || FK_UFDESTINO || CST_PRIMDIG || CST_SEGDIG "
                                   "FROM FATCLASSEICMSORIGDEST"))
                  .toString(),
              QStringLiteral("8SPMG390"));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(TelasFiscaisTest, CarregarPedeODireitoDeIncluir)
{
    int dialogos = 0;
    TEscolhaArquivo::TDialogo anterior = TEscolhaArquivo::Instala([&dialogos](bool, const QString&, const QString&) {
        ++dialogos;
        return QString();
    });
    auto* semDireito = Cria<TManClasseIcms>(QStringLiteral("0111"));
    EXPECT_TRUE(semDireito->btnCarregar->isVisible());
    EXPECT_FALSE(semDireito->btnCarregar->isEnabled());
    EXPECT_THROW(semDireito->btnCarregarClick(), EKxError);
    EXPECT_EQ(dialogos, 0);

    auto* comDireito = Cria<TManClasseIcms>();
    EXPECT_TRUE(comDireito->btnCarregar->isEnabled());
    comDireito->btnCarregarClick();
    EXPECT_EQ(dialogos, 1);
    TEscolhaArquivo::Instala(anterior);

    // Without the start-up flag the list file is not offered at all.
    TTools::SetArgumentos({QStringLiteral("kova")});
    auto* semFlag = Cria<TManClasseIcms>();
    EXPECT_FALSE(semFlag->btnCarregar->isVisible());
}

TEST_F(TelasFiscaisTest, SimplesFaixaVaziaFechaAsSeguintes)
{
    auto* tela = Cria<TManSimplesPP>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Simples Empresas Pequeno Porte"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    TKxDataSet* ds = tela->qSimples;
    ds->FieldByName(QStringLiteral("PK_TABSIMPLESPP"))->SetAsInteger(1);
    for (int i = 1; i <= 10; ++i) {
        ds->FieldByName(QStringLiteral("VLRFAIXA%1").arg(i))->SetAsInteger(i * 1000);
        ds->FieldByName(QStringLiteral("PERCFX%1").arg(i))->SetAsInteger(i);
        tela->edtFaixa[i - 1]->OnExit(tela->edtFaixa[i - 1]);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(tela->edtPercentual[i]->isEnabledTo(tela->grpDados)) << i;

    // No validity: refused, nothing written.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("O campo Validade não pode estar em branco!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLTABSIMPLESPP")).toInt(), 0);

    ds->FieldByName(QStringLiteral("VLRFAIXA4"))->SetAsInteger(0);
    tela->edtFaixa[3]->OnExit(tela->edtFaixa[3]);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const bool aberta = i < 4;
        EXPECT_EQ(tela->edtPercentual[i - 1]->isEnabledTo(tela->grpDados), aberta);
        if (i > 1) {
            EXPECT_EQ(tela->edtFaixa[i - 1]->isEnabledTo(tela->grpDados), i <= 4);
        }
        if (i >= 4) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("PERCFX%1").arg(i))->AsInteger(), 0);
        }
        if (i > 4) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("VLRFAIXA%1").arg(i))->AsInteger(), 0);
        } else if (i < 4) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("PERCFX%1").arg(i))->AsInteger(), i);
        }
    }

    ds->FieldByName(QStringLiteral("VALIDADE"))->SetAsDate(QDate(2026, 1, 1));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(VLRFAIXA3 + VLRFAIXA5 + PERCFX4 AS INTEGER) FROM ALLTABSIMPLESPP")).toInt(), 3000);
    EXPECT_FALSE(m_db.Connection()->InTransaction());

    // A code already stored is refused as typed.
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    ds->FieldByName(QStringLiteral("PK_TABSIMPLESPP"))->SetAsInteger(1);
    ds->FieldByName(QStringLiteral("VALIDADE"))->SetAsDate(QDate(2027, 1, 1));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("O Codigo 1 já existe!")});
}

// Each screen has its menu leaf, which the administration cell may use, and
// its action opens a screen the start-up registration made known.
TEST_F(TelasFiscaisTest, FolhasDoMenuAbremAsTelas)
{
    RegisterTaxScreens();
    const struct {
        const char* Apelido;
        const char* Pai;
    } folhas[] = {{"ACTCOMTABFISCLAICM", "ACTCOMTABFIS"}, {"ACTTABGERSPP", "ACTTABGER"}, {"ACTTABGERSME", "ACTTABGER"}};
    for (const auto& folha : folhas) {
        SCOPED_TRACE(folha.Apelido);
        auto linha = OpenSQL(QStringLiteral(
            "SELECT P.Apelido AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C "
            "WHERE C.FK_Celula = 1 AND C.FK_Atividade = A.PK_Atividade) AS DIREITOS "
            "FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_Atividade = A.FK_Atividade "
            "WHERE A.Apelido = '%1'").arg(QString::fromLatin1(folha.Apelido)));
        ASSERT_FALSE(linha->IsEmpty());
        EXPECT_EQ(linha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QString::fromLatin1(folha.Pai));
        EXPECT_EQ(linha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        const TAcaoCatalogo* acao = FindAcaoCatalogo(QString::fromLatin1(folha.Apelido));
        ASSERT_NE(acao, nullptr);
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass))) << acao->FormClass;
    }
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TfrmMacroOperFisicaEmpresa")));
}

class MacroOperFisicaEmpresaTelaTest : public TelasFiscaisTest {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        TelasFiscaisTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (5, 'Entrada')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('A', 'Venda')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('B', 'Remessa')",
            "INSERT INTO FATMACROOPERFISICAEMPRESA (PK_MACROOPERFISICAEMPRESA, FK_EMPRESA, FK_MACRO, FK_OPERFISICA) "
            "VALUES (1, 1, 'B', 5)",
            "ALTER SEQUENCE FATMACROOPERFISICAEMPRESA RESTART WITH 10",
        });
    }
    void TearDown() override
    {
        if (m_dialogo) {
            m_dialogo->hide();
            m_dialogo->DestroyForm();
            m_dialogo.reset();
        }
        TelasFiscaisTest::TearDown();
    }
    std::unique_ptr<TfrmMacroOperFisicaEmpresa> m_dialogo;
};

TEST_F(MacroOperFisicaEmpresaTelaTest, ListaSoAFormulaEGravaComEmpresaEFormula)
{
    m_dialogo = std::make_unique<TfrmMacroOperFisicaEmpresa>();
    m_dialogo->SetFormula(QStringLiteral("A"));
    m_dialogo->CreateForm();
    m_dialogo->show();
    EXPECT_EQ(m_dialogo->windowTitle().left(27), QStringLiteral("Operação física por empresa"));
    ASSERT_NE(m_dialogo->LookUpForm->Form(), nullptr);
    EXPECT_EQ(m_dialogo->LookUpForm->Form()->Query->RecordCount(), 0);

    m_dialogo->KxPageControl->setCurrentWidget(m_dialogo->KxPagDados);
    ASSERT_TRUE(Clica(m_dialogo->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(m_dialogo->pnlDados->isEnabled());
    TMacroOperFisicaEmpresa* objeto = m_dialogo->MacroOperFisicaEmpresa();
    EXPECT_EQ(objeto->GetFieldAsInteger(TMacroOperFisicaEmpresa::fk_empresa), 1);
    EXPECT_EQ(objeto->GetFieldAsString(TMacroOperFisicaEmpresa::fk_macro), QStringLiteral("A"));
    objeto->SetFieldAsInteger(TMacroOperFisicaEmpresa::fk_operFisica, 5);
    TKxScriptedMessageSink sink;
    m_dialogo->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_EMPRESA || FK_MACRO || FK_OPERFISICA FROM FATMACROOPERFISICAEMPRESA "
                                   "WHERE PK_MACROOPERFISICAEMPRESA <> 1"))
                  .toString(),
              QStringLiteral("1A5"));

    m_dialogo->KxPageControl->setCurrentWidget(m_dialogo->KxPagPesquisa);
    m_dialogo->LookUpForm->Form()->Search();
    EXPECT_EQ(m_dialogo->LookUpForm->Form()->Query->RecordCount(), 1);
}

}  // namespace
