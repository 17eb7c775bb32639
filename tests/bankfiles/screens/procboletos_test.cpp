// The slip printing screen, offscreen: the bank is required before the titles
// are listed, the print buttons follow the marking, and a run whose printer
// dialog is cancelled numbers nothing.
#include "procboletos.h"

#include "dlgselprinter.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace procboletos_test {

// Account 7 of bank 237 (branch 1234) with titles 2 and 3 of client 57.
class ProcBoletosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('237', 'BRADESCO', 'BRADESCO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (10, '237', '1234', 'CENTRO')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO) "
            "VALUES (7, 1, 'BRA', 10, '555')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (57, 'ACME')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE, "
            "VALORPARCELA, DTPREVISAOREC) VALUES (2, 1, 57, 'NF-2', 1, 7, 10, CURRENT_DATE)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE, "
            "VALORPARCELA, DTPREVISAOREC) VALUES (3, 1, 57, 'NF-3', 1, 7, 20, CURRENT_DATE)",
        });
        RunTimeSession()->SetCompany(1);
        m_tela.PastaLayout = m_pasta.path();
    }

    void TearDown() override { TDlgSelPrinter::ModalRunner = nullptr; }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    TprocBoletos m_tela;
};

TEST_F(ProcBoletosTest, BankIsRequiredAndButtonsFollowTheMarking)
{
    {
        TKxScriptedMessageSink mensagens;
        m_tela.btContinuarClick();
        EXPECT_EQ(m_tela.pgcProcess->currentIndex(), 0);
        EXPECT_TRUE(mensagens.Texts().contains(QString::fromUtf8("Selecione o banco p/ impressão dos boletos")))
            << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    }
    m_tela.FK_BANCO->GetField()->SetAsString(QStringLiteral("237"));
    TKxScriptedMessageSink mensagens;
    m_tela.btContinuarClick();
    ASSERT_EQ(m_tela.pgcProcess->currentIndex(), 1);
    EXPECT_EQ(m_tela.dbg->rowCount(), 2);
    EXPECT_FALSE(m_tela.btImprimir->isEnabled());
    m_tela.MarcaTodos(true);
    EXPECT_TRUE(m_tela.btImprimir->isEnabled());
    EXPECT_TRUE(m_tela.btTesteImpressao->isEnabled());
    m_tela.MarcaTodos(false);
    EXPECT_FALSE(m_tela.btTesteImpressao->isEnabled());
}

TEST_F(ProcBoletosTest, CancelledPrinterDialogNumbersNothing)
{
    m_tela.FK_BANCO->GetField()->SetAsString(QStringLiteral("237"));
    {
        TKxScriptedMessageSink mensagens;
        m_tela.btContinuarClick();
    }
    m_tela.MarcaTodos(true);
    m_tela.NumBancarioInicial->setText(QStringLiteral("0000351"));
    int dialogos = 0;
    TDlgSelPrinter::ModalRunner = [&dialogos](QComboBox*, QComboBox*) {
        ++dialogos;
        return false;
    };
    TKxScriptedMessageSink mensagens({IDYES});
    m_tela.ImprimeBoletos(false);
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(mensagens.Texts().contains(QString::fromUtf8("Final de Impressão !")));
    const auto linhas =
        kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM FINCREC WHERE NUMBANCARIO IS NOT NULL"));
    EXPECT_EQ(linhas.first()[0].toInt(), 0);
    EXPECT_EQ(m_tela.dbg->rowCount(), 2);
}

}  // namespace procboletos_test
