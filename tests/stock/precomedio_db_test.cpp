// The moving average cost the database procedures keep per valuation table,
// company and product, called as the stock engine calls them.
#include "empresa.h"
#include "estoquedao.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Two products inserted by SetUp before every test. P-1 is the product every reading defaults to,
// and P-2 carries a separate history that tests compare against it.
const QStringList kCadastros{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-2', 'PORCA')",
};

// One SP_PRECOMEDIO call. Only date, kind, quantity and price must be given; the rest default to
// note 0, product P-1, company 1 and table PERM. Quantity and price stay text, so they reach the
// SQL exactly as written.
struct Lancamento {
    const char* data;  // dd/MM of 2026
    const char* tipo;
    const char* qtde;
    const char* preco;
    // Goes into the fifth procedure argument, which RowsKeepWhatWasPassed shows landing in
    // FK_NOTAFISCAL; the deletion tests pick rows by it.
    int nota = 0;
    const char* produto = "P-1";
    int empresa = 1;
    const char* tabela = "PERM";
};

// Each QString::arg call fills the lowest-numbered markers still left. So the two strings fill %1
// and %2, the two ints fill %3 and %4, and the last four strings fill %5 to %8; reordering the
// calls would shift every argument. For example, "03/03" becomes "2026-03-03".
void Lanca(TKxConnection* conexao, const Lancamento& l)
{
    // The same text statement the stock engine formats: dates quoted, numbers
    // with a point, a client of 0 as NULL.
    kxsql::Exec(conexao,
                QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO '%1', '%2', %3, NULL, %4, 0, '%5', '%6', %7, NULL, %8, 0")
                    .arg(QString::fromLatin1(l.tabela),
                         QDate::fromString(QString::fromLatin1(l.data) + "/2026", "dd/MM/yyyy").toString("yyyy-MM-dd"))
                    .arg(l.empresa)
                    .arg(l.nota)
                    .arg(QString::fromLatin1(l.produto), QString::fromLatin1(l.tipo), QString::fromLatin1(l.qtde),
                         QString::fromLatin1(l.preco)));
}

// One "tipo qtde>saldo/unitário/total" per row, in the order the readings take.
QString Historico(TKxConnection* conexao, const QString& produto = "P-1", int empresa = 1,
                  const QString& tabela = "PERM")
{
    // The casts print quantities and unit costs at six places and totals at four. The expected
    // strings therefore compare every digit, as in "CO 10.000000>20.000000/6.500000/130.0000".
    QStringList partes;
    // Ordering by date and then by key reads same-day rows in posting order, which the case
    // mesmo_dia_na_ordem_da_chave relies on. Ordering by date also lists a back-dated posting
    // where its date puts it.
    for (const kxsql::TRow& linha : kxsql::Select(
             conexao,
             QStringLiteral("SELECT TIPO, CAST(QTDE AS VARCHAR(30)), CAST(QTDETOTAL AS VARCHAR(30)), "
                            "CAST(CUSTOMEDIOUNIT AS VARCHAR(30)), CAST(CUSTOMEDIOTOTAL AS VARCHAR(30)) "
                            "FROM FATPRECOMEDIO WHERE FK_PRODUTO = :P AND FK_EMPRESAS = :E AND TIPOTABELA = :T "
                            "ORDER BY DATA, PK_PRECOMEDIO"),
             {{"P", produto}, {"E", empresa}, {"T", tabela}}))
        partes << QStringLiteral("%1 %2>%3/%4/%5")
                      .arg(linha[0].toString(), linha[1].toString(), linha[2].toString(), linha[3].toString(),
                           linha[4].toString());
    // With no rows the result is the empty string, which PostingWithoutProductOrDateIsRefused
    // expects.
    return partes.join(QStringLiteral(" | "));
}

// A single TEST_F body reuses one fixture for all its cases, so the looping tests clear the cost
// tables themselves between cases.
class PrecoMedioDb : public ::testing::Test {
protected:
    void SetUp() override { m_db.Execute(kCadastros); }
    TKxConnection* Conexao() { return m_db.Connection(); }
    TKxTestDatabase m_db;
};

// Holds a name for SCOPED_TRACE, the postings in call order, and the expected Historico of P-1 in
// PERM for company 1.
struct CasoCusto {
    const char* nome;
    std::vector<Lancamento> lancamentos;
    const char* historico;
};

