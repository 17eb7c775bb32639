// The purchase-request screen offscreen: the status filter of the search, a
// request handed over read-only, the reversal offered only with nothing in
// process, a delivery forecast in the past refused and the notice of a new
// request; and its item frame: an inactive product, a product already in
// another open request, the schedule rescaled to a new quantity and the
// delivery tab that the commercial preference turns off.
#include "frascitem.h"
#include "frascitemprogentrega.h"
#include "frmsc.h"

#include "sc.h"
#include "scitem.h"
#include "scitemprogentrega.h"

#include "dcmetamanager.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "menutestes.h"
#include "purchasingscreens.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Company 1, user 5. P1 active, P9 inactive. Request 901 (open) holds 100
// UN of P1 in item 911, due in two rows of 60 and 40; request 902 (released)
// has item 921, of P9, with 5 in process; request 903 is in status 7 and
// request 904 belongs to company 2.
class FrmScTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', '1', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P9', 'ARRUELA VELHA', 'ARRUELA', '0', 'UN', 'UN')",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (901, 1, 5, CURRENT_DATE, 1)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (902, 1, 5, CURRENT_DATE, 2)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (903, 1, 5, CURRENT_DATE, 7)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_COOPERADOR, DATA, FK_SCSTATUS) VALUES (904, 2, 5, CURRENT_DATE, 1)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM, FINALIZADO, DESCRICAORED) VALUES (911, 901, 1, 'P1', 'UN', 100, 1, '0', 'PARAFUSO')",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (9111, 911, 60, 0, 0, CURRENT_DATE + 10, '0')",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (9112, 911, 40, 0, 0, CURRENT_DATE + 20, '0')",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
            "NUMEROITEM, FINALIZADO) VALUES (921, 902, 2, 'P9', 'UN', 5, 1, '0')",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "QUANTIDADEENTREGUE, DATAPREVENTREGA, FINALIZADO) VALUES (9211, 921, 5, 5, 0, CURRENT_DATE + 10, '0')",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        // Saving reads the dictionary from the test database.
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    // The screen as the launcher opens it, with the action's data.
    std::unique_ptr<TFrmSc> Abre(QObject* sc = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actSC"));
        if (sc)
            m_acao->setData(QVariant::fromValue(sc));
        auto tela = std::make_unique<TFrmSc>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->resize(1280, 720);
        tela->show();
        return tela;
    }

    static void Fecha(std::unique_ptr<TFrmSc>& tela)
    {
        tela->hide();
        tela->DestroyForm();
        tela.reset();
    }

    QStringList Textos(const QString& sql, const QVariantMap& params = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    // A new request on the screen with an item of the product, in insert.
    static TScItem* NovoItem(TFrmSc& tela, const char* produto)
    {
        TSC* sc = tela.Solicitacao();
        sc->LoadByPk(-1);
        sc->Append();
        TScItem* item = sc->Itens();
        item->Append();
        item->SetFieldAsString(TScItem::fk_produto, QString::fromLatin1(produto));
        return item;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmScTest, StatusFilterListsTheTickedStatusesOfTheCompany)
{
    struct Caso {
        QList<int> marcados;  // positions in the list
        QString condicao;
        QStringList listadas;
    };
    const Caso casos[] = {
        {{}, QString(), {"901", "902", "903"}},
        {{0, 2}, " AND  ( FK_SCSTATUS = 1 OR  FK_SCSTATUS = 2)", {"901", "902"}},
        {{0, 1, 2, 3, 4, 5},
         " AND  ( FK_SCSTATUS = 1 OR  FK_SCSTATUS = 6 OR  FK_SCSTATUS = 2 OR  FK_SCSTATUS = 3 OR  FK_SCSTATUS = 4 "
         "OR  FK_SCSTATUS = 5)",
         {"901", "902"}},
    };
    auto tela = Abre();
    for (const Caso& caso : casos) {
        for (int i = 0; i < tela->cbStatus.size(); ++i)
            tela->cbStatus[i]->setChecked(caso.marcados.contains(i));
        tela->cbStatusClick();
        EXPECT_EQ(tela->CondicaoStatus(), caso.condicao);
        QStringList codigos;
        for (const QString& linha : Textos(tela->LookUpForm->SQL().join(QLatin1Char(' ')), {{"EMPRESA", 1}}))
            codigos << linha.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(codigos, caso.listadas) << caso.condicao.toStdString();
    }
    Fecha(tela);
}

TEST_F(FrmScTest, ARequestHandedOverReadOnlyAllowsNothing)
{
    struct Caso {
        int marca;
        QString direitos;
        bool operacoes;
    };
    for (const Caso& caso : {Caso{0, "00110", true}, Caso{1, "00000", false}, Caso{2, "01000", true}}) {
        TSC sc;
        ASSERT_TRUE(sc.LoadByPk(901));
        sc.setProperty("Parametro", caso.marca);
        auto tela = Abre(&sc);
        EXPECT_EQ(tela->Solicitacao(), &sc);
        EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
        EXPECT_EQ(tela->ToolNavigator1->Direitos(), caso.direitos);
        EXPECT_EQ(tela->actLiberaSc->isEnabled(), caso.operacoes) << caso.marca;
        EXPECT_EQ(tela->actCancelarSC->isEnabled(), caso.operacoes) << caso.marca;
        EXPECT_EQ(tela->ActCosultaPedCotac->isEnabled(), caso.operacoes) << caso.marca;
        EXPECT_FALSE(m_acao->data().isValid()) << "the action's data is cleared";
        Fecha(tela);
    }
}

TEST_F(FrmScTest, ReversalOfTheReleaseOnlyWithNothingInProcess)
{
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(902));
    tela->DSStateChange();
    EXPECT_FALSE(tela->actEstornaLiberacao->isEnabled());
    EXPECT_FALSE(tela->actLiberaSc->isEnabled()) << "a released request is not released again";

    m_db.Execute({"UPDATE SCITEMPROGENTREGA SET QUANTIDADETRAMITE = 0 WHERE PK_SCITEMPROGENTREGA = 9211"});
    tela->DSStateChange();
    EXPECT_TRUE(tela->actEstornaLiberacao->isEnabled());

    // An open request offers release and cancel, not the reversal.
    ASSERT_TRUE(tela->CarregaBusiness(901));
    tela->DSStateChange();
    EXPECT_TRUE(tela->actLiberaSc->isEnabled());
    EXPECT_TRUE(tela->actCancelarSC->isEnabled());
    EXPECT_FALSE(tela->actEstornaLiberacao->isEnabled());
    Fecha(tela);
}

