// The occurrence history of a title and the advances consultation, offscreen:
// occurrences by date with the latest time first and texts cut at 200
// characters; an advance balance by side that may be taken only when positive.
#include "manconsadiantamentos.h"
#include "manlog.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

namespace manlog_adiantamentos_test {

class FramesConsultaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        const QString longa = QStringLiteral("baixa parcial ") + QString(220, QLatin1Char('x'));
        m_db.Execute({
            "INSERT INTO FINCREC (PK_CREC) VALUES (1)",
            "INSERT INTO FINCREC (PK_CREC) VALUES (2)",
            "INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, "
            "HROCORRENCIA, DESCRICAO) VALUES (1, 1, 1, 1, '2026-03-02', '08:00:00', 'inclusão')",
            "INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, "
            "HROCORRENCIA, DESCRICAO) VALUES (2, 1, 1, 1, '2026-03-05', '09:15:00', 'manhã')",
            QStringLiteral("INSERT INTO FINCRECOCORRENCIA (PK_CRECOCORRENCIA, FK_CREC, FK_SITUACAO, FK_USUARIOS, "
                           "DTOCORRENCIA, HROCORRENCIA, DESCRICAO) VALUES (3, 1, 1, 1, '2026-03-05', '17:40:00', '%1')")
                .arg(longa.left(200)),
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (501, 'CLIENTE UM')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (502, 'CLIENTE DOIS')",
            "INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, DTADIANTAMENTO, VALOR, "
            "DESCRICAO, TIPO) VALUES (1, 501, 1, '2026-01-10', 100, 'RECEBIMENTO', 'R')",
            "INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, DTADIANTAMENTO, VALOR, "
            "DESCRICAO, TIPO) VALUES (2, 501, 2, '2026-01-05', -30, 'PAGAMENTO', 'P')",
            "INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, DTADIANTAMENTO, VALOR, "
            "DESCRICAO, TIPO) VALUES (3, 502, 3, '2026-01-05', -30, 'PAGAMENTO', 'P')",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    TKxTestDatabase m_db;
};

TEST_F(FramesConsultaTest, OccurrencesComeByDateLatestTimeFirstWithTextsCut)
{
    TmanLog log(nullptr);
    log.TabelaOcorrencia = QStringLiteral("FinCRecOcorrencia");
    log.CampoFK = QStringLiteral("FK_CRec");
    log.TabelaSituacao = QStringLiteral("FinSituacao");
    log.CampoSituacao = QStringLiteral("PK_Situacao");
    log.SetPkTitulo(1);
    log.CarregaOcorrencias();
    EXPECT_EQ(log.StatusBar1->currentMessage(), QStringLiteral("  3 ocorrência(s)"));
    QStringList horas;
    for (log.qOcorrencias->First(); !log.qOcorrencias->Eof(); log.qOcorrencias->Next())
        horas << log.qOcorrencias->FieldByName(QStringLiteral("HROCORRENCIA"))->AsString();
    EXPECT_EQ(horas, QStringList({QStringLiteral("08:00:00"), QStringLiteral("17:40:00"), QStringLiteral("09:15:00")}));
    EXPECT_EQ(log.qOcorrencias->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ADMINISTRADOR"));
    const QString grade = TmanLog::TextoDaGrade(QStringLiteral("a") + QString(250, QLatin1Char('b')));
    EXPECT_EQ(grade.size(), 200);
    EXPECT_EQ(grade.left(2), QStringLiteral("AB"));

    log.SetPkTitulo(2);
    log.CarregaOcorrencias();
    EXPECT_EQ(log.StatusBar1->currentMessage(), QStringLiteral("  0 ocorrência(s)"));

    // A table name that is no identifier loads nothing.
    log.TabelaSituacao = QStringLiteral("FinSituacao SIT, WFCOOPERADOR");
    TKxScriptedMessageSink sink;
    log.CarregaOcorrencias();
    ASSERT_EQ(sink.Texts().size(), 1);
    EXPECT_TRUE(sink.Texts()[0].startsWith(QStringLiteral("Erro na busca das informações do histórico (log) !")));
    EXPECT_FALSE(log.qOcorrencias->Active());
}

TEST_F(FramesConsultaTest, AdvanceBalanceBySideAndTakenOnlyWhenPositive)
{
    struct Caso {
        qint64 parte;
        int filtro;
        int linhas;
        const char* saldo;
        bool seleciona;
    };
    const Caso casos[] = {{501, 0, 2, "70,00", true},  {501, 2, 1, "100,00", true}, {501, 1, 1, "-30,00", false},
                          {502, 0, 1, "-30,00", false}, {999, 0, 0, "0,00", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.parte << "/" << caso.filtro);
        TmanConsAdiantamentos consulta;
        consulta.PkCliFor = caso.parte;
        consulta.TipoCliFor = QStringLiteral("C");
        consulta.CreateForm();
        consulta.show();
        consulta.SetFiltro(caso.filtro);
        EXPECT_EQ(consulta.qAdiantamentos->RecordCount(), caso.linhas);
        EXPECT_EQ(consulta.edtSaldo->text(), QString::fromLatin1(caso.saldo));
        EXPECT_EQ(consulta.btnOk->isEnabled(), caso.seleciona);
        consulta.btnRetornarClick();
        EXPECT_TRUE(consulta.SaldoSelecionado.IsZero());
    }
    TmanConsAdiantamentos consulta;
    consulta.PkCliFor = 501;
    consulta.TipoCliFor = QStringLiteral("F");
    consulta.CreateForm();
    consulta.show();
    EXPECT_EQ(consulta.qAdiantamentos->FieldByName(QStringLiteral("PK_ADIANTAMENTOCLI"))->AsInteger(), 2);
    consulta.btnOkClick();
    EXPECT_EQ(consulta.SaldoSelecionado, TKxDecimal(70, 0));
    EXPECT_EQ(TmanConsAdiantamentos::Historico(TKxDecimal(-1, 0)), QStringLiteral("Débito de Adiantamento"));
    EXPECT_EQ(TmanConsAdiantamentos::Historico(TKxDecimal(5, 0)), QStringLiteral("Crédito de Adiantamento"));
}

}  // namespace manlog_adiantamentos_test
