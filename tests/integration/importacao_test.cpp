// The layout-driven imports of products, clients and contacts: the staged
// frame (layout, reading, message rules, validate only, one transaction),
// the product rules with their log, the client rules with a savepoint per
// row, and the contacts of existing clients.
#include "cliimphandle.h"
#include "clicontatoimphandle.h"
#include "importacaolayout.h"
#include "prodimphandle.h"

#include "importacao_fixture.h"

#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <ostream>

// Prints a QString as quoted UTF-8 text when a googletest comparison fails.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

using TLinhas = QVector<QVector<QVariant>>;

TLinhas Sql(const QString& sql)
{
    return kxsql::Select(GetDefaultConnection(), sql);
}

// Text of the first column of the first row, or "<nenhum>" when the query returns no row, so a
// missing record fails with a readable value.
QString Um(const QString& sql)
{
    const TLinhas l = Sql(sql);
    return l.isEmpty() ? QStringLiteral("<nenhum>") : kxsql::Text(l.first().value(0));
}

// QVector::value returns a default value past the end, so a query with no row counts as 0.
int Conta(const QString& sql)
{
    return Sql(sql).value(0).value(0).toInt();
}

class Importacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous wait sink is kept and restored in TearDown; the replacement's callbacks do
        // nothing.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
        ASSERT_TRUE(m_pasta.isValid());
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    QString Pasta() const { return m_pasta.path(); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// --- the frame

TEST(ImportacaoMensagem, RegrasDaMensagemDeValidacao)
{
    // The cases show CompletaMensagem joining the problems with ", " and ending with " em
    // branco.", leaving that ending off when the list is only a "cadastrado" mark; an empty list
    // gives an empty message.
    const struct {
        QStringList Problemas;
        const char* Mensagem;
    } casos[] = {
        {{}, ""},
        {{"Código", "Descrição"}, "Código, Descrição em branco."},
        {{"Produto cadastrado"}, "Produto cadastrado"},
        {{"Produto cadastrado", "Descrição"}, "Produto cadastrado, Descrição em branco."},
        {{"Nome"}, "Nome em branco."},
        {{"Fornecedor cadastrado"}, "Fornecedor cadastrado"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(importacao::CompletaMensagem(c.Problemas), QString::fromUtf8(c.Mensagem));
}

TEST(ImportacaoMensagem, AExtensaoDecideComoOArquivoELido)
{
    using importacao::TTipoArquivo;
    // The extension decides, in either letter case and whatever the folder is called: .txt goes to
    // the layout reader even inside XLS or XLS_ANTIGOS, .xlsx and .csv are spreadsheets, and .xls
    // is the old spreadsheet type.
    const struct {
        const char* Arquivo;
        TTipoArquivo Tipo;
    } casos[] = {
        {"/dados/XLS_ANTIGOS/produtos.txt", TTipoArquivo::Layout},
        {"/dados/XLS/PRODXLS.TXT", TTipoArquivo::Layout},
        {"/dados/produtos.xlsx", TTipoArquivo::Planilha},
        {"/dados/produtos.CSV", TTipoArquivo::Planilha},
        {"/dados/produtos.xls", TTipoArquivo::PlanilhaAntiga},
    };
    for (const auto& c : casos)
        EXPECT_EQ(importacao::TipoArquivo(QLatin1String(c.Arquivo)), c.Tipo) << c.Arquivo;
}

// Product lines are 62 positions wide: code 1-10, description 11-40 (30 wide), reduced description
// 41-50, group 51-53, then the sale, purchase and stock units in three positions each.
const QVector<TColunaLayout> kProduto = {
    {"#CODPRODUTO", 1, 10},    {"#DESCRICAO", 11, 40},     {"#DESCRICAORED", 41, 50},  {"#GRUPOPROD", 51, 53},
    {"#UNIDADEVENDA", 54, 56}, {"#UNIDADECOMPRA", 57, 59}, {"#UNIDADEESTOQUE", 60, 62},
};

// The reduced description is never filled. Padding to 62 makes every line exactly as wide as the
// layout, so only lines given extra text on purpose exceed it.
QString LinhaProduto(const QString& codigo, const QString& descricao, const QString& grupo, const QString& venda = {},
                     const QString& compra = {}, const QString& estoque = {})
{
    return LinhaFixa(kProduto, {{"#CODPRODUTO", codigo},
                                {"#DESCRICAO", descricao},
                                {"#GRUPOPROD", grupo},
                                {"#UNIDADEVENDA", venda},
                                {"#UNIDADECOMPRA", compra},
                                {"#UNIDADEESTOQUE", estoque}})
        .leftJustified(62, u' ');
}

class ImportacaoProdutos : public Importacao {
protected:
    void SetUp() override
    {
        Importacao::SetUp();
        // Groups 5 and 9, unit PC and product ABC exist before each product test; the Firebird
        // UPDATE OR INSERT ... MATCHING leaves one PC row whether or not the database already
        // holds it.
        m_db.Execute({"INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (5, 'GERAL')",
                      "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (9, 'TELA')",
                      "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('PC', 'PECA', 1) "
                      "MATCHING (PK_UNIDADEFISICA)",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('ABC', 'Existente', 'EXIST')"});
        GravaLayout(1, kProduto);
        // The log is written into the test's temporary folder.
        m_handle.ArquivoLog = QDir(Pasta()).filePath(QStringLiteral("ProdLog.TXT"));
    }

    void Le(const QStringList& linhas, const QString& nome = QStringLiteral("produtos.txt"))
    {
        // Reads with layout 1; the 9 is the group that P2 receives in CasosDaLinhaEContagens when
        // its line says 0.
        m_handle.LeArquivoLayout(GravaArquivoTeste(Pasta(), nome, linhas), 1, 9, m_buffer);
    }

    // Writes the buffer inside ImportaEmTransacao and returns the count GravaProdutos reports; an
    // exception from the write passes straight out, which ErroNaGravacaoDesfazATransacaoInteira
    // relies on.
    int Importa()
    {
        int gravados = -1;
        importacao::ImportaEmTransacao([&] { gravados = m_handle.GravaProdutos(m_buffer); });
        return gravados;
    }

    TProdImpHandle m_handle;
    TProdImpBufferHandle m_buffer;
};

TEST_F(ImportacaoProdutos, LayoutAusenteNaoLeNada)
{
    const QString arquivo = GravaArquivoTeste(Pasta(), QStringLiteral("p.txt"), {LinhaProduto("P1", "Caneta", "5")});
    // Key 999 has no layout: the read fails with the message below and leaves the buffer empty.
    try {
        m_handle.LeArquivoLayout(arquivo, 999, 9, m_buffer);
        FAIL() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O Layout não foi encontrado."));
    }
    EXPECT_TRUE(m_buffer.Linhas.isEmpty());
}

TEST_F(ImportacaoProdutos, ArquivoVazioOuAusente)
{
    Le({}, QStringLiteral("vazio.txt"));
    EXPECT_TRUE(m_buffer.Linhas.isEmpty());
    EXPECT_EQ(Importa(), 0);
    EXPECT_EQ(m_handle.Contagem.Lidos, 0);
    try {
        // A path with no file fails at once with its own message.
        m_handle.LeArquivoLayout(QDir(Pasta()).filePath(QStringLiteral("nao-existe.txt")), 1, 9, m_buffer);
        FAIL() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Arquivo não localizado ou não informado."));
    }
}

// Six lines, each a different case. P1, P2 and P6 are written with a tolerated mark and P3 with
// none, while "abc" and the blank line stay out: 6 read, 4 written as 1 clean plus 3 marked, and 2
// not imported.
TEST_F(ImportacaoProdutos, CasosDaLinhaEContagens)
{
    Le({
        LinhaProduto("P1", "Sem unidades", "5"),
        LinhaProduto("P2", "Grupo zero", "0", "PC"),
        LinhaProduto("P3", "Unidade nova de venda", "5", "CXN", "PC", "PC"),
        LinhaProduto("abc", "Ja existe em outra caixa", "5", "PC"),
        LinhaProduto("", "", "5", "PC"),
        LinhaProduto("P6", "Grupo novo", "77", "PC"),
    });
    ASSERT_EQ(m_buffer.Linhas.size(), 6);
    const auto& l = m_buffer.Linhas;
    EXPECT_EQ(l[0].MENS_ERRO, QStringLiteral("IMPORTADO PORÉM UNIDADES NÃO INFORMADAS"));
    // Missing units default to UN.
    EXPECT_EQ(l[0].FK_UNIDADEVENDA, QStringLiteral("UN"));
    EXPECT_EQ(l[0].FK_UNIDADEBALANCA, QStringLiteral("UN"));
    EXPECT_EQ(l[1].MENS_ERRO, QStringLiteral("IMPORTADO PORÉM GRUPO PRODUTO NÃO INFORMADO"));
    EXPECT_EQ(l[1].FK_GRUPOPROD, 9);
    EXPECT_EQ(l[2].MENS_ERRO, QString());  // the new unit's mark gives way to the validation
    EXPECT_EQ(l[2].FK_UNIDADEVENDA, QStringLiteral("CXN"));
    // "abc" is rejected against the existing "ABC", so codes are compared without regard to letter
    // case.
    EXPECT_EQ(l[3].MENS_ERRO, QStringLiteral("Produto cadastrado"));
    EXPECT_EQ(l[4].MENS_ERRO, QStringLiteral("Código, Descrição em branco."));
    EXPECT_EQ(l[5].MENS_ERRO, QStringLiteral("IMPORTADO PORÉM GRUPO PRODUTO NÃO INFORMADO"));
    // The unknown unit CXN and group 77 are created during reading, with these placeholder
    // descriptions.
    EXPECT_EQ(Um("SELECT DESCRICAO FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'CXN'"),
              QStringLiteral("UNIDADE NÃO INFORMADA"));
    EXPECT_EQ(Um("SELECT DESCRICAO FROM FATGRUPOPROD WHERE PK_GRUPOPROD = 77"),
              QStringLiteral("GRUPO PRODUTO NÃO INFORMADO"));

    EXPECT_EQ(Importa(), 4);
    EXPECT_EQ(m_handle.Contagem.Lidos, 6);
    EXPECT_EQ(m_handle.Contagem.SemInconsistencia, 1);
    EXPECT_EQ(m_handle.Contagem.ComInconsistencia, 3);
    EXPECT_EQ(m_handle.Contagem.NaoImportados, 2);
    // One concatenation checks P1's three units, its group 5 and the defaults of the remaining
    // columns in a single comparison.
    EXPECT_EQ(Um("SELECT FK_UNIDADEVENDA || FK_UNIDADECOMPRA || FK_UNIDADEESTOQUE || FK_GRUPOPROD || PRODUTOSERVICO "
                 "|| FORMABAIXA || CONSTALISTAPRECOS || PRODATIVO FROM FATPRODUTO WHERE PK_PRODUTO = 'P1'"),
              QStringLiteral("UNUNUN5P101"));
    EXPECT_EQ(Um("SELECT FK_GRUPOPROD FROM FATPRODUTO WHERE PK_PRODUTO = 'P2'"), QStringLiteral("9"));
    // P3 has no reduced description in the file and stores its full description there.
    EXPECT_EQ(Um("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = 'P3'"), QStringLiteral("Unidade nova de venda"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATPRODUTO WHERE UPPER(PK_PRODUTO) = 'ABC'"), 1);

    QFile log(m_handle.ArquivoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = KxCp1252Decode(log.readAll());
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 7) << texto.toStdString();  // heading, two kept out, three tolerated, the end
    EXPECT_EQ(linhas[0], QStringLiteral("CODIGO  PRODUTO") + QString(59, u' ') + QStringLiteral("INCONSISTÊNCIA"));
    // A log row is the code, six blanks, the description padded to 60, six blanks and the message;
    // the "P1      " checked below shows the same six blanks after a two-letter code.
    EXPECT_EQ(linhas[1], QStringLiteral("abc      ") + QStringLiteral("Ja existe em outra caixa").leftJustified(60) +
                             QStringLiteral("      Produto cadastrado"));
    // Rejected rows are logged first, so after the heading and the two rejected rows P1 sits at
    // index 3.
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("P1      Sem unidades"))) << linhas[3].toStdString();
    EXPECT_TRUE(linhas[3].endsWith(QStringLiteral("IMPORTADO PORÉM UNIDADES NÃO INFORMADAS")));
}

// The second line differs from the first only in letter case, so it is marked "já cadastrado" and
// the first description is the one stored.
TEST_F(ImportacaoProdutos, CodigoRepetidoNoArquivoEntraUmaVez)
{
    Le({LinhaProduto("D1", "Primeiro", "5", "PC"), LinhaProduto("d1", "Repetido", "5", "PC")});
    EXPECT_EQ(Importa(), 1);
    EXPECT_EQ(m_handle.Contagem.SemInconsistencia, 1);
    EXPECT_EQ(m_handle.Contagem.NaoImportados, 1);
    EXPECT_EQ(m_buffer.Linhas[1].MENS_ERRO, QStringLiteral("já cadastrado"));
    EXPECT_EQ(Um("SELECT DESCRICAO FROM FATPRODUTO WHERE UPPER(PK_PRODUTO) = 'D1'"), QStringLiteral("Primeiro"));
}

// Modo "V" writes no product, so only ABC remains, yet the unit QQ and group 88 created while
// reading stay; nothing is counted as written, with or without marks.
TEST_F(ImportacaoProdutos, ValidarApenasGravaSoUnidadesEGruposDaLeitura)
{
    Le({LinhaProduto("P1", "Novo", "88", "QQ")});
    m_handle.Modo = QStringLiteral("V");
    EXPECT_EQ(Importa(), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATPRODUTO"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = 'QQ'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATGRUPOPROD WHERE PK_GRUPOPROD = 88"), 1);
    EXPECT_EQ(m_handle.Contagem.Lidos, 1);
    EXPECT_EQ(m_handle.Contagem.SemInconsistencia, 0);
    EXPECT_EQ(m_handle.Contagem.ComInconsistencia, 0);
}

// Removing group 9 after reading makes writing P2 fail; P1, written before it, is undone too,
// since both rows share one transaction.
TEST_F(ImportacaoProdutos, ErroNaGravacaoDesfazATransacaoInteira)
{
    Le({LinhaProduto("P1", "Primeiro", "5", "PC"), LinhaProduto("P2", "Segundo", "9", "PC")});
    // The group of the second row disappears between the reading and the import.
    m_db.Execute({"DELETE FROM FATGRUPOPROD WHERE PK_GRUPOPROD = 9"});
    EXPECT_THROW(Importa(), EKxError);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATPRODUTO WHERE PK_PRODUTO IN ('P1', 'P2')"), 0);
}

// Line lengths decide here: P1 carries 62 + 5 = 67 positions and is kept out; the second line,
// built only up to position 53, has no code; P3's 31-character description is cut to 30 by
// LinhaFixa and imports; P4's trailing blanks do not count. So 2 of the 4 are written, P3 and P4.
TEST_F(ImportacaoProdutos, LinhaMaiorQueOLayoutECodigoLongoFicamDeFora)
{
    Le({LinhaProduto("P1", "Normal", "5", "PC") + QStringLiteral("SOBRA"),
        LinhaFixa(kProduto, {{"#DESCRICAO", "Curta"}, {"#GRUPOPROD", "5"}}),
        LinhaProduto("P3", QString(31, u'x'), "5", "PC"),
        LinhaProduto("P4", "Com brancos depois", "5", "PC") + QString(30, u' ')});
    ASSERT_EQ(m_buffer.Linhas.size(), 4);
    EXPECT_EQ(m_buffer.Linhas[0].MENS_ERRO, QStringLiteral("LINHA COM 67 POSIÇÕES; O LAYOUT TEM 62"));
    // A missing code keeps the row out even beside a tolerated mark.
    EXPECT_EQ(m_buffer.Linhas[1].MENS_ERRO, QStringLiteral("IMPORTADO PORÉM UNIDADES NÃO INFORMADAS, Código em branco."));
    EXPECT_EQ(m_buffer.Linhas[3].MENS_ERRO, QString());  // blanks past the layout are padding
    EXPECT_EQ(Importa(), 2);
    EXPECT_EQ(m_handle.Contagem.NaoImportados, 2);
    EXPECT_EQ(Um("SELECT LIST(PK_PRODUTO) FROM (SELECT PK_PRODUTO FROM FATPRODUTO WHERE PK_PRODUTO STARTING WITH 'P' "
                 "ORDER BY 1)"),
              QStringLiteral("P3,P4"));

    // A spreadsheet's code longer than the register's column is named, not cut.
    const QString codigo(31, u'C');
    // The first two rows of a spreadsheet are headings; the third holds a 31-character code and
    // the other cells split on ';'. Reading again replaces the buffer, so the import that follows
    // sees only this rejected row and writes 0.
    m_handle.LeArquivoExcel(GravaArquivoTeste(Pasta(), QStringLiteral("longo.csv"),
                                              {"a", "b", codigo + QStringLiteral(";;P;Longo;PC;;;5")}),
                            m_buffer);
    ASSERT_EQ(m_buffer.Linhas.size(), 1);
    EXPECT_EQ(m_buffer.Linhas[0].MENS_ERRO, QStringLiteral("CÓDIGO COM MAIS DE 30 CARACTERES"));
    EXPECT_EQ(Importa(), 0);
}

TEST_F(ImportacaoProdutos, ArquivoTextoNumaPastaXLSELidoPeloLayout)
{
    const QString pasta = QDir(Pasta()).filePath(QStringLiteral("XLS"));
    // A .txt file inside a folder named XLS still goes through the layout.
    m_handle.LeArquivoLayout(GravaArquivoTeste(pasta, QStringLiteral("prod.txt"), {LinhaProduto("P1", "Caneta", "5", "PC")}),
                             1, 9, m_buffer);
    ASSERT_EQ(m_buffer.Linhas.size(), 1);
    EXPECT_EQ(m_buffer.Linhas[0].DESCRICAO, QStringLiteral("Caneta"));
    try {
        // An .xls file is refused with kXlsRecusado.
        m_handle.LeArquivoExcel(GravaArquivoTeste(Pasta(), QStringLiteral("antigo.xls"), {"x"}), m_buffer);
        FAIL() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QLatin1String(importacao::kXlsRecusado));
    }
}

TEST(ImportacaoProdutosGrupos, GrupoDeInventarioPeloNome)
{
    // Letter case is ignored for plain letters but not for accented ones: "matÉria-prima" gives 3
    // while "matéria-prima" gives 0. "SECUNDÁRO" gives 10 and "SECUNDÁRIO" gives 0; an empty name
    // gives 0.
    const struct {
        const char* Nome;
        int Grupo;
    } casos[] = {{"acabado", 1},        {"SEMI-ACABADO", 2},   {"MATÉRIA-PRIMA", 3},
                 {"matÉria-prima", 3},  {"matéria-prima", 0}, {"Bens do Ativo", 7},
                 {"SECUNDÁRO", 10},     {"SECUNDÁRIO", 0},     {"", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TProdImpHandle::GrupoInventario(QString::fromUtf8(c.Nome)), c.Grupo) << c.Nome;
}

TEST_F(ImportacaoProdutos, PlanilhaCsvComEquivalentesELocais)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (71, 'DEP 1', 1)",
                  "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (72, 'DEP 2', 1)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (400, 'AZ', 'AZUL', 12)"});
    // Pads each row to 29 cells before joining with ';', so every row has the full column count.
    auto linha = [](QStringList c) {
        while (c.size() < 29)
            c << QString();
        return c.join(u';');
    };
    // Cells by index as this test uses them: 0 code, 3 description (also taken as the reduced one
    // here), 4 sale unit, 7 group, 8 inventory group name, 9 alternative code, 10 and 11 maximum
    // and minimum stock, 12 the minimum-stock block, 15 origin, 17 and 18 equivalents, 19 and 20
    // stock places, 24 a filter code.
    QStringList colunas = {"Q1", "", "P", "Parafuso sextavado", "PC", "", "", "", "revenda", "ALT-1", "50", "5", "1",
                           "", "", "0", "obs", "ABC", "Q2", "71", "72", "", "", "", "AZ"};
    const QStringList linhas = {"Produtos", "Codigo;Red;Tipo", linha(colunas),
                                linha({"Q2", "Arruela", "P", "Arruela lisa", "KGX", "", "", "3"})};
    const QString arquivo = GravaArquivoTeste(Pasta(), QStringLiteral("produtos.csv"), linhas);
    m_handle.LeArquivoExcel(arquivo, m_buffer);
    ASSERT_EQ(m_buffer.Linhas.size(), 2);
    const TProdImpLinha& q1 = m_buffer.Linhas[0];
    EXPECT_EQ(q1.DESCRICAORED, QStringLiteral("Parafuso sextavado"));
    EXPECT_EQ(q1.FK_GRUPOPROD, 0);  // an empty group cell looks up group 0, made when missing
    // "revenda" maps to inventory group 6, and the code AZ finds filter 400 of ALLFILTRO, stored
    // later as FK_FILTRO2.
    EXPECT_EQ(q1.GRUPOINVENTARIO, 6);
    EXPECT_EQ(q1.FK_FILTRO[1], 400);
    EXPECT_EQ(q1.MENS_ERRO, QStringLiteral("IMPORTADO PORÉM GRUPO PRODUTO NÃO INFORMADO"));
    EXPECT_EQ(Um("SELECT DESCRICAO FROM FATGRUPOPROD WHERE PK_GRUPOPROD = 0"),
              QStringLiteral("GRUPO PRODUTO NÃO INFORMADO"));

    EXPECT_EQ(Importa(), 2);
    EXPECT_EQ(Um("SELECT LIST(FK_PRODUTOEQUIVALENTE, ',') FROM (SELECT FK_PRODUTOEQUIVALENTE FROM "
                 "PRODUTOLINKEQUIVALENTE WHERE FK_PRODUTO = 'Q1' ORDER BY 1)"),
              QStringLiteral("ABC,Q2"));  // Q2 comes later in the same file
    // The first listed place, 71, is stored as default ("71" then 1, 1, 1) and 72 as not default
    // ("72" then 0, 1, 1), both active and under company 1.
    EXPECT_EQ(Um("SELECT LIST(FK_LOCALESTOQUE || ESTOQUEDEFAULT || ATIVO || FK_EMPRESA, ',') FROM (SELECT * FROM "
                 "FATPRODLOCALEST WHERE FK_PRODUTO = 'Q1' ORDER BY FK_LOCALESTOQUE)"),
              QStringLiteral("71111,72011"));
    EXPECT_EQ(Um("SELECT CODIGOALTERNATIVO || '|' || ESTOQUEMAX || '|' || ESTOQUEMIN || '|' || BLOQUEIAMSGESTQMINIMO "
                 "|| '|' || FK_FILTRO2 FROM FATPRODUTO WHERE PK_PRODUTO = 'Q1'"),
              QStringLiteral("ALT-1|50.0000|5.0000|1|400"));
    // Q2, with group 3 in cell 7 and unit KGX, is written as the second of the two products.
    EXPECT_EQ(Um("SELECT FK_GRUPOPROD FROM FATPRODUTO WHERE PK_PRODUTO = 'Q2'"), QStringLiteral("3"));
}

TEST_F(ImportacaoProdutos, PlanilhaXlsxComNumerosNasCelulas)
{
    // Built with libxlsxwriter so that the cells hold real numbers rather than text.
    const QString arquivo = QDir(Pasta()).filePath(QStringLiteral("produtos.xlsx"));
    lxw_workbook* livro = workbook_new(QFile::encodeName(arquivo).constData());
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    worksheet_write_string(folha, 0, 0, "Produtos", nullptr);
    worksheet_write_string(folha, 1, 0, "Codigo", nullptr);
    worksheet_write_string(folha, 2, 0, "X1", nullptr);
    worksheet_write_string(folha, 2, 3, "Chave de fenda", nullptr);
    worksheet_write_string(folha, 2, 4, "PC", nullptr);
    worksheet_write_number(folha, 2, 7, 5, nullptr);        // group
    worksheet_write_string(folha, 2, 8, "SECUNDÁRO", nullptr);
    worksheet_write_number(folha, 2, 10, 12.5, nullptr);    // maximum stock
    worksheet_write_number(folha, 2, 11, 2.25, nullptr);    // minimum stock
    worksheet_write_number(folha, 2, 15, 1, nullptr);       // goods origin
    worksheet_write_string(folha, 3, 0, " ", nullptr);      // no code: skipped
    worksheet_write_string(folha, 4, 0, "X2", nullptr);
    worksheet_write_string(folha, 4, 3, "Martelo", nullptr);
    worksheet_write_string(folha, 4, 4, "PC", nullptr);
    worksheet_write_number(folha, 4, 7, 5.5, nullptr);      // a fraction: the reading stops here
    workbook_close(livro);

    try {
        m_handle.LeArquivoExcel(arquivo, m_buffer);
        FAIL() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Ocorre um erro na importação.: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\nVerifique linha: 5"))) << e.Message().toStdString();
    }
    ASSERT_EQ(m_buffer.Linhas.size(), 1);  // the rows read stay, without validation
    const TProdImpLinha& x1 = m_buffer.Linhas[0];
    // Numeric cells are read as values: group 5, maximum 12.5, minimum 2.25, origin 1, and
    // "SECUNDÁRO" as inventory group 10; the row with a blank code added nothing.
    EXPECT_EQ(x1.FK_GRUPOPROD, 5);
    EXPECT_EQ(x1.GRUPOINVENTARIO, 10);
    EXPECT_EQ(x1.ESTOQUEMAXIMO.ToString(), QStringLiteral("12.5"));
    EXPECT_EQ(x1.ESTOQUEMINIMO.ToString(), QStringLiteral("2.25"));
    EXPECT_EQ(x1.ORIGEMPRODUTO, 1);
    EXPECT_EQ(x1.FK_UNIDADEVENDA, QStringLiteral("PC"));
}

// --- clients

const QVector<TColunaLayout> kCliente = {
    {"#CODCLI", 1, 6},      {"#CODFOR", 7, 12},       {"#NOMCLI", 13, 42},      {"#ENDCLI", 43, 72},
    {"#BAICLI", 73, 87},    {"#MUNCLI", 88, 107},     {"#ESTCLI", 108, 110},    {"#CGCCLI", 111, 128},
    {"#CONTAT", 129, 143},  {"#TELCLI", 144, 158},    {"#TEL2CLI", 159, 168},   {"#ENDCOB", 169, 188},
    {"#BAICOB", 189, 198},  {"#MUNCOB", 199, 213},    {"#ESTCOB", 214, 215},    {"#CNPJCPFCOB", 216, 233},
    {"#PAICLI", 234, 248},
};

// Fields follow the order of kCliente up to #CNPJCPFCOB; members left out of a brace list stay
// empty, so their columns are blank.
struct TLinhaCliente {
    QString Cod, For, Nome, End, Bairro, Mun, Uf, Doc, Contato, Tel, Tel2, EndCob, BaiCob, MunCob, UfCob, DocCob;
};

QString LinhaCliente(const TLinhaCliente& c)
{
    // #PAICLI gets no value, while every other tag gets one, even an empty one, so each line ends
    // at position 233.
    return LinhaFixa(kCliente, {{"#CODCLI", c.Cod},
                                {"#CODFOR", c.For},
                                {"#NOMCLI", c.Nome},
                                {"#ENDCLI", c.End},
                                {"#BAICLI", c.Bairro},
                                {"#MUNCLI", c.Mun},
                                {"#ESTCLI", c.Uf},
                                {"#CGCCLI", c.Doc},
                                {"#CONTAT", c.Contato},
                                {"#TELCLI", c.Tel},
                                {"#TEL2CLI", c.Tel2},
                                {"#ENDCOB", c.EndCob},
                                {"#BAICOB", c.BaiCob},
                                {"#MUNCOB", c.MunCob},
                                {"#ESTCOB", c.UfCob},
                                {"#CNPJCPFCOB", c.DocCob}});
}

class ImportacaoClientes : public Importacao {
protected:
    void SetUp() override
    {
        Importacao::SetUp();
        // City 800001 'Cidade Kova' under SP and client C5 exist before each client test.
        m_db.Execute({"INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (800001, 'Cidade Kova', 'SP')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, REFERENCIA, CLIENTE) VALUES (50, 'Antigo', 'C5', '1')"});
        GravaLayout(2, kCliente);
    }

    void Le(const QStringList& linhas)
    {
        m_handle.LeArquivoLayout(GravaArquivoTeste(Pasta(), QStringLiteral("clientes.txt"), linhas), 2, m_buffer);
    }

    void Importa()
    {
        importacao::ImportaEmTransacao([&] { m_handle.GravaClientes(m_buffer); });
    }

    TCliImpHandle m_handle;
    TCliImpBufferHandle m_buffer;
};

TEST_F(ImportacaoClientes, CasosDaLinhaEContagens)
{
    // C1 is complete, with a formatted CNPJ and two phones; the second row has only a supplier
    // code and state XX; C3 carries a CPF, C4 a CNPJ differing from the valid one in its last
    // digit, and C5 is already registered.
    Le({
        LinhaCliente({"C1", "", "Padaria Kova", "Rua A, 120, fundos", "Centro", "Vila Nova Kova", "MG",
                      "11.222.333/0001-81", "Ana", "1133334444", "3333"}),
        LinhaCliente({"", "F9", "Fornecedor", "Rua B", "Centro", "Cidade Kova", "XX", "11222333000181"}),
        LinhaCliente({"C3", "", "Pessoa", "Rua C", "Centro", "Cidade Kova", "SP", "123.456.789-09"}),
        LinhaCliente({"C4", "", "Invalido", "Rua D", "Centro", "Cidade Kova", "SP", "11222333000180"}),
        LinhaCliente({"C5", "", "Repetido", "Rua E", "Centro", "Cidade Kova", "SP", "11222333000181"}),
    });
    ASSERT_EQ(m_buffer.Linhas.size(), 5);
    const auto& l = m_buffer.Linhas;
    EXPECT_EQ(l[0].MENS_ERRO, QString());
    // With no client code the supplier code fills CODCLI and CLIENTE is 0; the unknown state
    // becomes SP and is marked "ESTADO ".
    EXPECT_EQ(l[1].CODCLI, QStringLiteral("F9"));
    EXPECT_EQ(l[1].CLIENTE, 0);
    EXPECT_EQ(l[1].ESTCLI, QStringLiteral("SP"));
    EXPECT_EQ(l[1].MENS_ERRO, QStringLiteral("ESTADO "));
    EXPECT_EQ(l[2].MENS_ERRO, QString());  // a valid CPF is checked as a CPF
    EXPECT_EQ(l[3].MENS_ERRO, QStringLiteral("CNPJ INVÁLIDO"));
    EXPECT_EQ(l[4].MENS_ERRO, QStringLiteral("Cliente cadastrado"));

    Importa();
    EXPECT_EQ(m_handle.Erro, QString());
    EXPECT_EQ(m_handle.Contagem.Lidos, 5);
    // C1 and C3 are written clean and F9 and C4 with marks, so an invalid CNPJ does not keep a row
    // out; only C5 stays out.
    EXPECT_EQ(m_handle.Contagem.SemInconsistencia, 2);
    EXPECT_EQ(m_handle.Contagem.ComInconsistencia, 2);
    EXPECT_EQ(m_handle.Contagem.NaoImportados, 1);

    // Reads as CLIENTE 1, FORNECEDOR 0, type J, the CNPJ as digits only, then SITUACAO and
    // DESDOBRAMENTOSUBSTRIB.
    EXPECT_EQ(Um("SELECT CLIENTE || FORNECEDOR || TIPOPESSOA || CPF || SITUACAO || DESDOBRAMENTOSUBSTRIB FROM ALLCLIFOR "
                 "WHERE REFERENCIA = 'C1'"),
              QStringLiteral("10J11222333000181A1"));
    EXPECT_EQ(Um("SELECT CLIENTE || FORNECEDOR || TIPOPESSOA FROM ALLCLIFOR WHERE REFERENCIA = 'F9'"),
              QStringLiteral("01J"));
    EXPECT_EQ(Um("SELECT TIPOPESSOA FROM ALLCLIFOR WHERE REFERENCIA = 'C3'"), QStringLiteral("F"));
    // "Rua A, 120, fundos" is split at its commas into street, number " 120" with its blank kept,
    // and complement; the city "Vila Nova Kova", which the seed did not add, is stored under MG.
    EXPECT_EQ(Um("SELECT E.ENDERECO || '|' || E.NUMERO || '|' || E.COMPLEMENTO || '|' || E.FK_UF || '|' || "
                 "M.MUNICIPIO || '|' || E.COMERCIAL || E.ENDDEFAULT || E.COBRANCA || E.ENTREGA || E.FATURAMENTO "
                 "FROM ALLENDCLIFOR E JOIN ALLCLIFOR C ON C.PK_CLIFOR = E.FK_CLIFOR JOIN ALLMUNICIPIO M ON "
                 "M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE C.REFERENCIA = 'C1'"),
              QStringLiteral("Rua A| 120|fundos|MG|Vila Nova Kova|11110"));
    // TEL and TEL2 become two contacts, in that order.
    EXPECT_EQ(Um("SELECT LIST(FONE, ',') FROM (SELECT K.FONE FROM ALLCONTATOCLIFOR K JOIN ALLCLIFOR C ON C.PK_CLIFOR = "
                 "K.FK_CLIFOR WHERE C.REFERENCIA = 'C1' ORDER BY K.PK_CONTATOCLIFOR)"),
              QStringLiteral("1133334444,3333"));
    // With no contact name, F9 gets "CONTATO PADRÃO", marked default and active.
    EXPECT_EQ(Um("SELECT K.NOME || K.PADRAO || K.ATIVO || K.INDICACAO FROM ALLCONTATOCLIFOR K JOIN ALLCLIFOR C ON "
                 "C.PK_CLIFOR = K.FK_CLIFOR WHERE C.REFERENCIA = 'F9'"),
              QStringLiteral("CONTATO PADRÃO11J"));
    // F9's city 'Cidade Kova' resolves to the seeded 800001.
    EXPECT_EQ(Um("SELECT E.FK_MUNICIPIO FROM ALLENDCLIFOR E JOIN ALLCLIFOR C ON C.PK_CLIFOR = E.FK_CLIFOR "
                 "WHERE C.REFERENCIA = 'F9'"),
              QStringLiteral("800001"));
}

TEST_F(ImportacaoClientes, CodigoRepetidoNoArquivoEntraUmaVez)
{
    Le({LinhaCliente({"R1", "", "Primeiro", "Rua A", "Centro", "Cidade Kova", "SP", "11222333000181"}),
        LinhaCliente({"R1", "", "Segundo", "Rua B", "Centro", "Cidade Kova", "SP", "11222333000181"})});
    Importa();
    EXPECT_EQ(m_handle.Contagem.SemInconsistencia, 1);
    EXPECT_EQ(m_handle.Contagem.NaoImportados, 1);
    EXPECT_EQ(Um("SELECT LIST(NOME) FROM ALLCLIFOR WHERE REFERENCIA = 'R1'"), QStringLiteral("Primeiro"));
}

TEST_F(ImportacaoClientes, MunicipioCriadoSoSobEstadoExistente)
{
    // BuscaMunicipio works inside the transaction opened here.
    kxsql::TTransacaoPropria tx(GetDefaultConnection());
    // The partial name "Cidade" finds 'Cidade Kova'.
    EXPECT_EQ(TCliImpHandle::BuscaMunicipio(QStringLiteral("Cidade"), QStringLiteral("SP")), 800001);
    // A state that doesn't exist, ZZ, gives 0 and creates nothing; a blank name gives 0 as well.
    EXPECT_EQ(TCliImpHandle::BuscaMunicipio(QStringLiteral("Lugar Nenhum"), QStringLiteral("ZZ")), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLMUNICIPIO WHERE MUNICIPIO = 'Lugar Nenhum'"), 0);
    EXPECT_EQ(TCliImpHandle::BuscaMunicipio(QStringLiteral("   "), QStringLiteral("SP")), 0);
    // "%" is no wildcard: a city of that name is made.
    EXPECT_GT(TCliImpHandle::BuscaMunicipio(QStringLiteral("100%"), QStringLiteral("SP")), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLMUNICIPIO WHERE MUNICIPIO = '100%'"), 1);
    // The complement is what follows the number: "fundos" here, nothing when the address stops at
    // the number.
    EXPECT_EQ(TCliImpHandle::ComplementoEndereco(QStringLiteral("Rua A, 120 fundos")), QStringLiteral("fundos"));
    EXPECT_EQ(TCliImpHandle::ComplementoEndereco(QStringLiteral("Rua A, 120")), QString());
}

TEST_F(ImportacaoClientes, ContatoComErroNaoDeixaParteDoCliente)
{
    // caixas collects the message boxes shown during the test, which the checks below count and
    // read.
    TKxScriptedMessageSink caixas;
    Le({
        LinhaCliente({"C1", "", "Primeiro", "Rua A", "Centro", "Cidade Kova", "SP", "11222333000181"}),
        LinhaCliente({"C2", "", "Segundo", "Rua B, 10", "Centro", "Cidade Kova", "SP", "11222333000181", "Bia", "",
                      "33-44", "Rua Cob", "Centro", "Cidade Kova", "SP", "11222333000181"}),
        LinhaCliente({"C3", "", "Terceiro", "Rua C", "Centro", "Cidade Kova", "SP", "11222333000181"}),
    });
    // C2's second phone "33-44" is not an integer; the failure does not leave Importa but lands in
    // Erro, prefixed with the client code, and in one message box. C1 stays whole, while C2's
    // client, addresses and contact are all undone and C3, after it, is never written.
    Importa();
    EXPECT_EQ(m_handle.Erro, QStringLiteral("C2 '33-44' não é um número inteiro válido."));
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, m_handle.Erro);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLCLIFOR WHERE REFERENCIA = 'C1'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLCLIFOR WHERE REFERENCIA IN ('C2', 'C3')"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE ENDERECO IN ('Rua B', 'Rua Cob')"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE NOME = 'Bia'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALLENDCLIFOR E JOIN ALLCLIFOR C ON C.PK_CLIFOR = E.FK_CLIFOR "
                    "WHERE C.REFERENCIA = 'C1'"),
              1);
}

