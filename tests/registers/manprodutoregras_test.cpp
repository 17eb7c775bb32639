#include "manprodutoregras.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <memory>

namespace {

TKxDecimal D(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

// Product "EXISTE" with barcode 789 and group 1; a new product row open for insertion.
class ProdutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'GERAL') MATCHING (PK_GRUPOPROD)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CODIGOBARRA, DATACADASTRO, GRUPOINVENTARIO) "
            "VALUES ('EXISTE', 'EXISTENTE', 'EXISTENTE', '789', '2026-01-01', '1')",
        });
        NovoProduto();
    }
    void NovoProduto()
    {
        produto.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FATPRODUTO WHERE PK_PRODUTO = :P")));
        produto->SetParamByName(QStringLiteral("P"), QStringLiteral(" "));
        produto->Open();
        produto->Insert();
        Campo("PK_PRODUTO", "NOVO");
        Campo("DESCRICAORED", "PARAFUSO");
        Campo("DESCRICAO", "PARAFUSO SEXTAVADO");
        Campo("PRODUTOSERVICO", "P");
        Campo("FK_CLASFISCAL", "10");
        Campo("FK_UNIDADEESTOQUE", "UN");
        Campo("FK_UNIDADECOMPRA", "CX");
        Campo("FK_UNIDADEVENDA", "PC");
        Campo("GRUPOINVENTARIO", "3");
        Campo("FK_GRUPOPROD", "1");
        Campo("FORMABAIXA", "1");
        Campo("CST1DIGITO", "0");
    }
    void Campo(const char* nome, const char* valor)
    {
        TKxField* field = produto->FieldByName(QString::fromLatin1(nome));
        if (valor)
            field->SetAsString(QString::fromUtf8(valor));
        else
            field->SetValue(QVariant());
    }
    QString Valor(const char* nome) { return produto->FieldByName(QString::fromLatin1(nome))->AsString(); }
    std::optional<TFalhaProduto> Valida(bool inserindo = true, const QString& grupoOriginal = {},
                                        QStringList* avisos = nullptr)
    {
        return TManProdutoRegras::ValidaProduto(m_db.Connection(), produto.get(), inserindo, grupoOriginal, 1, avisos);
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TKxDataSet> produto;
};

TEST_F(ProdutoSaveTest, TheFirstFailingRuleNamesItsMessageTabAndField)
{
    struct Caso {
        const char* campo;
        const char* valor;
        const char* campoFalho;
        TAbaProduto aba;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"PK_PRODUTO", nullptr, "PK_PRODUTO", TAbaProduto::Informacoes, "O campo Codigo não pode estar em branco!"},
        {"PK_PRODUTO", "EXISTE", "PK_PRODUTO", TAbaProduto::Informacoes, "O Codigo EXISTE já existe!"},
        {"FK_CLASFISCAL", "0", "FK_CLASFISCAL", TAbaProduto::Fiscal,
         "O campo Classificação Fiscal não pode estar em branco!"},
        {"DESCRICAORED", "", "DESCRICAORED", TAbaProduto::Informacoes, "O campo Descrição não pode estar em branco!"},
        {"PRODUTOSERVICO", "", "PRODUTOSERVICO", TAbaProduto::Nenhuma, "O campo Tipo não pode estar em branco!"},
        {"FK_UNIDADEESTOQUE", "", "FK_UNIDADEESTOQUE", TAbaProduto::Informacoes,
         "O campo Unidade Fisica de Estoque não pode estar em branco!"},
        {"GRUPOINVENTARIO", "", "GRUPOINVENTARIO", TAbaProduto::Informacoes,
         "O campo Grupo inventário não pode estar em branco!"},
        {"FK_GRUPOPROD", "0", "FK_GRUPOPROD", TAbaProduto::Informacoes,
         "O campo Grupo de Produto não pode estar em branco!"},
        {"FORMABAIXA", "", "FORMABAIXA", TAbaProduto::Informacoes, "O campo Forma de Baixa não pode estar em branco!"},
        {"CST1DIGITO", "", "CST1DIGITO", TAbaProduto::Fiscal, "O campo Origem Mercadoria não pode estar em branco!"},
    };
    for (const Caso& caso : casos) {
        NovoProduto();
        Campo(caso.campo, caso.valor);
        const auto falha = Valida();
        ASSERT_TRUE(falha.has_value()) << caso.campo;
        EXPECT_EQ(falha->Campo, QString::fromLatin1(caso.campoFalho));
        EXPECT_EQ(falha->Aba, caso.aba) << caso.campo;
        EXPECT_EQ(falha->Texto, QString::fromUtf8(caso.mensagem));
    }
}

