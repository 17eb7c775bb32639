// Label models kept in the configuration table and in "etq" files: the
// defaults as stored, the thermal fields kept only for thermal paper, the
// key's case, the exchange files and the model list.
#include "etiqueta.h"

#include "config.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class EtiquetaModeloTest : public ::testing::Test {
protected:
    // The stored text of a parameter of a configuration.
    static std::string Armazenado(const QString& chave, const QString& parametro)
    {
        // Loads the configuration afresh, so the value returned is the stored text and not a field
        // of a live object.
        TConfig config(chave);
        config.Load();
        return config.GetValue(parametro).toString().toStdString();
    }
    static QString Arquivo(const char* nome) { return QDir(TKxTestDatabase::WorkDir()).filePath(QString::fromLatin1(nome)); }
    // Counts the rows of RIRERERERO for the key in capitals, so a key given in any case counts the
    // same row.
    static int Linhas(const QString& chave)
    {
        return int(kxsql::Select(GetDefaultConnection(), "SELECT 1 FROM RIRERERERO WHERE PK_CONFIG = :K",
                                 {{"K", chave.toUpper()}})
                       .size());
    }

    TKxTestDatabase m_db;
};

TEST_F(EtiquetaModeloTest, ModeloNovoGravaOsPadroes)
{
    // A model saved with nothing set stores its defaults, with decimals written using a comma, as
    // in "2,54".
    TEtiqueta("ETQ_CONFIG_PADRAO").Save();
    const struct {
        const char* parametro;
        const char* valor;
    } casos[] = {{"AlturaEtiqueta", "2,54"},       {"NumeroEtiquetaPagina", "30"}, {"NumeroColunaPagina", "3"},
                 {"LarguraEntreColunas", "0,31"},  {"MargemSuperior", "1,27"},     {"MargemInferior", "1,27"},
                 {"MargemEsquerda", "0,48"},       {"MargemDireita", "0,48"},      {"LarguraPagina", "0"},
                 {"AlturaPagina", "0"},            {"TamanhoPapel", "PERSONALIZADO"}, {"OrientacaoPapel", "RETRATO"},
                 {"OrdemDeImpressao", "CL"},       {"fonteEtiqueta", "MS Sans Serif"}, {"tamanhoFonteEtiqueta", "8"},
                 {"LayoutZebra", ""},              {"PortaImpressora", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametro);
        EXPECT_EQ(Armazenado("ETQ_CONFIG_PADRAO", QString::fromLatin1(c.parametro)), c.valor);
    }
    TEtiqueta lido("ETQ_CONFIG_PADRAO");
    // The fields are zeroed before Load, so each check shows that the stored value was parsed
    // back, for example "2,54" into 2.54.
    lido.AlturaEtiqueta = 0;
    lido.tamanhoFonteEtiqueta = 0;
    lido.Load();
    EXPECT_DOUBLE_EQ(lido.AlturaEtiqueta, 2.54);
    EXPECT_EQ(lido.NumeroEtiquetaPagina, 30);
    EXPECT_EQ(lido.tamanhoFonteEtiqueta, 8);
}

TEST_F(EtiquetaModeloTest, CamposTermicosSoParaPapelTermico)
{
    struct Caso {
        const char* papel;
        const char* layout;
    } casos[] = {{"A4", ""}, {"TERMICA (zebra)", "^XA<%CodBarra%>^XZ"}, {"termica (zebra)", ""}};
    // Only a paper named exactly "TERMICA (zebra)" keeps the Zebra layout and the port. The
    // lower-case name and A4 both lose them, so the name match is case-sensitive.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.papel);
        TEtiqueta modelo("ETQ_CONFIG_ROLO");
        modelo.TamanhoPapel = QString::fromLatin1(c.papel);
        modelo.LayoutZebra = QStringLiteral("^XA<%CodBarra%>^XZ");
        modelo.PortaImpressora = QStringLiteral("COM2");
        modelo.Save();
        TEtiqueta lido("ETQ_CONFIG_ROLO");
        lido.Load();
        EXPECT_EQ(lido.LayoutZebra.toStdString(), c.layout);
        // Saved again as read: what a model not thermal never read is gone.
        lido.Save();
        EXPECT_EQ(Armazenado("ETQ_CONFIG_ROLO", "LayoutZebra"), c.layout);
        // The port is kept exactly when the layout is, so it is either "COM2" or empty.
        EXPECT_EQ(Armazenado("ETQ_CONFIG_ROLO", "PortaImpressora"), *c.layout ? "COM2" : "");
    }
}

