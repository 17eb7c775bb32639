// The accounting release over a small database: which titles and movements
// it reads, how they become entries and lots, the totals check and the
// cost-centre lists.
#include "finlibctbe.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Supplier 101 (account 2101, a comma in the name), client 102 (account
// 1102); appropriations 10 "DESP" and 20 "RECB", 30 "ORFA" (not in the mesh)
// and 40 "FILHA" (no rows of its own, default 10); centres 1 (1.02.003) and
// 2 (1.02.004); bank account 7 (account 1001, bank 341).
const QStringList kBase = {
    "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CTACTB_FOR_DES, CTACTB_CLI_REC, REFERENCIA) "
    "VALUES (101, 'Forn, Ltda', '2101', NULL, '5001')",
    "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CTACTB_FOR_DES, CTACTB_CLI_REC) VALUES (102, 'Cliente', NULL, '1102')",
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'RECB', 'RECEITAS', 'C')",
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (30, 'ORFA', 'SEM MALHA', 'D')",
    "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (40, 'FILHA', 'PADRAO', 'D')",
    "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, CODCENTROCUSTOPAI, CONTACONTABIL) "
    "VALUES (1, '1.02.003', 'OBRA A', '1.02', '3001')",
    "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, CODCENTROCUSTOPAI, CONTACONTABIL) "
    "VALUES (2, '1.02.004', 'OBRA B', '1.02', '3002')",
    "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES (341, 'BANCO TESTE', 'TESTE')",
    "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (5, 341, '1')",
    "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, CONTACONTABIL) "
    "VALUES (7, 1, 5, '1001')",
    "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, DESCRICAO, FORMULA) VALUES (1, 'Liq', '@:Liquido')",
    "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, DESCRICAO, FORMULA) VALUES (2, 'Mov', '@:ValorCtaCorrente')",
    "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'M', '1')",
    // Settlement tab: payables debit the supplier, credit the bank account.
    "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR, HISTORICO, GERARRATEIOCC) VALUES (111, 11, '0', 'D', 2, 1, 'PAGTO @DOCTO @CLIFOR', '1')",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR, HISTORICO) VALUES (112, 11, '0', 'C', 3, 1, 'PAGTO @DOCTO @CLIFOR')",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR, HISTORICO, CONTACONTABILFIXA) VALUES (113, 11, '1', 'D', 4, 1, 'PROV @DOCTO', '4001')",
    "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (21, 1, 20)",
    "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
    "FK_FORMULAVALOR, HISTORICO) VALUES (211, 21, '0', 'C', 1, 2, 'MOV @DOCTO')",
    "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN, FK_APROPFINANDEFAULT) "
    "VALUES (41, 1, 40, 10)",
};

// Payable 1: 1.000,00 split 60/40 over centres 1 and 2, settled in full on
// 10/12/2026 through bank account 7.
const QStringList kTitulo = {
    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_SITUACAO, FK_TIPODOC, "
    "DTENTRADA, VALORPARCELA) VALUES (1, 1, 101, 'NF100', 'Compra', 1, 100, '2026-12-01', 1000)",
    "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
    "VALUES (1, 1, 10, 1, 600)",
    "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
    "VALUES (2, 1, 10, 2, 400)",
    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
    "NUMDOCTOPAG, VALORDOCTOPAG, VALORADIANTAMENTO) VALUES (1, 7, 40, 1, '2026-12-10', 'B1', 1000, 0)",
    "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (1, 1, 1)",
    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
    "FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (900, 1, 7, '2026-12-10', 1000, 'D', 1, 60, 1)",
};

// Payable 2 for 300,00 with a settlement paid wholly by advance.
const QStringList kAdiantamento = {
    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, DTENTRADA, "
    "VALORPARCELA) VALUES (2, 1, 101, 'AD2', 1, 100, '2026-12-01', 300)",
    "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) "
    "VALUES (3, 2, 10, 1, 300)",
    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
    "VALORDOCTOPAG, VALORADIANTAMENTO) VALUES (2, 7, 60, 1, '2026-12-11', 300, 300)",
    "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (2, 2, 2)",
};

// Every test begins with kBase (the parties, appropriations, centres, bank account and mesh 1) and
// adds its own titles or movements before a run.
class LiberacaoContabilTest : public ::testing::Test {
protected:
    void SetUp() override { m_db.Execute(kBase); }

    // Runs a whole release for company 1 and mesh 1 over December 2026. As the tests use it, baixa
    // picks settlements when true and provisions when false, and registros is an or of rl flags
    // choosing the sources. The returned owner keeps the data sets alive: in a call like
    // Executa(...)->DataSet(5)->RecordCount() the processor lives until the end of that statement.
    std::unique_ptr<TProcLibCtbe> Executa(bool baixa, quint8 registros)
    {
        auto proc = std::make_unique<TProcLibCtbe>();
        proc->Params()->DataInicial = QDate(2026, 12, 1);
        proc->Params()->DataFinal = QDate(2026, 12, 31);
        proc->Params()->Empresa = 1;
        proc->Params()->Baixa = baixa;
        proc->Params()->Registros = registros;
        proc->Params()->Malha = 1;
        proc->Executar();
        return proc;
    }

