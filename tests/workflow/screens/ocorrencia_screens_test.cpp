#include "checkacess.h"
#include "fraprocessoitem.h"
#include "frmocorrenciatipo.h"
#include "frmwfprocesso.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "logkovahandle.h"
#include "lookupform.h"
#include "manocorrenciamap.h"
#include "ocorrenciamap.h"
#include "ocorrenciatipo.h"
#include "screenregistry.h"
#include "workflowscreens.h"
#include "testdatabase.h"
#include "wfprocesso.h"
#include "wfprocessoitem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

QVariant Value(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Types 5 (system) and 950; users 20 (administrator) and 21; cells 30 and 31.
class OcorrenciaScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            // Only the two types below, whatever types the areas' scripts add.
            "DELETE FROM WFOCORRENCIATIPO",
            "INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (5, 'TITULO VENCIDO')",
            "INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (950, 'VISITA')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (20, 'CHEFE', 'CHEFE', '2')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (21, 'ANA', 'ANA', '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (30, 'VENDAS')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (31, 'COMPRAS')",
        });
        m_admin.Carrega(20, true, false);
        m_usuario.Carrega(21, false, false);
    }

    std::unique_ptr<TmanOcorrenciaMap> NovoMapa(TCheckAcess* acesso)
    {
        auto mapa = std::make_unique<TmanOcorrenciaMap>();
        mapa->Acesso = acesso;
        mapa->CreateForm();
        mapa->show();
        return mapa;
    }

    // Chooses the type on the first page and moves on to its map.
    void AbreTipo(TmanOcorrenciaMap& mapa, const QString& tipo)
    {
        mapa.cbOcorrenciaTipo->setCurrentIndex(mapa.cbOcorrenciaTipo->findText(tipo));
        mapa.btnNext->click();
        ASSERT_EQ(mapa.Pages->currentWidget(), mapa.tbsDestinatario);
    }

    TKxTestDatabase m_db;
    TCheckAcess m_admin;
    TCheckAcess m_usuario;
};

TEST_F(OcorrenciaScreensTest, MapOfANewTypeIsFilledAndSaved)
{
    TKxScriptedMessageSink sink;
    auto mapa = NovoMapa(&m_admin);
    ASSERT_EQ(mapa->cbOcorrenciaTipo->count(), 2);
    EXPECT_EQ(mapa->cbOcorrenciaTipo->itemText(0), QStringLiteral("TITULO VENCIDO"));
    AbreTipo(*mapa, QStringLiteral("VISITA"));
    EXPECT_EQ(mapa->Pages->tabText(mapa->Pages->indexOf(mapa->tbsDestinatario)),
              QStringLiteral("Destinatário para Ocorrência [ VISITA ]"));
    // A new map: every minute, once a minute, nothing scheduled.
    EXPECT_TRUE(mapa->rbHora->isChecked());
    EXPECT_EQ(mapa->horas->text(), QStringLiteral("1"));
    EXPECT_FALSE(mapa->horas->isHidden());
    EXPECT_TRUE(mapa->HoraExata->isHidden());
    EXPECT_TRUE(mapa->gpFreq->isEnabled());
    EXPECT_EQ(mapa->lbProxima->text(), QStringLiteral("Próxima execução:"));
    EXPECT_TRUE(mapa->rbDiasDepois->isChecked());
    EXPECT_FALSE(mapa->consulta->isReadOnly());

    mapa->rbCelulas->click();
    const int vendas = mapa->cbDest->findText(QStringLiteral("VENDAS"));
    ASSERT_GE(vendas, 0);
    EXPECT_GE(mapa->cbDest->findText(QStringLiteral("COMPRAS")), 0);
    mapa->cbDest->setCurrentIndex(vendas);
    mapa->Ativo->setChecked(true);
    mapa->chkEmail->setChecked(true);
    mapa->Obs->setText(QStringLiteral("Agendar visita"));
    mapa->EdtQtdDiasAviso->setText(QStringLiteral("2"));
    mapa->rbDiasAntes->setChecked(true);
    mapa->rbSemana->click();
    EXPECT_TRUE(mapa->horas->isHidden());
    EXPECT_FALSE(mapa->diasemana->isHidden());
    EXPECT_TRUE(mapa->diames->isHidden());
    mapa->diasemana->setCurrentIndex(1);
    mapa->HoraExata->setText(QStringLiteral("0830"));
    mapa->consulta->setPlainText(QStringLiteral("SELECT 'X' AS MSG FROM RDB$DATABASE"));
    mapa->btnNext->click();

    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mapa->Pages->currentWidget(), mapa->tbsSave);
    EXPECT_FALSE(mapa->btnBack->isEnabled());
    EXPECT_FALSE(mapa->btnCancFinish->isEnabled());
    const QString where = QStringLiteral(" FROM WFOCORRENCIAMAP WHERE FK_OCORRENCIATIPO = 950");
    EXPECT_EQ(Value(QStringLiteral("SELECT RECORRENCIA || INTERVALO || '|' || HORAEXATA || '|' || STATUS || "
                                   "ENVIARPOREMAIL || PUBLICA || '|' || DESTINATARIO || '|' || ID_DESTINATARIO || "
                                   "'|' || QUANTIDADEDIASPARAENVIARAVISO || '|' || OBS") + where)
                  .toString(),
              QStringLiteral("S1|08:30|110|1|30|-2|Agendar visita"));
    // Monday at 08:30.
    const QDateTime proxima = Value(QStringLiteral("SELECT PROXIMAEXECUCAO") + where).toDateTime();
    EXPECT_EQ(proxima.date().dayOfWeek(), 1);
    EXPECT_EQ(proxima.time(), QTime(8, 30));
    EXPECT_GE(proxima, QDateTime::currentDateTime().addSecs(-60));
}

