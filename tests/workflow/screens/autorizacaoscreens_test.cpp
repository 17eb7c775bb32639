#include "startup_fixture.h"
#include "workflow_fixture.h"

#include "autorizacaodoclist.h"
#include "autorizacaotelas.h"
#include "dm.h"
#include "formlauncher.h"
#include "manautorizacao.h"
#include "manautorizacaoretorno.h"
#include "manautorizacaosolic.h"
#include "manautorizacaosolicsend.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxchecklist.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "msgstack.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

// The three screens on the workflow fixture: ANA asks, BRUNO or CARLA grant.
// Modal loops are scripted: each screen is shown, handed to the test's step,
// and closed if the step left it open.
class AutorizacaoScreensTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        TAutorizacaoTelas::Instala();
        m_previousRunner = KxSetModalRunner([this](QDialog* dialog) {
            ++m_modais;
            dialog->show();
            if (m_passo)
                m_passo(dialog);
            if (dialog->isVisible())
                dialog->close();
            return int(dialog->result());
        });
    }

    void TearDown() override
    {
        KxSetModalRunner(m_previousRunner);
        WorkflowTest::TearDown();
    }

    template <class T>
    void Passo(std::function<void(T*)> passo)
    {
        m_passo = [passo](QDialog* dialog) {
            auto* tela = qobject_cast<T*>(dialog);
            ASSERT_NE(tela, nullptr) << dialog->metaObject()->className();
            passo(tela);
        };
    }

    // ANA's request for two orders (2.000,00 and 300,00) of kind `tipoAlcada`.
    static void NovaSolicitacao(int tipoAlcada)
    {
        TCheckAutorizacao* checker = CheckAutorizacao();
        checker->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), tipoAlcada);
        checker->AdicionaDocumento(500, QStringLiteral("PV-500"), D("2000"), QStringLiteral("Cliente X\nEntrega urgente"));
        checker->AdicionaDocumento(501, QStringLiteral("PV-501"), D("300"), QStringLiteral("Cliente Y"));
    }

    // Parameters of the newest task addressed to a user.
    QString ParametrosPara(qint64 usuario)
    {
        return Valor(QStringLiteral("SELECT FIRST 1 T.PARAMETROS FROM WFTAREFA T JOIN WFTAREFADESTINATARIO D "
                                    "ON D.FK_TAREFA = T.PK_TAREFA WHERE D.DESTINATARIO = 0 AND D.FK_DESTINATARIO = :U "
                                    "ORDER BY T.PK_TAREFA DESC"),
                     {{QStringLiteral("U"), usuario}})
            .toString();
    }
    int TarefasPara(qint64 usuario)
    {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM WFTAREFADESTINATARIO WHERE DESTINATARIO = 0 "
                                    "AND FK_DESTINATARIO = :U"),
                     {{QStringLiteral("U"), usuario}})
            .toInt();
    }
    QStringList Nomes(TKxCheckList* lista)
    {
        QStringList nomes;
        for (int i = 0; i < lista->count(); ++i)
            nomes << lista->item(i)->text();
        return nomes;
    }
    static int Indice(TKxCheckList* lista, const QString& nome)
    {
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->text() == nome)
                return i;
        return -1;
    }

    TKxModalRunner m_previousRunner;
    std::function<void(QDialog*)> m_passo;
    int m_modais = 0;
    TKxScriptedMessageSink m_sink;
};