// --- contacts

const QVector<TColunaLayout> kContato = {{"#CLIENTE", 1, 6}, {"#NOMECONTATO", 7, 26}, {"#FONECONTATO", 27, 42}};

// F1 is only a supplier, so its contact line is dropped on reading. The blank name is marked but
// still imported, and "(11) 3333-4444" is stored as "11 33334444"; new contacts are stored not
// default, active, with indication J.
TEST_F(Importacao, ContatosDeClientesExistentes)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, REFERENCIA, CLIENTE, TIPOPESSOA) VALUES (60, 'Cli', 'C1', '1', 'J')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, REFERENCIA, FORNECEDOR) VALUES (61, 'For', 'F1', '1')"});
    GravaLayout(3, kContato);
    auto linha = [](const QString& cli, const QString& nome, const QString& fone) {
        return LinhaFixa(kContato, {{"#CLIENTE", cli}, {"#NOMECONTATO", nome}, {"#FONECONTATO", fone}});
    };
    TCliContatoImpHandle h;
    TCliContatoImpBufferHandle buffer;
    h.LeArquivoLayout(GravaArquivoTeste(Pasta(), QStringLiteral("contatos.txt"),
                                        {linha("C1", "Bia", "(11) 3333-4444"), linha("F1", "Fora", "1"),
                                         linha("C1", "", "5555")}),
                      3, buffer);
    ASSERT_EQ(buffer.Linhas.size(), 2);  // the supplier's reference is dropped
    EXPECT_EQ(buffer.Linhas[1].MENS_ERRO, QStringLiteral("Nome em branco."));
    importacao::ImportaEmTransacao([&] { h.GravaContatos(buffer); });
    EXPECT_EQ(h.Contagem.Lidos, 2);
    EXPECT_EQ(h.Contagem.SemInconsistencia, 1);
    EXPECT_EQ(h.Contagem.ComInconsistencia, 1);
    EXPECT_EQ(h.Contagem.NaoImportados, 0);
    EXPECT_EQ(Um("SELECT LIST(R, ',') FROM (SELECT COALESCE(NOME, '') || '|' || FONE || '|' || PADRAO || ATIVO || "
                 "INDICACAO AS R FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 60 ORDER BY PK_CONTATOCLIFOR)"),
              QStringLiteral("Bia|11 33334444|01J,|5555|01J"));
}

}  // namespace
