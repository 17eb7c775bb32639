// The supplier note files: ".001" files cut by a stored layout become
// incoming notes, each saved by itself, with the critique of what failed and
// each file renamed by its outcome; and the company's import defaults.
#include "padroesimportpedidonota.h"
#include "pedidonotaimporthandle.h"
#include "produtoimport.h"

#include "importacao_fixture.h"

#include "calcimpostosfaturamento.h"
#include "faturamento.h"
#include "fintestes.h"

#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// PrintTo is declared in Qt's namespace so gtest finds it by argument-dependent lookup and prints
// QString values quoted in failure output.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using TRegistros = std::map<QString, QVector<TColunaLayout>>;

// The layout of the supplier's files: one record per kind, all columns text.
const TRegistros& Registros()
{
    // Keys are a record type, plus a segment where there is one ("3A" is type 3, segment A).
    // Columns are 1-based inclusive positions; #CODIGO_ITEM at 3..10 is 8 characters wide. The
    // table is static because the stored layout and every test line are built from it.
    static const TRegistros r{
        {QStringLiteral("0"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#CODIGO_CLIFOR", 2, 7}, {"#NOME_CLIFOR", 8, 27}, {"#DATA_ARQUIVO", 28, 37}}},
        {QStringLiteral("1"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#NOTA_FISCAL", 2, 9}, {"#CODIGO_SERIE", 10, 12}, {"#DATA_EMISSAO", 13, 22},
          {"#DATA_ENTRADA", 23, 32}}},
        {QStringLiteral("3A"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#CODIGO_ITEM", 3, 10}, {"#DESCRICAO_ITEM", 11, 30},
          {"#UNIDADE_MEDIDA", 31, 33}, {"#QUANTIDADE", 34, 43}, {"#VALOR_UNITARIO", 44, 53},
          {"#BASE_CALCULO_ICMS", 54, 63}, {"#PERCENTUAL_ICMS", 64, 69}, {"#VALOR_TOTAL_IPI", 70, 79}}},
        {QStringLiteral("3B"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#NUMERO_PARCELA", 3, 5}, {"#DATA_VENCIMENTO", 6, 15},
          {"#VALOR_PARCELA", 16, 25}, {"#GERAR_FINANCEIRO", 26, 26}}},
        {QStringLiteral("5A"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#SOMATORIO_TOTAL_IPI", 3, 12},
          {"#SOMA_TOTAL_ICMS_SUBST", 13, 22}, {"#SOMA_TOTAL_ICMS_NAO_SUBT", 23, 32},
          {"#SOMATORIO_BASE_CALC_ICMS", 33, 42}}},
        {QStringLiteral("5B"),
         {{"#TIPO_REGISTRO", 1, 1}, {"#SEGMENTO", 2, 2}, {"#SOMA_VALOR_PARCELAS", 3, 12},
          {"#QUANTIDADE_REGISTROS_PARCELAS", 13, 15}}},
        {QStringLiteral("9"), {{"#TIPO_REGISTRO", 1, 1}, {"#QUANTIDADE_REGISTROS_NOTAS", 2, 5}}},
    };
    return r;
}

// Turns Registros into a text-format definition and stores it in ALLEDILAYOUT under chave. The
// fixture stores it as 40, and a test asks for 41 to see a missing layout refused.
void GravaLayoutNotas(qint64 chave)
{
    TKxFormatText f;
    TKxClientDataSet* info = f.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("Notas"));
    // TamLinha 0 gives no fixed line length; every record's width comes from its columns alone.
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(0);
    info->Post();
    TKxClientDataSet* c = f.Colunas();
    for (const auto& [registro, colunas] : Registros())
        for (const TColunaLayout& col : colunas) {
            c->Append();
            c->FieldByName(QStringLiteral("Linha"))->SetAsString(registro);
            // The description drops the leading '#', while Conteudo keeps the full tag.
            c->FieldByName(QStringLiteral("Descricao"))->SetAsString(QLatin1String(col.Tag).mid(1));
            c->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(col.Inicio);
            c->FieldByName(QStringLiteral("Fim"))->SetAsInteger(col.Fim);
            // The width is derived from the inclusive bounds: #CODIGO_CLIFOR at 2..7 gives 7 - 2 +
            // 1 = 6.
            c->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(col.Fim - col.Inicio + 1);
            // Every column is declared as text ("C") with no decimals, so numbers keep their
            // decimal commas until the importer reads them.
            c->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("C"));
            c->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QLatin1String(col.Tag));
            c->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(0);
            c->Post();
        }
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (:K, 'Notas', :L)"),
                {{QStringLiteral("K"), chave}, {QStringLiteral("L"), f.GetDefinicao()}});
}