TEST_F(FrmScTest, ADeliveryForecastBeforeTodayIsRefused)
{
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(901));
    TScItemProgEntrega* entrega = tela->Solicitacao()->Itens()->Entrega();
    TFraSCItemProgEntrega* frame = tela->FrameItem()->fraEntrega;
    ASSERT_EQ(frame->Business(), entrega);
    struct Caso {
        int dias;
        QString mensagem;
    };
    for (const Caso& caso : {Caso{-1, "-Data de Entrega não pode ser menor que a data atual."},
                             Caso{0, "<no exception>"}}) {
        entrega->First();
        entrega->Edit();
        entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega,
                                    QDateTime(QDate::currentDate().addDays(caso.dias), QTime(0, 0)));
        bool trap = true;
        EXPECT_EQ(MensagemDe([&] { frame->ToolNavigatorBeforeManagerRec(kxNavGravar, trap); }), caso.mensagem);
        entrega->Cancel();
    }
    Fecha(tela);
}

TEST_F(FrmScTest, SavingANewRequestRaisesItsNoticeOnce)
{
    m_db.Execute({"UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (85, 'NOVA SC')",
                  "UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) "
                  "VALUES (85, '1', 0, 5)"});
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbNovo));
    ASSERT_TRUE(tela->Solicitacao()->IsEditing());
    TScItem* item = tela->Solicitacao()->Itens();
    item->Append();
    item->SetFieldAsString(TScItem::fk_produto, QStringLiteral("P1"));
    item->SetFieldDecimal(TScItem::quantSolicitada, Dec("3"));
    ASSERT_NO_THROW(item->Post());
    ASSERT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbGravar));
    const qint64 chave = tela->Solicitacao()->GetFieldAsLargeInt(TSC::pk_sc);
    ASSERT_GT(chave, 0) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Textos("SELECT COMENTARIOS FROM WFTAREFA"),
              QStringList({QStringLiteral("Nova inclusão de Solicitação de Compra! [%1]").arg(chave)}));

    // Saving it again is no new request.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Textos("SELECT COUNT(*) FROM WFTAREFA"), QStringList({"1"}));
    Fecha(tela);
}

