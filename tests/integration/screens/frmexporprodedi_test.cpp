// The product export screen: the first page's refusal, the products listed
// and only the ticked one written when "Todos os Produtos" is off.
#include "frmexporprodedi.h"

#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ExporProdTela, SoOProdutoMarcadoVaiParaOArquivo)
{
    TKxDbGrid::SetDictionaryManager(nullptr);
    const TKxWaitSink espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
    TKxTestDatabase db;
    RunTimeSession()->SetCompany(1);
    db.Execute({"INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (9010, '84713012', 'M')",
                "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('A1', 'PARAFUSO', 9010)",
                "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL) VALUES ('B2', 'PORCA', 9010)"});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TFrmExporProdEdi tela;
    tela.CreateForm();
    tela.RadioButton2->setChecked(true);
    tela.EdtFile->setText(QDir(pasta.path()).filePath(QStringLiteral("p.txt")));
    tela.Data->setDate(QDate(2026, 3, 31));
    tela.Filtro()->FieldByName(QStringLiteral("inicial"))->SetAsString(QStringLiteral("A1"));
    tela.ListaProdutos();
    // Starting from code A1 lists both A1 and B2.
    ASSERT_EQ(tela.KxDbGrid1->rowCount(), 2);
    EXPECT_FALSE(tela.KxDbGrid1->isEnabled());
    tela.cbTodosClientes->setChecked(false);
    EXPECT_TRUE(tela.KxDbGrid1->isEnabled());
    // Row 1 is B2, the one the file is expected to hold.
    tela.KxDbGrid1->item(1, 0)->setCheckState(Qt::Checked);
    tela.Processa();
    EXPECT_EQ(tela.LblCaption->text(), QStringLiteral("Processo Concluido."));
    QFile f(tela.EdtFile->text());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"B2\",\"03/2026\",0.00,0.00,\"0.00\",0.00,\"0\",\"\",\"\",\"\" \r\n"));
    KxSetWaitSink(espera);
}

} // namespace