    // Every row of a data set as "FIELD=value" texts for the named fields.
    static QStringList Linhas(TKxDataSet* ds, const QStringList& campos)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList l;
            for (const QString& c : campos)
                l << ds->FieldByName(c)->AsString();
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }

    TKxTestDatabase m_db;
};

TEST_F(LiberacaoContabilTest, PagamentoRateadoDaLinhasProporcionaisELancamentosComCentros)
{
    m_db.Execute(kTitulo);
    // Settlement run over payables only, giving one working row per split of payable 1.
    auto proc = Executa(true, rlContasPagar);
    // Each split keeps its own value, 600 and 400. RateioSCI lists both centres with their dots
    // removed (1.02.003 as 102003) and their shares 600/1000 = 0.60 and 400/1000 = 0.40.
    EXPECT_EQ(Linhas(proc->DataSet(5), {"TipoOrig", "Aprop", "CC", "Nominal", "Liquido", "LiquidoBaixa",
                                        "DoctoBaixa", "ContaCorrente", "CodBanco", "TipoMovto", "RateioSCI"}),
              QStringList({"P|10|1|600.0000|600.0000|600.0000|B1|7|341|PS|102003,0.60,102004,0.40,",
                           "P|10|2|400.0000|400.0000|400.0000|B1|7|341|PS|102003,0.60,102004,0.40,"}));
    // The two working rows form a single lot.
    EXPECT_EQ(proc->QtdeLotes(), 1);
    // For each working row, mesh rows 111 and 112 give a debit to supplier account 2101 and a
    // credit to bank account 1001; provision row 113 is not used in a settlement run. The total
    // row sums both sides, 600 + 400 + 600 + 400 = 2000. The history fills @DOCTO with NF100 and
    // @CLIFOR with the supplier name.
    TKxDataSet* e = proc->DataSet(8);
    EXPECT_EQ(Linhas(e, {"TIPO", "CONTA", "VALOR", "HISTORICO", "MULTIPLO", "ERRO_REG", "ALERTA"}),
              QStringList({"D|2101|600.0000|PAGTO NF100 Forn, Ltda|1||", "C|1001|600.0000|PAGTO NF100 Forn, Ltda|1||",
                           "D|2101|400.0000|PAGTO NF100 Forn, Ltda|1||", "C|1001|400.0000|PAGTO NF100 Forn, Ltda|1||",
                           "|T O T A L|2000.0000||1||"}));
    // Only the debit line asks for cost-centre lines.
    TKxDataSet* c = proc->DataSet(9);
    // Data set 9 is filtered after the run. Switching the filter off shows every centre line: 600
    // on centre 1 and 400 on centre 2, under parent 1.02.
    c->SetFiltered(false);
    EXPECT_EQ(Linhas(c, {"CC", "Codigo", "VALOR", "Setor"}),
              QStringList({"1|1.02.003|600.0000|1.02", "2|1.02.004|400.0000|1.02"}));
}

// With the reference the party number is the reference, while the account
// still comes from the party itself.
TEST_F(LiberacaoContabilTest, ReferenciaDoFornecedorComoParte)
{
    m_db.Execute(kTitulo);
    // The supplier's reference 5001 stands for the party in both CliFor and SubAgrupador of each
    // row.
    auto proc = Executa(true, rlContasPagar | rlReferenciaCliFor);
    EXPECT_EQ(Linhas(proc->DataSet(5), {"CliFor", "SubAgrupador"}), QStringList({"5001|5001", "5001|5001"}));
    EXPECT_EQ(Linhas(proc->DataSet(8), {"CONTA"}).first(), QStringLiteral("2101"));
    // A reference that is not a number, A1, makes the whole run throw EKxError.
    m_db.Execute({"UPDATE ALLCLIFOR SET REFERENCIA = 'A1' WHERE PK_CLIFOR = 101"});
    EXPECT_THROW(Executa(true, rlContasPagar | rlReferenciaCliFor), EKxError);
}

TEST_F(LiberacaoContabilTest, BaixaSoPorAdiantamentoDependeDaConfiguracao)
{
    m_db.Execute(kTitulo + kAdiantamento);
    // The default setting and '0' both leave out the settlement paid wholly by advance, so only
    // payable 1's two splits remain; with '1', payable 2's split makes three.
    EXPECT_EQ(Executa(true, rlContasPagar)->DataSet(5)->RecordCount(), 2);
    m_db.Execute({"UPDATE CONFIGGERAL SET LIBERARADTOCTBE = '0'"});
    EXPECT_EQ(Executa(true, rlContasPagar)->DataSet(5)->RecordCount(), 2);
    m_db.Execute({"UPDATE CONFIGGERAL SET LIBERARADTOCTBE = '1'"});
    EXPECT_EQ(Executa(true, rlContasPagar)->DataSet(5)->RecordCount(), 3);
}

