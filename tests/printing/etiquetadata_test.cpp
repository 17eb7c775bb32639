// Label data configurations: kept and read back, the two vocabularies and
// their translation, the fields still free, the layout positions, the
// captions' comma list, and the list and removal of configurations.
#include "etiquetadata.h"

#include "config.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that gtest prints both sides of a failed comparison as readable text.
std::string S(const QString& texto) { return texto.toStdString(); }

// Builds a configuration keyed "correio"/"Cliente" with only the type and columns set, for tests
// that need no saved model.
TEtiquetaData Cliente(const QString& colunas)
{
    TEtiquetaData dados(TEtiquetaData::Chave("correio", "Cliente"));
    dados.TipoEtiqueta = QStringLiteral("Cliente");
    dados.Colunas = colunas;
    return dados;
}

TEST(EtiquetaDataTest, TraducaoEntreVocabularios)
{
    struct Caso {
        const char* tipo;
        const char* colunas;
        const char* exibicao;
    } casos[] = {
        {"Cliente", "nome,municipio+estado", "Nome,Municipio+Estado"},
        {"Cliente", "ENDERECOENTREGANOTA,LogoMarca", "Endereço-EntregaNota,LogoMarca"},
        {"Vendedor", "endereco,cep", "Endereço,Cep"},
        {"Produto", "Codigo+Descricao,CodigoBarraCodigo", "Código+Descrição,Código-Barra-Código"},
    };
    // Each case is checked in both directions. TranslateFields with true maps stored names to
    // display names; it matches regardless of case, as "ENDERECOENTREGANOTA" shows, and it
    // translates each side of a "+" pair. SetColunas then takes the display names back, and
    // GetColunasDisplay must return the same text.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colunas);
        TEtiquetaData dados;
        dados.TipoEtiqueta = QString::fromLatin1(c.tipo);
        EXPECT_EQ(S(dados.TranslateFields(QString::fromLatin1(c.colunas), true)), c.exibicao);
        dados.SetColunas(QString::fromUtf8(c.exibicao));
        EXPECT_EQ(S(dados.GetColunasDisplay()), c.exibicao);
    }
    // A name outside the type's vocabulary is refused by name.
    TEtiquetaData transportadora;
    transportadora.TipoEtiqueta = QStringLiteral("Transportadora");
    transportadora.Colunas = QStringLiteral("nome,enderecoEntregaNota");
    // The try block checks the message text and not just the exception type. FAIL ends the test if
    // ValidaColunas returns normally.
    try {
        transportadora.ValidaColunas();
        FAIL() << "aceitou um campo de outro tipo";
    } catch (const EKxError& e) {
        EXPECT_EQ(S(QString::fromUtf8(e.what())),
                  "-O campo \"enderecoEntregaNota\" não pertence às etiquetas do tipo Transportadora.");
    }
    // A column holding a space and SQL words is not a field name, so it is refused.
    EXPECT_THROW(Cliente("nome,nome from x").ValidaColunas(), EKxError);
}

TEST(EtiquetaDataTest, CamposLivresEColunasImpressas)
{
    const TEtiquetaData dados = Cliente("nome,municipio+estado");
    // The free list leaves out nome and the municipio+estado pair, because the columns already
    // hold them.
    EXPECT_EQ(S(dados.AvailableFields().join(',')),
              "Endereço-Comercial,Endereço-Faturamento,Endereço-Entrega,Endereço-Cobrança,Endereço-EntregaNota,"
              "Bairro,Cep,Contato");
    // The print names drop the "+", so "municipio+estado" prints as the single field
    // "municipioestado".
    EXPECT_EQ(S(dados.PrintFields()), "nome,municipioestado");
    EXPECT_EQ(S(TEtiquetaData::TypeCode("Produto")), "02");
    EXPECT_EQ(S(TEtiquetaData::TypeCode("Vendedor")), "01");
    EXPECT_EQ(S(TEtiquetaData::TypeCode("Outro")), "");
    EXPECT_NE(TEtiquetaData::Chave("correio", "Cliente"), TEtiquetaData::Chave("correio", "Vendedor"));
    // The key joins "EQT_DATA_", the type code "01", the name in capitals and the type in
    // parentheses. Two types that share one name therefore get two keys.
    EXPECT_EQ(S(TEtiquetaData::Chave("correio", "Cliente")), "EQT_DATA_01CORREIO(Cliente)");
}

TEST(EtiquetaDataTest, PosicaoNoLayout)
{
    const QString posicoes = QStringLiteral(
        "LBLnome#linha=010coluna=002,LBLCodigoBarraCodigo#linha=040coluna=002altura=030largura=140,"
        "LBLmunicipio+estado#linha=1024coluna=1366");
    struct Caso {
        const char* campo;
        const char* linha;
        const char* coluna;
        const char* largura;
        const char* altura;
    } casos[] = {
        {"NOME", "010", "002", "", ""},
        {"CodigoBarraCodigo", "040", "002", "140", "030"},
        // Four digits are read whole.
        {"municipio+estado", "1024", "1366", "", ""},
        {"cep", "", "", "", ""},
    };
    // Each entry is "LBL" plus the field name, then "#" and the linha, coluna, altura and largura
    // values. The lookup matches "NOME" to LBLnome regardless of case and fills width and height
    // only when they are present. For a field with no entry, such as "cep", it leaves every part
    // empty.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        TRetPosicaoLayOut r;
        TEtiquetaData::FindLayoutPosition(posicoes, QString::fromLatin1(c.campo), r);
        EXPECT_EQ(S(r.Linha), c.linha);
        EXPECT_EQ(S(r.Coluna), c.coluna);
        EXPECT_EQ(S(r.Largura), c.largura);
        EXPECT_EQ(S(r.Altura), c.altura);
    }
}

