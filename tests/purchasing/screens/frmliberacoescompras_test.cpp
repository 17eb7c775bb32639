// The batch releases of requisitions and purchase requests on screen,
// offscreen, and the requisition priority screen: what is listed, releases
// within or without the limits, a run stopped by a requisition changed
// meanwhile, the request screen opened from the wizard keeping its own
// request, and priority moves that are both or neither.
#include "frmliberarm.h"
#include "frmliberarscnff.h"
#include "frmprioridaderm.h"
#include "frmsc.h"

#include "sc.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "dm.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "menutestes.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QString Texto(TKxTestDatabase& db, const QString& sql)
{
    QStringList linhas;
    for (const kxsql::TRow& linha : kxsql::Select(db.Connection(), sql)) {
        QStringList partes;
        for (const QVariant& valor : linha)
            partes << kxsql::Text(valor).trimmed();
        linhas << partes.join(QLatin1Char(' '));
    }
    return linhas.join(QLatin1Char('|'));
}

// User 10 of company 1, with the limits and authorisations of each test.
class LiberacoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
                      "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')"});
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 10;
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
    }

    void TearDown() override
    {
        FreeCheckAcess();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
    }

    // Limit type in use, the user without a band for it.
    void AlcadaEmUso(int tipo)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (%1, %1)").arg(tipo)});
        FreeCheckAlcada();
    }

    // An authorisation asked by the user and granted to him.
    void Autoriza(int tipoDoc, const char* atividade, qint64 documento)
    {
        const QString apelido = QString::fromLatin1(atividade).toUpper();
        m_db.Execute({QStringLiteral("INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, "
                                     "FK_COOPERADOR) SELECT %1, PK_ATIVIDADE, %2, 2 FROM WFATIVIDADE "
                                     "WHERE UPPER(APELIDO) = '%3'")
                          .arg(documento)
                          .arg(tipoDoc)
                          .arg(apelido),
                      QStringLiteral("INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, "
                                     "STATUS, VALOR_AUTORIZADO) VALUES (%1, %1, %1, '1', 0)")
                          .arg(documento),
                      QStringLiteral("INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, "
                                     "DESTINATARIO, ID_DESTINATARIO) VALUES (%1, %1, 0, 10)")
                          .arg(documento),
                      QStringLiteral("INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, "
                                     "FK_COOPERADOR) SELECT %1, PK_ATIVIDADE, %2, 10 FROM WFATIVIDADE "
                                     "WHERE UPPER(APELIDO) = '%3'")
                          .arg(documento)
                          .arg(tipoDoc)
                          .arg(apelido),
                      QStringLiteral("INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, "
                                     "VALOR_SOLICITADO) VALUES (%1, %1, %1, 0)")
                          .arg(documento)});
    }

    template <class T>
    std::unique_ptr<T> Abre()
    {
        auto tela = std::make_unique<T>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->show();
        tela->btnNext->click();
        return tela;
    }

    QString Texto(const QString& sql) { return ::Texto(m_db, sql); }

    TKxTestDatabase m_db;
};

// Requisitions 1, 2 and 3 of company 1 waiting for release, one item each.
class FrmLiberaRMTest : public LiberacoesTest {
protected:
    void SetUp() override
    {
        LiberacoesTest::SetUp();
        for (int rm : {1, 2, 3})
            m_db.Execute({QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, DATA, SOLICITANTE, "
                                         "EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) VALUES (%1, 1, 1, CURRENT_DATE, "
                                         "'ANA', '0', '0')")
                              .arg(rm),
                          QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, "
                                         "QUANTIDADE, FK_RMITEMSTATUS, QUANTATENDIDA) VALUES (%1, %2, 'P1', 'UN', 1, "
                                         "1, 0)")
                              .arg(rm * 10)
                              .arg(rm)});
    }
};

TEST_F(FrmLiberaRMTest, WithoutTheLimitInUseThePanelIsHiddenAndEveryRequisitionIsReleased)
{
    auto tela = Abre<TFrmLiberaRM>();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsRequisicoes);
    EXPECT_FALSE(tela->pnlAlcada->isVisibleTo(tela.get()));
    EXPECT_EQ(tela->Lista()->RecordCount(), 3);

    TKxScriptedMessageSink caixas;
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Não existem Requisições selecionadas !")}));

    tela->MarcaTodos(true);
    caixas.Clear();
    caixas.Answer(IDYES);
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Confirma liberação das RMs selecinodas?")}));
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM ORDER BY PK_RM"), "2|2|2");
    EXPECT_EQ(tela->Lista()->RecordCount(), 0);
}

