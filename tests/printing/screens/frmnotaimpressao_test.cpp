// The note print dialog offscreen: the layouts of the document's group, the
// printers, the kind, and the issue date that may not go back in the series.
#include "configuracaoinicial.h"
#include "frmnotaimpressao.h"

#include "kxmessagesink.h"
#include "kxsysutils.h"
#include "notasaida.h"
#include "testdatabase.h"
#include "kxsql.h"
#include "xmllayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class FrmNotaImpressaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemLayoutsIniciais(m_db);
        Guarda("L1", "Nota completa", "NF SAIDA (COMPLETO)");
        Guarda("L2", "Pedido", "PEDIDO_VENDA");
        Guarda("L3", "Nota minúscula", "nf saida");  // letter case counts
        KxSetPrinterSource({[] { return QStringList{"HP1", "Matricial\\\\srv\\Epson2"}; }, [] { return QString("HP1"); }});
    }
    void TearDown() override { KxSetPrinterSource({}); }

    void Guarda(const char* chave, const char* nome, const char* grupo)
    {
        TXMLLayout layout;
        layout.DataSetGroup = QString::fromUtf8(grupo);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                                   "VALUES (:K, :N, 'NFS', :X)"),
                    {{QStringLiteral("K"), QString::fromLatin1(chave)},
                     {QStringLiteral("N"), QString::fromUtf8(nome)},
                     {QStringLiteral("X"), layout.SaveToXML()}});
    }

    TKxTestDatabase m_db;
};

TEST_F(FrmNotaImpressaoTest, OnlyTheGroupsLayoutsAreOfferedAndTheOnlyOneIsPreselected)
{
    TSelecaoImpressaoNota s;
    s.NextNumber = QStringLiteral("000124");
    s.GroupName = QStringLiteral("NF SAIDA (COMPLETO)");
    s.IssueDate = QDate(2026, 3, 5);
    s.HideDate = true;
    TFrmNotaImpressao form(s);
    ASSERT_EQ(form.cbLayout->count(), 1);
    EXPECT_EQ(form.cbLayout->currentText(), QStringLiteral("Nota completa"));
    EXPECT_EQ(form.ProximaNota->text(), QStringLiteral("000124"));
    EXPECT_FALSE(form.ProximaNota->isEnabled());
    EXPECT_TRUE(form.dtEmissao->isHidden());
    EXPECT_EQ(form.cbImpressora->currentText(), QStringLiteral("HP1"));
    EXPECT_EQ(form.cbImpressora->itemText(1), QStringLiteral("\\\\srv\\Epson2"));  // from its "\\" on

    form.cbImpressora->setCurrentIndex(1);
    form.Confirma();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(s.LayoutKey, QStringLiteral("L1"));
    EXPECT_EQ(s.PrinterName, QStringLiteral("Matricial\\\\srv\\Epson2"));
    EXPECT_EQ(s.PrinterKind, QStringLiteral("Padrão Epson"));
    EXPECT_EQ(s.PrinterIndex, 1);
    EXPECT_EQ(GetDefaultPrinterName(), s.PrinterName);
    EXPECT_EQ(s.IssueDate, QDate(2026, 3, 5));
}

TEST_F(FrmNotaImpressaoTest, AnIssueDateBeforeTheLastPrintedOneKeepsTheDialogOpen)
{
    TNotaSaida nota;
    TSelecaoImpressaoNota s;
    s.GroupName = QStringLiteral("PEDIDO_VENDA");
    s.LayoutName = QStringLiteral("Pedido");
    s.IssueDate = QDate(2026, 3, 10);
    s.LastIssueDate = QDate(2026, 3, 10);
    s.CheckDate = true;
    s.Nota = &nota;
    s.EnablePrinter = false;
    TFrmNotaImpressao form(s);
    EXPECT_FALSE(form.cbImpressora->isEnabled());
    EXPECT_EQ(form.cbLayout->currentText(), QStringLiteral("Pedido"));

    TKxScriptedMessageSink sink;
    form.dtEmissao->setText(QStringLiteral("09/03/2026"));
    form.Confirma();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(sink.Texts(), QStringList({"Data de Emissão não permitida, já foi impresso uma nota desta série com "
                                         "data superior !"}));
    EXPECT_TRUE(s.LayoutKey.isEmpty());

    form.dtEmissao->setText(QStringLiteral("11/03/2026"));
    form.Confirma();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(s.IssueDate, QDate(2026, 3, 11));
    EXPECT_EQ(s.LayoutKey, QStringLiteral("L2"));
}

} // namespace