TEST_F(ProdutoSaveTest, UnitsAndLongDescriptionAreFilledAndTheInventoryGroupIsForProductsOnly)
{
    Campo("FK_UNIDADECOMPRA", "");
    Campo("FK_UNIDADEVENDA", nullptr);
    Campo("DESCRICAO", "");
    EXPECT_FALSE(Valida().has_value());
    EXPECT_EQ(Valor("FK_UNIDADECOMPRA"), QStringLiteral("UN"));
    EXPECT_EQ(Valor("FK_UNIDADEVENDA"), QStringLiteral("UN"));
    EXPECT_EQ(Valor("DESCRICAO"), QStringLiteral("PARAFUSO"));

    Campo("GRUPOINVENTARIO", "");
    Campo("PRODUTOSERVICO", "S");
    EXPECT_FALSE(Valida().has_value());
}

TEST_F(ProdutoSaveTest, ABarcodeInUseIsOnlyAWarning)
{
    Campo("CODIGOBARRA", "789");
    QStringList avisos;
    EXPECT_FALSE(Valida(true, {}, &avisos).has_value());
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("codigo de barras")));
}

TEST_F(ProdutoSaveTest, TheInventoryGroupIsKeptOnceTheProductHasAverageCostRows)
{
    produto->Cancel();
    produto->Close();
    produto->SetParamByName(QStringLiteral("P"), QStringLiteral("EXISTE"));
    produto->Open();
    produto->Edit();
    Campo("PRODUTOSERVICO", "P");
    Campo("FK_CLASFISCAL", "10");
    Campo("FK_UNIDADEESTOQUE", "UN");
    Campo("FK_GRUPOPROD", "1");
    Campo("FORMABAIXA", "1");
    Campo("CST1DIGITO", "0");
    Campo("GRUPOINVENTARIO", "6");
    // Never bought nor sold: the group may change.
    EXPECT_FALSE(Valida(false, QStringLiteral("1")).has_value());

    m_db.Execute({"INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, CUSTOMEDIOUNIT) "
                  "VALUES (1, 'EXISTE', 2, '2026-01-02', 1)"});
    // Rows of another company do not count.
    EXPECT_FALSE(Valida(false, QStringLiteral("1")).has_value());
    m_db.Execute({"INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, CUSTOMEDIOUNIT) "
                  "VALUES (2, 'EXISTE', 1, '2026-01-02', 1)"});
    const auto falha = Valida(false, QStringLiteral("1"));
    ASSERT_TRUE(falha.has_value());
    EXPECT_EQ(falha->Campo, QStringLiteral("GRUPOINVENTARIO"));
    EXPECT_TRUE(falha->Texto.startsWith(QStringLiteral("Não e permitido mudar o grupo de inventário")));
    EXPECT_EQ(Valor("GRUPOINVENTARIO"), QStringLiteral("1"));
}

class ProdutoRegrasDbTest : public ::testing::Test {
protected:
    void SetUp() override { RunTimeSession()->SetCompany(1); }
    void Produtos(const QStringList& codigos, const char* data = "2026-03-01")
    {
        QStringList sql;
        for (const QString& codigo : codigos)
            sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, DATACADASTRO) VALUES ('%1', '%1', '%2')")
                       .arg(codigo, QString::fromLatin1(data));
        m_db.Execute(sql);
    }
    TKxTestDatabase m_db;
};

TEST_F(ProdutoRegrasDbTest, TheAutomaticCodeStepsPastUsedNumbers)
{
    EXPECT_EQ(TManProdutoRegras::ProximoCodigo(m_db.Connection()), QString());
    Produtos({"5"}, "2026-01-01");
    EXPECT_EQ(TManProdutoRegras::ProximoCodigo(m_db.Connection()), QStringLiteral("6"));
    // "99" is the greatest by text on the latest date, and "100" already exists.
    Produtos({"99", "100"});
    EXPECT_EQ(TManProdutoRegras::ProximoCodigo(m_db.Connection()), QStringLiteral("101"));
    Produtos({"101"}, "2026-02-01");
    EXPECT_EQ(TManProdutoRegras::ProximoCodigo(m_db.Connection()), QStringLiteral("102"));
    Produtos({"A10"}, "2026-04-01");
    EXPECT_EQ(TManProdutoRegras::ProximoCodigo(m_db.Connection()), QString());
}