// Traces: two purchases give 10×5=50 plus 10×8=80, so 130/20=6.5. A sale of 5 leaves at 6.5, not
// at its price of 20: 130−32.5=97.5. A purchase of 4 at 0 enters at 6.5: 130+26=156. Selling all
// stock leaves total 0 but keeps unit 5, and the next purchase restarts at 7. A balance of −3
// valued −15 is dropped by a purchase of 10 at 8, giving 7 at 56. A sale posted on 05/03 before a
// purchase dated 03/03 is revalued at 6.5, leaving 16 at 104.
const std::vector<CasoCusto> kCasosCusto{
    {"compras_a_5_e_a_8",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CO", "10", "8"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000"},
    {"venda_sai_pela_media_nao_pelo_preco",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CO", "10", "8"}, {"03/03", "VE", "5", "20"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000 | "
     "VE 5.000000>15.000000/6.500000/97.5000"},
    {"entrada_a_zero_entra_pela_media",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CO", "10", "8"}, {"03/03", "CO", "4", "0"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000 | "
     "CO 4.000000>24.000000/6.500000/156.0000"},
    {"estoque_a_zero_vale_zero_e_a_compra_seguinte_reinicia",
     {{"01/03", "CO", "10", "5"}, {"02/03", "VE", "10", "9"}, {"03/03", "CO", "4", "7"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | VE 10.000000>0.000000/5.000000/0.0000 | "
     "CO 4.000000>4.000000/7.000000/28.0000"},
    {"saldo_negativo_reinicia_na_compra",
     {{"01/03", "CO", "2", "5"}, {"02/03", "VE", "5", "9"}, {"03/03", "CO", "10", "8"}},
     "CO 2.000000>2.000000/5.000000/10.0000 | VE 5.000000>-3.000000/5.000000/-15.0000 | "
     "CO 10.000000>7.000000/8.000000/56.0000"},
    {"compra_retroativa_revaloriza_as_seguintes",
     {{"01/03", "CO", "10", "5"}, {"05/03", "VE", "4", "9"}, {"03/03", "CO", "10", "8"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000 | "
     "VE 4.000000>16.000000/6.500000/104.0000"},
    {"mesmo_dia_na_ordem_da_chave",
     {{"01/03", "CO", "10", "5"}, {"01/03", "VE", "10", "9"}, {"01/03", "CO", "2", "8"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | VE 10.000000>0.000000/5.000000/0.0000 | "
     "CO 2.000000>2.000000/8.000000/16.0000"},
    // An entry under another kind comes back at the average with a negative
    // quantity; a positive one leaves at it.
    {"dv_volta_e_sai_pela_media",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CO", "10", "8"}, {"03/03", "DV", "-2", "99"}, {"04/03", "DV", "12", "1"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000 | "
     "DV -2.000000>22.000000/6.500000/143.0000 | DV 12.000000>10.000000/6.500000/65.0000"},
    {"ve_com_quantidade_negativa_volta_pela_media",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CO", "10", "8"}, {"03/03", "VE", "-4", "50"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000 | "
     "VE -4.000000>24.000000/6.500000/156.0000"},
    {"frete_soma_ao_valor_sem_mudar_a_quantidade",
     {{"01/03", "CO", "10", "5"}, {"02/03", "CT", "0", "15"}, {"03/03", "CT", "2", "2.5"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | CT 0.000000>10.000000/6.500000/65.0000 | "
     "CT 2.000000>10.000000/7.000000/70.0000"},
    {"media_que_nao_fecha_arredonda_a_seis_casas",
     {{"01/03", "CO", "3", "1"}, {"02/03", "CO", "10", "5"}, {"03/03", "VE", "1", "0"}},
     "CO 3.000000>3.000000/1.000000/3.0000 | CO 10.000000>13.000000/4.076923/53.0000 | "
     "VE 1.000000>12.000000/4.076923/48.9231"},
    {"quantidades_fracionadas",
     {{"01/03", "CO", "0.333333", "3"}, {"02/03", "CO", "1.5", "2.2222"}},
     "CO 0.333333>0.333333/3.000000/1.0000 | CO 1.500000>1.833333/2.363619/4.3333"},
    {"empresas_produtos_e_tabelas_a_parte",
     {{"01/03", "CO", "10", "5"},
      {"02/03", "CO", "10", "100", 0, "P-1", 2},
      {"02/03", "CO", "10", "100", 0, "P-2"},
      {"02/03", "CO", "10", "100", 0, "P-1", 1, "MEDI"},
      {"03/03", "VE", "1", "0"}},
     "CO 10.000000>10.000000/5.000000/50.0000 | VE 1.000000>9.000000/5.000000/45.0000"},
};

// More traces: DV −2 brings 2 back at 6.5 (143), and DV 12 takes 78 out (65). CT 0 at 15 adds 15
// and CT 2 at 2.5 adds 5, leaving the quantity at 10. 53/13 rounds to 4.076923, and selling 1
// leaves 48.9231. 0.333333×3 is stored as 1.0000. Postings for company 2, product P-2 or table
// MEDI never reach P-1's PERM history, so the sale leaves 9 at 45.
TEST_F(PrecoMedioDb, PostingsGiveTheExactRunningAverage)
{
    for (const CasoCusto& caso : kCasosCusto) {
        SCOPED_TRACE(caso.nome);
        // The later tests show a deletion from FATPRECOMEDIO leaving a row in
        // FATPRECOMEDIOPENDENTE. Clearing the pending table after this delete removes those rows
        // too, so no case starts with a deletion waiting.
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO");
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIOPENDENTE");
        for (const Lancamento& l : caso.lancamentos)
            Lanca(Conexao(), l);
        EXPECT_EQ(Historico(Conexao()), QString::fromLatin1(caso.historico));
    }
}

// Maps the procedure's arguments to columns: client 0, note 55, origin note 66, quantity 2.5, unit
// price 12.3456 and stock movement 900.
TEST_F(PrecoMedioDb, RowsKeepWhatWasPassed)
{
    kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIO 'PERM', '2026-03-01', 1, 0, 55, 66, 'P-1', 'CO', 2.5, "
                           "NULL, 12.3456, 900");
    const auto linhas =
        kxsql::Select(Conexao(), "SELECT FK_CLIFOR, FK_NOTAFISCAL, FK_NOTAFISCALORIGEM, FK_MOVESTOQUE, "
                                 "CAST(PRECOUNIT AS VARCHAR(30)), CAST(PRECOTOTAL AS VARCHAR(30)), DATA "
                                 "FROM FATPRECOMEDIO");
    // Stops the test before indexing into an empty result.
    ASSERT_EQ(linhas.size(), 1);
    // A client passed as 0 is stored as NULL.
    EXPECT_TRUE(linhas[0][0].isNull());
    EXPECT_EQ(linhas[0][1].toInt(), 55);
    EXPECT_EQ(linhas[0][2].toInt(), 66);
    EXPECT_EQ(linhas[0][3].toInt(), 900);
    EXPECT_EQ(linhas[0][4].toString(), "12.3456");
    // 2.5×12.3456 = 30.864, kept at four places.
    EXPECT_EQ(linhas[0][5].toString(), "30.8640");
    EXPECT_EQ(linhas[0][6].toDate(), QDate(2026, 3, 1));
}

// A missing date and a missing product must each raise an error, and neither may leave a row
// behind.
TEST_F(PrecoMedioDb, PostingWithoutProductOrDateIsRefused)
{
    EXPECT_ANY_THROW(kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIO 'PERM', NULL, 1, NULL, 0, 0, 'P-1', "
                                            "'CO', 1, NULL, 1, 0"));
    EXPECT_ANY_THROW(kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIO 'PERM', '2026-03-01', 1, NULL, 0, 0, "
                                            "NULL, 'CO', 1, NULL, 1, 0"));
    EXPECT_EQ(Historico(Conexao()), "");
}

// A cancelled document's rows deleted and recalculated read as if it never
// was: compared with the same postings, without it, on another product.
TEST_F(PrecoMedioDb, RecalculationAfterDeletionEqualsNeverPosted)
{
    // Six documents, each on its own note, so that any of them can be deleted by note number.
    // Notes 4 and 5 share a date, and note 5's sale of 9 empties the stock.
    const std::vector<Lancamento> documentos{
        {"01/03", "CO", "10", "5", 1}, {"02/03", "CO", "10", "8", 2}, {"03/03", "VE", "5", "20", 3},
        {"04/03", "CO", "4", "0", 4},  {"04/03", "VE", "9", "1", 5},  {"06/03", "CO", "3", "7", 6},
    };
    struct Caso {
        const char* nome;
        std::vector<int> cancelados;
    };
    // Each case names the notes to cancel. duas_notas lists 4 before 2, so deletions and
    // recalculations run against date order.
    const std::vector<Caso> casos{
        {"compra_do_meio", {2}},
        {"a_primeira", {1}},
        {"a_ultima", {6}},
        {"duas_notas", {4, 2}},
        {"a_que_zerava", {5}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO");
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIOPENDENTE");
        // Taken by copy, so switching the product to P-2 leaves the vector unchanged for later
        // cases.
        for (Lancamento l : documentos) {
            Lanca(Conexao(), l);
            // P-1 always gets the posting, while P-2 gets it only when its note is not cancelled.
            // P-2 is thus the history as if the note had never been posted.
            if (std::find(caso.cancelados.begin(), caso.cancelados.end(), l.nota) == caso.cancelados.end()) {
                l.produto = "P-2";
                Lanca(Conexao(), l);
            }
        }
        // Each note is deleted and then recalculated before the next one is touched.
        for (int nota : caso.cancelados) {
            kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO WHERE FK_NOTAFISCAL = :N AND FK_PRODUTO = 'P-1'",
                        {{"N", nota}});
            kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIORECALC('0', 'PERM', 1, :N, 'P-1', 10)",
                        {{"N", nota}});
        }
        // The histories are compared through Historico, so only kind, quantity, balance, unit cost
        // and total must match.
        EXPECT_EQ(Historico(Conexao(), "P-1"), Historico(Conexao(), "P-2"));
    }
}

// Every row of a document's postings sent together, as a note posts them,
// against the same rows sent one call at a time on another product: the
// whole history the same, row for row, whichever way each row goes (after
// the last row, the product's first, back-dated, after a deletion waiting to
// be valued, every kind, values too large for plain arithmetic).
QString HistoricoCompleto(TKxConnection* conexao, const QString& produto)
{
    // Reads every stored column except the key and product, so notes, clients, movements and the
    // table name are compared as well. Only company 1 is read.
    QStringList partes;
    for (const kxsql::TRow& linha : kxsql::Select(
             conexao,
             QStringLiteral("SELECT DATA, TIPO, CAST(QTDE AS VARCHAR(30)), CAST(PRECOUNIT AS VARCHAR(30)), "
                            "CAST(PRECOTOTAL AS VARCHAR(30)), CAST(QTDETOTAL AS VARCHAR(30)), "
                            "CAST(CUSTOMEDIOUNIT AS VARCHAR(30)), CAST(CUSTOMEDIOTOTAL AS VARCHAR(30)), "
                            "FK_CLIFOR, FK_NOTAFISCAL, FK_NOTAFISCALORIGEM, FK_MOVESTOQUE, TIPOTABELA "
                            "FROM FATPRECOMEDIO WHERE FK_PRODUTO = :P AND FK_EMPRESAS = 1 "
                            "ORDER BY DATA, PK_PRECOMEDIO"),
             {{"P", produto}})) {
        QStringList campos;
        for (const QVariant& campo : linha)
            campos << (campo.isNull() ? QStringLiteral("-") : campo.toString());
        partes << campos.join(QLatin1Char(' '));
    }
    return partes.join(QStringLiteral(" | "));
}

// The valuation table a document posts to comes from the session company's
// preferences.
void SessaoDaEmpresa()
{
    // The session company is set before its preferences are loaded through the session's company
    // object, so both refer to company 1.
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
}

TEST_F(PrecoMedioDb, ADocumentsRowsTogetherValueAsOneByOne)
{
    SessaoDaEmpresa();
    // Each case posts its preceding rows on both products, optionally deletes one note without
    // recalculating, then sends each note as a batch on P-1 and one row at a time on P-2.
    struct Caso {
        const char* nome;
        std::vector<Lancamento> antes;               // one by one, on both products
        std::vector<std::vector<Lancamento>> notas;  // each note's rows together on P-1
        int excluida = 0;                            // cost row of this note deleted before the notes
    };
    // retroativa_no_meio sends its rows out of date order, with 03/03 among later days.
    // depois_de_exclusao posts after note 2 was deleted with no recalculation.
    // zera_e_reinicia_e_fica_negativo empties the stock, restarts it, then goes below zero across
    // two notes. valores_grandes multiplies 999999.999999 by 99999.9999. nota_longa ends with a
    // back-dated row. notas_seguidas starts the product from nothing.
    const std::vector<Caso> casos{
        {"compras_apos_a_ultima",
         {{"01/03", "CO", "10", "5", 1}},
         {{{"02/03", "CO", "10", "8", 2}, {"02/03", "CO", "5", "0", 2}, {"03/03", "CO", "3", "7.3333", 2}}}},
        {"primeira_linha_do_produto", {}, {{{"01/03", "CO", "2", "5", 1}, {"01/03", "CO", "3", "6", 1}}}},
        {"todos_os_tipos",
         {{"01/03", "CO", "10", "5", 1}},
         {{{"02/03", "VE", "4", "20", 2}, {"02/03", "CT", "0", "15", 2}, {"03/03", "DV", "-2", "99", 2},
           {"03/03", "CT", "2", "2.5", 2}, {"04/03", "OP", "3", "1", 2}}}},
        {"retroativa_no_meio",
         {{"01/03", "CO", "10", "5", 1}, {"05/03", "VE", "4", "0", 2}},
         {{{"06/03", "CO", "10", "8", 3}, {"03/03", "CO", "10", "9", 3}, {"07/03", "VE", "1", "0", 3}}}},
        {"depois_de_exclusao",
         {{"01/03", "CO", "10", "5", 1}, {"02/03", "CO", "10", "8", 2}, {"03/03", "VE", "5", "0", 3}},
         {{{"04/03", "VE", "1", "0", 4}, {"04/03", "CO", "6", "4", 4}}},
         2},
        {"zera_e_reinicia_e_fica_negativo",
         {{"01/03", "CO", "10", "5", 1}},
         {{{"02/03", "VE", "10", "0", 2}, {"02/03", "CO", "4", "7", 2}},
          {{"03/03", "VE", "9", "0", 3}, {"03/03", "CO", "2", "3", 3}, {"03/03", "CO", "8", "2", 3}}}},
        {"valores_grandes",
         {{"01/03", "CO", "1000", "9000", 1}},
         {{{"02/03", "CO", "999999.999999", "99999.9999", 2}, {"02/03", "CO", "0.000001", "0.0001", 2},
           {"03/03", "VE", "123456.5", "0", 2}}}},
        // More rows than one statement takes: a full block, then the rest.
        {"nota_longa",
         {{"01/03", "CO", "100", "5", 1}},
         {{{"02/03", "CO", "1", "6", 2}, {"02/03", "VE", "2", "0", 2}, {"02/03", "CO", "3", "7", 2},
           {"02/03", "VE", "4", "0", 2}, {"02/03", "CO", "5", "8", 2}, {"02/03", "VE", "6", "0", 2},
           {"02/03", "CO", "7", "9", 2}, {"02/03", "VE", "8", "0", 2}, {"02/03", "CO", "9", "1", 2},
           {"02/03", "VE", "1", "0", 2}, {"02/03", "CO", "2", "2", 2}, {"02/03", "VE", "3", "0", 2},
           {"02/03", "CO", "4", "3", 2}, {"02/03", "VE", "5", "0", 2}, {"02/03", "CO", "6", "4", 2},
           {"02/03", "VE", "7", "0", 2}, {"02/03", "CO", "8", "5", 2}, {"01/03", "CO", "9", "6", 2}}}},
        {"notas_seguidas",
         {},
         {{{"01/03", "CO", "3", "1", 1}, {"01/03", "CO", "10", "5", 1}},
          {{"02/03", "VE", "1", "0", 2}, {"02/03", "CO", "0.333333", "3", 2}}}},
    };
    // Builds the same row that Lanca sends as text, always for P-1. It rescales quantity to six
    // places and value to four, the scales the histories print.
    const auto linhaDe = [](const Lancamento& l) {
        TKxDecimal quantidade, valor;
        TKxDecimal::TryParse(QString::fromLatin1(l.qtde), &quantidade);
        TKxDecimal::TryParse(QString::fromLatin1(l.preco), &valor);
        return TMovEstoqueDAO::TLinhaPrecoMedio{
            QDate::fromString(QString::fromLatin1(l.data) + "/2026", "dd/MM/yyyy"), QStringLiteral("P-1"),
            QString::fromLatin1(l.tipo), quantidade.Rescaled(6), valor.Rescaled(4), 0};
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO");
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIOPENDENTE");
        // Taken by copy so the product can be switched for the P-2 posting.
        for (Lancamento l : caso.antes) {
            Lanca(Conexao(), l);
            l.produto = "P-2";
            Lanca(Conexao(), l);
        }
        // The delete has no product filter, so both products carry the same deletion waiting to be
        // valued.
        if (caso.excluida != 0)
            kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO WHERE FK_NOTAFISCAL = :N", {{"N", caso.excluida}});
        // P-2 receives the note's rows one call at a time while P-1's rows are gathered into one
        // list. P-1's list is then sent in a single ExecutaPrecoMedio call, with the note number
        // of its first row.
        for (const std::vector<Lancamento>& nota : caso.notas) {
            QVector<TMovEstoqueDAO::TLinhaPrecoMedio> linhas;
            for (Lancamento l : nota) {
                linhas << linhaDe(l);
                l.produto = "P-2";
                Lanca(Conexao(), l);
            }
            // P-2's rows for the note are posted before P-1's batch. Histories are kept apart per
            // product, so this order does not affect either one.
            TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, nota.front().nota, 0, linhas);
        }
        const QString juntas = HistoricoCompleto(Conexao(), "P-1");
        // Without this check, two empty histories would compare equal and the case would pass with
        // nothing posted.
        EXPECT_FALSE(juntas.isEmpty());
        EXPECT_EQ(juntas, HistoricoCompleto(Conexao(), "P-2"));
        // Both ways of posting must also consume any waiting deletion, such as the one
        // depois_de_exclusao leaves.
        EXPECT_EQ(kxsql::Select(Conexao(), "SELECT COUNT(*) FROM FATPRECOMEDIOPENDENTE")[0][0].toInt(), 0);
    }
}

// A row the procedure refuses refuses the whole document, with its message:
// no row of it is left, not even those before it.
TEST_F(PrecoMedioDb, ARefusedRowRefusesTheWholeDocument)
{
    // Only the preferences are needed, for ExecutaPrecoMedio's choice of table.
    SessaoDaEmpresa();
    Lanca(Conexao(), {"01/03", "CO", "10", "5", 1});
    // The second row has an empty kind; the first row is valid and must still not be kept.
    const QVector<TMovEstoqueDAO::TLinhaPrecoMedio> linhas{
        {QDate(2026, 3, 2), "P-1", "CO", TKxDecimal(2, 0).Rescaled(6), TKxDecimal(7, 0).Rescaled(4), 0},
        {QDate(2026, 3, 2), "P-1", "", TKxDecimal(1, 0).Rescaled(6), TKxDecimal(1, 0).Rescaled(4), 0},
    };
    QString mensagem;
    try {
        // If nothing is thrown, mensagem stays empty and the contains check below fails.
        TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, 2, 0, linhas);
    } catch (const EKxError& erro) {
        mensagem = erro.Message();
    }
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Custo médio: data, empresa, produto e tipo são obrigatórios")))
        << mensagem.toStdString();
    // Only the single-row posting made before the batch remains.
    EXPECT_EQ(Historico(Conexao()), "CO 10.000000>10.000000/5.000000/50.0000");
}

TEST_F(PrecoMedioDb, APostingAfterAnUnrecalculatedDeletionValuesFromIt)
{
    // Before the deletion, note 3's sale reads 15 left at 6.5 (97.5).
    Lanca(Conexao(), {"01/03", "CO", "10", "5", 1});
    Lanca(Conexao(), {"02/03", "CO", "10", "8", 2});
    Lanca(Conexao(), {"03/03", "VE", "5", "0", 3});
    // Note 2's purchase is removed with no recalculation, leaving a deletion waiting.
    kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO WHERE FK_NOTAFISCAL = 2");
    // This posting revalues from the history without note 2. Note 3's sale becomes 10−5=5 at 5
    // (25), and the new sale leaves 4 at 20.
    Lanca(Conexao(), {"04/03", "VE", "1", "0", 4});
    EXPECT_EQ(Historico(Conexao()), "CO 10.000000>10.000000/5.000000/50.0000 | VE 5.000000>5.000000/5.000000/25.0000 | "
                                    "VE 1.000000>4.000000/5.000000/20.0000");
    // Nothing is left to recalculate.
    kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIORECALC(0, 'PERM', 1, 2, 'P-1', 10)");
    // The posting already consumed the waiting deletion, so the recalculation finds nothing.
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT COUNT(*) FROM FATPRECOMEDIOPENDENTE")[0][0].toInt(), 0);
}

// A deletion waiting in another product, company or valuation table leaves a
// posting valued from its own history, and stays waiting for its own key.
TEST_F(PrecoMedioDb, ADeletionWaitingElsewhereStaysForItsOwnPosting)
{
    // P-1 and P-2 start the same, but P-2 also gets a purchase at 9, whose deletion is left
    // waiting.
    Lanca(Conexao(), {"01/03", "CO", "10", "5", 1});
    Lanca(Conexao(), {"01/03", "CO", "10", "5", 1, "P-2"});
    Lanca(Conexao(), {"02/03", "CO", "10", "9", 2, "P-2"});
    kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO WHERE FK_NOTAFISCAL = 2 AND FK_PRODUTO = 'P-2'");
    // P-1's purchase must ignore P-2's waiting deletion: 50+80=130 over 20 is 6.5.
    Lanca(Conexao(), {"03/03", "CO", "10", "8", 3});
    EXPECT_EQ(Historico(Conexao()), "CO 10.000000>10.000000/5.000000/50.0000 | CO 10.000000>20.000000/6.500000/130.0000");
    // The waiting deletion is still there, keyed to P-2.
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT FK_PRODUTO FROM FATPRECOMEDIOPENDENTE")[0][0].toString(), "P-2");
    // P-2's next posting values from the row before the deletion.
    Lanca(Conexao(), {"04/03", "VE", "5", "0", 4, "P-2"});
    // P-2's sale values from 10 at 5 as if the purchase at 9 had never been posted: 5 left at 25.
    EXPECT_EQ(Historico(Conexao(), "P-2"), "CO 10.000000>10.000000/5.000000/50.0000 | VE 5.000000>5.000000/5.000000/25.0000");
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT COUNT(*) FROM FATPRECOMEDIOPENDENTE")[0][0].toInt(), 0);
}

TEST_F(PrecoMedioDb, PreferencesValueInThePermanentTable)
{
    // IS DISTINCT FROM also counts NULLs, so every existing preference row must hold PERM.
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT COUNT(*) FROM FATPREFERENCIA WHERE METODOESTOQUE IS DISTINCT FROM "
                                       "'PERM'")[0][0].toInt(),
              0);
    // A row inserted without the column must still read PERM.
    kxsql::Exec(Conexao(), "INSERT INTO FATPREFERENCIA (PK_PREFERENCIA) VALUES (99)");
    EXPECT_EQ(kxsql::Select(Conexao(), "SELECT METODOESTOQUE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 99")[0][0]
                  .toString(),
              "PERM");
    // An empty valuation table posts to the permanent one, which the readings take.
    kxsql::Exec(Conexao(), "EXECUTE PROCEDURE SP_PRECOMEDIO '', '2026-03-01', 1, NULL, 0, 0, 'P-1', 'CO', 1, NULL, 2, 0");
    // One at 2 gives 1.000000>1.000000/2.000000/2.0000 in PERM's history.
    EXPECT_EQ(Historico(Conexao()), "CO 1.000000>1.000000/2.000000/2.0000");
}

