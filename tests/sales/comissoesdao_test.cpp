/*
 * Runs the SQL statements built by TComissoesDAO against a real schema seeded with note 500, its
 * item, the salesmen's shares and three receivable titles. Each test builds a TSqlComando, opens
 * it through CriaQuery and compares the keys or one column of the rows it returns. Commission
 * lines are added per test with Comissao, and links to the note, the item, receivable titles or
 * payable titles decide which lists take them. The tests cover the lists of lines to pay, the
 * sources for generating lines, the salesman list, rate lookups with hostile codes, the report and
 * the bonus base, plus a check that every statement opens.
 */
#include "comissoes_fixture.h"

#include "comissoesdao.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <vector>

using comissoestest::Perc;

namespace {

// Note 500 of company 1, authorised, issued on 10/03/2026, one item of P1 with
// a share of salesman 200 (no instalments) and a note share of the same
// salesman; titles 601 and 602 are the note's, 603 is another origin's title
// that happens to carry the same id.
class ComissoesDAOTest : public ComissoesTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so company 1, the registers and salesmen 200 and 201 exist
        // before these rows refer to them.
        ComissoesTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (202, 'VENDEDOR C', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (203, 'SEM COMISSAO', '1')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (22, 202, 2, '2')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (23, 203, 2, '5')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_CONDPAGTO, NUMERO, TOTALGERAL, "
            "TOTALGERALFINANCEIRO, TIPODOCUMENTO) VALUES (500, 1, 100, 5, '123', 1000, 1000, '1')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (500, '2026-03-10')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, FK_TABPRECO, DATASAIDA) "
            "VALUES (500, 2, 4, '2026-03-10')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO, "
            "TOTALLIQUIDO) VALUES (501, 500, 'P1', 2, 500, 1000)",
            "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (501)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR, "
            "PERCCOMISSAO) VALUES (510, 501, 200, 5)",
            "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, PERCCOMISSAO) "
            "VALUES (520, 500, 200, 5)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
            "DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (601, 1, 100, 215, 500, '123/1', '2026-04-10', 500, 1)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
            "DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (602, 1, 100, 215, 500, '123/2', '2026-05-10', 500, 1)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
            "DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (603, 1, 100, 999, 500, 'OUTRO', '2026-04-10', 70, 1)",
        });
    }

    // A commission line of the salesman, collected on 12/03/2026.
    void Comissao(int chave, int vendedor, const char* valor = "10")
    {
        // The value is pasted as SQL text, so "0" gives a zero line. Every line is dated
        // 12/03/2026, inside m_ini to m_fim, and has instalment 1 and company 1.
        m_db.Execute({QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, REFERENCIA, DATACOBRANCA, "
                                     "DATAGERACAO, VALORCOMISSAO, PARCELA, FK_EMPRESA) "
                                     "VALUES (%1, %2, 'NOTA 123', '2026-03-12', '2026-03-12', %3, 1, 1)")
                          .arg(chave)
                          .arg(vendedor)
                          .arg(QString::fromLatin1(valor))});
    }

    // The values of one column of every row the statement returns.
    static QStringList Coluna(const TSqlComando& sql, const QString& coluna)
    {
        // The query is owned by the unique_ptr and freed on return; values are trimmed of blanks.
        std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
        query->Open();
        QStringList valores;
        for (query->First(); !query->Eof(); query->Next())
            valores << query->FieldByName(coluna)->AsString().trimmed();
        return valores;
    }

    static QStringList Chaves(const TSqlComando& sql) { return Coluna(sql, QStringLiteral("PK_COMISSAO")); }

    // March 2026 holds the note's issue date (10/03), the collection dates (12/03) and the
    // settlement date used in the tests (15/03).
    const QDate m_ini{2026, 3, 1};
    const QDate m_fim{2026, 3, 31};
};

} // namespace