// One line of a record: the type (and segment) first, then the values.
QString Linha(const char* registro, const QVector<QPair<const char*, QString>>& valores)
{
    // For "3A" the type column gets "3" and the segment "A"; for "0" only the type is set. at()
    // throws std::out_of_range for a record name missing from Registros.
    const QString nome = QString::fromLatin1(registro);
    QVector<QPair<const char*, QString>> todos{{"#TIPO_REGISTRO", nome.left(1)}};
    if (nome.size() > 1)
        todos.append({"#SEGMENTO", nome.mid(1)});
    todos += valores;
    return LinhaFixa(Registros().at(nome), todos);
}

// Header record 0, which names the supplier every following note belongs to.
QString Arquivo(int fornecedor)
{
    return Linha("0", {{"#CODIGO_CLIFOR", QString::number(fornecedor)},
                       {"#NOME_CLIFOR", QStringLiteral("FORNECEDOR")},
                       {"#DATA_ARQUIVO", QStringLiteral("05/03/2026")}});
}

QString Nota(int numero)
{
    return Linha("1", {{"#NOTA_FISCAL", QString::number(numero)},
                       {"#CODIGO_SERIE", QStringLiteral("1")},
                       {"#DATA_EMISSAO", QStringLiteral("02/03/2026")},
                       {"#DATA_ENTRADA", QStringLiteral("05/03/2026")}});
}

QString Item(const char* codigo, const char* unidade, const char* qtd, const char* unitario, const char* base,
             const char* aliq, const char* ipi)
{
    return Linha("3A", {{"#CODIGO_ITEM", QString::fromLatin1(codigo)},
                        {"#DESCRICAO_ITEM", QStringLiteral("ITEM ") + QString::fromLatin1(codigo)},
                        {"#UNIDADE_MEDIDA", QString::fromLatin1(unidade)},
                        {"#QUANTIDADE", QString::fromLatin1(qtd)},
                        {"#VALOR_UNITARIO", QString::fromLatin1(unitario)},
                        {"#BASE_CALCULO_ICMS", QString::fromLatin1(base)},
                        {"#PERCENTUAL_ICMS", QString::fromLatin1(aliq)},
                        {"#VALOR_TOTAL_IPI", QString::fromLatin1(ipi)}});
}

// A 3B instalment; gera "1" asks for financial entries, and the second note of the main test
// passes "0".
QString Parcela(int numero, const char* vencimento, const char* valor, const char* gera = "1")
{
    return Linha("3B", {{"#NUMERO_PARCELA", QString::number(numero)},
                        {"#DATA_VENCIMENTO", QString::fromLatin1(vencimento)},
                        {"#VALOR_PARCELA", QString::fromLatin1(valor)},
                        {"#GERAR_FINANCEIRO", QString::fromLatin1(gera)}});
}

QString TotalItens(const char* ipi, const char* subst, const char* icms, const char* base)
{
    return Linha("5A", {{"#SOMATORIO_TOTAL_IPI", QString::fromLatin1(ipi)},
                        {"#SOMA_TOTAL_ICMS_SUBST", QString::fromLatin1(subst)},
                        {"#SOMA_TOTAL_ICMS_NAO_SUBT", QString::fromLatin1(icms)},
                        {"#SOMATORIO_BASE_CALC_ICMS", QString::fromLatin1(base)}});
}

QString TotalParcelas(const char* soma, int quantas)
{
    return Linha("5B", {{"#SOMA_VALOR_PARCELAS", QString::fromLatin1(soma)},
                        {"#QUANTIDADE_REGISTROS_PARCELAS", QString::number(quantas)}});
}

// Trailer record 9, with the count of notes in the file.
QString Trailer(int notas)
{
    return Linha("9", {{"#QUANTIDADE_REGISTROS_NOTAS", QString::number(notas)}});
}