// The exact arithmetic under the averages, over the range of a NUMERIC(18,x)
// where a plain Firebird product or quotient overflows or loses digits.
TEST_F(PrecoMedioDb, ExactProductAndQuotient)
{
    struct Conta {
        const char* expressao;
        const char* resultado;
    };
    // Products come back at four places and quotients at six, rounding halves away from zero. For
    // example, 0.000050 becomes 0.0001 while 0.000049 becomes 0.0000, and 0.0001/200 = 0.0000005
    // becomes ±0.000001. Division by zero gives NULL; a result too large raises an error.
    const std::vector<Conta> contas{
        {"ESTQ_MULTIPLICA(2.5, 12.3456)", "30.8640"},
        {"ESTQ_MULTIPLICA(100000.123456, 100000.1234)", "10000024685.6152"},
        {"ESTQ_MULTIPLICA(-3, 6.5)", "-19.5000"},
        {"ESTQ_MULTIPLICA(0.000050, 1)", "0.0001"},
        {"ESTQ_MULTIPLICA(0.000049, 1)", "0.0000"},
        {"ESTQ_MULTIPLICA(1000000, 922337.203685)", "922337203685.0000"},
        {"ESTQ_DIVIDE(53, 13)", "4.076923"},
        {"ESTQ_DIVIDE(2, 3)", "0.666667"},
        {"ESTQ_DIVIDE(-2, 3)", "-0.666667"},
        {"ESTQ_DIVIDE(92233720.1234, 7.123456)", "12947889.356430"},
        // Both sides of where one 64-bit division stops being enough, and
        // the half that rounds away from zero.
        {"ESTQ_DIVIDE(9223372.0368, 3)", "3074457.345600"},
        {"ESTQ_DIVIDE(9223372.0369, 3)", "3074457.345633"},
        {"ESTQ_DIVIDE(-9223372.0369, 3)", "-3074457.345633"},
        {"ESTQ_DIVIDE(999999999999.9999, 7)", "142857142857.142843"},
        {"ESTQ_DIVIDE(0.0001, 200)", "0.000001"},
        {"ESTQ_DIVIDE(-0.0001, 200)", "-0.000001"},
        {"ESTQ_DIVIDE(999999999999.9999, 0.000001)", "<overflow>"},
        {"ESTQ_DIVIDE(5, 0)", "<null>"},
    };
    for (const Conta& conta : contas) {
        SCOPED_TRACE(conta.expressao);
        QString obtido;
        try {
            // RDB$DATABASE has one row, so the select evaluates the expression once. The cast
            // keeps every digit the function returns.
            const QVariant v = kxsql::Select(Conexao(), QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM "
                                                                       "RDB$DATABASE")
                                                            .arg(QString::fromLatin1(conta.expressao)))[0][0];
            obtido = v.isNull() ? QStringLiteral("<null>") : v.toString();
        } catch (...) {
            obtido = QStringLiteral("<overflow>");
        }
        EXPECT_EQ(obtido, QString::fromLatin1(conta.resultado));
    }
}