TEST_F(LiberacaoContabilTest, ChequeQuePagaDoisTitulosFormaUmLote)
{
    m_db.Execute(kTitulo + kAdiantamento);
    // Settlement 2 no longer uses an advance, payable 2 moves to client 102, and cheque 55 is
    // linked to both settlements.
    m_db.Execute({
        "UPDATE FINCPAGDOCBAIXA SET VALORADIANTAMENTO = 0 WHERE PK_CPAGDOCBAIXA = 2",
        "UPDATE FINCPAG SET FK_CLIFOR = 102 WHERE PK_CPAG = 2",
        "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_CONTACORRENTE) VALUES (55, '000123', 7)",
        "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (1, 55, 1)",
        "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (2, 55, 2)",
    });
    auto proc = Executa(true, rlContasPagar);
    // All three rows take the cheque as the upper grouping and its number 000123 as the settlement
    // document, even though the payables have different parties and settlements.
    EXPECT_EQ(Linhas(proc->DataSet(5), {"SupAgrupador", "DoctoBaixa", "ContaCorrente"}),
              QStringList({"55|000123|7", "55|000123|7", "55|000123|7"}));
    // One cheque gives one lot.
    EXPECT_EQ(proc->QtdeLotes(), 1);
}

TEST_F(LiberacaoContabilTest, TituloComBaixaTipo160NaoEntraEmNenhumaBase)
{
    m_db.Execute(kTitulo);
    // Settlement type 160 keeps payable 1 out of both the settlement run and the provision run.
    m_db.Execute({"UPDATE FINCPAGDOCBAIXA SET FK_TIPODOC = 160 WHERE PK_CPAGDOCBAIXA = 1"});
    EXPECT_EQ(Executa(true, rlContasPagar)->DataSet(5)->RecordCount(), 0);
    EXPECT_EQ(Executa(false, rlContasPagar)->DataSet(5)->RecordCount(), 0);
    m_db.Execute({"UPDATE FINCPAGDOCBAIXA SET FK_TIPODOC = 40 WHERE PK_CPAGDOCBAIXA = 1"});
    // With type 40 again, a provision run reads the splits with no settlement data: document type
    // 0, movement D and no bank account.
    auto provisao = Executa(false, rlContasPagar);
    EXPECT_EQ(Linhas(provisao->DataSet(5), {"TipoDocBaixa", "TipoMovto", "Liquido", "ContaCorrente"}),
              QStringList({"0|D|600.0000|0", "0|D|400.0000|0"}));
    // Only provision row 113 applies, with its fixed account 4001 and its template PROV @DOCTO.
    EXPECT_EQ(Linhas(provisao->DataSet(8), {"TIPO", "CONTA", "HISTORICO"}),
              QStringList({"D|4001|PROV NF100", "D|4001|PROV NF100", "|T O T A L|"}));
}

TEST_F(LiberacaoContabilTest, CanceladosNuncaSaoSelecionados)
{
    m_db.Execute(kTitulo);
    // Situation 3 is set on both the settlement and the payable.
    m_db.Execute({"UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3", "UPDATE FINCPAG SET FK_SITUACAO = 3"});
    EXPECT_EQ(Executa(true, rlContasPagar)->DataSet(5)->RecordCount(), 0);
    EXPECT_EQ(Executa(false, rlContasPagar)->DataSet(5)->RecordCount(), 0);
}

// Movements: the document falls back to the origin number, then to "#Seq: ";
// situations 3 and 4 are left out.
TEST_F(LiberacaoContabilTest, MovimentosDocumentoESituacoes)
{
    // Five movements of 50 on bank account 7, each with one split of 50 to appropriation 20 and
    // centre 1.
    QStringList linhas;
    // Per case: the key, NUMDOCTO and NUMDOCTOORIGEM as SQL literals, and the situation. 501 has
    // its own number, 502 only the origin one, 503 neither, and 504 and 505 carry situations 3 and
    // 4.
    const struct {
        int chave;
        const char* numdocto;
        const char* origem;
        int situacao;
    } casos[] = {{501, "'D501'", "'O501'", 1}, {502, "NULL", "'O502'", 1}, {503, "NULL", "NULL", 1},
                 {504, "'X'", "NULL", 3},      {505, "'Y'", "NULL", 4}};
    for (const auto& c : casos) {
        linhas << QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                                 "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, NUMDOCTO, NUMDOCTOORIGEM) "
                                 "VALUES (%1, 1, 7, '2026-12-05', 50, 'C', %2, 1000, %3, %4)")
                      .arg(c.chave)
                      .arg(c.situacao)
                      .arg(QString::fromLatin1(c.numdocto), QString::fromLatin1(c.origem));
        linhas << QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, "
                                 "FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO) VALUES (%1, %1, 20, 1, 50)")
                      .arg(c.chave);
    }
    m_db.Execute(linhas);
    auto proc = Executa(true, rlMovimentosCC);
    // Working rows end in lot order: the "#Seq: " document sorts first.
    EXPECT_EQ(Linhas(proc->DataSet(5), {"Docto", "TipoMovto", "ValorCtaCorrenteCred", "SubAgrupador", "CodBanco"}),
              QStringList({"#Seq: 503|PE|50.0000|503|341", "D501|PE|50.0000|501|341", "O502|PE|50.0000|502|341"}));
    // One lot per movement read; the two with situations 3 and 4 are not read.
    EXPECT_EQ(proc->QtdeLotes(), 3);
    // "@DOCTO" stays empty for a "#Seq: " document.
    proc->DataSet(8)->SetFilter(QStringLiteral("TOTALIZADOR = False"));
    proc->DataSet(8)->SetFiltered(true);
    // Row 211 takes its account from origin 1 and the movements name no party, so each entry
    // carries the not-found error citing Cliente 0.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"HISTORICO", "ERRO_REG"}),
              QStringList({"MOV |Conta Contabil não encontrada.  [Fonte : Cliente 0-]",
                           "MOV D501|Conta Contabil não encontrada.  [Fonte : Cliente 0-]",
                           "MOV O502|Conta Contabil não encontrada.  [Fonte : Cliente 0-]"}));
}