TEST_F(FrmLiberaRMTest, ARequisitionChangedMeanwhileStopsTheRunKeepingWhatWasReleased)
{
    auto tela = Abre<TFrmLiberaRM>();
    tela->MarcaTodos(true);
    // Another user releases requisition 2 after the list was read.
    m_db.Execute({"UPDATE RM SET FK_RMSTATUS = 2 WHERE PK_RM = 2"});
    TKxScriptedMessageSink caixas({IDYES});
    tela->btnLiberar->click();
    EXPECT_TRUE(caixas.Texts().join(QLatin1Char('|')).contains(
        QString::fromUtf8("Status inválido para liberação de Requisição !")))
        << caixas.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM ORDER BY PK_RM"), "2|2|1");
    EXPECT_EQ(tela->Lista()->RecordCount(), 3) << "the list is not rebuilt";
}

TEST_F(FrmLiberaRMTest, OutsideTheLimitNothingIsReleased)
{
    AlcadaEmUso(14);
    auto tela = Abre<TFrmLiberaRM>();
    EXPECT_TRUE(tela->pnlAlcada->isVisibleTo(tela.get()));
    tela->MarcaTodos(true);
    TKxScriptedMessageSink caixas({IDYES});
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(),
              QStringList({QString::fromUtf8("Requisição de Material fora de alçada\n\rnão pode ser Liberado!")}));
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM ORDER BY PK_RM"), "1|1|1");
}

// Requests of company 1: 1 waiting for release, 2 waiting for an
// authorisation, 3 dated tomorrow, 4 of company 2, 5 released already.
class FrmLiberarScTest : public LiberacoesTest {
protected:
    void SetUp() override
    {
        LiberacoesTest::SetUp();
        m_db.Execute({
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS, OBSERVACAO) "
            "VALUES (1, 1, 10, CURRENT_DATE, 1, 'UM')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS, OBSERVACAO) "
            "VALUES (2, 1, 10, CURRENT_DATE - 1, 6, 'DOIS')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (3, 1, 10, CURRENT_DATE + 1, 1)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (4, 2, 10, CURRENT_DATE, 1)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (5, 1, 10, CURRENT_DATE, 2)",
        });
    }

    static QList<qint64> Chaves(TFrmLiberarScNFF& tela)
    {
        QList<qint64> chaves;
        TKxClientDataSet* dados = tela.gridSolicitacoes->DataSet();
        for (dados->First(); !dados->Eof(); dados->Next())
            chaves << dados->FieldByName(QStringLiteral("PK_SC"))->AsLargeInt();
        dados->First();
        return chaves;
    }
};

TEST_F(FrmLiberarScTest, WithoutTheLimitInUseTheListedRequestsAreReleasedWithoutAQuestion)
{
    auto tela = Abre<TFrmLiberarScNFF>();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsSolicitacoes);
    EXPECT_EQ(Chaves(*tela), QList<qint64>({1, 2}));

    TKxScriptedMessageSink caixas;
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({QString::fromUtf8("Nenhuma S.C. selecionada para a liberação")}));

    tela->btnMarcarTodas->click();
    caixas.Clear();
    caixas.Answer(IDYES);
    tela->btnLiberar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({QString::fromUtf8("Confirma Liberação das Solicitações Selecionadas ?")}));
    EXPECT_EQ(Texto("SELECT PK_SC, FK_SCSTATUS FROM SC ORDER BY PK_SC"), "1 2|2 2|3 1|4 1|5 2");
    EXPECT_EQ(Chaves(*tela), QList<qint64>());
}

TEST_F(FrmLiberarScTest, AnAuthorisedRequestWaitingForAuthorisationIsReleased)
{
    AlcadaEmUso(16);
    Autoriza(46, "actSC", 2);
    auto tela = Abre<TFrmLiberarScNFF>();
    TKxClientDataSet* dados = tela->gridSolicitacoes->DataSet();
    ASSERT_TRUE(dados->Locate(QStringLiteral("PK_SC"), 2));
    tela->gridSolicitacoes->SetRowSelected(true);
    TKxScriptedMessageSink caixas({IDYES});
    tela->btnLiberar->click();
    EXPECT_EQ(Texto("SELECT FK_SCSTATUS FROM SC WHERE PK_SC = 2"), "2")
        << caixas.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Texto("SELECT FK_SCSTATUS FROM SC WHERE PK_SC = 1"), "1");
}

