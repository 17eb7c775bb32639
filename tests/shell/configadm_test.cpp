// The system configuration screen: pages and their options' rules, saving and
// cancelling the row, the mail password never shown, and the purge of whole
// days of the change log.
#include "frmconfigadm.h"

#include "chavesegredosteste.h"
#include "formlauncher.h"

#include "kxcheckbox.h"
#include "kxconnection.h"
#include "kxdbcombobox.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class ConfigAdmTest : public ::testing::Test {
protected:
    // The connection to the fixture's test database, where CONFIGGERAL already holds its single
    // configuration row.
    TKxConnection* Conexao() { return m_db.Connection(); }

    QString Valor(const char* coluna)
    {
        const auto linhas = kxsql::Select(Conexao(), QStringLiteral("SELECT %1 FROM CONFIGGERAL").arg(QLatin1String(coluna)));
        // "-" marks a missing row or a NULL value, so an empty result means the column holds empty
        // text.
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("-") : kxsql::Text(linhas[0][0]).trimmed();
    }

    static QCheckBox* Marca(TFrmConfigAdm& form, const char* coluna)
    {
        // Finds the control bound to a column by name; qobject_cast yields null when that control
        // is not a check box.
        return qobject_cast<QCheckBox*>(form.Controle(QString::fromLatin1(coluna)));
    }

    // As the user picks an item: the combo writes the row.
    static void Escolhe(TKxDBComboBox* combo, int indice)
    {
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // the signal is emitted by hand to run the screen's handler.
        combo->setCurrentIndex(indice);
        emit combo->activated(indice);
    }
    // As the user clicks, until the box shows the state.
    static void Marca(TFrmConfigAdm& form, const char* coluna, bool valor)
    {
        QCheckBox* marca = Marca(form, coluna);
        // click() toggles the box and emits its click signals, so the screen's dependency rules
        // run as they would for a user; it is skipped when the state already matches.
        if (marca->isChecked() != valor)
            marca->click();
    }

    static QStringList AbasVisiveis(TFrmConfigAdm& form)
    {
        QStringList abas;
        // Uses isTabVisible rather than the tab count, because hidden pages stay in the tab
        // widget.
        for (int i = 0; i < form.pgcConfig->count(); ++i)
            if (form.pgcConfig->isTabVisible(i))
                abas << form.pgcConfig->tabText(i);
        return abas;
    }

    TKxTestDatabase m_db;
    // Installs a test key for the secret store for the fixture's whole lifetime, so Cifra and
    // Decifra work against it.
    TChaveSegredosTeste m_chave;
};

TEST_F(ConfigAdmTest, PagesWithoutControlsAndTheInstructionsPageShowNoTab)
{
    {
        TFrmConfigAdm form;
        form.show();
        EXPECT_EQ(AbasVisiveis(form), (QStringList{"Compras", "Vendas", "Estoque", "Financeiro", "Faturamento", "Geral",
                                                   "Contratos", "Outras"}));
        EXPECT_EQ(form.pgcConfig->currentIndex(), 0);
        // Every column the screen binds exists.
        for (const char* coluna : {"TABPRECOMEDIOSIMP", "VALIDARCAMPOSTRANSP", "REGISTROPOREMPRESA", "USARVINCIMAGENS",
                                   "RECFISICOPRAZOENTREGA", "KOVAPLATAFORMA", "FK_INDICECONTRATO"})
            EXPECT_NE(Valor(coluna), QString()) << coluna;
        EXPECT_EQ(form.cbKovaPlataforma->currentText(), QStringLiteral("Windows"));
        EXPECT_EQ(form.cbRecFisicoPrazoEntrega->currentText(), QStringLiteral("Automático"));
    }
    TFrmConfigAdm form;
    // Index 6 is the Contratos page in the tab order checked above.
    QWidget* contratos = form.pgcConfig->widget(6);
    // Deleting every button and line edit leaves the page with no controls, so show() hides its
    // tab and the count drops from eight to seven.
    for (QAbstractButton* botao : contratos->findChildren<QAbstractButton*>())
        delete botao;
    for (QLineEdit* edit : contratos->findChildren<QLineEdit*>())
        delete edit;
    form.show();
    EXPECT_FALSE(AbasVisiveis(form).contains(QStringLiteral("Contratos")));
    EXPECT_EQ(AbasVisiveis(form).size(), 7);
}