TEST_F(LiberacaoContabilTest, RecebimentoDeNotaComNFeLevaONumeroDaNFe)
{
    // Receivable 1 comes from note 77, whose NF-e number is 4321.
    m_db.Execute({
        "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (1, 77, 4321)",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, FK_ORIGEMDOCID, "
        "DTEMISSAO, VALORPARCELA) VALUES (1, 1, 102, 'R1', 1, 100, 77, '2026-12-03', 80)",
        "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (1, 1, 20, 80)",
    });
    // Provision run over receivables: the document shown is the NF-e number, not R1, and the
    // movement side is C.
    auto proc = Executa(false, rlContasReceber);
    EXPECT_EQ(Linhas(proc->DataSet(5), {"TipoOrig", "Docto", "TipoMovto", "Liquido"}),
              QStringList({"R|4321|C|80.0000"}));
    // Receivable 20 has no provision rows: one error entry with its code.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"ERRO_REG"}).first(),
              QStringLiteral("Apropriação não encontrada na malha: RECB"));
}

// The entries of one working row, by the mesh rows that apply to it.
TEST_F(LiberacaoContabilTest, EscolhaDasLinhasDaMalha)
{
    m_db.Execute(kTitulo);
    m_db.Execute({
        // A row for the settlement document type 40 wins over the others.
        "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN, FK_TIPODOC) VALUES (12, 1, 10, 40)",
        "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, TIPOLANCAMENTO, FK_ORIGEMCONTA, "
        "FK_FORMULAVALOR, CONTACONTABILFIXA, HISTORICO) VALUES (121, 12, '0', 'D', 4, 1, '9040', 'ESPECIE')",
    });
    // Both working rows use row 121 alone, with the fixed account 9040 and ESPECIE, which has no
    // token and stays as written.
    auto proc = Executa(true, rlContasPagar);
    EXPECT_EQ(Linhas(proc->DataSet(8), {"CONTA", "HISTORICO"}),
              QStringList({"9040|ESPECIE", "9040|ESPECIE", "T O T A L|"}));

    // Type 140 takes the provision rows with the sides exchanged.
    m_db.Execute({"UPDATE FINCPAGDOCBAIXA SET FK_TIPODOC = 140"});
    proc = Executa(true, rlContasPagar);
    // The credit total is 1000, that is 600 + 400 on account 4001.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"TIPO", "CONTA", "VLRCREDITO"}),
              QStringList({"C|4001|600.0000", "C|4001|400.0000", "|T O T A L|1000.0000"}));

    // An appropriation without rows of its own takes its default's.
    m_db.Execute({"UPDATE FINCPAGDOCBAIXA SET FK_TIPODOC = 20", "UPDATE FINCPAGAPROPRATEIO SET FK_APROPFINAN = 40"});
    proc = Executa(true, rlContasPagar);
    EXPECT_EQ(Linhas(proc->DataSet(8), {"TIPO", "CONTA", "ERRO_REG"}),
              QStringList({"D|2101|", "C|1001|", "D|2101|", "C|1001|", "|T O T A L|"}));

    // Neither rows nor a default: one error entry per working row.
    m_db.Execute({"UPDATE FINCPAGAPROPRATEIO SET FK_APROPFINAN = 30"});
    proc = Executa(true, rlContasPagar);
    // The total row carries no error.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"ERRO_REG"}),
              QStringList({"Apropriação não encontrada na malha: ORFA", "Apropriação não encontrada na malha: ORFA", ""}));
}