// A line that a payable title pays is never offered for payment again, in
// either list; the salesman filter of 0 means everyone.
TEST_F(ComissoesDAOTest, ComissaoPagaUmaVezNaoVoltaAListaDePagamento)
{
    Comissao(700, 200);
    Comissao(701, 201);
    Comissao(702, 200);
    Comissao(703, 202);
    m_db.Execute({
        "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (1, 700, 500)",
        "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (2, 701, 500)",
        "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (3, 703, 500)",
        "INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, FK_ITEMPEDIDONOTA) "
        "VALUES (1, 702, 501)",
    });
    struct TCaso {
        const char* nome;
        bool porNota;
        qint64 vendedor;
        QStringList antes;
        QStringList depois;
    };
    // Salesman 201 is paid on receipt: never in the list of payment on issue.
    const std::vector<TCaso> casos = {
        {"por nota, todos", true, 0, {"700", "703"}, {"703"}},
        {"por nota, um vendedor", true, 200, {"700"}, {}},
        {"por nota, outro vendedor", true, 202, {"703"}, {"703"}},
        {"por item", false, 0, {"702"}, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The same salesman is passed as both ends of the range, so 0 lists every salesman and 200
        // lists only 200's lines.
        EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesEmissaoAPagar(caso.porNota, caso.vendedor, caso.vendedor, m_ini, m_fim)),
                  caso.antes);
    }
    m_db.Execute({
        "INSERT INTO COMISSAOLINKCPAG (PK_COMISSAOLINKCPAG, FK_COMISSAO, FK_CPAG) VALUES (1, 700, 9000)",
        "INSERT INTO COMISSAOLINKCPAG (PK_COMISSAOLINKCPAG, FK_COMISSAO, FK_CPAG) VALUES (2, 702, 9000)",
    });
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesEmissaoAPagar(caso.porNota, caso.vendedor, caso.vendedor, m_ini, m_fim)),
                  caso.depois);
    }
}

TEST_F(ComissoesDAOTest, ComissaoRecebidaEntraNaListaUmaVez)
{
    Comissao(704, 201);
    Comissao(705, 201);
    m_db.Execute({
        "UPDATE FINCREC SET DTLIQUIDACAO = '2026-03-15', FK_SITUACAO = 10 WHERE PK_CREC = 601",
        "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (1, 704, 601)",
        // Its title is still open.
        "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (2, 705, 602)",
    });
    EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesRecebidasAPagar(0, 0, m_ini, m_fim)), QStringList{"704"});
    EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesRecebidasAPagar(201, 201, m_ini, m_fim)), QStringList{"704"});
    EXPECT_TRUE(Chaves(TComissoesDAO::SqlComissoesRecebidasAPagar(200, 200, m_ini, m_fim)).isEmpty());
    EXPECT_EQ(Coluna(TComissoesDAO::SqlTituloLiquidado(601), QStringLiteral("PK_CREC")), QStringList{"601"});
    EXPECT_TRUE(Coluna(TComissoesDAO::SqlTituloLiquidado(602), QStringLiteral("PK_CREC")).isEmpty());

    // Once 704 has a payable link, the receipt list is empty even though its title is settled.
    Executa(QStringLiteral("INSERT INTO COMISSAOLINKCPAG (PK_COMISSAOLINKCPAG, FK_COMISSAO, FK_CPAG) "
                           "VALUES (1, 704, 9000)"));
    EXPECT_TRUE(Chaves(TComissoesDAO::SqlComissoesRecebidasAPagar(0, 0, m_ini, m_fim)).isEmpty());
}