// The details open the request screen on a request of its own: another click
// or the wizard closing leaves it working.
TEST(FrmLiberarScDetalhes, TheRequestScreenKeepsItsOwnRequest)
{
    TKxTestDatabase db;
    db.Execute({"INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS, OBSERVACAO) "
                "VALUES (1, 1, 1, CURRENT_DATE, 1, 'UM')",
                "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS, OBSERVACAO) "
                "VALUES (2, 1, 1, CURRENT_DATE, 1, 'DOIS')"});
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    RunTimeSession()->SetCompany(1);
    TKxScriptedMessageSink mensagens;
    auto tela = std::make_unique<TFrmLiberarScNFF>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    tela->btnNext->click();
    TKxClientDataSet* dados = tela->gridSolicitacoes->DataSet();
    ASSERT_NE(dados, nullptr);
    dados->First();
    tela->btnDetalhes->click();
    ASSERT_EQ(mensagens.Texts(), QStringList());
    QPointer<TFrmSc> primeira;
    for (QWidget* janela : QApplication::allWidgets())
        if (auto* sc = qobject_cast<TFrmSc*>(janela))
            primeira = sc;
    ASSERT_FALSE(primeira.isNull());
    QPointer<TSC> solicitacao = primeira->Solicitacao();
    ASSERT_FALSE(solicitacao.isNull());
    EXPECT_EQ(solicitacao->GetFieldAsInteger(TSC::pk_sc), 1);

    dados->Next();
    tela->btnDetalhes->click();
    tela->hide();
    tela.reset();
    ASSERT_FALSE(primeira.isNull());
    EXPECT_FALSE(solicitacao.isNull()) << "the request shown belongs to its screen";
    ASSERT_NE(primeira->Solicitacao(), nullptr);
    EXPECT_TRUE(primeira->Solicitacao()->Active());
    EXPECT_GT(primeira->Solicitacao()->GetFieldAsInteger(TSC::pk_sc), 0);
    menu.FechaTelas();
}

// Requisitions 1, 2 and 3 open with priorities 1, 2 and 3, each of a sales order.
class FrmPrioridadeRMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TIPOPESSOA, SITUACAO) VALUES (100, 'ALFA', 'J', 'A')"});
        for (int rm : {1, 2, 3})
            m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO) "
                                         "VALUES (%1, 1, 100, '%1')")
                              .arg(rm + 50),
                          QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, DATA, SOLICITANTE, "
                                         "FK_PEDIDONOTA, EMPROCESSOCOMPRA, EMPROCESSOPRODUCAO) VALUES (%1, 1, 1, "
                                         "CURRENT_DATE, 'ANA', %2, '0', '0')")
                              .arg(rm)
                              .arg(rm + 50),
                          QStringLiteral("INSERT INTO RMPRIORIDADE (FK_RM, PRIORIDADE) VALUES (%1, %1)").arg(rm)});
        RunTimeSession()->SetCompany(1);
    }

    QString Prioridades() { return Texto(m_db, "SELECT FK_RM, PRIORIDADE FROM RMPRIORIDADE ORDER BY FK_RM"); }

    TKxTestDatabase m_db;
};

TEST_F(FrmPrioridadeRMTest, MovesSwapWithTheNeighbourAndTheEdgesChangeNothing)
{
    auto tela = std::make_unique<TFrmPrioridadeRM>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    TKxDataSet* lista = tela->Lista();
    ASSERT_EQ(lista->RecordCount(), 3);
    lista->First();
    tela->BtnUp->click();
    EXPECT_EQ(Prioridades(), "1 1|2 2|3 3");

    tela->BtnDow->click();
    EXPECT_EQ(Prioridades(), "1 2|2 1|3 3");
    // The cursor follows the requisition moved.
    EXPECT_EQ(tela->Lista()->FieldByName(QStringLiteral("FK_RM"))->AsInteger(), 1);
    EXPECT_EQ(tela->Lista()->RecNo(), 2);

    tela->Lista()->Last();
    tela->BtnDow->click();
    EXPECT_EQ(Prioridades(), "1 2|2 1|3 3");
}

TEST_F(FrmPrioridadeRMTest, AFailureInTheSecondUpdateLeavesBothAsBefore)
{
    m_db.Execute({"CREATE TRIGGER T_FALHA FOR RMPRIORIDADE BEFORE UPDATE AS BEGIN "
                  "IF (NEW.FK_RM = 2) THEN EXCEPTION KX_ERRO 'falha injetada'; END"});
    auto tela = std::make_unique<TFrmPrioridadeRM>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->Lista()->First();
    TKxScriptedMessageSink caixas;
    tela->BtnDow->click();
    EXPECT_TRUE(caixas.Texts().join(QLatin1Char('|')).contains(QStringLiteral("falha injetada")));
    EXPECT_EQ(Prioridades(), "1 1|2 2|3 3");
}

} // namespace