TEST_F(LiberacaoContabilTest, ValorZeroIgnoradoConsomeOCodigoEDeixaBuraco)
{
    m_db.Execute(kTitulo);
    // Debit row 111 now reads @:Juros and ignores a zero result.
    m_db.Execute({"INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (3, '@:Juros')",
                  "UPDATE FINMALHACONFIGAPROP SET FK_FORMULAVALOR = 3, IGNORARVALORZERO = '1' "
                  "WHERE PK_MALHACONFIGAPROP = 111"});
    auto proc = Executa(true, rlContasPagar);
    // Working rows take codes 1 and 2; the skipped debits 3 and 5.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"CODIGO", "TIPO"}), QStringList({"4|C", "6|C", "0|"}));
    // With the debits dropped only credits remain, so the alert on the total row reports the
    // difference.
    const QStringList totais = Linhas(proc->DataSet(8), {"ALERTA"});
    EXPECT_TRUE(totais.last().startsWith(QStringLiteral("Os totais de Débito e Crédito estão diferentes. Diferença: ")))
        << totais.last().toStdString();

    // Without IGNORARVALORZERO, the zero debit becomes an error naming appropriation DESP and
    // supplier 101.
    m_db.Execute({"UPDATE FINMALHACONFIGAPROP SET IGNORARVALORZERO = '0' WHERE PK_MALHACONFIGAPROP = 111"});
    proc = Executa(true, rlContasPagar);
    EXPECT_EQ(Linhas(proc->DataSet(8), {"ERRO_REG"}).first(),
              QStringLiteral("Lançamento zerado. Verifique o campo \"Fórmula para valor\" da apropriação: DESP "
                             "[Fonte : Fornecedor 101-Forn, Ltda]"));
    // With no supplier account, the missing account is reported ahead of the zero value.
    m_db.Execute({"UPDATE ALLCLIFOR SET CTACTB_FOR_DES = NULL WHERE PK_CLIFOR = 101"});
    proc = Executa(true, rlContasPagar);
    EXPECT_TRUE(Linhas(proc->DataSet(8), {"ERRO_REG"}).first().startsWith(
        QStringLiteral("Conta Contabil não encontrada. Lançamento zerado.")));
}

TEST_F(LiberacaoContabilTest, FormulaComCampoInexistenteParaALiberacao)
{
    m_db.Execute(kTitulo);
    // An unknown field in a formula raises EKxError out of Executar; FAIL marks the test failed if
    // the run ends normally.
    m_db.Execute({"UPDATE FINMALHAFORMULAVALOR SET FORMULA = '@:NaoExiste + &:SemVariavel' WHERE PK_MALHAFORMULAVALOR = 1"});
    try {
        Executa(true, rlContasPagar);
        FAIL() << "a formula with an unknown field must stop the run";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Campo nao encontrado."));
    }
    // A missing variable counts as 0.
    m_db.Execute({"UPDATE FINMALHAFORMULAVALOR SET FORMULA = '@:Liquido + &:SemVariavel' WHERE PK_MALHAFORMULAVALOR = 1"});
    // 600 is the first split's Liquido plus 0.
    EXPECT_EQ(Linhas(Executa(true, rlContasPagar)->DataSet(8), {"VALOR"}).first(), QStringLiteral("600.0000"));
}

TEST_F(LiberacaoContabilTest, CentroDeCustoDiferenteDoLancamentoGeraAlerta)
{
    m_db.Execute(kTitulo);
    // The credit asks for cost-centre lines too; its value is then changed in
    // memory so the centre no longer matches it.
    auto proc = Executa(true, rlContasPagar);
    // The first entry, the 600 debit, becomes 599.99 in memory only. ConfereTotais then checks
    // again without a new run; the centre lines of that entry still sum 600, so the alert shows
    // 599.99 - 600 = -0,01.
    TKxDataSet* e = proc->DataSet(8);
    e->First();
    e->Edit();
    e->FieldByName(QStringLiteral("VALOR"))->SetAsString(QStringLiteral("599.99"));
    e->Post();
    proc->ConfereTotais();
    e->First();
    EXPECT_TRUE(e->FieldByName(QStringLiteral("ALERTA"))->AsString().startsWith(
        QStringLiteral("O total dos custos está  diferente do total do lançamento. Diferença: -0,01")))
        << e->FieldByName(QStringLiteral("ALERTA"))->AsString().toStdString();
}

TEST_F(LiberacaoContabilTest, PreparaExportacaoTiraErrosETotais)
{
    m_db.Execute(kTitulo);
    // Without the supplier account, both debits become error entries.
    m_db.Execute({"UPDATE ALLCLIFOR SET CTACTB_FOR_DES = NULL WHERE PK_CLIFOR = 101"});
    auto proc = Executa(true, rlContasPagar);
    // Two error debits, two credits and the total row.
    EXPECT_EQ(proc->DataSet(8)->RecordCount(), 5);
    // PreparaExportacao drops error entries and total rows, leaving only the two credits.
    proc->PreparaExportacao();
    EXPECT_EQ(Linhas(proc->DataSet(8), {"TIPO", "CONTA"}), QStringList({"C|1001", "C|1001"}));
}

