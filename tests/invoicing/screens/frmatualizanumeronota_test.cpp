// The renumbering wizard offscreen: the day's notes listed, all ticked,
// renumbered in grid order; a failure shows its reason and changes nothing.
#include "../emissao_fixture.h"

#include "atualizanumeronotahandle.h"
#include "frmatualizanumeronota.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class FrmAtualizaNumeroNotaTest : public EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        for (int pk : {60, 61}) {
            NotaPronta(pk, 2, 1, {{QStringLiteral("NUMERO"), QStringLiteral("0000%1").arg(pk)}});
            m_db.Execute({QStringLiteral("UPDATE NOTA SET DATAEMISSAO = '2026-03-10', FK_SERIENOTA = '1' "
                                         "WHERE PK_PEDIDONOTA = %1")
                              .arg(pk)});
        }
    }
    void TearDown() override
    {
        TAtualizaNumeroNotaHandle::DepoisDeGravar = nullptr;
        EmissaoTest::TearDown();
    }

    QString Notas()
    {
        return Texto("SELECT LIST(P.PK_PEDIDONOTA || ':' || P.NUMERO || ':' || CAST(N.DATAEMISSAO AS DATE), ' ') "
                     "FROM (SELECT * FROM PEDIDONOTA ORDER BY PK_PEDIDONOTA) P "
                     "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA");
    }

    // Walks the wizard with every note ticked; the memo's text.
    QString Executa()
    {
        TKxScriptedMessageSink caixas;
        TFrmAtualizaNumeroNota tela;
        tela.CreateForm();
        tela.show();
        tela.DtEmiss->setDate(QDate(2026, 3, 10));
        tela.EdtSerie->setText(QStringLiteral("1"));
        tela.EdtNovaData->setDate(QDate(2026, 3, 12));
        tela.btnNext->click();
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tsNotas) << caixas.Texts().join('|').toStdString();
        EXPECT_EQ(tela.Notas()->RecordCount(), 2);
        tela.chkTodos->setChecked(true);
        tela.btnNext->click();
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tsProcessando) << caixas.Texts().join('|').toStdString();
        return tela.Memo->toPlainText();
    }
};

TEST_F(FrmAtualizaNumeroNotaTest, TickedNotesAreRenumberedAndRedated)
{
    const QString memo = Executa();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("Processo concluido com sucesso.\nClique em finalizar para sair.")))
        << memo.toStdString();
    EXPECT_EQ(Notas(), "60:000041:2026-03-12 61:000042:2026-03-12");
}

TEST_F(FrmAtualizaNumeroNotaTest, AFailureShowsItsReasonAndChangesNothing)
{
    const QString antes = Notas();
    TAtualizaNumeroNotaHandle::DepoisDeGravar = [](qint64 nota) {
        if (nota == 61)
            throw EKxError(QStringLiteral("-Falha simulada"));
    };
    const QString memo = Executa();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("ERRO NO PROCESSAMENTO\n-Falha simulada"))) << memo.toStdString();
    EXPECT_EQ(Notas(), antes);
}

} // namespace
