// The requisition screen offscreen: the operations each status offers, the
// reversal of a release against the requests it generated, the status
// filter kept per user, a requisition handed over read-only, the notice of
// a new requisition, and the menu leaves on a fresh database.
#include "frarmitem.h"
#include "frmrm.h"

#include "rm.h"
#include "rmitem.h"

#include "dcmetamanager.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "menutestes.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1, user 5; P1 active. Requisitions 1 to 7 of company 1 in the
// status of their number, each with one item of 10; requisition 8 belongs
// to company 2.
class FrmRmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList sql = {
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', '1', 'UN', 'UN')",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'CONSUMO')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (31, '31', 'OFICINA', 1, '1')",
        };
        for (int rm = 1; rm <= 8; ++rm)
            sql << QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE) "
                                  "VALUES (%1, %2, %3, 1, CURRENT_DATE, 'ANA')")
                       .arg(rm)
                       .arg(rm == 8 ? 2 : 1)
                       .arg(rm == 8 ? 1 : rm)
                << QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
                                  "FK_RMITEMSTATUS, QUANTATENDIDA) VALUES (%1, %2, 'P1', 'UN', 10, 1, 0)")
                       .arg(rm * 10 + 1)
                       .arg(rm);
        sql << "ALTER SEQUENCE RM RESTART WITH 100" << "ALTER SEQUENCE RMITEM RESTART WITH 1000";
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    std::unique_ptr<TFrmRm> Abre(QObject* rm = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actRM"));
        if (rm)
            m_acao->setData(QVariant::fromValue(rm));
        auto tela = std::make_unique<TFrmRm>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->resize(1280, 720);
        tela->show();
        return tela;
    }

    static void Fecha(std::unique_ptr<TFrmRm>& tela)
    {
        tela->close();
        tela->DestroyForm();
        tela.reset();
    }

    QString Texto(const QString& sql, const QVariantMap& params = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmRmTest, EachStatusOffersItsOperations)
{
    struct Caso {
        int Rm;
        const char* Isolada;
        // Liberar Atendimento Consulta Cancelar ConsultaCI Finalizar Reservar EstornaLiberacao
        const char* Acoes;
    };
    const Caso casos[] = {
        {1, "0", "10010000"}, {6, "0", "10000000"}, {2, "0", "01100001"},
        {2, "1", "01100011"}, {3, "1", "01101110"}, {4, "0", "00001000"},
        {7, "0", "00000000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.Rm).arg(QLatin1String(caso.Isolada)).toStdString());
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET RMRESERVAISOLADA = '%1'").arg(QLatin1String(caso.Isolada))});
        auto tela = Abre();
        ASSERT_TRUE(tela->Requisicao()->LoadByPk(caso.Rm));
        tela->DSStateChange();
        QString acoes;
        for (QAction* a : {tela->actLiberar, tela->actAtendimento, tela->actConsultaSolicitacoes, tela->actCancelar,
                           tela->actConsultaCI, tela->actFinalizar, tela->actReservar, tela->actEstornaLiberacao})
            acoes += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(acoes, QString::fromLatin1(caso.Acoes));
        EXPECT_EQ(tela->actEstornarReserva->isEnabled(), tela->actReservar->isEnabled());
        Fecha(tela);
    }
}

TEST_F(FrmRmTest, ReversingAReleaseDependsOnTheFirstGeneratedRequest)
{
    struct Caso {
        int StatusSc;
        QList<int> Respostas;
        const char* Caixas;
        int StatusRm;
        int StatusScFinal;
    };
    // Requests 901 (awaiting release) and 902 (released) came from requisition 2.
    const Caso casos[] = {
        {6, {IDYES, IDYES},
         "Confirma o Estorno da Liberação da Requisição de Material?|A Solicitação em Aberto será cancelada, confirma?",
         1, 8},
        {2, {IDYES}, "Confirma o Estorno da Liberação da Requisição de Material?|Existem Solicitações que impedem o Estorno!",
         2, 2},
        {6, {IDNO}, "Confirma o Estorno da Liberação da Requisição de Material?", 2, 6},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.StatusSc);
        m_db.Execute({"DELETE FROM RMITEMLINKSCITEM", "DELETE FROM SCITEM", "DELETE FROM SC",
                      "UPDATE RM SET FK_RMSTATUS = 2 WHERE PK_RM = 2",
                      QStringLiteral("INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) "
                                     "VALUES (901, 1, 5, CURRENT_DATE, %1)")
                          .arg(caso.StatusSc),
                      "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, "
                      "QUANTSOLICITADA, NUMEROITEM, FINALIZADO) VALUES (911, 901, 1, 'P1', 'UN', 5, 1, '0')",
                      "INSERT INTO RMITEMLINKSCITEM (PK_RMITEMLINKSCITEM, FK_SCITEM, FK_RMITEM) VALUES (1, 911, 21)"});
        TKxScriptedMessageSink caixas;
        for (int resposta : caso.Respostas)
            caixas.Answer(resposta);
        auto tela = Abre();
        ASSERT_TRUE(tela->Requisicao()->LoadByPk(2));
        tela->actEstornaLiberacaoExecute();
        EXPECT_EQ(caixas.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.Caixas));
        EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM WHERE PK_RM = 2").toInt(), caso.StatusRm);
        EXPECT_EQ(Texto("SELECT FK_SCSTATUS FROM SC WHERE PK_SC = 901").toInt(), caso.StatusScFinal);
        Fecha(tela);
    }
}

