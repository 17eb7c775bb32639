// The label model editors offscreen: a new model saved at once, the paper
// choices, a number that is not one, and the list's buttons with their
// questions answered by script.
#include "frmmodeloetiqueta.h"
#include "frmmodeloetiquetannf.h"

#include "config.h"
#include "etiqueta.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

std::string Armazenado(const QString& chave, const char* parametro)
{
    TConfig config(chave);
    config.Load();
    return config.GetValue(QString::fromLatin1(parametro)).toString().toStdString();
}

class ModeloEtiquetaTelaTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(ModeloEtiquetaTelaTest, ModeloNovoPapelEGravacao)
{
    {
        TfrmModeloEtiqueta tela;
        tela.Chave = "ETQ_CONFIG_NOVO";
        tela.Modo = "NOVO";
        tela.CreateForm();
        tela.CarregaModelo();
        EXPECT_EQ(tela.kxcbTamanhoPapel->currentText(), "PERSONALIZADO");
        EXPECT_TRUE(tela.kxleLarguraPagina->isEnabled());
        EXPECT_TRUE(tela.gbTermica->isHidden());
        tela.GravaModelo();
    }
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "AlturaEtiqueta"), "2,54");
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "TamanhoPapel"), "PERSONALIZADO");
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "LarguraPagina"), "0");
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "OrdemDeImpressao"), "CL");

    TfrmModeloEtiqueta tela;
    tela.Chave = "ETQ_CONFIG_NOVO";
    tela.Modo = "EDITAR";
    tela.CreateForm();
    tela.CarregaModelo();
    // The sizes typed stay, disabled, when A4 is chosen.
    tela.kxleLarguraPagina->setText("21,5");
    tela.kxcbTamanhoPapel->setCurrentText("A4");
    EXPECT_FALSE(tela.kxleLarguraPagina->isEnabled());
    tela.rbPaisagem->setChecked(true);
    tela.rbLinhaColuna->setChecked(true);
    tela.GravaModelo();
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "LarguraPagina"), "21,5");
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "OrientacaoPapel"), "PAISAGEM");
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "OrdemDeImpressao"), "LC");

    // The thermal paper shows its group; a count that is no integer stores nothing.
    tela.kxcbTamanhoPapel->setCurrentText("TERMICA (zebra)");
    EXPECT_FALSE(tela.gbTermica->isHidden());
    tela.MemoTermica->setPlainText("^XA<%CodBarra%>^XZ");
    tela.kxleNumeroColunaPorPagina->setText("3,5");
    EXPECT_THROW(tela.GravaModelo(), EKxError);
    EXPECT_EQ(Armazenado("ETQ_CONFIG_NOVO", "TamanhoPapel"), "A4");
}

TEST_F(ModeloEtiquetaTelaTest, BotoesDaListaDeModelos)
{
    TEtiqueta("ETQ_CONFIG_EXISTE").Save();
    TFrmModeloEtiquetaNNF tela;
    QStringList editados;
    QString nome;
    tela.PerguntaNome = [&nome] { return nome; };
    tela.Edita = [&editados](const QString& chave, const QString& modo) {
        editados << chave + " " + modo;
        TEtiqueta(chave).Save();
    };
    tela.CreateForm();
    ASSERT_EQ(tela.Lista()->RecordCount(), 1);

    nome = "etiqueta nova";
    tela.btNovoClick();
    EXPECT_EQ(editados, QStringList{"ETQ_CONFIG_ETIQUETA NOVA NOVO"});
    EXPECT_EQ(tela.Lista()->RecordCount(), 2);
    // A name in use is refused, not overwritten with the defaults.
    nome = "existe";
    EXPECT_THROW(tela.btNovoClick(), EKxError);
    EXPECT_EQ(editados.size(), 1);

    // Export over an existing file asks; import under a new name.
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath("modelo.etq");
    QFile::remove(arquivo);
    tela.ArquivoExportar = [&arquivo](const QString&) { return arquivo; };
    tela.Lista()->First();
    tela.btExportarClick();
    ASSERT_TRUE(QFile::exists(arquivo));
    {
        TKxScriptedMessageSink caixas;
        caixas.Answer(IDNO);
        tela.btExportarClick();
        EXPECT_EQ(caixas.Texts(), QStringList{"Arquivo já existe, sobrepor?"});
    }
    tela.ArquivoImportar = [&arquivo] { return arquivo; };
    nome = "copia";
    tela.btImportarClick();
    EXPECT_EQ(tela.Lista()->RecordCount(), 3);

    // Deleting asks nothing.
    TKxScriptedMessageSink caixas;
    tela.Lista()->First();
    tela.btExcluirClick();
    EXPECT_TRUE(caixas.Texts().isEmpty());
    EXPECT_EQ(tela.Lista()->RecordCount(), 2);
}

}  // namespace