TEST_F(EtiquetaModeloTest, ChaveSemDistincaoDeCaixa)
{
    // The model is saved with a lower-case name part and loaded with capitals, and only one row
    // exists for it.
    TEtiqueta modelo("ETQ_CONFIG_correio");
    modelo.NumeroColunaPagina = 2;
    modelo.Save();
    TEtiqueta lido("ETQ_CONFIG_CORREIO");
    lido.Load();
    EXPECT_EQ(lido.NumeroColunaPagina, 2);
    EXPECT_EQ(Linhas("ETQ_CONFIG_CORREIO"), 1);
}

TEST_F(EtiquetaModeloTest, ArquivoEtqLevaOModeloParaOutroNome)
{
    TEtiqueta modelo("ETQ_CONFIG_ORIGEM");
    modelo.TamanhoPapel = QStringLiteral("A4");
    modelo.MargemEsquerda = 0.75;
    modelo.fonteEtiqueta = QStringLiteral("Arial Narrow");
    modelo.Save();
    const QString arquivo = Arquivo("origem.etq");
    QFile::remove(arquivo);
    // A fresh object does the export, so the file comes from the stored row and not from modelo's
    // fields.
    TEtiqueta("ETQ_CONFIG_ORIGEM").ExportToFile(arquivo);
    TEtiqueta copia("ETQ_CONFIG_COPIA");
    copia.ImportFromFile(arquivo);
    TEtiqueta lido("ETQ_CONFIG_COPIA");
    lido.Load();
    EXPECT_EQ(lido.TamanhoPapel, "A4");
    EXPECT_DOUBLE_EQ(lido.MargemEsquerda, 0.75);
    EXPECT_EQ(lido.fonteEtiqueta, "Arial Narrow");

    // A file that lacks a parameter is refused by name and stores nothing.
    TGRXMLReader falho;
    // The reader holds only TamanhoPapel, so the import is refused, and the message names
    // AlturaEtiqueta.
    falho.SetActive(true);
    falho.ForceProp("TamanhoPapel")->SetTypedValue("String", "A4");
    const QString incompleto = Arquivo("incompleto.etq");
    falho.SaveToFile(incompleto);
    try {
        TEtiqueta("ETQ_CONFIG_NOVO").ImportFromFile(incompleto);
        FAIL() << "importou um arquivo incompleto";
    } catch (const EKxError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), TConfig::MissingParameterMessage("AlturaEtiqueta"));
    }
    // No row is written for the new key when the import fails.
    EXPECT_EQ(Linhas("ETQ_CONFIG_NOVO"), 0);
    // Exporting a model that is not stored is refused the same way.
    EXPECT_THROW(TEtiqueta("ETQ_CONFIG_NENHUM").ExportToFile(Arquivo("nenhum.etq")), EKxError);
}

TEST_F(EtiquetaModeloTest, ListaEExcluiPelaChaveLigada)
{
    TEtiqueta("ETQ_CONFIG_B").Save();
    // The quote in the name checks that listing and deleting treat it as data.
    TEtiqueta("ETQ_CONFIG_A'X").Save();
    TEtiqueta("ETQXCONFIGXC").Save();  // "_" is no wildcard for the list
    // Names come back without the prefix and sorted, so "A'X" comes before "B".
    std::unique_ptr<TKxDataSet> lista = TEtiquetaFacade::ListConfigs(TEtiqueta::Prefixo);
    QStringList nomes;
    for (lista->First(); !lista->Eof(); lista->Next())
        nomes << lista->FieldByName("NOME")->AsString().trimmed();
    EXPECT_EQ(nomes, (QStringList{"A'X", "B"}));
    // Only the named row is removed; "B" stays, and Modelos lists it alone.
    TEtiquetaFacade::DeleteConfig("ETQ_CONFIG_A'X");
    EXPECT_EQ(Linhas("ETQ_CONFIG_A'X"), 0);
    EXPECT_EQ(Linhas("ETQ_CONFIG_B"), 1);
    EXPECT_EQ(TEtiquetaDAO::Modelos(), QStringList{"B"});
}

}  // namespace
