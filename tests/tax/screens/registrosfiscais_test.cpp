// The fiscal registers' screens, offscreen: tax situations, CFOPs, CFOP
// messages and standard messages; codes typed once and never repeated, the
// required fields in screen order, and the list-file buttons offered only
// where the program was started to import and used only with the right to insert.
#include "manfatsittibutaria.h"
#include "manmensagempadrao.h"
#include "manmenscfop.h"
#include "mannaturezaoperacao.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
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
#include "taxscreens.h"
#include "testdatabase.h"
#include "tools.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace registrosfiscais_test {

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

// Tax situation "000", CFOP "5102", states SP and RJ, standard message 1.
class RegistrosFiscaisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        TTools::SetArgumentos({QStringLiteral("kova")});
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('RJ', 'Rio de Janeiro') MATCHING (Pk_UF)",
            // Only this situation, in place of the official ones the database comes with.
            "DELETE FROM FATSITTRIBUTARIA",
            "INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS) VALUES ('000', 'TRIBUTADA', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, COMPOEFAT, APROVEITADBCR) VALUES ('5102', 'VENDA', '0', '0')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, MENSAGEM1) VALUES (1, 'SUBSTITUICAO', 'ICMS ST')",
            "ALTER SEQUENCE FATMENSPADRAO RESTART WITH 40",
            "ALTER SEQUENCE FATMENSCFOP RESTART WITH 70",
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

    // The data page of the row whose `coluna` holds `valor` on the search page.
    static void Abre(TFormPadraoSql* screen, TLookUpForm* lookUp, const QString& coluna, const QVariant& valor)
    {
        if (!lookUp->Form())
            lookUp->Execute();
        ASSERT_NE(lookUp->Form(), nullptr);
        lookUp->Form()->Search();
        ASSERT_TRUE(lookUp->Form()->Query->Locate(coluna, valor)) << valor.toString().toStdString();
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    }

    // The data page with no record chosen: where New works.
    static void PaginaVazia(TFormPadraoSql* screen)
    {
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
};

// --- tax situations

TEST_F(RegistrosFiscaisTest, TaxSituationRefusalsInScreenOrder)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {"no code", "", "NOVA", "O campo Código não pode estar em branco!"},
        {"an existing code", "000", "NOVA", "O código 000 já existe !"},
        {"no description", "010", " ", "O campo Descrição não pode estar em branco!"},
    };
    auto* tela = Cria<TManFatSitTibutaria>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Código de Situação Tributária"));
    PaginaVazia(tela);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(tela->grpDados->isEnabled());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKxDataSet* situacao = tela->qFatSitTributaria;
        situacao->FieldByName(QStringLiteral("PK_SITTRIBUTARIA"))->SetAsString(QString::fromUtf8(caso.codigo));
        situacao->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString::fromUtf8(caso.descricao));
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(tela->qFatSitTributaria->State(), dsInsert);
        EXPECT_TRUE(tela->grpDados->isEnabled());
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSITTRIBUTARIA")).toInt(), 1);

    // A good one is kept in capitals; its code is then locked on edit.
    tela->qFatSitTributaria->FieldByName(QStringLiteral("PK_SITTRIBUTARIA"))->SetAsString(QStringLiteral("010"));
    tela->qFatSitTributaria->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("com st"));
    tela->qFatSitTributaria->FieldByName(QStringLiteral("MOTIVODESICMS"))->SetAsInteger(16);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_FALSE(tela->grpDados->isEnabled());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '|' || MOTIVODESICMS FROM FATSITTRIBUTARIA "
                                   "WHERE PK_SITTRIBUTARIA = '010'"))
                  .toString(),
              QStringLiteral("COM ST|16"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    EXPECT_FALSE(tela->edtCodigo->isEnabled());
}

// --- CFOPs

