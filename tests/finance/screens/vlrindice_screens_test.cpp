// The index values screen, offscreen: a new value takes the date after the
// index's latest, a second value in the same month of a monthly index is
// refused, and a deletion is written at once.
#include "frmvlrindice1.h"

#include "vlrindice.h"

#include "tlstestserver.h"
#include "consultawssettings.h"
#include "indicehandle.h"

#include "businessvalidationmessagelist.h"
#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace vlrindice_screens_test {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

class VlrIndiceScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('IPC', 'INFLACAO', '1')",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (901, 'IPC', '2026-03-01', 1)",
            "ALTER SEQUENCE ALLVLRINDICE RESTART WITH 1000",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_tela = std::make_unique<TFrmVlrIndice1>();
        m_tela->CreateForm();
        m_tela->show();
    }

    void TearDown() override
    {
        m_tela.reset();
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
    }

    void Novo(const char* indice)
    {
        if (m_tela->KxPageControl->currentIndex() != 1) {
            m_tela->LookUpForm->ValorSelecionado.clear();
            m_tela->actManutCons->trigger();
        }
        m_tela->ToolNavigator1->ButtonClick(nbNovo);
        EXPECT_TRUE(m_tela->GroupBoxDadosCadastrais->isEnabled());
        m_tela->VlrIndice()->SetFieldAsString(TVlrIndice::fk_indice, QString::fromLatin1(indice));
        m_tela->VlrIndice()->SetFieldAsFloat(TVlrIndice::valor, 1.5);
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmVlrIndice1> m_tela;
};

TEST_F(VlrIndiceScreen, NovoValorNoMesSeguinteEMesRepetidoRecusado)
{
    EXPECT_EQ(m_tela->CaptionBase(), QStringLiteral("Valores de índices"));
    Novo("IPC");
    EXPECT_EQ(m_tela->VlrIndice()->GetFieldAsDateTime(TVlrIndice::data).date(), QDate(2026, 4, 1));
    {
        TKxScriptedMessageSink sink;
        m_tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLVLRINDICE WHERE FK_INDICE = 'IPC' AND DATA = '2026-04-01'"))
                  .toInt(),
              1);
    EXPECT_FALSE(m_tela->GroupBoxDadosCadastrais->isEnabled());

    Novo("IPC");
    m_tela->VlrIndice()->SetFieldAsDateTime(TVlrIndice::data, QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
    // The refusal is shown in the validation list.
    QStringList dialogos;
    QTimer::singleShot(0, [&dialogos] {
        if (auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogos << QString::fromLatin1(dialogo->metaObject()->className());
            dialogo->reject();
        }
    });
    TKxScriptedMessageSink sink;
    try {
        m_tela->ToolNavigator1->ButtonClick(nbGravar);
    } catch (const EKxError&) {
    }
    EXPECT_EQ(dialogos, QStringList{QStringLiteral("TfrmShowErros")});
    EXPECT_TRUE(m_tela->VlrIndice()->ValidationMessages()->GetText().contains(
        QStringLiteral("Data ou período já cadastrado!")));
    EXPECT_TRUE(m_tela->VlrIndice()->IsEditing());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLVLRINDICE WHERE FK_INDICE = 'IPC'")).toInt(), 2);
}

TEST_F(VlrIndiceScreen, ExclusaoEGravadaNaHora)
{
    m_tela->LookUpForm->ValorSelecionado = QStringLiteral("901");
    m_tela->actManutCons->trigger();
    ASSERT_EQ(m_tela->PKAtual.toInt(), 901);
    {
        TKxScriptedMessageSink sink({IDNO});
        m_tela->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Você deseja excluir esse Registro?")});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLVLRINDICE WHERE PK_VLRINDICE = 901")).toInt(), 1);
    {
        TKxScriptedMessageSink sink({IDYES});
        m_tela->ToolNavigator1->ButtonClick(nbDeletar);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLVLRINDICE WHERE PK_VLRINDICE = 901")).toInt(), 0);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(VlrIndiceScreen, AtualizarIndicesEMoedasAvisaNoFim)
{
    EXPECT_EQ(m_tela->btnAtualizar->text(), QStringLiteral("Atualizar Indices e Moedas"));
    m_db.Execute({"INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, SIGLAMUNDIAL, MULTIPLICAVEL) "
                  "VALUES ('USD', 'DOLAR', 'USD', '1')"});
    TTlsTestServer servidor;
    servidor.Responde = [](const TTlsPedido& pedido) {
        TTlsResposta resposta;
        resposta.Tipo = "text/xml";
        if (pedido.Caminho == "/indices/ipc.htm") {
            resposta.Corpo = "<html><body>Sem valores novos</body></html>";
            return resposta;
        }
        if (pedido.Caminho != "/stats/eurofxref/eurofxref-daily.xml") {
            resposta.Status = 404;
            return resposta;
        }
        resposta.Corpo = "<Envelope><Cube><Cube time='2026-12-15'><Cube currency='USD' rate='1.1'/>"
                         "<Cube currency='BRL' rate='5.5'/></Cube></Cube></Envelope>";
        return resposta;
    };
    const auto fonteAnterior = TConsultaWsSettings::Source;
    TIndiceHandle::CaConsultas = servidor.CaFile();

    // Without the feed's address nothing is asked and no success is told.
    TConsultaWsSettings::Source = [](const QString&) { return QString(); };
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(m_tela->btnAtualizarClick(), EKxError);
        EXPECT_TRUE(sink.Texts().isEmpty());
    }
    const QString base = servidor.Url();
    TConsultaWsSettings::Source = [base](const QString& chave) {
        if (chave == TConsultaWsSettings::ChaveIndices)
            return base + QStringLiteral("/indices");
        return chave == TConsultaWsSettings::ChaveCambio ? base : QString();
    };
    QStringList textos;
    {
        TKxScriptedMessageSink sink;
        m_tela->btnAtualizarClick();
        textos = sink.Texts();
    }
    TConsultaWsSettings::Source = fonteAnterior;
    TIndiceHandle::CaConsultas.clear();
    EXPECT_EQ(textos, QStringList{QStringLiteral("Atualização com sucesso!")});
    EXPECT_DOUBLE_EQ(
        Valor(QStringLiteral("SELECT VALOR FROM ALLVLRINDICE WHERE FK_INDICE = 'USD' AND DATA = '2026-12-15'"))
            .toDouble(),
        5.0);
}

}  // namespace vlrindice_screens_test
