// The spreadsheet import wizard offscreen: the purpose asked, the sheet read
// once however often its page shows, the requisitions built once with no way
// back, and each one written to the change log.
#include "frmimportacaormexcelnnf.h"
#include "importarmexcelhandle.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FrmImportacaoRmExcelTest, BackAndForwardBuildsTheRequisitionsOnce)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'CENTRAL', 1)",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (10, 'LOJA A', 1)",
        "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'TRANSFERENCIA')",
        "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (4, 'OBRA')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
        "VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'UN', '1')",
        "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = NULL WHERE PK_PREFERENCIA = 1",
        "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1",
    });
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    RunTimeSession()->GetERPInfo()->IdCooperador = 1;
    RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("ANA");
    // Without the automatic transfer: product in A, quantity in B, destination in C.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("rm.csv"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PRODUTO;QTDE;DESTINO;D;E;DATA;ORIGEM;VEICULO;DATARM;TRANSP;OBS\n"
            "P1;2;10;;;01/04/2026;1;1;01/04/2026;5;\n"
            "P1;3;10;;;01/04/2026;1;1;01/04/2026;5;OBRA\n");
    f.close();

    TKxScriptedMessageSink caixas;
    TFrmImportacaoRmExcelNNF tela;
    int perguntas = 0;
    tela.PerguntaFinalidade = [&perguntas] {
        ++perguntas;
        return QStringLiteral("4");
    };
    tela.CreateForm();
    tela.show();
    tela.EdtArquivo->setText(arquivo);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.TbDadosTemp);
    tela.btnBack->click();
    tela.btnNext->click();
    EXPECT_EQ(tela.Handle()->DadosTemp()->RecordCount(), 2);
    EXPECT_EQ(tela.Handle()->Finalidade, 4);
    EXPECT_EQ(perguntas, 1);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.TabSheet1);
    EXPECT_FALSE(tela.btnBack->isEnabled());
    EXPECT_TRUE(tela.btnFinish->isEnabled());

    const auto texto = [&db](const char* sql) {
        const QVector<kxsql::TRow> linhas = kxsql::Select(db.Connection(), QString::fromLatin1(sql));
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
    };
    EXPECT_EQ(texto("SELECT COUNT(*) FROM RM"), "1");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM RMITEM"), "2");
    EXPECT_EQ(texto("SELECT FK_LOCALESTOQUEDESTINO FROM RM"), "10");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM LOGTABLE WHERE TABLENAME = 'RM'"), "1");
    EXPECT_TRUE(tela.Memo->toPlainText().contains(QStringLiteral("1 RMs Importadas com sucesso."))) << tela.Memo->toPlainText().toStdString();
    EXPECT_EQ(caixas.Texts(), QStringList());
    tela.hide();
}

} // namespace