TEST_F(ProdutoRegrasDbTest, FilterCaptionsComeFromTheRegisteredKinds)
{
    m_db.Execute({"INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (1, '1', 'COR', 13)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (2, '2', 'AZUL', 14)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (3, '1', 'CLIENTE', 3)"});
    const QStringList legendas = TManProdutoRegras::LegendasFiltros(m_db.Connection());
    ASSERT_EQ(legendas.size(), 10);
    EXPECT_EQ(legendas[0], QStringLiteral("Filtro1"));
    EXPECT_EQ(legendas[2], QStringLiteral("COR"));
    EXPECT_EQ(legendas[3], QStringLiteral("Filtro4"));
    EXPECT_EQ(legendas[9], QStringLiteral("Filtro10"));
}

TEST(ProdutoEstruturaTest, QuantityFromWeightOrMeasures)
{
    using M = TManProdutoRegras::TMedidas;
    struct Caso {
        const char* nome;
        M componente;
        const char* pecas;
        M linha;
        std::optional<const char*> esperado;
        bool semMedidas;
    };
    const TKxDecimal z;
    const Caso casos[] = {
        {"peso 0,5 com 2 peças", {D("0.5"), z, z, z}, "2", {z, z, z, z}, "4", false},
        {"peso sem peças", {D("0.5"), z, z, z}, "0", {z, D("4"), D("3"), z}, std::nullopt, false},
        {"2x3 padrão, linha 4x3", {z, D("2"), D("3"), z}, "0", {z, D("4"), D("3"), z}, "2", false},
        {"2x3 padrão, linha 4x3, 5 peças", {z, D("2"), D("3"), z}, "5", {z, D("4"), D("3"), z}, "10", false},
        {"sem medidas padrão", {z, z, z, z}, "5", {z, D("4"), D("3"), z}, std::nullopt, true},
    };
    for (const Caso& caso : casos) {
        bool semMedidas = false;
        const auto quantidade =
            TManProdutoRegras::QuantidadePorMedidas(caso.componente, D(caso.pecas), caso.linha, &semMedidas);
        EXPECT_EQ(semMedidas, caso.semMedidas) << caso.nome;
        ASSERT_EQ(quantidade.has_value(), caso.esperado.has_value()) << caso.nome;
        if (quantidade)
            EXPECT_EQ(*quantidade, D(*caso.esperado)) << caso.nome;
    }
}

TEST(ProdutoEstruturaTest, RowAndTotalCostsAddTheLoss)
{
    EXPECT_EQ(TManProdutoRegras::CustoLinha(D("2.5"), D("4"), D("0")), D("10"));
    EXPECT_EQ(TManProdutoRegras::CustoLinha(D("2.5"), D("4"), D("10")), D("11"));
    const QVector<TLinhaEstrutura> linhas{{QStringLiteral("A"), D("2"), D("10"), D("5")},
                                          {QStringLiteral("B"), D("3"), D("0"), D("1.5")}};
    const auto medio = [](const QString& produto) { return produto == QLatin1String("A") ? D("4") : D("1"); };
    // Average cost: 4×2 + 10% = 8,8 and 1×3 = 3. Own cost: 5 + 10% = 5,5 and 1,5.
    EXPECT_EQ(TManProdutoRegras::CustoTotal(linhas, true, medio), D("11.8"));
    EXPECT_EQ(TManProdutoRegras::CustoTotal(linhas, false, medio), D("7"));
    EXPECT_TRUE(TManProdutoRegras::CustoTotal({}, true, medio).IsZero());
}