// One row per title of the note (never a title of another origin with the
// same id), per item and share; the note level likewise per title.
TEST_F(ComissoesDAOTest, FontesDaGeracaoTrazemUmaLinhaPorTituloDaNota)
{
    struct TCaso {
        const char* nome;
        qint64 vendedorIni;
        qint64 vendedorFim;
        QDate ini;
        QDate fim;
        QStringList titulos;
    };
    // Salesman 200 holds the shares, so the range 100 to 200 includes him and 201 to 299 does not.
    // The note is issued on 10/03, so a period starting on 11/03 misses it and one ending on 10/03
    // includes it. Title 603 appears in no case.
    const std::vector<TCaso> casos = {
        {"todos os vendedores", 0, 0, {2026, 3, 1}, {2026, 3, 31}, {"601", "602"}},
        {"faixa com o vendedor", 100, 200, {2026, 3, 1}, {2026, 3, 31}, {"601", "602"}},
        {"faixa sem o vendedor", 201, 299, {2026, 3, 1}, {2026, 3, 31}, {}},
        {"emitida fora do periodo", 0, 0, {2026, 3, 11}, {2026, 3, 31}, {}},
        {"emitida no ultimo dia", 0, 0, {2026, 3, 1}, {2026, 3, 10}, {"601", "602"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Coluna(TComissoesDAO::SqlItensNotasComissao(1, caso.vendedorIni, caso.vendedorFim, caso.ini,
                                                              caso.fim),
                         QStringLiteral("PK_CREC")),
                  caso.titulos);
        EXPECT_EQ(Coluna(TComissoesDAO::SqlNotasComissao(1, caso.vendedorIni, caso.vendedorFim, caso.ini, caso.fim),
                         QStringLiteral("PK_CREC")),
                  caso.titulos);
    }
    // Another company's notes and notes not authorised stay out.
    EXPECT_TRUE(Coluna(TComissoesDAO::SqlItensNotasComissao(2, 0, 0, m_ini, m_fim), QStringLiteral("PK_CREC")).isEmpty());
    // Status 3 replaces the note's status 2, and the note-level source then returns nothing.
    Executa(QStringLiteral("UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 3"));
    EXPECT_TRUE(Coluna(TComissoesDAO::SqlNotasComissao(1, 0, 0, m_ini, m_fim), QStringLiteral("PK_CREC")).isEmpty());
}

TEST_F(ComissoesDAOTest, VendedoresSemComissaoFicamDeFora)
{
    // With -1, the list has salesmen 200, 201 and 202, but not 203, whose register has
    // PAGTOCOMISSAO '5'. Salesman 200's row carries condition 5 from its table 30.
    EXPECT_EQ(Coluna(TComissoesDAO::SqlVendedoresComissao(-1), QStringLiteral("FK_CLIFOR")),
              (QStringList{"200", "201", "202"}));
    EXPECT_EQ(Coluna(TComissoesDAO::SqlVendedoresComissao(200), QStringLiteral("FK_CONDPAGTO")), QStringList{"5"});
    EXPECT_TRUE(Coluna(TComissoesDAO::SqlVendedoresComissao(203), QStringLiteral("FK_CLIFOR")).isEmpty());
}

// Typed text reaches the statements only as a value: a quote or a comment in
// a product code finds nothing instead of changing the query.
TEST_F(ComissoesDAOTest, ConsultasDeTaxaNaoSeDeixamAlterarPeloCodigo)
{
    const char* codigos[] = {"P3' OR '1'='1", "P3'--", "D'Ávila; DROP TABLE COMISSAO", ""};
    // Each code with a quote, comment or semicolon, and the empty code, must yield a zero rate in
    // all three lookups. The real code P3 still finds 6 %.
    for (const char* codigo : codigos) {
        SCOPED_TRACE(codigo);
        const QString produto = QString::fromUtf8(codigo);
        EXPECT_TRUE(TComissoesDAO::GetPercProduto(produto).IsZero());
        EXPECT_TRUE(TComissoesDAO::GetPercProdutoVendedor(produto, 200).IsZero());
        EXPECT_TRUE(TComissoesDAO::GetPercProdutoUF(produto, QStringLiteral("SP")).IsZero());
    }
    EXPECT_TRUE(TComissoesDAO::GetPercProduto(QStringLiteral("P3")) == Perc("6"));
    // These lookups read the grid for activity 3, table 4 and group 9, condition 5 of table 30,
    // and client 100; salesman 999 has no register, so his rate is zero.
    EXPECT_TRUE(TComissoesDAO::GetPercTabPreco(3, 4, 9) == Perc("9.5"));
    EXPECT_TRUE(TComissoesDAO::GetPercCondPagto(30, 5) == Perc("1.5"));
    EXPECT_TRUE(TComissoesDAO::GetPercCliente(100) == Perc("2.5"));
    EXPECT_TRUE(TComissoesDAO::GetPercVendedor(999).IsZero());
}

// Every statement prepares and runs on the real schema, with the awkward
// values a screen may pass: no salesman, reversed or empty periods, keys
// that do not exist, text with quotes.
TEST_F(ComissoesDAOTest, TodasAsConsultasRodamNoBancoReal)
{
    Comissao(700, 200, "0");
    const QDate ini = m_ini;
    const QDate fim = m_fim;
    const QDate nula;
    const QString aspas = QStringLiteral("X'; --");
    // The arguments include ranges given high-to-low, periods with the end before the start, null
    // dates, negative and missing keys, and text with a quote and a comment.
    const std::vector<std::pair<const char*, TSqlComando>> consultas = {
        {"SqlDadosProduto", TComissoesDAO::SqlDadosProduto(aspas)},
        {"SqlComissoesEmpresa", TComissoesDAO::SqlComissoesEmpresa()},
        {"SqlItensNotasComissao", TComissoesDAO::SqlItensNotasComissao(1, 300, 100, fim, ini)},
        {"SqlNotasComissao", TComissoesDAO::SqlNotasComissao(0, 0, 0, nula, nula)},
        {"SqlComissoesEmissaoAPagar", TComissoesDAO::SqlComissoesEmissaoAPagar(false, -1, -1, nula, fim)},
        {"SqlComissoesRecebidasAPagar", TComissoesDAO::SqlComissoesRecebidasAPagar(-5, 0, fim, ini)},
        {"SqlVendedoresComissao", TComissoesDAO::SqlVendedoresComissao(0)},
        {"SqlTituloLiquidado", TComissoesDAO::SqlTituloLiquidado(-1)},
        {"SqlRelatorioComissoes", TComissoesDAO::SqlRelatorioComissoes(0, 999, ini, fim)},
        {"SqlNomeCliFor", TComissoesDAO::SqlNomeCliFor(0)},
        {"SqlParcelaTitulo", TComissoesDAO::SqlParcelaTitulo(601)},
        {"SqlComissoesItensGeradas", TComissoesDAO::SqlComissoesItensGeradas(5, 1, ini, fim)},
        {"SqlComissoesNotasGeradas", TComissoesDAO::SqlComissoesNotasGeradas(0, 0, nula, nula)},
        {"SqlRegrasBonusPeriodo", TComissoesDAO::SqlRegrasBonusPeriodo(1, 999, 7, ini, fim)},
        {"SqlBonusVendedores grupo", TComissoesDAO::SqlBonusVendedores(0, 0, 1, 0, ini, fim)},
        {"SqlBonusVendedores produto", TComissoesDAO::SqlBonusVendedores(200, 200, 2, 3, fim, ini)},
        {"SqlComissoesZeradas", TComissoesDAO::SqlComissoesZeradas()},
        {"SqlComissaoPorNota por nota", TComissoesDAO::SqlComissaoPorNota(true, 200, true, ini, fim)},
        {"SqlComissaoPorNota por item", TComissoesDAO::SqlComissaoPorNota(false, 0, false, nula, fim)},
        {"SqlComissoesDaNota", TComissoesDAO::SqlComissoesDaNota(500, 200)},
        {"SqlNovaComissao", TComissoesDAO::SqlNovaComissao()},
        {"SqlNovoLinkCRec", TComissoesDAO::SqlNovoLinkCRec()},
        {"SqlNovoLinkItemNota", TComissoesDAO::SqlNovoLinkItemNota()},
        {"SqlNovoLinkNota", TComissoesDAO::SqlNovoLinkNota()},
        {"SqlMenorParcelaVendedorNota", TComissoesDAO::SqlMenorParcelaVendedorNota(520)},
        {"SqlMenorParcelaVendedorItem", TComissoesDAO::SqlMenorParcelaVendedorItem(-1)},
        {"SqlParcelaContrato", TComissoesDAO::SqlParcelaContrato(500, 700, nula)},
    };
    // An EKxError from preparing or opening a statement is recorded and the loop goes on, so a
    // single failure does not hide the rest.
    for (const auto& [nome, sql] : consultas) {
        SCOPED_TRACE(nome);
        try {
            std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
            query->Open();
        } catch (const EKxError& erro) {
            ADD_FAILURE() << erro.Message().toStdString();
        }
    }
    EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesZeradas()), QStringList{"700"});
    // On this data SqlNovaComissao opens but returns no rows.
    EXPECT_TRUE(Chaves(TComissoesDAO::SqlNovaComissao()).isEmpty());
}