TEST_F(OcorrenciaScreensTest, ScheduledMapKeepsItsFrequencyUntilCleared)
{
    m_db.Execute({"INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO, "
                  "RECORRENCIA, INTERVALO, HORAEXATA, PROXIMAEXECUCAO, QUANTIDADEDIASPARAENVIARAVISO, CONSULTA) "
                  "VALUES (950, '1', 0, 21, 'M', '9', '07:00', '2026-05-10 07:00:00', 0, "
                  "'SELECT 1 FROM RDB$DATABASE')"});
    TKxScriptedMessageSink sink;
    auto mapa = NovoMapa(&m_usuario);
    AbreTipo(*mapa, QStringLiteral("VISITA"));
    EXPECT_TRUE(mapa->rbColaboradores->isChecked());
    EXPECT_EQ(mapa->cbDest->currentText(), QStringLiteral("ANA"));
    EXPECT_TRUE(mapa->rbMes->isChecked());
    EXPECT_EQ(mapa->diames->currentText(), QStringLiteral("10"));
    EXPECT_EQ(mapa->HoraExata->text(), QStringLiteral("07:00"));
    EXPECT_EQ(mapa->lbProxima->text(), QStringLiteral("Próxima execução: 10/05/2026 07:00"));
    EXPECT_EQ(mapa->lbUltima->text(), QStringLiteral("Última execução:"));
    EXPECT_TRUE(mapa->rbDiasDepois->isChecked());
    EXPECT_EQ(mapa->EdtQtdDiasAviso->text(), QStringLiteral("0"));
    EXPECT_FALSE(mapa->gpFreq->isEnabled());
    // Not an administrator: the query is shown, not editable.
    EXPECT_EQ(mapa->consulta->toPlainText(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_TRUE(mapa->consulta->isReadOnly());

    mapa->BitBtn1->click();
    EXPECT_TRUE(mapa->gpFreq->isEnabled());
    EXPECT_TRUE(mapa->rbHora->isChecked());
    EXPECT_EQ(mapa->horas->text(), QStringLiteral("1"));
    EXPECT_EQ(mapa->HoraExata->text(), QStringLiteral("00:00"));
    // Nothing is stored until the map is saved.
    EXPECT_EQ(Value(QStringLiteral("SELECT RECORRENCIA FROM WFOCORRENCIAMAP")).toString(), QStringLiteral("M"));
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(OcorrenciaScreensTest, RefusedSaveStaysOnTheMap)
{
    TKxScriptedMessageSink sink;
    auto mapa = NovoMapa(&m_admin);
    AbreTipo(*mapa, QStringLiteral("VISITA"));
    mapa->horas->clear();
    mapa->btnNext->click();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("Intervalo de minutos \"\" inválido!")));
    EXPECT_EQ(mapa->Pages->currentWidget(), mapa->tbsDestinatario);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFOCORRENCIAMAP")).toInt(), 0);
}

TEST_F(OcorrenciaScreensTest, TypeScreenEditsOnlyUsersTypes)
{
    TFrmOcorrenciaTipo screen;
    screen.CreateForm();
    EXPECT_EQ(screen.LookUpForm->SQL().join(QString()),
              QStringLiteral("select pk_ocorrenciatipo as ID, descricao from wfocorrenciatipo"));
    EXPECT_EQ(screen.Business(), screen.OcorrenciaTipo());
    ASSERT_TRUE(screen.CarregaBusiness(950));
    EXPECT_FALSE(screen.pnlDados->isEnabled());
    screen.OcorrenciaTipo()->Edit();
    EXPECT_TRUE(screen.pnlDados->isEnabled());
    EXPECT_TRUE(screen.id->ReadOnly());
    screen.OcorrenciaTipo()->Cancel();
    EXPECT_FALSE(screen.pnlDados->isEnabled());

    ASSERT_TRUE(screen.CarregaBusiness(5));
    EXPECT_THROW(screen.OcorrenciaTipo()->Edit(), EKxError);
    EXPECT_FALSE(screen.pnlDados->isEnabled());
}

TEST_F(OcorrenciaScreensTest, ProcessScreenShowsStagesByTypeName)
{
    m_db.Execute({
        "INSERT INTO WFPROCESSO (PK_PROCESSO, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (11, 1, 950, 2)",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (12, 1, 5, 1)",
    });
    TFrmWfProcesso screen;
    screen.CreateForm();
    EXPECT_EQ(screen.windowTitle().left(9), QStringLiteral("Processo."));
    EXPECT_EQ(screen.pcEtapas->tabText(0), QStringLiteral("Etapas do Processo"));
    ASSERT_TRUE(screen.CarregaBusiness(1));
    TKxDbGrid* grid = screen.FraProcessoItem->kxdbgItens;
    ASSERT_EQ(grid->Columns().size(), 2);
    EXPECT_EQ(grid->Columns()[0].Title, QStringLiteral("Tipo da Ocorrenca"));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("TITULO VENCIDO"));
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("VISITA"));
    EXPECT_FALSE(screen.FraProcessoItem->pnlEdit->isEnabled());
    screen.Processo()->GetItens()->Edit();
    EXPECT_TRUE(screen.FraProcessoItem->pnlEdit->isEnabled());
}