TEST_F(ProdutoRegrasDbTest, AComponentThatLeadsBackToTheProductIsACycle)
{
    Produtos({"A", "B", "C", "D"});
    m_db.Execute({"INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE) VALUES (1, 'A', 'B', 1)",
                  "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, QUANTIDADE) VALUES (2, 'B', 'C', 1)"});
    TKxConnection* c = m_db.Connection();
    EXPECT_FALSE(TManProdutoRegras::CicloEstrutura(c, QStringLiteral("A"), {QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_FALSE(TManProdutoRegras::CicloEstrutura(c, QStringLiteral("D"), {QStringLiteral("A")}));
    const auto proprio = TManProdutoRegras::CicloEstrutura(c, QStringLiteral("D"), {QStringLiteral("D")});
    ASSERT_TRUE(proprio);
    EXPECT_TRUE(proprio->startsWith(QLatin1Char('-')));
    const auto ciclo = TManProdutoRegras::CicloEstrutura(c, QStringLiteral("C"), {QStringLiteral("D"), QStringLiteral("A")});
    ASSERT_TRUE(ciclo);
    EXPECT_TRUE(ciclo->contains(QStringLiteral("componente A"))) << ciclo->toStdString();
}

TEST_F(ProdutoRegrasDbTest, TheDefaultPlaceIsAddedInTheCallersTransactionOnlyWhenTheCompanyHasOne)
{
    Produtos({"P1", "P2"});
    // A company without a stock place: the main one a new database ships goes.
    m_db.Execute({"DELETE FROM FATOPERFISICAADJ", "DELETE FROM FATLOCALESTOQUE"});
    TKxConnection* c = m_db.Connection();
    c->StartTransaction();
    EXPECT_FALSE(TManProdutoRegras::IncluiLocalPadrao(c, QStringLiteral("P1"), 1));
    c->Rollback();

    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (7, 'DEPOSITO', 1)",
                  "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'LOJA', 1)"});
    c->StartTransaction();
    EXPECT_TRUE(TManProdutoRegras::IncluiLocalPadrao(c, QStringLiteral("P1"), 1));
    // Only once: the product has a place now.
    EXPECT_FALSE(TManProdutoRegras::IncluiLocalPadrao(c, QStringLiteral("P1"), 1));
    c->Commit();
    const auto linhas = kxsql::Select(
        c, QStringLiteral("SELECT FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO, FK_EMPRESA FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'P1'"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Key(linhas[0][0]), 3);
    EXPECT_EQ(kxsql::Text(linhas[0][1]), QStringLiteral("1"));
    EXPECT_EQ(kxsql::Text(linhas[0][2]), QStringLiteral("1"));

    c->StartTransaction();
    EXPECT_TRUE(TManProdutoRegras::IncluiLocalPadrao(c, QStringLiteral("P2"), 1));
    c->Rollback();
    EXPECT_TRUE(kxsql::Select(c, QStringLiteral("SELECT 1 FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'P2'")).isEmpty());
}

TEST(ProdutoImagemTest, ThePictureFileStaysInsideTheFolder)
{
    struct Caso {
        const char* diretorio;
        const char* pasta;
    };
    const Caso pastas[] = {
        {"C:\\Temp\\", "C:\\Temp\\ProdutoImgs"},
        {"C:\\Temp", "C:\\ProdutoImgs"},
        {"/srv/kova/tmp/", "/srv/kova/tmp/ProdutoImgs"},
        {"  ", "ProdutoImgs"},
    };
    for (const Caso& caso : pastas)
        EXPECT_EQ(TManProdutoRegras::PastaImagens(QString::fromLatin1(caso.diretorio)), QString::fromLatin1(caso.pasta));

    const QString pasta = QStringLiteral("/srv/kova/tmp/ProdutoImgs");
    EXPECT_EQ(TManProdutoRegras::ArquivoImagem(pasta, QStringLiteral("P10"), QStringLiteral("/home/u/foto.jpg")),
              QStringLiteral("/srv/kova/tmp/ProdutoImgs/P10.jpg"));
    EXPECT_EQ(TManProdutoRegras::ArquivoImagem(pasta, QStringLiteral("../../etc/passwd"), QStringLiteral("x.png")),
              QStringLiteral("/srv/kova/tmp/ProdutoImgs/______etc_passwd.png"));
    EXPECT_EQ(TManProdutoRegras::ArquivoImagem(pasta, QStringLiteral("A/B"), QStringLiteral("x.p/../ng")),
              QStringLiteral("/srv/kova/tmp/ProdutoImgs/A_B"));
    EXPECT_THROW(TManProdutoRegras::ArquivoImagem(pasta, QStringLiteral("  "), QStringLiteral("x.png")), EKxError);
}

TEST(ProdutoImagemTest, OnlyAPictureByExtensionAndContentIsOpened)
{
    QTemporaryDir dir;
    const auto grava = [&dir](const char* nome, const QByteArray& dados) {
        QFile f(dir.filePath(QString::fromLatin1(nome)));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        return f.fileName();
    };
    EXPECT_TRUE(TManProdutoRegras::EhImagem(grava("a.png", QByteArray("\x89PNG\r\n\x1A\n....", 12))));
    EXPECT_TRUE(TManProdutoRegras::EhImagem(grava("b.JPG", QByteArray("\xFF\xD8\xFF\xE0....", 8))));
    EXPECT_FALSE(TManProdutoRegras::EhImagem(grava("c.png", "#!/bin/sh\nrm -rf /\n")));
    EXPECT_FALSE(TManProdutoRegras::EhImagem(grava("d.sh", QByteArray("\x89PNG\r\n\x1A\n....", 12))));
    EXPECT_FALSE(TManProdutoRegras::EhImagem(dir.filePath(QStringLiteral("nada.png"))));
}

// A minimal .xlsx: workbook, its relations, shared strings and one sheet,
// the sheet deflated as spreadsheet programs do.
QByteArray Deflate(const QByteArray& dados)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(int(z.total_out));
    deflateEnd(&z);
    return saida;
}

void Poe16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Poe32(QByteArray& b, quint32 v) { Poe16(b, int(v & 0xFFFF)); Poe16(b, int(v >> 16)); }

QByteArray Zip(const QList<QPair<QString, QByteArray>>& arquivos)
{
    QByteArray zip, central;
    for (const auto& [nome, dados] : arquivos) {
        const bool comprime = nome.endsWith(QLatin1String("sheet1.xml"));
        const QByteArray corpo = comprime ? Deflate(dados) : dados;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())));
        const QByteArray n = nome.toUtf8();
        const quint32 local = quint32(zip.size());
        Poe32(zip, 0x04034b50); Poe16(zip, 20); Poe16(zip, 0); Poe16(zip, comprime ? 8 : 0); Poe32(zip, 0);
        Poe32(zip, crc); Poe32(zip, quint32(corpo.size())); Poe32(zip, quint32(dados.size()));
        Poe16(zip, n.size()); Poe16(zip, 0); zip += n; zip += corpo;
        Poe32(central, 0x02014b50); Poe16(central, 20); Poe16(central, 20); Poe16(central, 0);
        Poe16(central, comprime ? 8 : 0); Poe32(central, 0); Poe32(central, crc); Poe32(central, quint32(corpo.size()));
        Poe32(central, quint32(dados.size())); Poe16(central, n.size()); Poe16(central, 0); Poe16(central, 0);
        Poe16(central, 0); Poe16(central, 0); Poe32(central, 0); Poe32(central, local); central += n;
    }
    const quint32 inicio = quint32(zip.size());
    zip += central;
    Poe32(zip, 0x06054b50); Poe16(zip, 0); Poe16(zip, 0); Poe16(zip, arquivos.size()); Poe16(zip, arquivos.size());
    Poe32(zip, quint32(central.size())); Poe32(zip, inicio); Poe16(zip, 0);
    return zip;
}