// The report: a line settled and generated in the period shows once, with the
// note's number; a title settled by a document of type 143 counts only by the
// line's generation date.
TEST_F(ComissoesDAOTest, RelatorioMostraANotaEUmaLinhaPorComissao)
{
    Comissao(704, 201);
    Comissao(706, 201);
    Comissao(707, 201);
    m_db.Execute({
        "UPDATE COMISSAO SET DATAGERACAO = '2026-01-05' WHERE PK_COMISSAO IN (706, 707)",
        "UPDATE FINCREC SET DTLIQUIDACAO = '2026-03-15', FK_SITUACAO = 10 WHERE PK_CREC IN (601, 602, 603)",
        "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (1, 704, 601)",
        "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (2, 706, 602)",
        "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (3, 707, 603)",
        "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, DTOCORRENCIA) VALUES (1, 143, '2026-03-15')",
        "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 602, 1)",
    });
    const TSqlComando relatorio = TComissoesDAO::SqlRelatorioComissoes(200, 210, m_ini, m_fim);
    // 704 is generated and settled in March, so it shows. 706 depends on its January generation
    // date through the type-143 document and stays out. 707 shows through its title's March
    // settlement.
    EXPECT_EQ(Chaves(relatorio), (QStringList{"704", "707"}));
    // Title 603 is not a note's: its id is no note number.
    EXPECT_EQ(Coluna(relatorio, QStringLiteral("REFERENCIA")), (QStringList{"NOTA 123 NF: 123", "NOTA 123"}));
    // The range 1 to 100 holds no salesman with a line.
    EXPECT_TRUE(Chaves(TComissoesDAO::SqlRelatorioComissoes(1, 100, m_ini, m_fim)).isEmpty());
}