TEST_F(LiberacaoContabilTest, ListaCentrosCustoLimitadaEIlimitada)
{
    m_db.Execute(kTitulo);
    m_db.Execute({"UPDATE FINCPAGAPROPRATEIO SET VALORRATEIO = 250 WHERE PK_CPAGAPROPRATEIO = 1",
                  "UPDATE FINCPAGAPROPRATEIO SET VALORRATEIO = 750 WHERE PK_CPAGAPROPRATEIO = 2"});
    // ListaCentrosCusto is called directly, with no run, on payable 1 with splits of 250 and 750.
    TProcLibCtbe proc;
    QString lista;
    // At the processor's initial count the list holds only the centres found, with shares as
    // fractions: 250/1000 = 0.25.
    proc.ListaCentrosCusto(QStringLiteral("PAG"), false, lista, 1);
    EXPECT_EQ(lista, QStringLiteral("102003,0.25,102004,0.75,"));
    proc.QtdeCentrosCusto = 9;
    // With a bound of 9 and the flag set, shares become percentages and the list is padded to nine
    // pairs: two pairs use 4 commas, and 14 more make 18.
    proc.ListaCentrosCusto(QStringLiteral("PAG"), true, lista, 1);
    EXPECT_EQ(lista, QStringLiteral("102003,25.00,102004,75.00,") + QString(14, QLatin1Char(',')));
    // Payable 99 does not exist, so the result is nine empty pairs, 18 commas.
    proc.ListaCentrosCusto(QStringLiteral("PAG"), false, lista, 99);
    EXPECT_EQ(lista, QString(18, QLatin1Char(',')));
    proc.QtdeCentrosCusto = 0;
    // Bound 0 pads nothing, so the result is empty.
    proc.ListaCentrosCusto(QStringLiteral("PAG"), false, lista, 99);
    EXPECT_EQ(lista, QString());

    // Twelve centres, a third each of the first three: nine pairs with the bound.
    QStringList linhas;
    for (int i = 10; i < 22; ++i)
        linhas << QStringLiteral("INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO) VALUES (%1, '9.%1')").arg(i)
               << QStringLiteral("INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, "
                                 "FK_CENTROCUSTO, VALORRATEIO) VALUES (%1, 1, 10, %1, 100)")
                      .arg(i);
    m_db.Execute(linhas);
    // There are now fourteen centres, and the list stops at nine full pairs.
    proc.QtdeCentrosCusto = 9;
    proc.ListaCentrosCusto(QStringLiteral("PAG"), false, lista, 1);
    EXPECT_EQ(lista.count(QLatin1Char(',')), 18);
    EXPECT_FALSE(lista.contains(QStringLiteral(",,")));
    // With the payable at 300 and no bound, centre 9.10's 100 is 100/300 = 0.33, so shares are
    // taken on the payable's value; the code loses its dot.
    m_db.Execute({"UPDATE FINCPAG SET VALORPARCELA = 300 WHERE PK_CPAG = 1"});
    proc.QtdeCentrosCusto = 0;
    proc.ListaCentrosCusto(QStringLiteral("PAG"), false, lista, 1);
    EXPECT_TRUE(lista.contains(QStringLiteral("910,0.33,"))) << lista.toStdString();
}

// A note's pairs come in cost-centre code order, whatever order the centres
// were made in, so the first nine are always the same nine.
TEST_F(LiberacaoContabilTest, ListaCentrosCustoDaNotaEmOrdemDeCodigo)
{
    // Note 70, worth 1000, with one item of 11 units.
    QStringList linhas = {
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, TOTALGERAL) VALUES (70, 1, 70, 1000)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, QUANTIDADE, TOTALBRUTO) VALUES (71, 70, 11, 1000)",
    };
    // Centres 8.11 down to 8.01, one unit each; 8.11 with two.
    for (int i = 11; i >= 1; --i)
        linhas << QStringLiteral("INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO) VALUES (%1, '8.%2')")
                      .arg(100 + i)
                      .arg(i, 2, 10, QLatin1Char('0'))
               << QStringLiteral("INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_ITEMPEDIDONOTA, FK_CENTROCUSTO, "
                                 "QUANTIDADE) VALUES (%1, 71, %1, %2)")
                      .arg(100 + i)
                      .arg(i == 11 ? 2 : 1);
    // arg(i, 2, 10, '0') pads to two digits, so codes run from 8.01 to 8.11 and keys from 101 to
    // 111, inserted from the highest down.
    m_db.Execute(linhas);
    TProcLibCtbe proc;
    proc.QtdeCentrosCusto = 9;
    QString lista;
    // A bound of 9 with ascending codes keeps 801 to 809 and leaves out 8.10 and 8.11.
    proc.ListaCentrosCusto(QStringLiteral("NF"), false, lista, 70);
    EXPECT_EQ(lista, QStringLiteral("801,9.09,802,9.09,803,9.09,804,9.09,805,9.09,806,9.09,807,9.09,808,9.09,809,9.09,"));
}

