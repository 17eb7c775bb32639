// The screens of the monthly closing and of the index adjustment, offscreen:
// the working-hour register, the closing wizard from its filters to the
// billing row, and the two adjustment wizards' own rules.
#include "../contratos_fixture.h"

#include "contratofechamentohandle.h"
#include "frmcontratocancelarreajuste.h"
#include "frmcontratofechamento.h"
#include "frmcontratoreajustecalcular.h"
#include "frmquadrohorario.h"
#include "quadrohorario.h"

#include "configuracaoinicial.h"
#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace contratostest {
namespace {

class FechamentoTelasTest : public ContratosTest {
protected:
    void SetUp() override
    {
        ContratosTest::SetUp();
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        TfrmShowErros::ModalRunner() = nullptr;
    }

    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialogo) {
            for (int i = 0; i < dialogo->LV->topLevelItemCount(); ++i)
                erros << dialogo->LV->topLevelItem(i)->text(2);
            dialogo->btCancelarClick();
            return dialogo->result();
        };
        TKxScriptedMessageSink sink({IDYES});
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }
};

TEST(FechamentoTelaPeriodo, MesAnteriorEPeriodosComDoisPontos)
{
    const struct {
        const char* hoje;
        const char* inicio;
        const char* fim;
    } casos[] = {{"10/03/2024", "01/02/2024", "29/02/2024"},
                 {"10/03/2023", "01/02/2023", "28/02/2023"},
                 {"01/01/2025", "01/12/2024", "31/12/2024"}};
    for (const auto& c : casos) {
        QDate inicio, fim;
        TFrmContratoFechamento::PeriodoPadrao(D(c.hoje), inicio, fim);
        EXPECT_EQ(inicio, D(c.inicio)) << c.hoje;
        EXPECT_EQ(fim, D(c.fim)) << c.hoje;
    }
    EXPECT_EQ(TFrmContratoFechamento::PeriodoComDoisPontos(QStringLiteral("0800-1800")), "08:00-18:00");
    EXPECT_EQ(TFrmContratoFechamento::PeriodoComDoisPontos(QStringLiteral("-")), "-");
}

TEST_F(FechamentoTelasTest, QuadroDeHorarioGravado)
{
    TFrmQuadroHorario tela;
    tela.CreateForm();
    tela.show();
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    EXPECT_TRUE(tela.pnlDados->isEnabled());
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Descricao, QStringLiteral("COMERCIAL"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Horainicio, QStringLiteral("0800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Horafim, QStringLiteral("1800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::De1, QStringLiteral("1800"));
    tela.Quadro()->SetFieldAsString(TQuadrohorario::Ate1, QStringLiteral("2200"));
    tela.Quadro()->SetFieldDecimal(TQuadrohorario::Perc1, 50.0);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar).join(QLatin1Char('|')).toStdString(), "");
    EXPECT_FALSE(tela.pnlDados->isEnabled());
    EXPECT_EQ(Texto("SELECT DESCRICAO, HORAINICIO, HORAFIM, DE1, ATE1, PERC1 FROM QUADROHORARIO"),
              "COMERCIAL 0800 1800 1800 2200 50.0000");
    EXPECT_EQ(TFrmQuadroHorario::SQLPesquisa(), "Select pk_quadrohorario as ID, descricao from quadrohorario");
}

