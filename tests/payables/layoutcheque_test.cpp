// Cheque layouts: the printer settings at the XML's root, the key a saved row
// takes, and the layout file written and read back.
#include "layoutcheque.h"

#include "grxmlprop.h"
#include "grxmlreader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This is a minimal editor grid of 19 lines by 80 columns. It is used to check that AplicaConfig
// keeps the XML it is given.
const QString kGrade = QStringLiteral(
    "<ROOT><Page><Grid><Lines ValueType=\"Integer\" Value=\"19\"/><Column ValueType=\"Integer\" Value=\"80\"/>"
    "</Grid></Page></ROOT>");

TEST(LayoutCheque, ConfiguracaoVaiParaARaizEVoltaIgual)
{
    struct Caso {
        const char* nome;
        TConfigLayoutCheque config;
        const char* tipo;
    };
    const Caso casos[] = {
        {"matricial", {true, 3, 19.5, 70, 2, QStringLiteral("LPT1"), 0}, "M"},
        {"sem matricial grava J", {false, 1, 20, 72, 0, QStringLiteral("COM2"), 1}, "J"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The settings are written at the XML's root. TypePrinter becomes "M" when Matricial is
        // set and "J" otherwise, as the two cases expect.
        const QString xml = layoutcheque::AplicaConfig(kGrade, c.config);
        TGRXMLReader leitor;
        leitor.SetActive(true);
        leitor.SetXMLText(xml);
        ASSERT_NE(leitor.FindProp(QStringLiteral("TypePrinter")), nullptr);
        EXPECT_EQ(leitor.FindProp(QStringLiteral("TypePrinter"))->Value(), QString::fromLatin1(c.tipo));
        // The editor's grid is still there.
        ASSERT_NE(leitor.FindProp(QStringLiteral("Page.Grid.Lines")), nullptr);
        // Reading the same XML back must give every field as it was written.
        const TConfigLayoutCheque lido = layoutcheque::LeConfig(xml);
        EXPECT_EQ(lido.Matricial, c.config.Matricial);
        EXPECT_EQ(lido.ChequesPorPagina, c.config.ChequesPorPagina);
        EXPECT_DOUBLE_EQ(lido.AlturaCheque, c.config.AlturaCheque);
        EXPECT_DOUBLE_EQ(lido.LarguraCheque, c.config.LarguraCheque);
        EXPECT_DOUBLE_EQ(lido.LinhasMargem, c.config.LinhasMargem);
        EXPECT_EQ(lido.PortaCheque, c.config.PortaCheque);
        EXPECT_EQ(lido.ModeloImpressora, c.config.ModeloImpressora);
    }
    // Nothing stored reads as the empty settings.
    const TConfigLayoutCheque vazio = layoutcheque::LeConfig(QString());
    EXPECT_FALSE(vazio.Matricial);
    EXPECT_EQ(vazio.ChequesPorPagina, 0);
}

TEST(LayoutCheque, LinhaNovaTomaOIdDoDocumentoAEditadaMantemASua)
{
    // A new row (true) takes the document's id, and an edited row (false) keeps its own key.
    EXPECT_EQ(layoutcheque::ChaveAoGravar(true, QStringLiteral("{ARQUIVO}"), QStringLiteral("{DOC}")),
              QStringLiteral("{DOC}"));
    EXPECT_EQ(layoutcheque::ChaveAoGravar(false, QStringLiteral("{LINHA}"), QStringLiteral("{DOC}")),
              QStringLiteral("{LINHA}"));
}

TEST(LayoutCheque, ArquivoExportadoEImportadoTrazLinhaEConfiguracao)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The file lives in the temporary folder and is removed with it.
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("banco.ch"));
    TConfigLayoutCheque config;
    config.Matricial = true;
    config.ChequesPorPagina = 2;
    const QString xml = layoutcheque::AplicaConfig(kGrade, config);
    layoutcheque::Exporta(arquivo, xml, QString::fromUtf8("CHEQUE ITAÚ"), layoutcheque::kGrupo,
                          QStringLiteral("{1234}"));
    // Only the finished file is left in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("banco.ch")});
    // The file's XML is checked only when xmllint is installed, so the test still runs where it is
    // absent.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), arquivo});
        ASSERT_TRUE(lint.waitForFinished());
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
    // Importa brings back the description, group, key and layout XML written by Exporta. kGrupo
    // reads back as "CHEQUE".
    const TLayoutChequeArquivo lido = layoutcheque::Importa(arquivo);
    EXPECT_EQ(lido.Descricao, QString::fromUtf8("CHEQUE ITAÚ"));
    EXPECT_EQ(lido.Grupo, QStringLiteral("CHEQUE"));
    EXPECT_EQ(lido.Chave, QStringLiteral("{1234}"));
    // The printer settings travel inside the XML, so they survive the file round trip.
    const TConfigLayoutCheque config2 = layoutcheque::LeConfig(lido.Xml);
    EXPECT_TRUE(config2.Matricial);
    EXPECT_EQ(config2.ChequesPorPagina, 2);
    // A file of another row imported into an edited one leaves the row's key.
    EXPECT_EQ(layoutcheque::ChaveAoGravar(false, QStringLiteral("{LINHA}"), QStringLiteral("{DOC}")),
              QStringLiteral("{LINHA}"));
}

} // namespace