TEST_F(AutorizacaoScreensTest, SendScreenOffersColleaguesButNeverTheRequester)
{
    // Kind 0 offers everyone who may use the activity; kind 7 only those whose
    // level covers every value of the request.
    struct Caso {
        int tipoAlcada;
        const char* segundoValor;
        QStringList nomes;
    } casos[] = {
        {0, "300", {"BRUNO", "CARLA"}},
        {7, "300", {"BRUNO"}},      // CARLA's 100..500 does not cover 2.000,00
        {1, "300", {"BRUNO", "CARLA"}},  // kind not in use: no filter
    };
    for (const Caso& c : casos) {
        NovaSolicitacao(c.tipoAlcada);
        CheckAutorizacao()->AdicionaDocumento(501, QStringLiteral("PV-501"), D(c.segundoValor), QStringLiteral("Y"));
        QStringList nomes;
        QString atividade, tipoDoc, total;
        Passo<TmanAutorizacaoSolicSend>([&](TmanAutorizacaoSolicSend* tela) {
            EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), "Solicitação de Autorizacao");
            nomes = Nomes(tela->Frame->LstCoop);
            atividade = tela->Frame->Atividade->text();
            tipoDoc = tela->Frame->TipoDoc->text();
            total = tela->Frame->edTotal->text();
            tela->btnCancFinish->click();
        });
        m_sink.Answer(IDYES);
        EXPECT_FALSE(CheckAutorizacao()->EnviaSolicitacao());
        EXPECT_EQ(nomes, c.nomes) << c.tipoAlcada;
        EXPECT_EQ(atividade, "Pedido de Venda");
        EXPECT_EQ(tipoDoc, "Pedido de Venda");
        EXPECT_EQ(total, "2.300,00");
    }
    EXPECT_EQ(Conta("WFTAREFA"), 0) << "cancelling sends nothing";
    EXPECT_EQ(Conta("WFSOLICITACAO"), 0);
}

TEST_F(AutorizacaoScreensTest, SendScreenSendsKeptDocumentsToTheTickedColleague)
{
    NovaSolicitacao(0);
    QString total;
    QString info;
    QString botoes;
    Passo<TmanAutorizacaoSolicSend>([&](TmanAutorizacaoSolicSend* tela) {
        TmanAutorizacaoSolic* frame = tela->Frame;
        ASSERT_EQ(frame->lvDocInfo->Count(), 2);
        EXPECT_EQ(frame->lvDocInfo->topLevelItem(0)->text(1), "2.000,00");
        EXPECT_EQ(frame->lvDocInfo->StateIndex(0), 1);
        frame->lvDocInfo->SetChecked(1, false);
        EXPECT_EQ(frame->lvDocInfo->StateIndex(1), 0);
        frame->lvDocInfo->Seleciona(0);
        info = frame->mmInfo->toPlainText();
        total = frame->edTotal->text();
        frame->LstCoop->SetChecked(Indice(frame->LstCoop, QStringLiteral("CARLA")), true);
        frame->Comentarios->setPlainText(QStringLiteral("Cliente  antigo"));
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsDestinatario);
        for (QPushButton* b : {tela->btnBack, tela->btnNext, tela->btnFinish, tela->btnCancFinish})
            botoes += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        tela->btnFinish->click();
    });
    EXPECT_TRUE(CheckAutorizacao()->EnviaSolicitacao());
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(total, "2.000,00");
    EXPECT_EQ(info, "Cliente X\nEntrega urgente");
    EXPECT_EQ(botoes, "0010") << "only Finalizar is left once sent";

    EXPECT_EQ(TarefasPara(Carla), 1);
    EXPECT_EQ(TarefasPara(Bruno), 0);
    EXPECT_EQ(TarefasPara(Ana), 0);
    const QString parametros = ParametrosPara(Carla);
    EXPECT_TRUE(parametros.contains(QStringLiteral("ID_DOC_500")));
    EXPECT_FALSE(parametros.contains(QStringLiteral("ID_DOC_501"))) << "the unticked document left the request";
    EXPECT_FALSE(parametros.contains(QLatin1Char('\n')));
    EXPECT_EQ(Valor("SELECT COMENTARIOS FROM WFTAREFA").toString(), "Cliente  antigo");
    const auto solicitacoes = Linhas("SELECT S.DESTINATARIO, S.ID_DESTINATARIO, S.FK_COOPERADOR, I.ID_DOC "
                                     "FROM WFSOLICITACAO S JOIN WFSOLICITACAOITEM I ON I.FK_SOLICITACAO = S.PK_SOLICITACAO");
    ASSERT_EQ(solicitacoes.size(), 1);
    EXPECT_EQ(solicitacoes[0][0].toInt(), 0);
    EXPECT_EQ(solicitacoes[0][1].toLongLong(), Carla);
    EXPECT_EQ(solicitacoes[0][2].toLongLong(), Ana);
    EXPECT_EQ(solicitacoes[0][3].toLongLong(), 500);
}