TEST_F(FechamentoTelasTest, FechamentoDoFiltroAoFaturamento)
{
    m_db.Execute({
        "INSERT INTO QUADROHORARIO (PK_QUADROHORARIO, DESCRICAO, HORAINICIO, HORAFIM, PERCFDS) "
        "VALUES (1, 'COMERCIAL', '0800', '1800', 100)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO) VALUES (500, 100, '1', '1')",
    });
    const qint64 contrato = NovoContrato(100, QStringLiteral("F-1"));
    m_db.Execute({
        QStringLiteral("UPDATE CONTRATO SET FK_QUADROHORARIO = 1, FK_CONTRATOSTATUS = 8 WHERE PK_CONTRATO = %1")
            .arg(contrato),
        QStringLiteral("UPDATE CONTRATOITEM SET FK_PERIODOCOBRANCA = 5, QUANTIDADE = 10 WHERE FK_CONTRATO = %1")
            .arg(contrato),
        QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO, DTHORAFIM) VALUES "
                       "(1, %1, '2024-01-08 08:00:00', '2024-01-08 12:00:00')")
            .arg(contrato),
        QStringLiteral("INSERT INTO OSTI (PK_OSTI, FK_CONTRATO, DTHORAINICIO, DTHORAFIM, HORASTOTAIS, HORASNORMAIS) "
                       "VALUES (2, %1, '2024-01-09 08:00:00', '2024-01-09 09:00:00', 999, 60)")
            .arg(contrato),
    });

    TFrmContratoFechamento tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);  // the pages' work waits for the activation
    TKxClientDataSet* parametros = tela.Parametros();
    parametros->FieldByName(QStringLiteral("DataInicial"))->SetValue(D("01/01/2024"));
    parametros->FieldByName(QStringLiteral("DataFim"))->SetValue(D("31/01/2024"));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProcesso);
    ASSERT_EQ(tela.Contratos()->RecordCount(), 1);

    tela.ContratoClick();
    EXPECT_EQ(tela.lblNormal->text(), "08:00-18:00");
    ASSERT_EQ(tela.OS()->RecordCount(), 2);
    // The first entry is computed when clicked; the second keeps what it had.
    tela.OS()->First();
    tela.OSClick();
    EXPECT_EQ(parametros->FieldByName(QStringLiteral("HorasNormais"))->AsString(), "0359");
    tela.OS()->SetRecNo(2);
    tela.OSClick();
    EXPECT_EQ(Texto("SELECT HORASTOTAIS, HORASNORMAIS FROM OSTI ORDER BY PK_OSTI"), "240 239|999 60");

    // Nothing ticked: an empty list, a closing of no hours.
    auto anterior = KxSetMessageSink([](const QString&, const QString&, int) { return IDYES; });
    tela.GerarFaturamentoClick();
    EXPECT_EQ(Texto("SELECT A.HORASNORMAIS FROM CONTRATOITEMAPURACAO A"), "0.0000");

    tela.MarcarTodasClick();
    EXPECT_EQ(tela.lblMarcarTodas->text(), "Desmarcar");
    EXPECT_EQ(tela.Selecionadas(), (QVector<qint64>{1, 2}));
    tela.GerarFaturamentoClick();
    KxSetMessageSink(anterior);
    // 239 + 60 minutes: 3.9833 + 1 hours at 100.
    EXPECT_EQ(Texto("SELECT A.HORASNORMAIS, C.VALORCOBRADO FROM CONTRATOITEMAPURACAO A JOIN CONTRATOITEMCOBRANCA C "
                    "ON C.PK_CONTRATOITEMCOBRANCA = A.FK_CONTRATOITEMCOBRANCA"),
              "4.9833 498.33");
    EXPECT_EQ(tela.Faturamento()->RecordCount(), 1);
    tela.MarcarTodasClick();
    EXPECT_EQ(tela.lblMarcarTodas->text(), "Marcar Todas");
    EXPECT_TRUE(tela.Selecionadas().isEmpty());
}

TEST_F(FechamentoTelasTest, ReajusteComEmailSempreSimula)
{
    TFrmContratoReajusteCalcular tela;
    tela.CreateForm();
    tela.show();
    EXPECT_TRUE(tela.chkSimulacao->isChecked());
    EXPECT_FALSE(tela.grpEmail->isVisibleTo(&tela));
    tela.chkSimulacao->setChecked(false);
    tela.chkEnviaEmail->click();
    EXPECT_TRUE(tela.chkSimulacao->isChecked());
    EXPECT_FALSE(tela.chkSimulacao->isEnabled());
    EXPECT_TRUE(tela.grpEmail->isVisibleTo(&tela));
    tela.chkEnviaEmail->click();
    EXPECT_FALSE(tela.chkSimulacao->isChecked());
    EXPECT_TRUE(tela.chkSimulacao->isEnabled());
    EXPECT_FALSE(tela.grpEmail->isVisibleTo(&tela));
}

TEST_F(FechamentoTelasTest, CancelarReajustePedeMesEAno)
{
    TFrmContratoCancelarReajuste tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    ASSERT_GT(tela.cbAno->count(), 0);
    EXPECT_EQ(tela.cbAno->itemText(0), "2004");
    EXPECT_EQ(tela.cbAno->currentText(), QString::number(GetDefaultConnection()->DATE().year()));
    QStringList mensagens;
    auto anterior = KxSetMessageSink([&](const QString&, const QString& texto, int) {
        mensagens << texto;
        return IDOK;
    });
    tela.btnNext->click();
    KxSetMessageSink(anterior);
    EXPECT_EQ(mensagens, QStringList{"Deve ser informado o mês e o ano !"});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    tela.cbMes->setCurrentIndex(3);
    EXPECT_EQ(tela.MesAno(), QStringLiteral("03/%1").arg(tela.cbAno->currentText()));
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsUltimo);
    EXPECT_EQ(tela.lblClientes->text(), "0 cliente(s)");
}

} // namespace
} // namespace contratostest