// The bonus base sums the net total of the items of the salesman's notes in
// the period, by group or by product; two shares of one salesman in a note
// do not count its items twice.
TEST_F(ComissoesDAOTest, BaseDoBonusSomaCadaItemUmaVez)
{
    // A second share (521) of salesman 200 in note 500 is what the single count is checked
    // against. Rule items are added for 200 and 202; salesman 202 has no shares in any note, so
    // his base is 0.
    m_db.Execute({
        "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, PERCCOMISSAO) "
        "VALUES (521, 500, 200, 1)",
        "INSERT INTO REGRABONUS (PK_REGRABONUS, DESCRICAO) VALUES (1, 'META')",
        "INSERT INTO REGRABONUSITEM (PK_REGRABONUSITEM, FK_REGRABONUS, FK_VENDEDOR, META, PERCBONUS, FK_GRUPOPROD, "
        "FK_PRODUTO) VALUES (11, 1, 200, 500, 1, 9, 'P1')",
        "INSERT INTO REGRABONUSITEM (PK_REGRABONUSITEM, FK_REGRABONUS, FK_VENDEDOR, META, PERCBONUS, FK_GRUPOPROD, "
        "FK_PRODUTO) VALUES (12, 1, 202, 500, 1, 9, 'P3')",
    });
    struct TCaso {
        const char* nome;
        int tipo;
        QStringList bases;
    };
    const std::vector<TCaso> casos = {
        {"por grupo", 1, {"1000", "0"}},
        {"por produto", 2, {"1000", "0"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList bases;
        for (const QString& base : Coluna(TComissoesDAO::SqlBonusVendedores(0, 0, caso.tipo, 1, m_ini, m_fim),
                                          QStringLiteral("VALORBASECOMISSAO")))
            bases << Perc(base.toLatin1().constData()).Rescaled(0).ToString();
        EXPECT_EQ(bases, caso.bases);
    }
}

// The payment lists take the wizard's salesman range: a first salesman alone
// (last 0) selects nobody, the same salesman in both ends selects only him.
TEST_F(ComissoesDAOTest, ListasDePagamentoPorFaixaDeVendedores)
{
    Comissao(700, 200);
    Comissao(703, 202);
    m_db.Execute({
        "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (1, 700, 500)",
        "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (2, 703, 500)",
    });
    struct TCaso {
        qint64 ini;
        qint64 fim;
        QStringList chaves;
    };
    const std::vector<TCaso> casos = {
        {0, 0, {"700", "703"}}, {200, 202, {"700", "703"}}, {200, 0, {}}, {202, 202, {"703"}}, {201, 201, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(caso.ini).arg(caso.fim).toStdString());
        EXPECT_EQ(Chaves(TComissoesDAO::SqlComissoesEmissaoAPagar(true, caso.ini, caso.fim, m_ini, m_fim)),
                  caso.chaves);
    }
}