TEST_F(AutorizacaoScreensTest, FailedSendLetsTheUserTickADroppedDocumentAgain)
{
    // Sending fails while the comments say so.
    m_db.Execute({QStringLiteral("CREATE TRIGGER TST_WFTAREFA_FALHA FOR WFTAREFA BEFORE INSERT AS "
                                 "BEGIN IF (NEW.COMENTARIOS = 'falhe') THEN NEW.LIMITE = 1 / 0; END")});
    NovaSolicitacao(0);
    bool ficou = false;
    Passo<TmanAutorizacaoSolicSend>([&](TmanAutorizacaoSolicSend* tela) {
        TmanAutorizacaoSolic* frame = tela->Frame;
        frame->lvDocInfo->SetChecked(1, false);
        frame->LstCoop->SetChecked(Indice(frame->LstCoop, QStringLiteral("CARLA")), true);
        frame->Comentarios->setPlainText(QStringLiteral("falhe"));
        tela->btnNext->click();
        ficou = tela->Pages->currentWidget() == tela->tsBegin;
        frame->lvDocInfo->SetChecked(1, true);
        frame->Comentarios->setPlainText(QStringLiteral("ok"));
        tela->btnNext->click();
        tela->btnFinish->click();
    });
    EXPECT_TRUE(CheckAutorizacao()->EnviaSolicitacao());
    EXPECT_TRUE(ficou);
    EXPECT_EQ(m_sink.Count(), 1) << "the failure is shown";
    EXPECT_EQ(TarefasPara(Carla), 1);
    const QString parametros = ParametrosPara(Carla);
    EXPECT_TRUE(parametros.contains(QStringLiteral("ID_DOC_500")));
    EXPECT_TRUE(parametros.contains(QStringLiteral("ID_DOC_501"))) << "ticked again after the failure";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM WFSOLICITACAOITEM").toInt(), 2);
}

TEST_F(AutorizacaoScreensTest, SendScreenWithoutTickedColleagueStaysAndWritesNothing)
{
    NovaSolicitacao(0);
    bool ficou = false;
    Passo<TmanAutorizacaoSolicSend>([&](TmanAutorizacaoSolicSend* tela) {
        tela->btnNext->click();
        ficou = tela->Pages->currentWidget() == tela->tsBegin;
        m_sink.Answer(IDYES);  // "Deseja fechar o assistente?"
        tela->btnCancFinish->click();
    });
    EXPECT_FALSE(CheckAutorizacao()->EnviaSolicitacao());
    EXPECT_TRUE(ficou);
    ASSERT_EQ(m_sink.Count(), 2);
    EXPECT_EQ(m_sink.Asked()[0].Text, "Selecione o(s) Colaborador(es) a quem deseja solicitar a Autorização!");
    EXPECT_EQ(m_sink.Asked()[1].Text, "Deseja fechar o assistente?");
    EXPECT_EQ(Conta("WFTAREFA"), 0);
    EXPECT_EQ(Conta("WFSOLICITACAO"), 0);
}

TEST_F(AutorizacaoScreensTest, RequestWithoutDocumentsOpensNoScreen)
{
    struct Caso {
        const char* tela;
        std::function<bool()> abre;
        QString mensagem;
    } casos[] = {
        {"request", [] { return CheckAutorizacao()->EnviaSolicitacao(); }, "-Documentos não foram informados!"},
        {"grant", [] { return CheckAutorizacao()->Autorizar(); }, "Documentos não foram informados!"},
        {"return", [] { return CheckAutorizacao()->Retorno(nullptr); }, "-Documentos não foram informados!"},
    };
    for (const Caso& c : casos) {
        CheckAutorizacao()->NovaSolicitacao(QStringLiteral("actPedidoSaida"), TipoPedido, QString(), 0);
        try {
            c.abre();
            ADD_FAILURE() << c.tela << " opened";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), c.mensagem) << c.tela;
        }
    }
    EXPECT_EQ(m_modais, 0);
}

// ANA asks BRUNO for both orders; BRUNO opens the task.
class GrantScreenTest : public AutorizacaoScreensTest {
protected:
    void PedeABruno(int tipoAlcada = 0, qint64 colega = Bruno)
    {
        NovaSolicitacao(tipoAlcada);
        ASSERT_EQ(CheckAutorizacao()->EnviaParaDestinatarios({colega}, QStringLiteral("Por favor")), 1);
        Entra(colega);
        CheckAutorizacao()->CarregaParametros(ParametrosPara(colega));
    }
};