TEST_F(RegistrosFiscaisTest, ANewCfopEntersBillingAndGetsItsDetailedDescription)
{
    auto* tela = Cria<TManNaturezaOperacao>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Naturezas de Operação"));
    PaginaVazia(tela);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    TKxDataSet* cfop = tela->qFatCFOP;
    EXPECT_EQ(cfop->FieldByName(QStringLiteral("COMPOEFAT"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(cfop->FieldByName(QStringLiteral("APROVEITADBCR"))->AsString(), QStringLiteral("1"));
    // The blank checks first, in screen order.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Código não pode estar em branco!")});
    cfop->FieldByName(QStringLiteral("PK_CFOP"))->SetAsString(QStringLiteral("5405a"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Descrição não pode estar em branco!")});
    EXPECT_EQ(cfop->State(), dsInsert);
    cfop->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("venda com st"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '|' || DESCRICAODETALHADA || '|' || COMPOEFAT || "
                                   "APROVEITADBCR FROM FATCFOP WHERE PK_CFOP = '5405A'"))
                  .toString(),
              QStringLiteral("VENDA COM ST|VENDA COM ST|11"));

    // A detailed description typed is kept; editing never touches the flags.
    Abre(tela, tela->LookUpForm1, QStringLiteral("CFOP"), QStringLiteral("5102"));
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    EXPECT_FALSE(tela->edtCodigo->isEnabled());
    cfop->FieldByName(QStringLiteral("DESCRICAODETALHADA"))->SetAsString(QStringLiteral("Venda de produção"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAODETALHADA || '|' || COMPOEFAT || APROVEITADBCR FROM FATCFOP "
                                   "WHERE PK_CFOP = '5102'"))
                  .toString(),
              QStringLiteral("Venda de produção|00"));
}

TEST_F(RegistrosFiscaisTest, LeavingTheCodeOfANewCfopTellsAnExistingOne)
{
    auto* tela = Cria<TManNaturezaOperacao>();
    PaginaVazia(tela);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    struct Caso {
        const char* codigo;
        const char* mensagem;  // "": none
    } const casos[] = {
        {"5102", "A Natureza de Operação 5102 já existe !!!"},
        // Typed codes are compared as they are kept, in capitals.
        {"6999", ""},
        {"", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        tela->qFatCFOP->FieldByName(QStringLiteral("PK_CFOP"))->SetAsString(QString::fromUtf8(caso.codigo));
        TKxScriptedMessageSink mensagens;
        if (*caso.mensagem) {
            EXPECT_THROW(tela->edtCodigo->OnExit(tela->edtCodigo), EKxAbort);
            EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8(caso.mensagem)});
        } else {
            tela->edtCodigo->OnExit(tela->edtCodigo);
            EXPECT_EQ(mensagens.Count(), 0);
        }
    }
    // A code with a quote is a code like any other, never part of the statement.
    tela->qFatCFOP->FieldByName(QStringLiteral("PK_CFOP"))->SetAsString(QStringLiteral("1'--"));
    TKxScriptedMessageSink mensagens;
    tela->edtCodigo->OnExit(tela->edtCodigo);
    EXPECT_EQ(mensagens.Count(), 0);
}

// --- CFOP messages

TEST_F(RegistrosFiscaisTest, ACfopMessageNeedsEveryReference)
{
    auto* tela = Cria<TManMensCFOP>();
    EXPECT_TRUE(tela->windowTitle().startsWith(QStringLiteral("Mensagem - Operação Fiscal")))
        << tela->windowTitle().toStdString();
    PaginaVazia(tela);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    TKxDataSet* mens = tela->qFatMensCFOP;
    mens->FieldByName(QStringLiteral("FK_CFOP"))->SetAsString(QStringLiteral("5102"));
    mens->FieldByName(QStringLiteral("FK_UFORIGEM"))->SetAsString(QStringLiteral("SP"));
    mens->FieldByName(QStringLiteral("FK_SITTRIBUTARIA"))->SetAsString(QStringLiteral("000"));
    mens->FieldByName(QStringLiteral("FK_MENSPADRAO"))->SetAsInteger(1);
    {
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(tela->ToolNavigator1->ButtonClick(nbGravar), EKxAbort);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O campo UF de destino não pode estar em branco!")});
    }
    EXPECT_EQ(mens->State(), dsInsert);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMENSCFOP")).toInt(), 0);

    // Complete, it takes the generator's key and shows on the search page.
    mens->FieldByName(QStringLiteral("FK_UFDESTINO"))->SetAsString(QStringLiteral("RJ"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    const int chave = Valor(QStringLiteral("SELECT PK_MENSCFOP FROM FATMENSCFOP WHERE FK_UFDESTINO = 'RJ'")).toInt();
    EXPECT_GT(chave, 70);
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    EXPECT_FALSE(mens->Active());
    Abre(tela, tela->LookUpForm1, QStringLiteral("DESTINO"), QStringLiteral("Rio de Janeiro"));
    EXPECT_EQ(mens->FieldByName(QStringLiteral("PK_MENSCFOP"))->AsInteger(), chave);
}

// --- standard messages

TEST_F(RegistrosFiscaisTest, AStandardMessageNeedsItsFirstLineAndIsKeptInCapitals)
{
    auto* tela = Cria<TManMensagemPadrao>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Mensagens Padrão"));
    PaginaVazia(tela);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    TKxDataSet* mens = tela->qFatMensPadrao;
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Descrição não pode estar em branco!")});
    mens->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("diferimento"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Mensagem 1 não pode estar em branco!")});
    EXPECT_EQ(mens->State(), dsInsert);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMENSPADRAO")).toInt(), 1);

    mens->FieldByName(QStringLiteral("MENSAGEM1"))->SetAsString(QStringLiteral("icms diferido conforme"));
    mens->FieldByName(QStringLiteral("MENSAGEM10"))->SetAsString(QStringLiteral("art. 7º do ricms"));
    mens->FieldByName(QStringLiteral("TIPOMSG"))->SetAsInteger(5);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '|' || MENSAGEM1 || '|' || MENSAGEM10 || '|' || TIPOMSG "
                                   "FROM FATMENSPADRAO WHERE PK_MENSPADRAO > 40"))
                  .toString(),
              QStringLiteral("DIFERIMENTO|ICMS DIFERIDO CONFORME|ART. 7º DO RICMS|5"));
    EXPECT_FALSE(tela->grpDados->isEnabled());
}

// --- list-file buttons

TEST_F(RegistrosFiscaisTest, ListButtonsFollowTheCommandLineThePageAndTheRightToInsert)
{
    struct Caso {
        const char* nome;
        const char* argumento;  // "": none
        const char* direitos;
        bool visiveis;
        bool carregar;  // enabled on the search page
    } const casos[] = {
        {"a plain start", "", "1111", false, false},
        {"started to import", "-IMPORT", "1111", true, true},
        {"in development", "-DESENV", "1111", true, true},
        {"without the right to insert", "-IMPORT", "0111", true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList argumentos{QStringLiteral("kova")};
        if (*caso.argumento)
            argumentos << QString::fromLatin1(caso.argumento);
        TTools::SetArgumentos(argumentos);
        const QString direitos = QString::fromLatin1(caso.direitos);
        auto* situacoes = Cria<TManFatSitTibutaria>(direitos);
        auto* cfops = Cria<TManNaturezaOperacao>(direitos);
        const QList<std::pair<QAction*, QAction*>> botoes{{situacoes->btnSalvar, situacoes->btnCarregar},
                                                          {cfops->btnSalvar, cfops->btnCarregar}};
        for (const auto& [salvar, carregar] : botoes) {
            EXPECT_EQ(salvar->isVisible(), caso.visiveis);
            EXPECT_EQ(carregar->isVisible(), caso.visiveis);
            // A hidden button cannot be pressed either.
            EXPECT_EQ(salvar->isEnabled(), caso.visiveis);
            EXPECT_EQ(carregar->isEnabled(), caso.carregar);
        }
        // Never on the data page.
        PaginaVazia(situacoes);
        PaginaVazia(cfops);
        for (const auto& [salvar, carregar] : botoes) {
            EXPECT_FALSE(salvar->isEnabled());
            EXPECT_FALSE(carregar->isEnabled());
        }
    }
}

TEST_F(RegistrosFiscaisTest, LoadingWithoutTheRightToInsertIsRefused)
{
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-IMPORT")});
    auto* tela = Cria<TManFatSitTibutaria>(QStringLiteral("0111"));
    try {
        tela->btnCarregarClick();
        FAIL() << "loaded without the right";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().startsWith(QLatin1Char('-'))) << erro.Message().toStdString();
    }
}

// --- menu

class RegistrosFiscaisMenuTest : public ::testing::Test {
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

TEST_F(RegistrosFiscaisMenuTest, EachMenuActionOpensItsScreen)
{
    RegisterTaxScreens();
    m_dm = std::make_unique<TDM>(m_db.Connection());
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

    struct Caso {
        const char* acao;
        const char* classe;
    } const casos[] = {
        {"ACTCOMTABFISSITTRI", "TManFatSitTibutaria"},
        {"ACTCOMTABFISNATOPE", "TManNaturezaOperacao"},
        {"ACTCOMTABFISMENCST", "TManMensCFOP"},
        {"ACTCOMTABFISMENPAD", "TManMensagemPadrao"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        const QString apelido = QString::fromLatin1(caso.acao);
        // The leaf sits under the fiscal tables and the administration cell may use it.
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE C.FK_CELULA = 1 "
                           "AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '") +
            apelido + QLatin1Char('\''));
        ASSERT_FALSE(folha->IsEmpty());
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("ACTCOMTABFIS"));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);

        QAction* acao = m_dm->FindAction(apelido);
        ASSERT_NE(acao, nullptr);
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        ASSERT_EQ(m_area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        auto* tela = qobject_cast<TFormPadraoSql*>(m_area->subWindowList().at(0)->widget());
        ASSERT_NE(tela, nullptr);
        EXPECT_STREQ(tela->metaObject()->className(), caso.classe);
        EXPECT_EQ(tela->Direitos().left(3), QStringLiteral("111"));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        m_area->closeAllSubWindows();
    }
}

}  // namespace registrosfiscais_test
