// The title import screen offscreen: a file of three lines (one blank) is
// read line by line and each line's result logged with its number.
#include "frmimportatitulosnnf.h"

#include "kxcp1252.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImportaTitulosTela, CadaLinhaLogadaComSeuNumero)
{
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxTestDatabase db;
    RunTimeSession()->SetCompany(1);
    db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, REFERENCIA) VALUES (200, 'FORN', '1', 'F200')",
                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                "VALUES (1, 1, '1', 'CAIXA')",
                "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = 1, FK_INDICE = 'R$' WHERE PK_PREFERENCIA = 1"});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("titulos.txt"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written in Windows-1252 bytes, so "MANUTENÇÃO" coming back from FINCPAG
        // shows that the screen decodes that encoding.
        f.write(KxCp1252Encode(QStringLiteral("20;10/03/2026;5,5;1;F999;01/03/2026;D;NULL;X;P1;NULL;03/2026\r\n"
                                              "\r\n"
                                              "20;10/03/2026;5,5;1;F200;01/03/2026;MANUTENÇÃO;NULL;X;P1;NULL;03/2026\r\n")));
    }
    TFrmImportaTitulosNNF tela;
    tela.CreateForm();
    tela.edtArquivo->setText(caminho);
    // rbPagar picks payables, which is why the stored row is looked for in FINCPAG.
    tela.rbPagar->setChecked(true);
    TKxScriptedMessageSink mensagens;
    tela.Processa();
    const QStringList log = tela.memLog->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(log.size(), 4) << tela.memLog->toPlainText().toStdString();
    EXPECT_EQ(log.at(0), QStringLiteral("Iniciando processo..."));
    EXPECT_EQ(log.at(1), QStringLiteral("Linha: 1 - Fornecedor não encontrado por referência na base do Kova"));
    EXPECT_TRUE(log.at(2).startsWith(QStringLiteral("Linha: 3 - Integração realizada com sucesso em: ")))
        << log.at(2).toStdString();
    EXPECT_EQ(log.at(3), QStringLiteral("Processo Finalizado..."));
    EXPECT_EQ(kxsql::Text(kxsql::Select(db.Connection(), QStringLiteral("SELECT DESCRICAO FROM FINCPAG")).value(0).value(0)),
              QStringLiteral("MANUTENÇÃO"));
    EXPECT_EQ(mensagens.Count(), 0);
}

} // namespace