TEST_F(GrantScreenTest, GrantsPartlyOrWhollyAndNotifiesTheRequester)
{
    struct Caso {
        bool mantem501;
        QList<qint64> autorizados;
        QString totalAutorizado;
    } casos[] = {
        {false, {500}, "2.000,00"},
        {true, {500, 501}, "2.300,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mantem501 ? "wholly" : "partly");
        m_db.Execute({"DELETE FROM WFTAREFA", "DELETE FROM WFSOLICITACAO", "DELETE FROM WFAUTORIZACAO"});
        Entra(Ana);
        PedeABruno();
        QString solicitante, solicitado, autorizado, comentarios, info;
        Passo<TmanAutorizacao>([&](TmanAutorizacao* tela) {
            EXPECT_EQ(tela->windowTitle().section(QStringLiteral(" - "), 0, 0), "Autorização");
            solicitante = tela->ColaboradorSol->text();
            comentarios = tela->Comentarios->toPlainText();
            EXPECT_EQ(tela->edValorTotalAutorizado->text(), "2.300,00");
            tela->lvDocInfo->SetChecked(1, c.mantem501);
            tela->lvDocInfo->Seleciona(0);
            info = tela->mmInfo->toPlainText();
            solicitado = tela->edValorTotal->text();
            autorizado = tela->edValorTotalAutorizado->text();
            tela->Comentarios->setPlainText(QStringLiteral("Liberado"));
            tela->btnNext->click();
            EXPECT_EQ(tela->Pages->currentWidget(), tela->TabSheet1);
            EXPECT_FALSE(tela->btnBack->isEnabled());
            EXPECT_FALSE(tela->btnCancFinish->isEnabled());
            tela->btnFinish->click();
        });
        EXPECT_TRUE(CheckAutorizacao()->Autorizar());
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(solicitante, "ANA");
        EXPECT_EQ(comentarios, "Por favor");
        EXPECT_EQ(info, "Cliente X\nEntrega urgente");
        EXPECT_EQ(solicitado, "2.300,00") << "the requested total never changes";
        EXPECT_EQ(autorizado, c.totalAutorizado);

        QList<qint64> itens;
        for (const auto& row : Linhas("SELECT ID_DOC FROM WFAUTORIZACAOITEM WHERE STATUS = '1' ORDER BY ID_DOC"))
            itens << row[0].toLongLong();
        EXPECT_EQ(itens, c.autorizados);
        EXPECT_EQ(Valor("SELECT FK_COOPERADOR FROM WFAUTORIZACAO").toLongLong(), Bruno);
        QList<qint64> destinos;
        for (const auto& row : Linhas("SELECT ID_DESTINATARIO FROM WFAUTORIZACAODEST WHERE DESTINATARIO = 0 "
                                      "ORDER BY ID_DESTINATARIO"))
            destinos << row[0].toLongLong();
        EXPECT_EQ(destinos, (QList<qint64>{Ana, Bruno}));

        // The notice goes back to the requester, with the comments typed and the kept documents only.
        ASSERT_EQ(TarefasPara(Ana), 1);
        TCheckAutorizacao aviso(m_db.Connection());
        aviso.CarregaParametros(ParametrosPara(Ana));
        EXPECT_TRUE(aviso.EhRetorno());
        EXPECT_EQ(aviso.IdAutorizador(), Bruno);
        EXPECT_EQ(aviso.Documentos().size(), c.autorizados.size());
        EXPECT_TRUE(Valor("SELECT T.OBS FROM WFTAREFA T JOIN WFTAREFADESTINATARIO D ON D.FK_TAREFA = T.PK_TAREFA "
                          "WHERE D.FK_DESTINATARIO = 10")
                        .toString()
                        .contains(QStringLiteral("Concessão de Autorização")));

        Entra(Ana);
        EXPECT_TRUE(CheckAutorizacao()->Autorizado(500, TipoPedido, QStringLiteral("actPedidoSaida"), 0));
        EXPECT_EQ(CheckAutorizacao()->Autorizado(501, TipoPedido, QStringLiteral("actPedidoSaida"), 0), c.mantem501);
    }
}

TEST_F(GrantScreenTest, RefusedGrantStaysOnTheRequestAndSendsNothing)
{
    struct Caso {
        const char* nome;
        qint64 granter;
        int tipoAlcada;
        bool desmarcaTudo;
        QString inicio;
    } casos[] = {
        {"nothing kept", Bruno, 0, true, "-Nenhum documento foi selecionado"},
        {"no right to the activity", Diego, 0, false, "-Você não tem acesso à atividade"},
        {"above the granter's own limit", Carla, 7, false, "-O valor 2.000,00 do documento PV-500"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_db.Execute({"DELETE FROM WFTAREFA", "DELETE FROM WFSOLICITACAO"});
        Entra(Ana);
        PedeABruno(c.tipoAlcada, c.granter);
        m_sink.Clear();
        bool ficou = false;
        Passo<TmanAutorizacao>([&](TmanAutorizacao* tela) {
            if (c.desmarcaTudo) {
                tela->lvDocInfo->SetChecked(0, false);
                tela->lvDocInfo->SetChecked(1, false);
                EXPECT_EQ(tela->edValorTotalAutorizado->text(), "0,00");
            }
            tela->btnNext->click();
            ficou = tela->Pages->currentWidget() == tela->tsBegin;
            m_sink.Answer(IDYES);
            tela->btnCancFinish->click();
        });
        EXPECT_FALSE(CheckAutorizacao()->Autorizar());
        EXPECT_TRUE(ficou);
        ASSERT_GE(m_sink.Count(), 1);
        EXPECT_TRUE(m_sink.Asked()[0].Text.startsWith(c.inicio)) << m_sink.Asked()[0].Text.toStdString();
        EXPECT_EQ(Conta("WFAUTORIZACAO"), 0);
        EXPECT_EQ(TarefasPara(Ana), 0) << "no grant notice";
    }
}

TEST_F(AutorizacaoScreensTest, RequestGrantReturnAndConsume)
{
    TDM dm(m_db.Connection());
    const QString atividade = QStringLiteral("actPedidoSaida");

    // ANA is above her limit: the gate offers the request, sent to the only colleague offered.
    QStringList oferecidos;
    Passo<TmanAutorizacaoSolicSend>([&](TmanAutorizacaoSolicSend* tela) {
        oferecidos = Nomes(tela->Frame->LstCoop);
        tela->Frame->LstCoop->SetChecked(0, true);
        tela->btnNext->click();
        tela->btnFinish->click();
    });
    m_sink.Answer(IDYES);
    EXPECT_FALSE(CheckAlcada()->VerificaOuSolicita(7, TipoPedido, 500, D("2000"), QStringLiteral("PV-500"), atividade,
                                                   QStringLiteral("Cliente X"), true));
    EXPECT_EQ(oferecidos, QStringList{"BRUNO"});
    ASSERT_EQ(TarefasPara(Bruno), 1);

    // BRUNO grants it from his task.
    Entra(Bruno);
    CheckAutorizacao()->CarregaParametros(ParametrosPara(Bruno));
    ASSERT_TRUE(CheckAutorizacao()->EhSolicitacao());
    Passo<TmanAutorizacao>([](TmanAutorizacao* tela) {
        tela->btnNext->click();
        tela->btnFinish->click();
    });
    EXPECT_TRUE(CheckAutorizacao()->Autorizar());

    // ANA opens the notice and runs the activity on the document; the
    // activity's screen reports it done.
    Entra(Ana);
    CheckAutorizacao()->CarregaParametros(ParametrosPara(Ana));
    ASSERT_TRUE(CheckAutorizacao()->EhRetorno());
    QAction acao(atividade);
    acao.setObjectName(atividade);
    QStringList dicas;
    qint64 recebido = 0;
    QObject::connect(&acao, &QAction::triggered, [&] {
        dicas << acao.toolTip();
        TMsgObject objeto;
        TParamsArray params;
        ASSERT_TRUE(DM()->MsgStack()->Pop(QStringLiteral("FrmPedidoSaida"), objeto, params));
        auto* root = objeto.As<TGRXMLProp>();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(params, (TParamsArray{QStringLiteral("xml"), qint64(500)}));
        recebido = root->FindProp(QStringLiteral("ENTRADAS.ID_DOC"))->GetValue().toLongLong();
        TGRXMLProp* executado = root->SeekPath(QStringLiteral("SAIDAS.EXECUTADO"), true);
        executado->SetTypedValue(QStringLiteral("Boolean"), true);
    });
    QString autorizador;
    bool executavelDepois = true;
    int estadoDepois = -1;
    Passo<TmanAutorizacaoRetorno>([&](TmanAutorizacaoRetorno* tela) {
        autorizador = tela->ColaboradorSol->text();
        EXPECT_FALSE(tela->btExecutar->isEnabled());
        tela->lvDocInfo->Seleciona(0);
        EXPECT_TRUE(tela->btExecutar->isEnabled());
        tela->btExecutar->click();
        estadoDepois = tela->lvDocInfo->StateIndex(0);
        executavelDepois = tela->btExecutar->isEnabled();
        tela->lvDocInfoDblClick();  // a done row does not run again
        m_sink.Answer(IDYES);       // "Atividade Completada?"
        tela->btnFinish->click();
    });
    EXPECT_TRUE(CheckAutorizacao()->Retorno(&acao));
    EXPECT_EQ(autorizador, "BRUNO");
    EXPECT_EQ(dicas, QStringList{"MODAL"}) << "run once, modally";
    EXPECT_NE(acao.toolTip(), "MODAL") << "the hint is cleared afterwards";
    EXPECT_EQ(recebido, 500);
    EXPECT_EQ(estadoDepois, 1);
    EXPECT_FALSE(executavelDepois);
    ASSERT_EQ(m_sink.Count(), 2);
    EXPECT_EQ(m_sink.Last().Text, "Atividade Completada?");

    // The operation, tried again, passes on the grant, until the grant is used up.
    EXPECT_TRUE(CheckAlcada()->VerificaOuSolicita(7, TipoPedido, 500, D("2000"), QStringLiteral("PV-500"), atividade,
                                                  QStringLiteral("Cliente X"), false));
    CheckAutorizacao()->BaixaAutorizacoes(QStringLiteral("500,"), atividade, TipoPedido);
    EXPECT_FALSE(CheckAlcada()->VerificaOuSolicita(7, TipoPedido, 500, D("2000"), QStringLiteral("PV-500"), atividade,
                                                   QStringLiteral("Cliente X"), false));
}

TEST_F(AutorizacaoScreensTest, ReturnRowStaysExecutableWhenTheScreenDidNotReport)
{
    TDM dm(m_db.Connection());
    NovaSolicitacao(0);
    CheckAutorizacao()->Documento()->ForceProp(QStringLiteral("ID_AUTORIZADOR"))->SetTypedValue(
        QStringLiteral("Integer"), 999);
    QAction acao(QStringLiteral("actPedidoSaida"));
    int execucoes = 0;
    QObject::connect(&acao, &QAction::triggered, [&] { ++execucoes; });  // a screen that ignores the message
    QString autorizador;
    int estado = -1;
    bool executavel = false;
    Passo<TmanAutorizacaoRetorno>([&](TmanAutorizacaoRetorno* tela) {
        autorizador = tela->ColaboradorSol->text();
        tela->lvDocInfo->Seleciona(1);
        tela->btExecutar->click();
        estado = tela->lvDocInfo->StateIndex(1);
        executavel = tela->btExecutar->isEnabled();
        m_sink.Answer(IDNO);
        tela->btnFinish->click();
    });
    EXPECT_FALSE(CheckAutorizacao()->Retorno(&acao)) << "the user said the activity is not complete";
    EXPECT_EQ(autorizador, "Cooperador Não encontrado");
    EXPECT_EQ(execucoes, 1);
    EXPECT_EQ(estado, 0);
    EXPECT_TRUE(executavel);
    // The message nobody took is not left for the next screen.
    TMsgObject objeto;
    TParamsArray params;
    EXPECT_FALSE(DM()->MsgStack()->Pop(QStringLiteral("Qualquer"), objeto, params));
    EXPECT_EQ(m_sink.Texts(), QStringList{"Atividade Completada?"});
}

// The program's start puts the screens into the checker, so that sending,
// granting and returning go through them.
TEST_F(StartupFixture, AuthorisationScreensAreInstalledAtStart)
{
    TCheckAutorizacao::Telas = {};
    ASSERT_NE(Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")}), nullptr);
    EXPECT_TRUE(bool(TCheckAutorizacao::Telas.Solicitacao));
    EXPECT_TRUE(bool(TCheckAutorizacao::Telas.Autorizacao));
    EXPECT_TRUE(bool(TCheckAutorizacao::Telas.Retorno));
    TCheckAutorizacao::Telas = {};
}

}  // namespace