TEST_F(LiberacaoContabilTest, NotasDoPeriodoPelaOperacaoFisica)
{
    // Outgoing note 60 (NF-e 8800) with one item of group 3 under the macro VENDA.
    m_db.Execute({
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA) VALUES ('VENDA', 'VENDA', '1')",
        "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (3, 'PECAS')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('P1', 'PECA', 3)",
        "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRICMS) VALUES (60, 18)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, TOTALGERAL) VALUES (60, 1, 12, 100)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) VALUES (60, 2, '2026-12-15')",
        "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (2, 60, 8800)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_MACRO, FK_PEDIDONOTAIMPOSTO, "
        "QUANTIDADE, TOTALBRUTO) VALUES (61, 60, 'P1', 'VENDA', 60, 1, 100)",
        "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, FORMULA) VALUES (4, '@:ValorIt_Bruto - @:ValorIt_ICMS')",
        "INSERT INTO FINMALHAOPEFISICA (PK_MALHAOPEFISICA, FK_MALHACONTABIL, FK_OPERFISICA) VALUES (51, 1, 'VENDA')",
        "INSERT INTO FINMALHACONFIGOPEFISICA (PK_MALHACONFIGOPEFISICA, FK_MALHAOPEFISICA, TIPOLANCAMENTO, "
        "FK_ORIGEMCONTA, FK_FORMULAVALOR, CONTACONTABILFIXA, HISTORICO) "
        "VALUES (511, 51, 'C', 4, 4, '5001', 'VENDA @DOCTO @GRUPOPRODUTO')",
    });
    auto proc = Executa(false, rlNotas | rlNotasSaida | rlNotasEntrada);
    // Docto is the NF-e number 8800, and the ICMS of 18 comes from the item's tax row.
    EXPECT_EQ(Linhas(proc->DataSet(5), {"TipoOrig", "Docto", "OperFisica", "GrupoProd", "ValorIt_ICMS"}),
              QStringList({"E|8800|VENDA|3|18.0000"}));
    // Formula 4 gives 100 - 18 = 82, and @GRUPOPRODUTO turns group 3 into its description, PECAS.
    EXPECT_EQ(Linhas(proc->DataSet(8), {"TIPO", "CONTA", "VALOR", "HISTORICO"}),
              QStringList({"C|5001|82.0000|VENDA 8800 PECAS", "|T O T A L|82.0000|"}));
    // Without the flag of either direction no note is read.
    EXPECT_EQ(Executa(false, rlNotas)->DataSet(5)->RecordCount(), 0);
    // An operation missing from the mesh is one error entry.
    m_db.Execute({"DELETE FROM FINMALHACONFIGOPEFISICA", "DELETE FROM FINMALHAOPEFISICA"});
    EXPECT_EQ(Linhas(Executa(false, rlNotas | rlNotasSaida)->DataSet(8), {"ERRO_REG"}).first(),
              QStringLiteral("Operação Fisica não encontrada na malha: VENDA Grupo: 3 "));
}

// A receivable with the payable's number and party is a lot of its own; its
// only line is skipped for a zero value, so its total is zero with no alert.
// The stages come in order and the progress ends at its total.
TEST_F(LiberacaoContabilTest, LotesPorOrigemEEtapas)
{
    m_db.Execute(kTitulo);
    // Receivable 5 for 90, settled on Dec 12 with document type 40 and no bank account.
    m_db.Execute({
        "UPDATE FINMALHACONFIGAPROP SET IGNORARVALORZERO = '1' WHERE PK_MALHACONFIGAPROP = 211",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, FK_TIPODOC, VALORPARCELA) "
        "VALUES (5, 1, 101, 'NF100', 1, 100, 90)",
        "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (5, 5, 20, 90)",
        "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTRECEBIMENTO, VALORDOCTOREC, "
        "VALORADIANTAMENTO) VALUES (5, 40, 1, '2026-12-12', 90, 0)",
        "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (5, 5, 5)",
    });
    // Built by hand instead of through Executa, so that the stage and progress callbacks can be
    // set before Executar.
    TProcLibCtbe proc;
    proc.Params()->DataInicial = QDate(2026, 12, 1);
    proc.Params()->DataFinal = QDate(2026, 12, 31);
    proc.Params()->Empresa = 1;
    proc.Params()->Baixa = true;
    proc.Params()->Registros = rlContasPagar | rlContasReceber;
    proc.Params()->Malha = 1;
    QList<int> etapas;
    QList<QPair<int, int>> progresso;
    // Each stage number and each progress pair is recorded in call order.
    proc.OnEtapa = [&etapas](quint8 e) { etapas << e; };
    proc.OnProgresso = [&progresso](int p, int t) { progresso << qMakePair(p, t); };
    proc.Executar();
    EXPECT_EQ(etapas, QList<int>({0, 1, 2, 3, 4}));
    // Three source rows: six steps, then the lots' check from 0 of 2 x 2.
    EXPECT_TRUE(progresso.contains(qMakePair(6, 6)));
    EXPECT_TRUE(progresso.contains(qMakePair(0, 4)));
    EXPECT_EQ(proc.QtdeLotes(), 2);
    // mid(4) skips payable 1's four entries, leaving one total row per lot, with MULTIPLO 1 and 2.
    EXPECT_EQ(Linhas(proc.DataSet(8), {"MULTIPLO", "CONTA", "VALOR", "ALERTA"}).mid(4),
              QStringList({"1|T O T A L|2000.0000|", "2|T O T A L|0.0000|"}));
}

