// The printer dialog of the character-grid printouts: the choice reaches the
// printout alone, never the machine's nor the program's default printer.
#include "dlgselprinter.h"

#include "kxprintertext.h"
#include "kxsysutils.h"
#include "rawprinter.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace dlgselprinter_test {

class DlgSelPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KxSetPrinterSource({[] { return QStringList{QStringLiteral("Laser"), QStringLiteral("pc\\\\srv\\Matricial")}; },
                            [] { return QStringLiteral("Laser"); }});
    }
    void TearDown() override
    {
        TDlgSelPrinter::ModalRunner = nullptr;
        KxSetPrinterSource({});
    }
};

TEST_F(DlgSelPrinterTest, ChoiceGoesToThisPrintoutOnly)
{
    EXPECT_EQ(TDlgSelPrinter::Impressoras(),
              QStringList({QStringLiteral("Laser"), QStringLiteral("\\\\srv\\Matricial"), QStringLiteral("Impressora Local")}));
    struct Caso {
        QString impressora;
        int tipo;
        TTipoImpressora esperado;
    };
    const Caso casos[] = {{QStringLiteral("\\\\srv\\Matricial"), 1, tiHP},
                          {QStringLiteral("Impressora Local"), 2, tiGenerica},
                          {QStringLiteral("Laser"), 0, tiEpson}};
    for (const Caso& caso : casos) {
        TKxPrinterText printer;
        TDlgSelPrinter dialogo;
        dialogo.PrinterText = &printer;
        TDlgSelPrinter::ModalRunner = [&caso](QComboBox* impressora, QComboBox* tipo) {
            impressora->setCurrentIndex(impressora->findText(caso.impressora));
            tipo->setCurrentIndex(caso.tipo);
            return true;
        };
        EXPECT_TRUE(dialogo.Execute());
        EXPECT_TRUE(dialogo.Imprimiu());
        EXPECT_EQ(printer.Local, caso.impressora);
        EXPECT_EQ(printer.TipoImpressora(), caso.esperado);
        EXPECT_EQ(dialogo.ImpressoraPadraoAnterior(), QStringLiteral("Laser"));
        // Nothing else prints there afterwards.
        EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Laser"));
    }
    // "Impressora Local" is the program's raw device.
    EXPECT_EQ(TRawPrinter::Device(QStringLiteral("Impressora Local")), TRawPrinter::LocalDevice());

    TKxPrinterText printer;
    printer.Local = QStringLiteral("Laser");
    TDlgSelPrinter dialogo;
    dialogo.PrinterText = &printer;
    TDlgSelPrinter::ModalRunner = [](QComboBox*, QComboBox*) { return false; };
    EXPECT_FALSE(dialogo.Execute());
    EXPECT_FALSE(dialogo.Imprimiu());
    EXPECT_EQ(printer.Local, QStringLiteral("Laser"));
}

}  // namespace dlgselprinter_test