// The grid names the stages' types while it paints: a failed read of the
// types shows the key and never leaves the grid's model.
TEST_F(OcorrenciaScreensTest, StageTypeNamesSurviveAFailedRead)
{
    m_db.Execute({
        "INSERT INTO WFPROCESSO (PK_PROCESSO, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (12, 1, 5, 1)",
    });
    TFrmWfProcesso screen;
    screen.CreateForm();
    ASSERT_TRUE(screen.CarregaBusiness(1));
    TKxDbGrid* grid = screen.FraProcessoItem->kxdbgItens;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("TITULO VENCIDO"));

    // A type the frame has not read yet, while the types cannot be read.
    m_db.Execute({"INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (951, 'PROPOSTA')"});
    TKxDataSet* etapas = screen.Processo()->GetItens()->GetInternalDataSet();
    etapas->Edit();
    etapas->FieldByName(QStringLiteral("FK_OCORRENCIATIPO"))->SetAsInteger(951);
    etapas->Post();
    TKxConnection semBanco;
    TKxConnection::SetDefault(&semBanco);
    QString mostrado;
    EXPECT_NO_THROW(mostrado = grid->model()->index(0, 0).data().toString());
    TKxConnection::SetDefault(m_db.Connection());
    EXPECT_EQ(mostrado, QStringLiteral("951"));
    // Read again once the database answers.
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("PROPOSTA"));
}

TEST(OcorrenciaScreensRegistry, ActionsOpenTheScreens)
{
    RegisterWorkflowScreens();
    for (const char* name : {"TFrmOcorrenciaTipo", "TFrmWfProcesso", "TmanOcorrenciaMap"})
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(name))) << name;
}

} // namespace

// A stage changed in the frame is only in memory until the process is saved:
// its change-log row is written with that save, never before it and never
// for changes a reload threw away.
TEST_F(OcorrenciaScreensTest, StageLogWaitsForTheProcessSave)
{
    m_db.Execute({
        "INSERT INTO WFPROCESSO (PK_PROCESSO, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (11, 1, 950, 1)",
        "INSERT INTO TABELASLOG (NOMETABELA) VALUES ('WFPROCESSOITEM')",
    });
    FreeLogKovaHandle(); // it reads the logged tables when made
    TKxScriptedMessageSink sink;
    TFrmWfProcesso screen;
    screen.CreateForm();
    screen.show();
    screen.PKAtual = 1;
    ASSERT_TRUE(screen.CarregaBusiness(1));
    const QString logRows = QStringLiteral("SELECT COUNT(*) FROM LogTable WHERE TableName = 'WFPROCESSOITEM'");
    TKxToolNavigator* itens = screen.FraProcessoItem->ToolNavigator;
    TKxDataSet* etapas = screen.Processo()->GetItens()->GetInternalDataSet();

    auto alteraEtapa = [&](int ordem) {
        screen.ToolNavigator1->ButtonClick(nbEditar);
        itens->ButtonClick(nbEditar);
        etapas->FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(ordem);
        itens->ButtonClick(nbGravar);
    };

    // Changed, then thrown away by Cancelar: nothing logged, nothing pending.
    alteraEtapa(2);
    EXPECT_EQ(Value(logRows).toInt(), 0);
    EXPECT_EQ(screen.FraProcessoItem->LogPendente(), 1);
    sink.Answer(IDYES); // "Cancelar as alterações efetuadas?"
    screen.ToolNavigator1->ButtonClick(nbCancelar);
    EXPECT_EQ(screen.FraProcessoItem->LogPendente(), 0);

    // Changed and saved with the process: one row, written by the save.
    alteraEtapa(3);
    EXPECT_EQ(Value(logRows).toInt(), 0);
    screen.ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Value("SELECT ORDEM FROM WFPROCESSOITEM WHERE PK_PROCESSOITEM = 11").toInt(), 3);
    EXPECT_EQ(Value(logRows).toInt(), 1);
    EXPECT_EQ(Value("SELECT PK FROM LogTable WHERE TableName = 'WFPROCESSOITEM'").toString(), QStringLiteral("11"));
    EXPECT_EQ(screen.FraProcessoItem->LogPendente(), 0);
}