// Each token of a history template, the longer ones before their prefixes.
TEST_F(LiberacaoContabilTest, TokensDoHistorico)
{
    // A bare TProcLancamento with one distinct value per token, so each replacement can be told
    // apart.
    TProcLancamento l;
    l.NomeCliFor = QStringLiteral("Forn");
    l.Historico = QStringLiteral("desc");
    l.GrupoProduto = QStringLiteral("grp");
    l.Docto = QStringLiteral("D1");
    l.DoctoBaixa = QStringLiteral("B9");
    l.DescricaoDeduc = QStringLiteral("ded");
    l.DescricaoAcres = QStringLiteral("acr");
    l.CodBanco = QStringLiteral("341");
    l.Data = QDate(2026, 12, 5);
    l.CodApropriacao = QStringLiteral("DESP");
    l.Apropriacao = QStringLiteral("Despesas");
    l.CodCCusto = QStringLiteral("1.02");
    l.CCusto = QStringLiteral("Obra");
    l.BancoNomeCompleto = QStringLiteral("Banco X");
    // TKxDecimal(125000, 4) is 12.5, expected as 12,5.
    l.ImpostosRetidos = TKxDecimal(125000, 4);
    l.Observacao = QStringLiteral("obs");
    l.Orig = 1;
    // Tokens match in lower case as well, and the date comes out as 05/12/2026. In the accented
    // case the test expects the whole text upper-cased without the accent.
    const struct {
        const char* modelo;
        const char* esperado;
    } casos[] = {
        {"@clifor/@descricao/@grupoproduto", "Forn/desc/grp"},
        {"@DOCTOBAIXA @DOCTO", "B9 D1"},
        {"@descrded @descracr @banco @data", "ded acr 341 05/12/2026"},
        {"@CAPROP @APROP", "DESP Despesas"},
        {"@CCCUSTO @CCUSTO", "1.02 Obra"},
        {"@nomebanco @impretidos @obs", "Banco X 12,5 obs"},
        {"pagaménto @fordest", "PAGAMENTO Empresa Destino: Forn, Ltda"},
    };
    TProcLibCtbe proc;
    // Payable 50 of supplier 101, with origin 120 and origin id 1, is inserted for @fordest, which
    // the test expects to name Forn, Ltda while l.Orig is 1.
    m_db.Execute({"INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOCID, FK_ORIGEMDOC) "
                  "VALUES (50, 1, 101, 1, 120)"});
    for (const auto& c : casos) {
        l.HistoricoMalha = QString::fromUtf8(c.modelo);
        EXPECT_EQ(proc.MontaHistorico(l), QString::fromUtf8(c.esperado)) << c.modelo;
    }
    // A #Seq: document and origin 2 leave the tokens with no text, so only X and spaces remain.
    l.Docto = QStringLiteral("#Seq: 7");
    l.Orig = 2;
    l.HistoricoMalha = QStringLiteral("X@DOCTO @FORDEST");
    EXPECT_EQ(proc.MontaHistorico(l), QStringLiteral("X  "));
}

// The release of one settled payable written as the accounting package reads it.
TEST_F(LiberacaoContabilTest, ArquivoSCIDeUmaLiberacao)
{
    m_db.Execute(kTitulo);
    auto proc = Executa(true, rlContasPagar);
    // PreparaArquivo turns the release into export lines, one per working row here, each holding a
    // debit and a credit account.
    const auto linhas = libctbeexporta::PreparaArquivo(*proc);
    // The debit has cost-centre lines; the credit pairs with each line of equal value.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].CodigoCcDb, QStringLiteral("1.02.003"));
    EXPECT_EQ(linhas[0].ContaCr, QStringLiteral("1001"));
    // SCI line: sequence, settlement date 20261210, debit 2101, credit 1001, the value with two
    // decimals, the history with its comma replaced by a space, and DCTO followed by the document.
    EXPECT_EQ(libctbeexporta::LinhasSCI(linhas),
              QStringList({"1,20261210,2101,1001,600.00,0,PAGTO NF100 Forn  Ltda,DCTONF100,1,,,A,,,,,",
                           "2,20261210,2101,1001,400.00,0,PAGTO NF100 Forn  Ltda,DCTONF100,1,,,A,,,,,"}));
    // Both rows hold both accounts: one line each, a pass each.
    const QString historico = QStringLiteral("PAGTO NF100 Forn, Ltda").leftJustified(200) + QString(84, QLatin1Char(' '));
    EXPECT_EQ(libctbeexporta::LinhasOutroSistema(linhas),
              QStringList({"000000110/120002101000100100000000000600,0099999" + historico,
                           "000000210/120002101000100100000000000400,0099999" + historico}));
}

}  // namespace