TEST(ProdutoPlanilhaTest, XlsxAndCsvGiveTheSameRows)
{
    QTemporaryDir dir;
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>2.5</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>123</v></c><c r=\"C3\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "</sheetData></worksheet>";
    const QByteArray xlsx = Zip({
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Estrutura\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/sharedStrings.xml"),
         "<sst><si><t>Código</t></si><si><t>Qtde</t></si><si><r><t>P-</t></r><r><t>1</t></r></si></sst>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    });
    QFile fx(dir.filePath(QStringLiteral("estrutura.xlsx")));
    ASSERT_TRUE(fx.open(QIODevice::WriteOnly));
    fx.write(xlsx);
    fx.close();
    QFile fc(dir.filePath(QStringLiteral("estrutura.csv")));
    ASSERT_TRUE(fc.open(QIODevice::WriteOnly));
    fc.write("Código;Qtde\r\nP-1;2.5\r\n123;;x\r\n");
    fc.close();

    const QVector<QStringList> esperado{{QStringLiteral("Código"), QStringLiteral("Qtde")},
                                        {QStringLiteral("P-1"), QStringLiteral("2.5")},
                                        {QStringLiteral("123"), QString(), QStringLiteral("x")}};
    EXPECT_EQ(TManProdutoRegras::LePlanilha(fx.fileName()), esperado);
    EXPECT_EQ(TManProdutoRegras::LePlanilha(fc.fileName()), esperado);

    QFile ruim(dir.filePath(QStringLiteral("ruim.xlsx")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write(xlsx.left(xlsx.size() / 2));
    ruim.close();
    EXPECT_THROW(TManProdutoRegras::LePlanilha(ruim.fileName()), EKxError);
    EXPECT_THROW(TManProdutoRegras::LePlanilha(dir.filePath(QStringLiteral("nenhum.csv"))), EKxError);
}

TEST_F(ProdutoRegrasDbTest, AnImportedCodeFallsBackToItsDigits)
{
    Produtos({"123", "P-9"});
    TKxConnection* c = m_db.Connection();
    EXPECT_EQ(TManProdutoRegras::LocalizaProdutoImportado(c, QStringLiteral(" P-9 ")), QStringLiteral("P-9"));
    EXPECT_EQ(TManProdutoRegras::LocalizaProdutoImportado(c, QStringLiteral("X-123")), QStringLiteral("123"));
    EXPECT_EQ(TManProdutoRegras::LocalizaProdutoImportado(c, QStringLiteral("Código")), QString());
    EXPECT_EQ(TManProdutoRegras::LocalizaProdutoImportado(c, QString()), QString());
}

}  // namespace