// A purchase after the last row is valued in place, with plain arithmetic
// where the operands allow it: the same digits as the exact functions give
// through SP_PRECOMEDIOVALORA, on both sides of where plain arithmetic stops.
TEST_F(PrecoMedioDb, PurchaseAfterTheLastRowValuesAsTheExactFunctions)
{
    struct Caso {
        const char* nome;
        Lancamento antes;
        Lancamento compra;
    };
    // media_comum adds 3×7.1234 = 21.3702 to 50, giving 71.3702 over 13.
    // meio_da_quarta_casa_arredonda_para_cima prices 0.5×0.0001 = 0.00005, a half at the fourth
    // place. saldo_negativo_reinicia has a sale of 5 from empty, so the purchase starts from −5.
    // entrada_a_zero_pela_media enters 7 at the average of 3 at 1.3333.
    const std::vector<Caso> casos{
        {"media_comum", {"01/03", "CO", "10", "5"}, {"02/03", "CO", "3", "7.1234"}},
        {"meio_da_quarta_casa_arredonda_para_cima", {"01/03", "CO", "1", "1"}, {"02/03", "CO", "0.5", "0.0001"}},
        {"quociente_no_meio_da_sexta_casa", {"01/03", "CO", "199", "0.005"}, {"02/03", "CO", "1", "0.0051"}},
        {"produto_logo_abaixo_do_limite", {"01/03", "CO", "1", "1"}, {"02/03", "CO", "999.999999", "8999.9999"}},
        {"produto_acima_do_limite", {"01/03", "CO", "1", "1"}, {"02/03", "CO", "100000.123456", "100000.1234"}},
        {"valor_logo_abaixo_do_limite_da_divisao", {"01/03", "CO", "3", "1"}, {"02/03", "CO", "3", "3074456"}},
        {"valor_acima_do_limite_da_divisao", {"01/03", "CO", "3", "1"}, {"02/03", "CO", "7", "1317625"}},
        {"valor_negativo_cai_nas_funcoes", {"01/03", "CO", "10", "5"}, {"02/03", "CO", "-2", "40"}},
        {"saldo_negativo_reinicia", {"01/03", "VE", "5", "1"}, {"02/03", "CO", "2", "3.3333"}},
        {"entrada_a_zero_pela_media", {"01/03", "CO", "3", "1.3333"}, {"02/03", "CO", "7", "0"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Only FATPRECOMEDIO is cleared here.
        kxsql::Exec(Conexao(), "DELETE FROM FATPRECOMEDIO");
        Lanca(Conexao(), caso.antes);
        // The one row's balance becomes the starting balance for the reference valuation.
        const QVector<kxsql::TRow> antes = kxsql::Select(Conexao(),
            "SELECT CAST(QTDETOTAL AS VARCHAR(40)), CAST(CUSTOMEDIOTOTAL AS VARCHAR(40)), "
            "CAST(CUSTOMEDIOUNIT AS VARCHAR(40)) FROM FATPRECOMEDIO");
        ASSERT_EQ(antes.size(), 1);
        Lanca(Conexao(), caso.compra);
        // ROWS 1 after a descending key order reads only the purchase just posted.
        const QVector<kxsql::TRow> valorada = kxsql::Select(Conexao(),
            "SELECT CAST(PRECOTOTAL AS VARCHAR(40)), CAST(QTDETOTAL AS VARCHAR(40)), "
            "CAST(CUSTOMEDIOTOTAL AS VARCHAR(40)), CAST(CUSTOMEDIOUNIT AS VARCHAR(40)) FROM FATPRECOMEDIO "
            "ORDER BY PK_PRECOMEDIO DESC ROWS 1");
        // SP_PRECOMEDIOVALORA receives the previous quantity, total and unit together with the
        // purchase. Its four results are assigned to text columns in the same order the valued row
        // was read: price total, quantity, total cost, unit cost.
        const QVector<kxsql::TRow> esperada = kxsql::Select(Conexao(),
            QStringLiteral("EXECUTE BLOCK RETURNS (T VARCHAR(40), Q VARCHAR(40), V VARCHAR(40), U VARCHAR(40)) AS "
                           "DECLARE A NUMERIC(18,4); DECLARE B NUMERIC(18,6); DECLARE C NUMERIC(18,4); "
                           "DECLARE D NUMERIC(18,6); BEGIN "
                           "EXECUTE PROCEDURE SP_PRECOMEDIOVALORA (%1, %2, %3, 'CO', %4, %5) "
                           "RETURNING_VALUES A, B, C, D; "
                           "T = A; Q = B; V = C; U = D; SUSPEND; END")
                .arg(antes[0][0].toString(), antes[0][1].toString(), antes[0][2].toString(),
                     QString::fromLatin1(caso.compra.qtde), QString::fromLatin1(caso.compra.preco)));
        ASSERT_EQ(valorada.size(), 1);
        ASSERT_EQ(esperada.size(), 1);
        // Each column is compared separately, so a failure names the one that differs.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(valorada[0][i].toString(), esperada[0][i].toString()) << "coluna " << i;
    }
}

// The cost readings take the permanent table whatever the session's company
// posts to, as the engine's average cost does: a row of another table, later
// and at the same place, changes neither the balance before a date nor the
// history of the cost analysis.
TEST_F(PrecoMedioDb, ReadingsTakeThePermanentTableWhateverThePreferenceSays)
{
    // Company 1's preference now selects MEDI. Movement 800 is 10 in on 01/03 and movement 801 is
    // 4 in on 02/03, both at location 1.
    m_db.Execute({"UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'FIXACAO') MATCHING (PK_GRUPOPROD)",
                  "UPDATE FATPRODUTO SET FK_GRUPOPROD = 1",
                  "UPDATE FATPREFERENCIA SET METODOESTOQUE = 'MEDI' WHERE PK_PREFERENCIA = 1",
                  "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
                  "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, "
                  "QUANTSAIDA) VALUES (800, 'P-1', 1, '2026-03-01', 10, 0)",
                  "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, "
                  "QUANTSAIDA) VALUES (801, 'P-1', 1, '2026-03-02', 4, 0)"});
    RunTimeSession()->SetCompany(1);
    Lanca(Conexao(), {"01/03", "CO", "10", "5"});
    // A MEDI row dated later than the PERM row; counting it would make the balance 14 at 86
    // instead of 10 at 50.
    Lanca(Conexao(), {"02/03", "CO", "4", "9", 0, "P-1", 1, "MEDI"});
    // Each cost row is tied to its stock movement, PERM to 800 and MEDI to 801.
    kxsql::Exec(Conexao(), "UPDATE FATPRECOMEDIO SET FK_MOVESTOQUE = 800 WHERE TIPOTABELA = 'PERM'");
    kxsql::Exec(Conexao(), "UPDATE FATPRECOMEDIO SET FK_MOVESTOQUE = 801 WHERE TIPOTABELA = 'MEDI'");

    // The readings must agree with no location filter and with location 1.
    for (const char* locais : {"", "1"}) {
        SCOPED_TRACE(locais);
        TKxDecimal quantidade, valor;
        // The balance before 05/03 must come from PERM alone: 10 at 5, total 50.
        EXPECT_TRUE(TEstoqueDAO::SaldoAnterior(1, "P-1", QDate(2026, 3, 5), QString::fromLatin1(locais), quantidade,
                                               valor));
        EXPECT_EQ(quantidade.ToString(), "10.0000");
        EXPECT_EQ(valor.ToString(), "50.0000");
        const TSqlComando historico = TEstoqueDAO::SQLMovimentosPrecoMedio(1, 1, 1, QDate(2026, 3, 1),
                                                                          QDate(2026, 3, 31), QString(),
                                                                          QString::fromLatin1(locais));
        const auto linhas = kxsql::Select(Conexao(), historico.Sql, historico.Params);
        // Only the PERM row's movement may appear in the history, not the MEDI one.
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas[0][2].toString(), "P-1");
    }
}

}  // namespace