TEST_F(FrmRmTest, ReversingTheReservationsRemovesAllOrNone)
{
    // Requisition 2 (released) gets a second item; both hold a reservation,
    // and removing the second one fails.
    m_db.Execute({"UPDATE CONFIGGERAL SET RMRESERVAISOLADA = '1'",
                  "UPDATE RM SET FK_LOCALESTOQUEORIGEM = 1 WHERE PK_RM = 2",
                  "INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, FK_RMITEMSTATUS, "
                  "QUANTATENDIDA) VALUES (22, 2, 'P1', 'UN', 4, 1, 0)",
                  "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, "
                  "FK_LOCALESTOQUE, QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 21, 'P1', 1, 10, 0, 'RM')",
                  "INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, "
                  "FK_LOCALESTOQUE, QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (2, 22, 'P1', 1, 4, 0, 'RM')",
                  "CREATE EXCEPTION E_TESTE_RESERVA 'reserva presa'",
                  "CREATE TRIGGER T_TESTE_RESERVA FOR PRODUTORESERVAITEM BEFORE DELETE AS BEGIN "
                  "IF (OLD.FK_ITEMPEDIDONOTA = 22) THEN EXCEPTION E_TESTE_RESERVA; END"});
    TKxScriptedMessageSink caixas;
    caixas.Answer(IDYES);
    auto tela = Abre();
    ASSERT_TRUE(tela->Requisicao()->LoadByPk(2));
    tela->DSStateChange();
    EXPECT_TRUE(tela->actEstornarReserva->isEnabled());
    EXPECT_THROW(tela->actEstornarReservaExecute(), EKxError);
    EXPECT_EQ(caixas.Texts(), QStringList{"Deseja realmente estornar todas as reservas dessa RM?"});
    // The first item's reservation used to be gone already.
    EXPECT_EQ(Texto("SELECT FK_ITEMPEDIDONOTA FROM PRODUTORESERVAITEM ORDER BY 1"), "21|22");
    Fecha(tela);
}

TEST_F(FrmRmTest, TheStatusFilterIsAppliedAndComesBackNextTime)
{
    auto tela = Abre();
    tela->cbStatus[1]->setChecked(true);
    tela->cbStatus[2]->setChecked(true);
    tela->cbStatusClick();
    EXPECT_EQ(tela->CondicaoStatus(), " AND (REQ.FK_RMSTATUS = 2 OR REQ.FK_RMSTATUS = 3)");
    EXPECT_EQ(Texto(tela->LookUpForm->SQL().join(QLatin1Char(' ')), {{"EMPRESA", 1}}).count(QLatin1Char('|')), 1);
    Fecha(tela);

    auto outra = Abre();
    QList<bool> marcados;
    for (QCheckBox* caixa : outra->cbStatus)
        marcados << caixa->isChecked();
    EXPECT_EQ(marcados, QList<bool>({false, true, true, false, false, false, false}));
    EXPECT_EQ(outra->CondicaoStatus(), " AND (REQ.FK_RMSTATUS = 2 OR REQ.FK_RMSTATUS = 3)");
    Fecha(outra);
}