TEST(EtiquetaDataTest, LegendasNaListaComAspas)
{
    TEtiquetaData dados;
    dados.Legendas = {{"Nome", "Sr(a)."}, {"Municipio+Estado", "Cidade, UF"}, {"Cep", "CEP \"X\""}};
    // Each caption is written as field@label. Entries that hold a comma or a quote are wrapped in
    // quotes with inner quotes doubled, while "Nome@Sr(a)." needs no quotes. Reading the text back
    // must keep "Cidade, UF" whole and undouble the quotes.
    const QString texto = dados.CaptionsToText();
    EXPECT_EQ(S(texto), "Nome@Sr(a).,\"Municipio+Estado@Cidade, UF\",\"Cep@CEP \"\"X\"\"\"");
    TEtiquetaData lido;
    lido.CaptionsFromText(texto);
    ASSERT_EQ(lido.Legendas.size(), 3);
    EXPECT_EQ(S(lido.Legendas[1].campo), "Municipio+Estado");
    EXPECT_EQ(S(lido.Legendas[1].label), "Cidade, UF");
    EXPECT_EQ(S(lido.Legendas[2].label), "CEP \"X\"");
}

class EtiquetaDataBancoTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(EtiquetaDataBancoTest, GravaLeExportaEExclui)
{
    // Saved under "correio" and loaded under "CORREIO", which shows that the name part of the key
    // is in capitals either way.
    TEtiquetaData dados = Cliente("nome,municipio+estado");
    dados.ModeloEtiqueta = QStringLiteral("PIMACO 6180");
    dados.Legendas = {{"Municipio+Estado", "Cidade UF"}};
    dados.PosicaoLayOut = QStringLiteral("LBLnome#linha=010coluna=002");
    dados.TipoCodigoBarra = QStringLiteral("CODE128");
    dados.Save();
    TEtiquetaData lido(TEtiquetaData::Chave("CORREIO", "Cliente"));
    lido.Load();
    EXPECT_EQ(S(lido.TipoEtiqueta), "Cliente");
    EXPECT_EQ(S(lido.ModeloEtiqueta), "PIMACO 6180");
    EXPECT_EQ(S(lido.Colunas), "nome,municipio+estado");
    ASSERT_EQ(lido.Legendas.size(), 1);
    EXPECT_EQ(S(lido.Legendas[0].label), "Cidade UF");
    EXPECT_EQ(S(lido.TipoCodigoBarra), "CODE128");

    // Without the two optional parameters it loads with both empty.
    {
        // TConfig writes only four parameters and leaves PosicaoLayOut and TipoCodigoBarra unset.
        // The ternary gives TipoEtiqueta "Vendedor" and gives the other three "nome".
        TConfig antiga(TEtiquetaData::Chave("antiga", "Vendedor"));
        antiga.Load();
        for (const char* p : {"TipoEtiqueta", "ModeloEtiqueta", "Colunas", "label"})
            antiga.SetValue(QString::fromLatin1(p), "string", QString::fromLatin1(*p == 'T' ? "Vendedor" : "nome"));
        antiga.Save();
    }
    TEtiquetaData antiga(TEtiquetaData::Chave("antiga", "Vendedor"));
    // The "x" shows that Load clears an optional field that is missing, rather than keeping the
    // old value.
    antiga.PosicaoLayOut = QStringLiteral("x");
    antiga.Load();
    EXPECT_TRUE(antiga.PosicaoLayOut.isEmpty());
    EXPECT_TRUE(antiga.TipoCodigoBarra.isEmpty());

    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath("correio.etq");
    QFile::remove(arquivo);
    // Export writes the loaded parameters to a file. Importing under another key saves them there,
    // so a fresh load of "copia" sees the columns.
    lido.ExportToFile(arquivo);
    TEtiquetaData copia(TEtiquetaData::Chave("copia", "Cliente"));
    copia.ImportFromFile(arquivo);
    TEtiquetaData relido(TEtiquetaData::Chave("copia", "Cliente"));
    relido.Load();
    EXPECT_EQ(S(relido.Colunas), "nome,municipio+estado");

    // Every type with its name, and the person types alone.
    std::unique_ptr<TKxDataSet> todas = TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo, true);
    QStringList nomes;
    for (todas->First(); !todas->Eof(); todas->Next())
        nomes << todas->FieldByName("NOME")->AsString().trimmed();
    EXPECT_EQ(S(nomes.join(',')), "ANTIGA(VENDEDOR),COPIA(CLIENTE),CORREIO(CLIENTE)");
    EXPECT_EQ(TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo + "02", false)->RecordCount(), 0);

    TEtiquetaDataFacade::DeleteConfig(TEtiquetaData::Chave("copia", "Cliente"));
    // After the delete, antiga and correio remain, and both have type code 01.
    EXPECT_EQ(TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo + "01", false)->RecordCount(), 2);
    // A configuration lacking a required parameter is refused by name.
    TEtiquetaData nenhuma(TEtiquetaData::Chave("copia", "Cliente"));
    try {
        // The deleted key has no stored parameters, and the message is the one TConfig builds for
        // ModeloEtiqueta.
        nenhuma.Load();
        FAIL() << "leu uma configuração excluída";
    } catch (const EKxError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), TConfig::MissingParameterMessage("ModeloEtiqueta"));
    }
}

}  // namespace