TEST_F(ConfigAdmTest, OptionsThatDependOnOthers)
{
    TFrmConfigAdm form;
    form.show();
    // The tolerance only with a manual deadline, and unchecked when it goes back.
    QCheckBox* tolerancia = Marca(form, "RECFISTOLERANCIAPRAZOENTREGA");
    // Disabled while the deadline combo is on its first item, "Automático".
    EXPECT_FALSE(tolerancia->isEnabled());
    Escolhe(form.cbRecFisicoPrazoEntrega, 1);
    EXPECT_TRUE(tolerancia->isEnabled());
    tolerancia->click();
    EXPECT_TRUE(tolerancia->isChecked());
    Escolhe(form.cbRecFisicoPrazoEntrega, 0);
    EXPECT_FALSE(tolerancia->isChecked());
    EXPECT_FALSE(tolerancia->isEnabled());

    struct Caso {
        const char* Nome;
        const char* Marcada;
        bool Valor;
        const char* Outra;
        bool OutraAntes;
        bool OutraMarcada;
        bool OutraHabilitada;
    };
    const Caso casos[] = {
        {"printer settings rule out the uncondensed print", "UTILIZACONFIGURACAOIMPRESSORA", true, "ATIVAIMPRESPELHO",
         true, false, false},
        {"and allow it again", "UTILIZACONFIGURACAOIMPRESSORA", false, "ATIVAIMPRESPELHO", false, false, true},
        {"apportionment between instalments needs the write-off", "RETDEVBAIXAFIN", false, "RATEIORETDEVBAIXAFIN", true,
         false, false},
        {"codifier and automatic code exclude each other", "USARCODIFICADOR", true, "GERACODIGOAUTOMATICO", true,
         false, true},
        {"both ways", "GERACODIGOAUTOMATICO", true, "USARCODIFICADOR", true, false, true},
    };
    // Each case first sets the triggering box to the opposite state and re-enables the other box,
    // which an earlier case may have disabled. It then sets the other box's starting state and
    // flips the trigger, so only the final click's rule decides the result. In the first case,
    // checking the printer-settings box unchecks and disables the uncondensed-print box.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QCheckBox* outra = Marca(form, caso.Outra);
        Marca(form, caso.Marcada, !caso.Valor);
        outra->setEnabled(true);
        Marca(form, caso.Outra, caso.OutraAntes);
        Marca(form, caso.Marcada, caso.Valor);
        EXPECT_EQ(outra->isChecked(), caso.OutraMarcada);
        EXPECT_EQ(outra->isEnabled(), caso.OutraHabilitada);
    }
    // The OS message option shows only with the OS number on the item.
    Marca(form, "INFORMAROSNOITEM", false);
    EXPECT_TRUE(Marca(form, "GERAMSGITEMOS")->isHidden());
    Marca(form, "INFORMAROSNOITEM", true);
    EXPECT_FALSE(Marca(form, "GERAMSGITEMOS")->isHidden());
}