TEST_F(FrmRmTest, ARequisitionHandedOverReadOnlyOffersNothing)
{
    struct Caso {
        int Marca;
        const char* Direitos;
        bool Operacoes;
    };
    for (const Caso& caso : {Caso{0, "00110", true}, Caso{1, "00000", false}}) {
        SCOPED_TRACE(caso.Marca);
        TRm rm;
        ASSERT_TRUE(rm.LoadByPk(1));
        rm.setProperty("Parametro", caso.Marca);
        auto tela = Abre(&rm);
        EXPECT_EQ(tela->Requisicao(), &rm);
        EXPECT_EQ(tela->windowTitle(), "Consulta de Requisição de Material...");
        EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
        EXPECT_EQ(tela->ToolNavigator1->Direitos(), QString::fromLatin1(caso.Direitos));
        EXPECT_EQ(tela->pcDados->isTabVisible(tela->pcDados->indexOf(tela->tsOperacoes)), caso.Operacoes);
        EXPECT_EQ(tela->actLiberar->isEnabled(), caso.Operacoes);
        Fecha(tela);
    }
}

TEST_F(FrmRmTest, SavingARequisitionRaisesTheNoticeOnce)
{
    m_db.Execute({"UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (95, 'NOVA RM')",
                  "UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) "
                  "VALUES (95, '1', 0, 5)"});
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbNovo));
    TRm* rm = tela->Requisicao();
    ASSERT_TRUE(rm->IsEditing());
    rm->SetFieldAsString(TRm::solicitante, QStringLiteral("BIA"));
    rm->SetFieldAsInteger(TRm::fk_rmfinalidade, 1);
    rm->SetFieldAsInteger(TRm::fk_centrocusto, 31);
    TRmItem* item = rm->Itens();
    item->Append();
    item->SetFieldAsString(TRmItem::fk_produto, QStringLiteral("P1"));
    item->SetFieldAsString(TRmItem::fk_unidadefisica, QStringLiteral("UN"));
    item->SetFieldDecimal(TRmItem::quantidade, 3.0);
    ASSERT_NO_THROW(item->Post()) << caixas.Texts().join('|').toStdString();
    ASSERT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbGravar));
    const qint64 chave = rm->GetFieldAsLargeInt(TRm::pk_rm);
    ASSERT_GT(chave, 8) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Texto("SELECT COMENTARIOS FROM WFTAREFA"),
              QStringLiteral("Nova Requisição de Material gerada: %1").arg(chave));
    tela->ToolNavigator1->ButtonClick(nbEditar);
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM WFTAREFA"), "1");
    Fecha(tela);
}

TEST_F(FrmRmTest, ARepeatedProductIsToldOnceAndAnInactiveOneCleared)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE) "
                  "VALUES ('P9', 'ARRUELA VELHA', 'ARRUELA', '0', 'UN')"});
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    ASSERT_TRUE(tela->Requisicao()->LoadByPk(1));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    tela->pcDados->setCurrentWidget(tela->tsItem);
    TFraRmItem* frame = tela->FrameItem();
    frame->ToolNavigator->ButtonClick(nbNovo);
    TRmItem* item = tela->Requisicao()->Itens();
    ASSERT_TRUE(item->IsEditing());
    item->SetFieldAsString(TRmItem::fk_produto, QStringLiteral("P1"));
    frame->FK_PRODUTOExit();
    frame->FK_PRODUTOExit();
    EXPECT_EQ(caixas.Texts(), QStringList{"Atenção, já existe um item com esse Cód. de Produto, Verifique."});
    EXPECT_EQ(item->GetFieldAsString(TRmItem::descricaoRed).trimmed(), "PARAFUSO");

    item->SetFieldAsString(TRmItem::fk_produto, QStringLiteral("P9"));
    frame->FK_PRODUTOExit();
    EXPECT_EQ(caixas.Last().Text, "Produto inativo, operação não permitida!");
    frame->ToolNavigator->CancelaSemPerguntar();
    tela->Requisicao()->Cancel();
    Fecha(tela);
}

TEST(FrmRmMenu, TheLeavesOpenTheRequisitionScreens)
{
    struct Caso {
        const char* Apelido;
        const char* Legenda;
    };
    for (const Caso& caso : {Caso{"actRM", "Requisição de Materiais"},
                             Caso{"actRmFinalidade", "Finalidade para Requisição de Material"}}) {
        SCOPED_TRACE(caso.Apelido);
        TKxTestDatabase db;
        TKxMenuTeste menu(db, RegisterPurchasingScreens);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actCompras"),
                                               QString::fromUtf8(caso.Legenda), mensagens, janela));
        EXPECT_NE(janela, nullptr);
        EXPECT_EQ(mensagens.Texts(), QStringList());
    }
}

} // namespace