// Each test gets its own database and an empty temporary folder, with supplier 300 and products
// 123 and 124 in unit PC. It also has two formulas: MT, whose tax class T0 computes ICMS, and MO,
// whose class O0 sends the base to "other". Layout 40 is stored before any test runs.
class NotasImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KxSetWaitSink returns the sink it replaces; it is kept in m_espera and given back in
        // TearDown, while the test itself runs with a sink that does nothing.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
        // As the program starts: the tax engine and the note processes.
        InstalaFaturamento();
        InstalaCalculoImpostos();
        // The folder must exist before files are written to it and before layouts or data depend
        // on it.
        ASSERT_TRUE(m_pasta.isValid());
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (300, 'FORNECEDOR', '1', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, FATURAMENTO, "
            "ENDERECO, FK_UF) VALUES (3001, 300, 1, '1', '1', '1', 'RUA', 'SP')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('PC', 'PECA', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_UNIDADEVENDA) "
            "VALUES ('123', 'PARAFUSO', 'PC', 'PC', 'PC')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_UNIDADEVENDA) "
            "VALUES ('124', 'PORCA', 'PC', 'PC', 'PC')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (70, 'COMPRA', 'E')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'CONSIGNADO', 1)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (5, 'CUSTOMIZADA', 5)",
            "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '1')",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, OUTROSICMS) "
            "VALUES ('T0', 'TRIBUTADA', '1', '0')",
            "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS, OUTROSICMS) "
            "VALUES ('O0', 'OUTRAS', '0', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (70, 'COMPRAS', 'COMPRAS')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, FK_APROPFINAN) "
            "VALUES ('MT', 'COMPRA TRIBUTADA', 'T0', 70)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, FK_APROPFINAN) "
            "VALUES ('MO', 'COMPRA OUTRAS', 'O0', 70)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('1102', 'COMPRA')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (10, 'LOJA', 1)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (11, 'OUTRA', 2)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (70, 70, 10)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (71, 70, 11)",
            // Another company's mapping comes first: it is not ours.
            "INSERT INTO FATPRODUTOIMPORT (PK_PRODUTOIMPORT, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CENTROCUSTO) "
            "VALUES (101, 2, '123', '2102', 11)",
            "INSERT INTO FATPRODUTOIMPORT (PK_PRODUTOIMPORT, FK_EMPRESA, FK_PRODUTO, FK_CFOP, FK_CENTROCUSTO) "
            "VALUES (102, 1, '123', '1102', 10)",
        });
        // Every import in these tests reads with layout 40; 41 is left missing on purpose.
        GravaLayoutNotas(40);
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    // Writes company 1's import defaults: operation 70, payment condition 5, no carrier, the given
    // formula and, by default, physical operation 1 and cost centre "0". The IPI split is stored
    // as its full label, and the buffer later holds only "1" from it.
    static void Padroes(const char* macro, const char* operFisica = "1", const char* centro = "0")
    {
        TPadroesImportPedidoNota* p = GetPadroesImportPedidoNota(1);
        p->Load();
        p->SetValue(QStringLiteral("FK_OPERNOTA"), QStringLiteral("String"), QStringLiteral("70"));
        p->SetValue(QStringLiteral("FK_CONDPAGTO"), QStringLiteral("String"), QStringLiteral("5"));
        p->SetValue(QStringLiteral("FK_TRANSP"), QStringLiteral("String"), QString());
        p->SetValue(QStringLiteral("FK_Macro"), QStringLiteral("String"), QString::fromLatin1(macro));
        p->SetValue(QStringLiteral("fk_centroCusto"), QStringLiteral("String"), QString::fromLatin1(centro));
        p->SetValue(QStringLiteral("desdobramentoIPI"), QStringLiteral("String"),
                    QStringLiteral("1 - IPI DISTRIBUIDO NAS PARCELAS"));
        p->SetValue(QStringLiteral("fk_operfisica"), QStringLiteral("String"), QString::fromLatin1(operFisica));
        p->Save();
    }

    // Returns the full path of the written file, which the reading tests pass straight to
    // ImportaArquivo.
    QString Grava(const QString& nome, const QStringList& linhas)
    {
        return GravaArquivoTeste(m_pasta.path(), nome, linhas);
    }

    // Every file in the folder is read into one shared buffer, then GeraNotas saves the notes and
    // renames the files. Each critique entry becomes "note|field|message".
    QStringList Importa()
    {
        TPedidoNotaBufferHandle buffer;
        for (const QString& arquivo : TPedidoNotaImportHandle::ArquivosDaPasta(m_pasta.path()))
            TPedidoNotaImportHandle::ImportaArquivo(buffer, arquivo, 40);
        buffer.GeraNotas();
        QStringList critica;
        for (const auto& c : buffer.Critica())
            critica << c.Nota + u'|' + c.Campo + u'|' + c.Mensagem;
        return critica;
    }

    // File names sorted by name, used to check how each file was renamed.
    QStringList Pasta() const { return QDir(m_pasta.path()).entryList(QDir::Files, QDir::Name); }

    // Returns the first column of the first row, trimmed, or "<nenhum>" when the query returns no
    // row.
    static QString Um(const QString& sql)
    {
        const auto l = kxsql::Select(GetDefaultConnection(), sql);
        return l.isEmpty() ? QStringLiteral("<nenhum>") : kxsql::Text(l.first().value(0)).trimmed();
    }
    static QStringList Todos(const QString& sql)
    {
        QStringList r;
        for (const auto& l : kxsql::Select(GetDefaultConnection(), sql))
            r << kxsql::Text(l.value(0)).trimmed();
        return r;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// Even with no file at all, one critique line is produced, with note "00" and field " XX ".
TEST_F(NotasImport, PastaVaziaDaUmaCritica)
{
    Padroes("MT");
    EXPECT_EQ(Importa(), QStringList{QStringLiteral("00| XX |Nenhum arquivo para importação no diretório !")});
}

TEST_F(NotasImport, PadroesNuncaGravadosParamALeitura)
{
    Grava(QStringLiteral("a.001"), {Arquivo(300), Nota(1), Trailer(1)});
    EXPECT_EQ(fintestes::MensagemDe([&] { Importa(); }),
              QStringLiteral("-O parâmetro fk_operNota não existe \r\nna configuração do sistema."));
    EXPECT_EQ(Pasta(), QStringList{QStringLiteral("a.001")});
}

// One file with two notes, 501 and 502, plus a line of an unknown record type that is skipped
// without any critique.
TEST_F(NotasImport, DuasNotasComItensParcelasETotais)
{
    Padroes("MT");
    Grava(QStringLiteral("forn.b.001"),
          {Arquivo(300),
           Nota(501),
           Item("00123", "pc", "10", "12,50", "125,00", "18", "6,25"),
           Item("124", "PC", "4", "2,5", "10", "12", "0"),
           Parcela(1, "02/04/2026", "100,00"),
           Parcela(2, "02/05/2026", "41,25"),
           TotalItens("6,25", "0", "23,70", "135,00"),
           TotalParcelas("141,25", 2),
           Nota(502),
           Item("124", "PC", "1", "3", "3", "18", "0"),
           Parcela(1, "02/04/2026", "3,00", "0"),
           TotalItens("0", "1,5", "0,54", "3,00"),
           TotalParcelas("3,00", 1),
           QStringLiteral("X LINHA DE OUTRO TIPO"),
           Trailer(2)});
    EXPECT_EQ(Importa(), (QStringList{QStringLiteral("501| OK |Nota importada com sucesso !"),
                                      QStringLiteral("502| OK |Nota importada com sucesso !")}));
    // The outcome replaces everything after the first dot: forn.b.001 becomes forn.Ok.
    EXPECT_EQ(Pasta(), QStringList{QStringLiteral("forn.Ok")});
    // 501's total is 125.00 + 10.00 + 6.25 of IPI = 141.25; 502's is 1 × 3 = 3.00.
    EXPECT_EQ(Todos(QStringLiteral("SELECT P.NUMERO || '|' || P.FK_CLIFOR || '|' || P.FK_OPERNOTA || '|' || "
                                   "P.FK_CONDPAGTO || '|' || N.FK_SERIENOTA || '|' || CAST(P.TOTALGERAL AS "
                                   "NUMERIC(18,2)) FROM PEDIDONOTA P JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                   "ORDER BY P.NUMERO")),
              (QStringList{QStringLiteral("501|300|70|5|1|141.25"), QStringLiteral("502|300|70|5|1|3.00")}));
    // Items: the code 00123 as 123, the unit in upper case, the CFOP and cost
    // centre of this company's mapping, the taxed class's ICMS by formula.
    EXPECT_EQ(Todos(QStringLiteral(
                  "SELECT P.NUMERO || '|' || I.FK_PRODUTO || '|' || I.FK_UNIDADEFISICA || '|' || CAST(I.QUANTIDADE AS "
                  "NUMERIC(18,2)) || '|' || CAST(I.VLRUNITARIO AS NUMERIC(18,2)) || '|' || COALESCE(I.FK_CFOP, '') || "
                  "'|' || COALESCE((SELECT LIST(C.FK_CENTROCUSTO) FROM ITEMCENTROCUSTO C WHERE C.FK_ITEMPEDIDONOTA = "
                  "I.PK_ITEMPEDIDONOTA), '') || '|' || CAST(T.BASEICMS AS NUMERIC(18,2)) || '|' || CAST(T.VLRICMS AS "
                  "NUMERIC(18,4)) || '|' || CAST(T.VLRIPI AS NUMERIC(18,2)) FROM ITEMPEDIDONOTA I JOIN PEDIDONOTA P ON "
                  "P.PK_PEDIDONOTA = I.FK_PEDIDONOTA JOIN PEDIDONOTAIMPOSTO T ON T.PK_PEDIDONOTAIMPOSTO = "
                  "I.FK_PEDIDONOTAIMPOSTO ORDER BY P.NUMERO, I.FK_PRODUTO")),
              (QStringList{QStringLiteral("501|123|PC|10.00|12.50|1102|10|125.00|22.5000|6.25"),
                           QStringLiteral("501|124|PC|4.00|2.50|||10.00|1.2000|0.00"),
                           QStringLiteral("502|124|PC|1.00|3.00|||3.00|0.5400|0.00")}));
    // The note's taxes from the file's totals.
    EXPECT_EQ(Todos(QStringLiteral("SELECT P.NUMERO || '|' || CAST(T.BASEICMS AS NUMERIC(18,2)) || '|' || "
                                   "CAST(T.VLRICMS AS NUMERIC(18,2)) || '|' || CAST(T.VLRSUBST AS NUMERIC(18,2)) || '|' "
                                   "|| CAST(T.VLRIPI AS NUMERIC(18,2)) FROM PEDIDONOTA P JOIN PEDIDONOTAIMPOSTO T ON "
                                   "T.PK_PEDIDONOTAIMPOSTO = P.FK_PEDIDONOTAIMPOSTO ORDER BY P.NUMERO")),
              (QStringList{QStringLiteral("501|135.00|23.70|0.00|6.25"), QStringLiteral("502|3.00|0.54|1.50|0.00")}));
    // Instalments only where the first asks for finance.
    EXPECT_EQ(Todos(QStringLiteral("SELECT P.NUMERO || '|' || C.DATAPAGTO || '|' || CAST(C.PERCENTUAL AS "
                                   "NUMERIC(18,4)) FROM PEDIDONOTACONDPAGTO C JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = "
                                   "C.FK_PEDIDONOTA ORDER BY C.DATAPAGTO")),
              (QStringList{QStringLiteral("501|2026-04-02|70.7965"), QStringLiteral("501|2026-05-02|29.2035")}));
}

// A note with an unknown product or unit fails whole with its critique; the
// file's other notes are saved and the file is marked for another run.
TEST_F(NotasImport, NotaQueFalhaNaoDeixaNadaEAsOutrasFicam)
{
    // Note 601 has an unknown product (999) and an unknown unit (XX), so it is dropped with both
    // critiques even though its third item is valid. In b.001, note 603 declares one instalment
    // but a sum of 0 in its 5B record.
    Padroes("MO");
    Grava(QStringLiteral("a.001"), {Arquivo(300), Nota(601), Item("999", "PC", "1", "1", "1", "0", "0"),
                                    Item("124", "XX", "1", "1", "1", "0", "0"), Item("123", "PC", "1", "1", "1", "0", "0"),
                                    TotalParcelas("1", 0), Nota(602), Item("124", "PC", "2", "5", "10", "0", "0"),
                                    TotalItens("0", "0", "0", "10"), TotalParcelas("10", 0), Trailer(2)});
    Grava(QStringLiteral("b.001"), {Arquivo(300), Nota(603), Item("124", "PC", "1", "1", "1", "0", "0"),
                                    Parcela(1, "01/04/2026", "1"), TotalParcelas("0", 1), Trailer(1)});
    EXPECT_EQ(Importa(), (QStringList{QStringLiteral("601|fk_produto|Produto não encontrado !"),
                                      QStringLiteral("601|fk_unidadeFisica|Unidade física não encontrada !"),
                                      QStringLiteral("602| OK |Nota importada com sucesso !"),
                                      QStringLiteral("603|somaValorParcelas|Soma das parcelas não informada")}));
    // Any failed note marks its whole file .Err, even when other notes from that file (602) were
    // saved.
    EXPECT_EQ(Pasta(), (QStringList{QStringLiteral("a.Err"), QStringLiteral("b.Err")}));
    EXPECT_EQ(Todos(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA ORDER BY NUMERO")), QStringList{QStringLiteral("602")});
    EXPECT_EQ(Um(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA")), QStringLiteral("1"));
    // The other class of formula: the base goes to "other" and no ICMS.
    EXPECT_EQ(Um(QStringLiteral("SELECT CAST(T.OUTROSICMS AS NUMERIC(18,2)) || '|' || CAST(T.VLRICMS AS NUMERIC(18,2)) "
                                "FROM PEDIDONOTA P JOIN PEDIDONOTAIMPOSTO T ON T.PK_PEDIDONOTAIMPOSTO = "
                                "P.FK_PEDIDONOTAIMPOSTO")),
              QStringLiteral("10.00|0.00"));
}

// Errors found while reading throw at once and stop that file. Because GeraNotas is never called,
// nothing reaches PEDIDONOTA.
TEST_F(NotasImport, LeituraQueParaNaoGeraNada)
{
    Padroes("MT");
    struct {
        const char* nome;
        QStringList linhas;
        const char* mensagem;
    } casos[] = {
        {"código de item que não é número",
         {Arquivo(300), Nota(1), Item("12A", "PC", "1", "1", "1", "0", "0")},
         "-O código de item \"12A\" do arquivo x.001 não é um número."},
        {"data ruim", {Arquivo(300), Linha("1", {{"#NOTA_FISCAL", QStringLiteral("1")}, {"#DATA_EMISSAO", QStringLiteral("31/02/2026")}})},
         "-\"31/02/2026\" não é uma data válida."},
        {"nota antes do arquivo", {Nota(1)}, "-Registro de nota antes do cabeçalho do arquivo."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case overwrites the same x.001, so the expected message names that file.
        const QString caminho = Grava(QStringLiteral("x.001"), caso.linhas);
        TPedidoNotaBufferHandle buffer;
        EXPECT_EQ(fintestes::MensagemDe([&] { TPedidoNotaImportHandle::ImportaArquivo(buffer, caminho, 40); }),
                  QString::fromUtf8(caso.mensagem));
    }
    TPedidoNotaBufferHandle buffer;
    EXPECT_EQ(fintestes::MensagemDe([&] {
                  // The same file read with layout key 41, which the fixture never stored.
                  TPedidoNotaImportHandle::ImportaArquivo(buffer, QDir(m_pasta.path()).filePath(QStringLiteral("x.001")), 41);
              }),
              QStringLiteral("-O Layout não foi encontrado."));
    EXPECT_EQ(Um(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), QStringLiteral("0"));
}

// c.Ok already exists, so the rename fails. The failure becomes a critique with an empty note
// number and field "arquivo", and both files stay as they were.
TEST_F(NotasImport, RenomeacaoRecusadaVaiParaACritica)
{
    Padroes("MT");
    // The file has a header and a trailer of 0 notes, so only the rename produces a critique.
    Grava(QStringLiteral("c.001"), {Arquivo(300), Trailer(0)});
    Grava(QStringLiteral("c.Ok"), {QStringLiteral("já estava aqui")});
    EXPECT_EQ(Importa(), QStringList{QStringLiteral("|arquivo|Não foi possível renomear o arquivo c.001 para c.Ok.")});
    EXPECT_EQ(Pasta(), (QStringList{QStringLiteral("c.001"), QStringLiteral("c.Ok")}));
}

TEST_F(NotasImport, PadroesSoGravamQuandoMudam)
{
    Padroes("MT");
    const QString nome = TPadroesImportPedidoNota::NomeConfig(1);
    EXPECT_EQ(nome, QStringLiteral("PADROES_IMPORT_PEDIDONOTA#1"));
    // The defaults live in one row of RIRERERERO, keyed by the name with the company number
    // appended.
    const QString sql = QStringLiteral("SELECT CONFIG FROM RIRERERERO WHERE PK_CONFIG = '%1'").arg(nome);
    const QString antes = Um(sql);
    // A trigger counts the writes of the row.
    m_db.Execute({"CREATE GENERATOR GEN_TESTE_ESCRITAS",
                  "CREATE TRIGGER TESTE_ESCRITAS FOR RIRERERERO AFTER UPDATE AS BEGIN "
                  "RDB$SET_CONTEXT('USER_SESSION', 'X', GEN_ID(GEN_TESTE_ESCRITAS, 1)); END"});
    TPadroesImportPedidoNota* p = GetPadroesImportPedidoNota(1);
    p->Load();
    // Save after Load with no change must not write the row at all.
    p->Save();
    EXPECT_EQ(Um(QStringLiteral("SELECT GEN_ID(GEN_TESTE_ESCRITAS, 0) FROM RDB$DATABASE")), QStringLiteral("0"));
    // Any case reads the same parameter.
    EXPECT_EQ(p->GetValue(QStringLiteral("fk_macro")).toString(), QStringLiteral("MT"));
    EXPECT_EQ(p->GetValue(QStringLiteral("FK_MACRO")).toString(), QStringLiteral("MT"));
    // Only a real change is written: exactly one UPDATE, and the stored text is no longer the
    // same.
    p->SetValue(QStringLiteral("FK_Macro"), QStringLiteral("String"), QStringLiteral("MO"));
    p->Save();
    EXPECT_EQ(Um(QStringLiteral("SELECT GEN_ID(GEN_TESTE_ESCRITAS, 0) FROM RDB$DATABASE")), QStringLiteral("1"));
    EXPECT_NE(Um(sql), antes);
    // Another company: another object and another row.
    EXPECT_NE(GetPadroesImportPedidoNota(2), nullptr);
    EXPECT_EQ(GetPadroesImportPedidoNota(2)->Nome(), QStringLiteral("PADROES_IMPORT_PEDIDONOTA#2"));
}

} // namespace

namespace {

TEST_F(NotasImport, MapeamentoDeProdutoExigeProdutoECfop)
{
    // LoadByPk(-1) opens the data set with no row, so Append starts a new mapping; its company
    // comes from the session's company 1.
    TProdutoImport mapa;
    mapa.LoadByPk(-1);
    mapa.Append();
    EXPECT_EQ(mapa.GetFieldAsInteger(TProdutoImport::fk_empresa), 1);
    EXPECT_FALSE(mapa.IsValid());
    QStringList campos;
    // Field names are upper-cased and sorted, so neither the case nor the order of the messages
    // matters.
    for (int i = 0; i < mapa.ValidationMessages()->Count(); ++i)
        campos << mapa.ValidationMessages()->Item(i)->FieldName().toUpper();
    campos.sort();
    EXPECT_EQ(campos, (QStringList{QStringLiteral("FK_CFOP"), QStringLiteral("FK_PRODUTO")}));
    mapa.SetFieldAsString(TProdutoImport::fk_produto, QStringLiteral("124"));
    mapa.SetFieldAsString(TProdutoImport::fk_cfop, QStringLiteral("1102"));
    mapa.SetFieldAsString(TProdutoImport::fk_operfisica, QStringLiteral("1"));
    ASSERT_TRUE(mapa.IsValid());
    mapa.Post();
    // ApplyUpdates writes the posted row to FATPRODUTOIMPORT.
    mapa.ApplyUpdates(0);
    EXPECT_EQ(Um(QStringLiteral("SELECT FK_EMPRESA || '|' || FK_CFOP FROM FATPRODUTOIMPORT WHERE FK_PRODUTO = '124'")),
              QStringLiteral("1|1102"));
    // The search list holds every company's rows.
    const TSqlComando pesquisa = TProdutoImportFacade::SqlPesquisa();
    // Three rows means the search is not filtered by company: the fixture's rows for companies 2
    // and 1 plus the one just saved.
    EXPECT_EQ(kxsql::Select(GetDefaultConnection(), pesquisa.Sql).size(), 3);
}

} // namespace

namespace {

// What an item takes from the defaults and what from this company's mapping.
TEST_F(NotasImport, ItemTomaPadroesOuMapeamento)
{
    // Company 1's mapping of product 123 now also names physical operation 2, so it can be told
    // apart from the default 1.
    m_db.Execute({"UPDATE FATPRODUTOIMPORT SET FK_OPERFISICA = '2' WHERE PK_PRODUTOIMPORT = 102"});
    const QString arquivo =
        Grava(QStringLiteral("m.001"), {Arquivo(300), Nota(1), Item("00123", "PC", "1", "1", "1", "0", "0"),
                                        Item("124", "PC", "1", "1", "1", "0", "0")});
    // Each case reads the same file again with different defaults. For each item it lists code,
    // CFOP, physical operation and cost centre; product 124 has no mapping.
    const struct {
        const char* nome;
        const char* operFisica;
        const char* centro;
        const char* itens;  // code|CFOP|physical operation|cost centre of each item
    } casos[] = {
        {"padrões vazios: o mapeamento", "", "0", "123|1102|2|10 124|||0"},
        {"centro vazio também", "", "", "123|1102|2|10 124|||0"},
        {"padrões preenchidos valem", "1", "12", "123|1102|1|12 124||1|12"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Padroes("MT", caso.operFisica, caso.centro);
        TPedidoNotaBufferHandle buffer;
        TPedidoNotaImportHandle::ImportaArquivo(buffer, arquivo, 40);
        QStringList itens;
        for (const auto& i : buffer.Itens())
            itens << QStringLiteral("%1|%2|%3|%4").arg(i.CodigoItem).arg(i.FkCfop, i.FkOperFisica).arg(i.FkCentroCusto);
        EXPECT_EQ(itens.join(u' '), QString::fromLatin1(caso.itens));
        EXPECT_EQ(buffer.HeaderNota().value(0).FkOperNota, 70);
        // Only the leading "1" of the saved label "1 - IPI DISTRIBUIDO NAS PARCELAS" reaches the
        // note header.
        EXPECT_EQ(buffer.HeaderNota().value(0).DesdobramentoIPI, QStringLiteral("1"));
    }
}

} // namespace

namespace {

// A file taken again (its name put back) does not enter its notes twice.
TEST_F(NotasImport, ArquivoRetomadoNaoDuplicaNotas)
{
    // The first run saves note 701 and renames r.001 to r.Ok. Deleting r.Ok and rewriting r.001
    // lets the same file be read a second time.
    Padroes("MO");
    const QStringList linhas{Arquivo(300), Nota(701), Item("124", "PC", "1", "5", "5", "0", "0"),
                             TotalParcelas("5", 0), Trailer(1)};
    Grava(QStringLiteral("r.001"), linhas);
    EXPECT_EQ(Importa(), QStringList{QStringLiteral("701| OK |Nota importada com sucesso !")});
    QFile::remove(QDir(m_pasta.path()).filePath(QStringLiteral("r.Ok")));
    Grava(QStringLiteral("r.001"), linhas);
    // On the second run the number is refused as already used for this supplier, so the count
    // stays 1 and the file ends as r.Err.
    EXPECT_EQ(Importa(), QStringList{QStringLiteral("701|NUMERO|-Número da Nota já existente para esse Fornecedor.!")});
    EXPECT_EQ(Um(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE NUMERO = '701'")), QStringLiteral("1"));
    EXPECT_EQ(Pasta(), QStringList{QStringLiteral("r.Err")});
}

} // namespace
