// The label data editors offscreen: fields moved between the lists with one
// address and one bar code at most, compound fields, captions, the kept
// bar-code type, and the list's new, delete, export and import.
#include "frmetiquetadata.h"

#include "etiqueta.h"
#include "etiquetadata.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

std::string Itens(const QListWidget* lista)
{
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->item(i)->text();
    return itens.join(',').toStdString();
}

TEST(EtiquetaDataMoveTest, UmEnderecoEUmaBarraNoMaximo)
{
    struct Caso {
        const char* origem;
        const char* destino;
        bool todos;
        QList<int> linhas;
        const char* origemDepois;
        const char* destinoDepois;
    } casos[] = {
        {"Endereço-Entrega,Nome", "Endereço-Comercial", false, {0, 1}, "Endereço-Entrega", "Endereço-Comercial,Nome"},
        {"Nome,Cep,Bairro", "", true, {}, "", "Bairro,Cep,Nome"},
        {"Código-Barra-Código,Código-Barra-Produto", "", true, {}, "Código-Barra-Código", "Código-Barra-Produto"},
        {"Municipio+Estado,Nome", "", false, {0}, "Nome", "Municipio,Estado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        QStringList origem = QString::fromUtf8(c.origem).split(',', Qt::SkipEmptyParts);
        QStringList destino = QString::fromUtf8(c.destino).split(',', Qt::SkipEmptyParts);
        TEtiquetaData::MoveFields(origem, destino, c.todos, c.linhas);
        EXPECT_EQ(origem.join(',').toStdString(), c.origemDepois);
        EXPECT_EQ(destino.join(',').toStdString(), c.destinoDepois);
    }
}

class EtiquetaDataTelaTest : public ::testing::Test {
protected:
    void SetUp() override { TEtiqueta(TEtiqueta::Prefixo + "A4").Save(); }
    TKxTestDatabase m_db;
};

TEST_F(EtiquetaDataTelaTest, NovaConfiguracaoComAgrupamentoELegenda)
{
    const QString chave = TEtiquetaData::Chave("correio", "Cliente");
    {
        TFrmEtiquetaData tela;
        tela.CreateForm();
        tela.Prepara(chave, "NOVO", "Cliente");
        EXPECT_EQ(tela.lbColunasDisponivel->count(), 11);
        // Nome to the printed list, then Municipio+Estado grouped.
        tela.lbColunasDisponivel->setCurrentRow(0);
        tela.Move(true, false);
        for (const char* campo : {"Municipio", "Estado"}) {
            tela.lbColunasDisponivel->setCurrentItem(
                tela.lbColunasDisponivel->findItems(QString::fromLatin1(campo), Qt::MatchExactly).value(0));
            tela.SpeedButton5Click();
        }
        EXPECT_EQ(tela.EditAgrupaColuna->text(), "Municipio+Estado");
        tela.SpeedButton6Click();
        EXPECT_EQ(Itens(tela.lbColunasSelecionado), "Nome,Municipio+Estado");
        // Down on the last changes nothing; a caption for the first is kept.
        tela.lbColunasSelecionado->setCurrentRow(1);
        tela.SpeedButton4Click();
        EXPECT_EQ(Itens(tela.lbColunasSelecionado), "Nome,Municipio+Estado");
        tela.lbColunasSelecionado->setCurrentRow(0);
        tela.KxEditLabel->setText("Sr(a).");
        // Without a model nothing is stored.
        EXPECT_THROW(tela.Grava(), EKxError);
        tela.KxCBModeloEtiqueta->setCurrentText("A4");
        tela.Grava();
    }
    TEtiquetaData lido(chave);
    lido.Load();
    EXPECT_EQ(lido.Colunas.toStdString(), "nome,municipio+estado");
    ASSERT_EQ(lido.Legendas.size(), 1);
    EXPECT_EQ(lido.Legendas[0].label.toStdString(), "Sr(a).");
    EXPECT_EQ(lido.ModeloEtiqueta.toStdString(), "A4");
}

TEST_F(EtiquetaDataTelaTest, EdicaoMantemOTipoDeBarraEListaExclui)
{
    const QString chave = TEtiquetaData::Chave("gondola", "Produto");
    TEtiquetaData dados(chave);
    dados.TipoEtiqueta = "Produto";
    dados.ModeloEtiqueta = "A4";
    dados.Colunas = "Codigo,CodigoBarraCodigo";
    dados.TipoCodigoBarra = "CODE128";
    dados.Save();
    {
        TFrmEtiquetaData tela;
        tela.CreateForm();
        tela.Prepara(chave, "EDITAR", QString());
        EXPECT_EQ(Itens(tela.lbColunasSelecionado), "Código,Código-Barra-Código");
        tela.Grava();
    }
    TEtiquetaData lido(chave);
    lido.Load();
    EXPECT_EQ(lido.TipoCodigoBarra.toStdString(), "CODE128");

    TFrmEtiquetaDataNNF lista;
    QStringList editados;
    lista.PerguntaNome = [] { return QStringLiteral("correio"); };
    lista.EscolheTipo = [] { return QStringLiteral("Vendedor"); };
    lista.Edita = [&editados](const QString& c, const QString& modo, const QString& tipo) {
        editados << c + " " + modo + " " + tipo;
    };
    lista.CreateForm();
    EXPECT_EQ(lista.Lista()->RecordCount(), 1);
    lista.btNovoClick();
    EXPECT_EQ(editados, QStringList{"EQT_DATA_01CORREIO(Vendedor) NOVO Vendedor"});
    lista.btExcluirClick();
    EXPECT_EQ(lista.Lista()->RecordCount(), 0);
}

// A configuration exported and imported under another name keeps its type
// (read from the file) and its fields; a file naming no type stores nothing.
TEST_F(EtiquetaDataTelaTest, ExportaEImportaComOTipoDoArquivo)
{
    TEtiquetaData dados(TEtiquetaData::Chave("gondola", "Produto"));
    dados.TipoEtiqueta = "Produto";
    dados.ModeloEtiqueta = "A4";
    dados.Colunas = "Codigo,CodigoBarraCodigo";
    dados.TipoCodigoBarra = "CODE128";
    dados.Save();

    TFrmEtiquetaDataNNF lista;
    lista.CreateForm();
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath("dados.etq");
    QFile::remove(arquivo);
    QString proposto;
    lista.ArquivoExportar = [&](const QString& nome) {
        proposto = nome;
        return arquivo;
    };
    lista.btExportarClick();
    EXPECT_EQ(proposto.toStdString(), "GONDOLA(PRODUTO)");
    ASSERT_TRUE(QFile::exists(arquivo));
    {
        TKxScriptedMessageSink caixas;
        caixas.Answer(IDNO);
        lista.btExportarClick();
        EXPECT_EQ(caixas.Texts(), QStringList{"Arquivo já existe, sobrepor?"});
    }

    lista.ArquivoImportar = [&arquivo] { return arquivo; };
    lista.PerguntaNomeImportado = [] { return QStringLiteral("prateleira"); };
    lista.btImportarClick();
    EXPECT_EQ(lista.Lista()->RecordCount(), 2);
    TEtiquetaData lido(TEtiquetaData::Chave("prateleira", "Produto"));
    lido.Load();
    EXPECT_EQ(lido.TipoEtiqueta.toStdString(), "Produto");
    EXPECT_EQ(lido.Colunas.toStdString(), "Codigo,CodigoBarraCodigo");
    EXPECT_EQ(lido.TipoCodigoBarra.toStdString(), "CODE128");

    // A file whose type is not one of the label types.
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    QByteArray conteudo = texto.readAll();
    texto.close();
    ASSERT_TRUE(conteudo.contains("Produto"));
    conteudo.replace("Produto", "Balcao");
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    texto.write(conteudo);
    texto.close();
    lista.PerguntaNomeImportado = [] { return QStringLiteral("balcao"); };
    try {
        lista.btImportarClick();
        ADD_FAILURE() << "a file of no label type was imported";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith("-O arquivo \"dados.etq\"")) << e.Message().toStdString();
    }
    EXPECT_EQ(lista.Lista()->RecordCount(), 2);
}

}  // namespace