TEST_F(FrmScTest, AnInactiveProductIsRefusedAndCleared)
{
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    TScItem* item = NovoItem(*tela, "P9");
    tela->FrameItem()->FK_PRODUTOExit();
    EXPECT_EQ(caixas.Texts(), QStringList({"Produto inativo, operação não permitida!"}));
    EXPECT_TRUE(item->GetFieldAsString(TScItem::fk_produto).trimmed().isEmpty());
    EXPECT_TRUE(item->GetFieldAsString(TScItem::descricao).trimmed().isEmpty());
    EXPECT_TRUE(item->IsEditing()) << "the item stays for another product";
    Fecha(tela);
}

TEST_F(FrmScTest, AProductInAnotherOpenRequestAsksFirst)
{
    const QString pergunta = QStringLiteral("A Solicitação [901] contém: 100 UN Do produto: [PARAFUSO]\r\n"
                                            "Deseja prosseguir com o cadastro desse item?");
    struct Caso {
        int resposta;
        bool continuaEditando;
        QString descricao;
    };
    for (const Caso& caso : {Caso{IDNO, false, QString()}, Caso{IDYES, true, "PARAFUSO SEXTAVADO"}}) {
        TKxScriptedMessageSink caixas({caso.resposta});
        auto tela = Abre();
        TScItem* item = NovoItem(*tela, "P1");
        tela->FrameItem()->FK_PRODUTOExit();
        ASSERT_EQ(caixas.Texts().size(), 1);
        EXPECT_EQ(caixas.Texts()[0], pergunta);
        EXPECT_EQ(item->IsEditing(), caso.continuaEditando) << caso.resposta;
        if (caso.continuaEditando) {
            EXPECT_EQ(item->GetFieldAsString(TScItem::descricao).trimmed(), caso.descricao);
            EXPECT_EQ(item->GetFieldAsString(TScItem::descricaoRed).trimmed(), "PARAFUSO");
        }
        Fecha(tela);
    }
}

TEST_F(FrmScTest, ANewQuantityRescalesTheScheduleBeforeTheItemIsSaved)
{
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(901));
    TSC* sc = tela->Solicitacao();
    sc->Edit();
    TScItem* item = sc->Itens();
    item->Edit();
    item->SetFieldDecimal(TScItem::quantSolicitada, Dec("50"));
    bool trap = true;
    tela->FrameItem()->ToolNavigatorBeforeManagerRec(kxNavGravar, trap);
    QStringList quantidades;
    TScItemProgEntrega* entrega = item->Entrega();
    for (entrega->First(); !entrega->Eof(); entrega->Next())
        quantidades << entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidade).ToString();
    EXPECT_EQ(quantidades.size(), 2);
    EXPECT_EQ(Dec(quantidades.value(0).toLatin1().constData()), Dec("30"));
    EXPECT_EQ(Dec(quantidades.value(1).toLatin1().constData()), Dec("20"));
    Fecha(tela);
}

TEST_F(FrmScTest, TheDeliveryTabFollowsTheCommercialPreference)
{
    for (const char* valor : {"1", "0"}) {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PRAZOENTREGAITEMENT = '%1'").arg(valor)});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        auto tela = Abre();
        TFraScItem* frame = tela->FrameItem();
        EXPECT_EQ(frame->pcItem->isTabVisible(frame->pcItem->indexOf(frame->tsEntrega)), QByteArray(valor) != "0")
            << valor;
        Fecha(tela);
    }
}

// The purchasing menu offers "S.C." and it opens the request screen.
TEST(FrmScMenu, TheLeafOpensTheRequestScreen)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        menu.AbreFolha("actSC", QStringLiteral("actCompras"), QStringLiteral("S.C."), mensagens, janela));
    EXPECT_NE(qobject_cast<TFrmSc*>(janela), nullptr);
    EXPECT_EQ(mensagens.Texts(), QStringList());
}

} // namespace