TEST_F(ConfigAdmTest, OkSavesTheRowAndTheMailPasswordIsNeverShown)
{
    // A plain-text mail password stored directly, as a row from before encryption would hold it.
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE CONFIGGERAL SET INTERCHANGESENHA = 'segredo', TABPRECOMEDIOSIMP = '0'"));
    {
        TFrmConfigAdm form;
        form.show();
        // The stored mail password is never put into the field.
        EXPECT_TRUE(form.edtSenhaEmail->text().isEmpty());
        EXPECT_EQ(form.edtSenhaEmail->echoMode(), QLineEdit::Password);
        Marca(form, "TABPRECOMEDIOSIMP", true);
        // A rule's unchecking is saved as a click is.
        Marca(form, "RETDEVBAIXAFIN", true);
        Marca(form, "RATEIORETDEVBAIXAFIN", true);
        // Unchecking the write-off also unchecks the apportionment, and that forced change is
        // saved as 0.
        Marca(form, "RETDEVBAIXAFIN", false);
        Escolhe(form.cbKovaPlataforma, 1);
        form.Confirma();
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(Valor("TABPRECOMEDIOSIMP"), QStringLiteral("1"));
    EXPECT_EQ(Valor("KOVAPLATAFORMA"), QStringLiteral("1"));
    EXPECT_EQ(Valor("RATEIORETDEVBAIXAFIN"), QStringLiteral("0"));
    // A blank password field leaves the stored value exactly as it was, still unencrypted.
    EXPECT_EQ(Valor("INTERCHANGESENHA"), QStringLiteral("segredo"));
    {
        TFrmConfigAdm form;
        form.show();
        EXPECT_TRUE(form.edtSenhaEmail->text().isEmpty());
        form.edtSenhaEmail->setText(QStringLiteral("nova"));
        form.Confirma();
    }
    // Typed again, it is kept encrypted under the installation's key.
    const QString cifrada = Valor("INTERCHANGESENHA");
    EXPECT_TRUE(cifrada.startsWith(TCofreSegredos::Prefixo));
    // Clara names plain text as the older form accepted for this column, unlike the encoded form
    // used for the connection password.
    EXPECT_EQ(TCofreSegredos::Decifra(cifrada, TCofreSegredos::TFormaAntiga::Clara), QStringLiteral("nova"));
    {
        TFrmConfigAdm form;
        form.show();
        Marca(form, "TABPRECOMEDIOSIMP", false);
        form.edtSenhaEmail->setText(QStringLiteral("outra"));
        // Cancel discards both the unchecked option and the typed password.
        form.Cancela();
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(Valor("TABPRECOMEDIOSIMP"), QStringLiteral("1"));
    EXPECT_EQ(Valor("INTERCHANGESENHA"), cifrada);
}

// A password another installation's key closed is said so where it is typed,
// kept until one is typed, and then replaced.
TEST_F(ConfigAdmTest, MailPasswordTheKeyCannotOpenIsAskedAgain)
{
    QString outra;
    {
        // A second test key is in force only inside this block, so the ciphertext made here cannot
        // be opened with the fixture's key.
        TChaveSegredosTeste chave;
        outra = TCofreSegredos::Cifra(QStringLiteral("de outra instalação"));
    }
    kxsql::Exec(Conexao(), QStringLiteral("UPDATE CONFIGGERAL SET INTERCHANGESENHA = :S"), {{QStringLiteral("S"), outra}});
    {
        TFrmConfigAdm form;
        form.show();
        // When the stored password cannot be decrypted, the field shows a placeholder saying so
        // instead of any text.
        EXPECT_EQ(form.edtSenhaEmail->placeholderText(), TFrmConfigAdm::SenhaEmailIlegivel);
        form.Confirma();
    }
    // Confirming with the field blank keeps the unreadable value rather than erasing it.
    EXPECT_EQ(Valor("INTERCHANGESENHA"), outra);
    {
        TFrmConfigAdm form;
        form.show();
        form.edtSenhaEmail->setText(QStringLiteral("digitada de novo"));
        form.Confirma();
    }
    EXPECT_EQ(TCofreSegredos::Decifra(Valor("INTERCHANGESENHA"), TCofreSegredos::TFormaAntiga::Clara),
              QStringLiteral("digitada de novo"));
    TFrmConfigAdm form;
    form.show();
    // Once a readable password is stored again, the warning placeholder goes away.
    EXPECT_NE(form.edtSenhaEmail->placeholderText(), TFrmConfigAdm::SenhaEmailIlegivel);
}

TEST_F(ConfigAdmTest, LogPurgeDeletesWholeDays)
{
    // Four log rows: the last instant of the previous day, the start of the chosen day, near its
    // end, and the start of the next day.
    const QDateTime momentos[] = {
        QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 900)), QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
        QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 500)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
    };
    int chave = 1;
    for (const QDateTime& momento : momentos)
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, CRIACAO) VALUES (:K, 'T', :C)"),
                    {{QStringLiteral("K"), chave++}, {QStringLiteral("C"), momento}});
    const QString restantes = QStringLiteral("SELECT PK_LOGTABLE FROM LOGTABLE ORDER BY 1");
    const auto chaves = [&] {
        QStringList lista;
        for (const auto& linha : kxsql::Select(Conexao(), restantes))
            lista << kxsql::Text(linha[0]);
        return lista;
    };
    TFrmConfigAdm form;
    form.show();
    form.edtLogDe->setDate(QDate(2026, 3, 1));
    form.edtLogAte->setDate(QDate(2026, 3, 1));
    {
        // The first scripted answer is No, so the confirmation is shown with the chosen range and
        // no row is deleted.
        TKxScriptedMessageSink caixas{IDNO};
        form.LimpaLog();
        EXPECT_EQ(caixas.Texts(), QStringList{"Confirma a exclusão dos registros de LOGTABLE no período:\r\n"
                                              "De: 01/03/2026 até 01/03/2026"});
        EXPECT_EQ(chaves().size(), 4);
    }
    // Yes confirms the purge and OK dismisses the success message.
    TKxScriptedMessageSink caixas{IDYES, IDOK};
    form.LimpaLog();
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Dados excluídos com sucesso!"));
    // Only the rows inside the chosen day, keys 2 and 3, are deleted; the rows just before its
    // start and at the next midnight remain.
    EXPECT_EQ(chaves(), (QStringList{"1", "4"}));
}

TEST_F(ConfigAdmTest, ButtonsOpenTheLoggedTablesAndTheCorrectionsModally)
{
    QStringList abertas;
    // The runner records each dialog's object name and rejects it, so no screen really opens; the
    // previous runner is returned for restoring.
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* tela) {
        abertas << tela->objectName();
        return int(QDialog::Rejected);
    });
    TFrmConfigAdm form;
    form.show();
    form.btnTabelasLog->click();
    form.btnCorrecoes->click();
    // Restored before the checks, so a failing expectation cannot leave this runner in place.
    KxSetModalRunner(anterior);
    EXPECT_EQ(abertas, (QStringList{"FrmTabelasLog", "FrmApplyPatch"}));
    // The report host and the note renumbering wait for their screens.
    EXPECT_TRUE(form.btnKovaReport->isHidden());
    EXPECT_TRUE(form.btnCorrigeNF->isHidden());
}

} // namespace
