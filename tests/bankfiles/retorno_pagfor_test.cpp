// The bank's answer to a supplier-payment remittance: the header checks, the
// title records of each style, and the processing that confirms, refuses or
// pays the instructions, writes the paid titles off into one payment batch,
// and takes all of it back when anything fails.
#include "dmpagforenv.h"
#include "pagforfixture.h"

#include "kxmessagesink.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace retorno_pagfor_test {

using namespace pagforteste;
using fintestes::MensagemDe;

// Builds fixed-width return files in a scratch folder, reads each one through TdmPagForEnv under
// one of two profiles, and checks what ProcessaRetorno leaves in the database, the counters, the
// summary and the log. The fixture registers profile 1 (bank 237, 500 positions, header matched by
// company code) and profile 2 (bank 33, 240 positions, header matched by registration), plus three
// titles of which only the first two have a payment instruction. Each test writes a file with
// Linha and Valor and reads it with Le, which runs only LeRetorno, so the read records and
// refusals can be checked before ProcessaRetorno is called. Estado condenses every title's and
// instruction's situation into one string for comparison. In the occurrence table each two-letter
// code carries a description and, after @, the process the reading assigns, so BD gives "Pagamento
// agendado" and @CONFIRMACAO.
const char* const kOcorrencias = "#OCORRENCIA1\n"
                                 "BD=Pagamento agendado @CONFIRMACAO\n"
                                 "00=Credito efetuado @PAGAMENTO\n"
                                 "AP=Conta invalida @NAO_PERMITIDO\n"
                                 "NP=Saldo insuficiente @NAO_PAGO\n"
                                 "AL=Alerta de agendamento @ALERTA\n"
                                 "#OCORRENCIA2=#OCORRENCIA1\n"
                                 "#OCORRENCIA3=#OCORRENCIA1\n"
                                 "#OCORRENCIA4=#OCORRENCIA1\n"
                                 "#OCORRENCIA5=#OCORRENCIA1\n";

// Plain return of 500 positions (bank 237).
const Col kRetorno500[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 9, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 68, 68, "C", "#PROC_TIPO", 0},
    {"0", 79, 86, "D", "#ARQ_GRAVACAO_DATA", 0},
    {"0", 87, 92, "H", "#ARQ_GRAVACAO_HORA", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 123, 138, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 199, 213, "N", "#TITULO_VALOR_PAGTO", 2},
    {"1", 214, 228, "N", "#TITULO_DESCONTO", 2},
    {"1", 229, 243, "N", "#TITULO_VALOR_ACRESCIMO", 2},
    {"1", 248, 255, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"1", 259, 273, "N", "#TITULO_VALOR", 2},
    {"1", 279, 280, "C", "#OCORRENCIA1", 0},
    {"1", 281, 282, "C", "#OCORRENCIA2", 0},
    {"1", 283, 284, "C", "#OCORRENCIA3", 0},
    {"1", 285, 286, "C", "#OCORRENCIA4", 0},
    {"1", 287, 288, "C", "#OCORRENCIA5", 0},
    {"9", 1, 1, "C", "#ARQ_CODE_LINE", 0},
};

// FEBRABAN return of 240 positions (bank 33): the "B" segment carries no value.
const Col kRetorno240[] = {
    {"0", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"0", 19, 32, "C", "#EMPRESA_INSCRICAO", 0},
    {"0", 53, 57, "C", "#EMPRESA_AGENCIA_NRO", 0},
    {"0", 59, 70, "C", "#EMPRESA_CONTA_NRO", 0},
    {"0", 71, 71, "C", "#EMPRESA_CONTA_DIG", 0},
    {"0", 144, 151, "D", "#ARQ_GRAVACAO_DATA", 0},
    {"0", 152, 157, "H", "#ARQ_GRAVACAO_HORA", 0},
    {"1", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"A", 14, 14, "C", "#ARQ_CODE_LINE", 0},
    {"A", 74, 93, "N", "#TITULO_IDENTIFICADOR", 0},
    {"A", 120, 134, "N", "#TITULO_VALOR", 2},
    {"A", 155, 162, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"A", 163, 177, "N", "#TITULO_VALOR_PAGTO", 2},
    {"A", 178, 192, "N", "#TITULO_DESCONTO", 2},
    {"A", 193, 207, "N", "#TITULO_VALOR_ACRESCIMO", 2},
    {"A", 231, 232, "C", "#OCORRENCIA1", 0},
    {"A", 233, 234, "C", "#OCORRENCIA2", 0},
    {"B", 14, 14, "C", "#ARQ_CODE_LINE", 0},
    {"B", 33, 62, "C", "#FOR_END", 0},
    {"5", 8, 8, "C", "#ARQ_CODE_LINE", 0},
    {"9", 8, 8, "C", "#ARQ_CODE_LINE", 0},
};

// A line of `largura` blanks with the fields laid at their positions.
QByteArray Linha(int largura, std::initializer_list<std::pair<int, const char*>> campos)
{
    // Positions are 1-based, like the start columns of the Col tables, so {79, "20260410"} fills
    // positions 79 to 86, exactly the #ARQ_GRAVACAO_DATA column of kRetorno500.
    QByteArray l(largura, ' ');
    // Each text overwrites as many blanks as it has characters, and later fields overwrite earlier
    // ones where they overlap.
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, int(qstrlen(texto)), texto);
    return l;
}

// Left-pads a value in centavos with zeros to the field's width, so Valor("6000", 15) gives eleven
// zeros then 6000, which a column with 2 decimals reads as 60.00.
QByteArray Valor(const char* centavos, int largura)
{
    const QByteArray c(centavos);
    return QByteArray(largura - c.size(), '0') + c;
}

// Every test starts from the state SetUp leaves: two profiles and three titles, with the scratch
// folder m_pasta holding the written files.
class RetornoPagFor : public PagForBase {
protected:
    void SetUp() override
    {
        PagForBase::SetUp();
        // A fatal failure in the base setup leaves no database to register profiles in, so the
        // rest is skipped.
        if (HasFatalFailure())
            return;
        // Profile 1 reads dates year first and accepts only processing kind 2; a header with
        // another kind, such as 7, is refused. The profile text sets the company code the header
        // at positions 2 to 9 must match.
        Perfil(1, 237, QString(), Definicao(kRetorno500, 500, "AAAAMMDD", (QByteArray("#PROC_TIPO\n2=Retorno\n")
                                                                            + kOcorrencias).constData()),
               QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO=12345678\r\n"));
        // Profile 2 reads dates day first, so the 240-position files write 10042026, and its
        // header must carry the registration given here; the file writes it as 12345678000190
        // without punctuation.
        Perfil(2, 33, QString(), Definicao(kRetorno240, 240, "DDMMAAAA", kOcorrencias),
               QStringLiteral("#EMPRESA_INSCRICAO=12.345.678/0001-90\r\n"));
        // Titles 1 and 2 start with situation 1 and an instruction in situation 2; title 3 has no
        // instruction at all, which Estado shows as "3:1/-".
        Titulos({
            {1, 201, "100.00", "0", "2026-04-10", 1, "2", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
            {2, 202, "100.00", "0", "2026-04-12", 1, "2", "01", "237", 3051, "72946", nullptr, nullptr, nullptr},
            {3, 202, "100.00", "0", "2026-04-12", 1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
             nullptr},
        });
    }

    // A plain return: one detail per (title, paid value in centavos, occurrence).
    QString Arquivo500(const char* nome, const std::vector<std::tuple<const char*, const char*, const char*>>& linhas,
                       const char* tipo = "2", const char* empresa = "12345678")
    {
        // Header of record code 0 with the company and processing kind that the defaults make
        // match profile 1; passing others lets a test build a refused header.
        QByteArray tudo = Linha(500, {{1, "0"}, {2, empresa}, {68, tipo}, {79, "20260410"}, {87, "101500"}}) + "\r\n";
        // Each detail fixes the title value at 100.00, zero discount and additions and the date
        // 2026-04-10, so only key, paid value and first occurrence vary; the key is zero-padded to
        // the 16 positions of #TITULO_IDENTIFICADOR.
        for (const auto& [chave, pago, ocorrencia] : linhas) {
            tudo += Linha(500, {{1, "1"},
                                {123, Valor(chave, 16).constData()},
                                {199, Valor(pago, 15).constData()},
                                {214, Valor("0", 15).constData()},
                                {229, Valor("0", 15).constData()},
                                {248, "20260410"},
                                {259, Valor("10000", 15).constData()},
                                {279, ocorrencia}})
                    + "\r\n";
        }
        // Trailer of record code 9 closes the file; each line ends in CR LF.
        tudo += Linha(500, {{1, "9"}}) + "\r\n";
        return Grava(nome, tudo);
    }

    // Opening for writing truncates, so a name reused in a loop holds only the latest file. A
    // failed open is only an expectation, so the path is returned anyway and the read that follows
    // shows the failure.
    QString Grava(const char* nome, const QByteArray& bytes)
    {
        // The file is closed when f goes out of scope at return, so its bytes are on disk before
        // Le reads it.
        const QString caminho = m_pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }

    // Reads the file only; processing stays for the caller, and the returned environment keeps the
    // read records, refusals and log for later checks.
    std::unique_ptr<TdmPagForEnv> Le(int perfil, const QString& caminho)
    {
        auto dm = std::make_unique<TdmPagForEnv>();
        dm->SelecionaPerfil(perfil);
        // The directory is given with a trailing slash and the name apart, so the environment
        // rebuilds the path from the two.
        dm->Formato()->Diretorio = m_pasta.path() + QLatin1Char('/');
        dm->Formato()->NomeArquivo = QFileInfo(caminho).fileName();
        dm->LeRetorno();
        return dm;
    }

    // One entry per title in key order as "key:title situation/instruction situation", with '-'
    // where the left join finds no instruction, e.g. "1:5/3 2:5/3 3:1/-".
    QString Estado() const
    {
        return Coluna("SELECT LIST(C.PK_CPAG || ':' || C.FK_SITUACAO || '/' || COALESCE(I.SITUACAO, '-'), ' ') "
                      "FROM (SELECT * FROM FINCPAG ORDER BY PK_CPAG) C "
                      "LEFT JOIN FINCPAGINSTRPAGTO I ON I.FK_CPAG = C.PK_CPAG");
    }
};

// Two files against the same titles: the first confirms the instructions, the second pays them, so
// the second step depends on the state the first one wrote.
TEST_F(RetornoPagFor, ConfirmationThenPaymentMoveInstructionAndTitleAndRecordOneBatch)
{
    {
        // The block ends before the second read, so the first environment is gone when the paying
        // file is read.
        auto dm = Le(1, Arquivo500("RET1.RET", {{"1", "0", "BD"}, {"2", "0", "BD"}, {"3", "0", "BD"}}));
        ASSERT_EQ(dm->cdsTituloRetorno().size(), 3);
        EXPECT_EQ(dm->TitulosLidos(), QStringLiteral("1,2,3"));
        EXPECT_EQ(dm->cdsTituloRetorno()[0].Processo, QStringLiteral("@CONFIRMACAO"));
        EXPECT_EQ(dm->cdsTituloRetorno()[0].Ocorrencia, QStringLiteral("1º Ocorrência: Pagamento agendado\r\n"))
            << dm->cdsTituloRetorno()[0].Ocorrencia.toStdString();
        // Title 3 has no instruction, so its record is logged and listed as not processed while
        // titles 1 and 2 are confirmed.
        dm->ProcessaRetorno();
        // Only the two titles with an instruction change; title 3 keeps "1:1/-".
        EXPECT_EQ(Estado(), "1:5/3 2:5/3 3:1/-");
        EXPECT_EQ(dm->QtdConfirmados(), 2);
        ASSERT_EQ(dm->Resumo().size(), 3);
        EXPECT_EQ(dm->Resumo()[0].TITULO_SITUACAO, QStringLiteral("Confirmado"));
        EXPECT_EQ(dm->Resumo()[0].TITULO_NUMERO, QStringLiteral("NF-001"));
        EXPECT_EQ(dm->Resumo()[2].TITULO_SITUACAO, QStringLiteral("Não processado"));
        EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Instrução de Pagamento para o Título não encontrada. "
                                                         "Registro de retorno não será processado! (3)")));
        // The log's summary ends with the count of unpaid titles, here zero.
        EXPECT_TRUE(dm->GetLog().endsWith(QStringLiteral("\\b Qtd. de Títulos NÃO PAGOS: \\b0 \\tab\\tab 0\r\n")));
        // No paid title, no payment batch.
        EXPECT_EQ(dm->LotePagamento(), 0);
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "0");
        // Only the two confirmed instructions get a confirmation date; title 3 has none to stamp.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGINSTRPAGTO WHERE DTCONFIRMACAO IS NOT NULL"), "2");
        EXPECT_TRUE(Coluna("SELECT OCORRENCIA FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = 1")
                        .startsWith(QStringLiteral("1º Ocorrência: Pagamento agendado\r\n\r\nArquivo: ")));
    }
    // 60,00 of a balance of 100,00 is partial; 100,00 is whole.
    auto dm = Le(1, Arquivo500("RET2.RET", {{"1", "6000", "00"}, {"2", "10000", "00"}}));
    dm->ProcessaRetorno();
    // Title 1, paid 60.00 of 100.00, goes to 9 and title 2, paid in full, goes to 10, while both
    // instructions go to 5.
    EXPECT_EQ(Estado(), "1:9/5 2:10/5 3:1/-");
    EXPECT_EQ(dm->QtdPagos(), 2);
    EXPECT_EQ(dm->Resumo()[0].TITULO_SITUACAO, QStringLiteral("Confirmado e Pago"));
    EXPECT_EQ(fintestes::Txt(dm->Resumo()[0].TITULO_VALOR_PAGO), "60.00");
    // Each write-off carries the paid value, and its number joins PAGFOR with the payment date
    // written day first: 2026-04-10 gives "PAGFOR 10042026".
    EXPECT_EQ(Coluna("SELECT LIST(FK_TIPODOC || '|' || NUMDOCTOPAG || '|' || CAST(VALORDOCTOPAG AS NUMERIC(18,2)), "
                     "' ') FROM (SELECT * FROM FINCPAGDOCBAIXA ORDER BY PK_CPAGDOCBAIXA)"),
              "130|PAGFOR 10042026|60.00 130|PAGFOR 10042026|100.00");
    EXPECT_EQ(Coluna("SELECT LIST(DESCRICAO, ' | ') FROM (SELECT * FROM FINCPAGOCORRENCIA WHERE DESCRICAO LIKE "
                     "'%PELO BANCO%' ORDER BY PK_CPAGOCORRENCIA)"),
              "CONFIRMADO PELO BANCO > RET1.RET | CONFIRMADO PELO BANCO > RET1.RET | "
              "PAGO PARCIAL PELO BANCO > RET2.RET | PAGO TOTAL PELO BANCO > RET2.RET");
    // A single batch row covers both write-offs: 60.00 + 100.00 = 160.00.
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '|' || MIN(FK_TIPODOC) || '|' || MIN(NUMCHEQUE) || '|' || "
                     "MIN(CAST(VALORCHEQUE AS NUMERIC(18,2))) || '|' || MIN(FAVORECIDO) || '|' || "
                     "MIN(FK_CONTACORRENTE) FROM FINCHEQUE"),
              "1|127|PAGFOR 10042026|160.00|LOTE DE DOCUMENTOS|2");
    // One link per paid title ties each to the batch.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGCHEQUELINK"), "2");
    // The batch produces one account movement for its whole value, not one per title.
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '|' || CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR "
                     "WHERE FK_ORIGEMDOC = 110"),
              "1|160.00");
    // The instruction's payment date is the effective date of its line, 2026-04-10 for both.
    EXPECT_EQ(Coluna("SELECT LIST(DTPAGAMENTO, ' ') FROM FINCPAGINSTRPAGTO WHERE SITUACAO = '5'"),
              "2026-04-10 2026-04-10");
}

// The batch of a paid return debits the titles' account from a new database's
// own document kinds, shared over the titles' appropriations, and is
// reconciled at the payment date only when the preference asks for it.
TEST_F(RetornoPagFor, PaidBatchDebitsTheAccountAndIsReconciledByThePreference)
{
    // Title 1 split 70/30 over two appropriations, title 2 on one.
    m_db.Execute({"INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                  "VALORRATEIO) VALUES (1, 1, 11, 1, 70)",
                  "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                  "VALORRATEIO) VALUES (2, 1, 12, 1, 30)",
                  "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                  "VALORRATEIO) VALUES (3, 2, 13, 2, 100)",
                  "UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '3'"});
    // One case per file: the preference value, the paid title and value, and the expected movement
    // and appropriation rows.
    struct Caso {
        const char* concilia;
        const char* arquivo;
        const char* titulo;
        const char* pago;
        const char* movimento;  // value|situation|reconciled|reconciliation date
        const char* rateio;
    };
    const Caso casos[] = {
        // 60,00 of title 1 is 42,00 and 18,00 of its appropriations.
        {"1", "RET3.RET", "1", "6000", "60.00|2|1|2026-04-10", "11:1:42.00 12:1:18.00"},
        {"0", "RET4.RET", "2", "10000", "100.00|1|0|-", "13:2:100.00"},
    };
    // The cases run in order on the same database; each query below filters by its own batch
    // number, so the first case's movement does not count in the second.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        // The preference is set before the read so this file's processing sees it.
        kxsql::Exec(C(), QStringLiteral("UPDATE FINPREFERENCIA SET CONCILIARRETORNOPAGFOR = :C"),
                    {{"C", QString::fromLatin1(caso.concilia)}});
        auto dm = Le(1, Arquivo500(caso.arquivo, {{caso.titulo, caso.pago, "00"}}));
        dm->ProcessaRetorno();
        // A zero batch number would make the filters below match nothing, so the case stops here.
        ASSERT_GT(dm->LotePagamento(), 0);
        const QString movimento = QStringLiteral(" FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 110 AND FK_ORIGEMDOCID = %1")
                                      .arg(dm->LotePagamento());
        EXPECT_EQ(Coluna(QStringLiteral("SELECT DESCRICAO || '|' || TIPOMOVTO || '|' || FK_TIPODOC || '|' || "
                                        "FK_CONTACORRENTE || '|' || DTMOVTO") + movimento),
                  "DOC PAGFOR 10042026|D|127|2|2026-04-10");
        // With the preference at 1 the movement is reconciled on the payment date; at 0 it keeps
        // no reconciliation date, shown as '-'.
        EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) || '|' || FK_SITUACAO || '|' || "
                                        "COALESCE(CONCILIADO, '0') || '|' || "
                                        "COALESCE(CAST(DTCONCILIACAO AS VARCHAR(10)), '-')") + movimento),
                  QString::fromLatin1(caso.movimento));
        // The debit is split in the proportions of the title's appropriations: 60.00 at 70/30
        // gives 42.00 and 18.00; title 2's single appropriation takes all 100.00.
        EXPECT_EQ(Coluna(QStringLiteral("SELECT LIST(FK_APROPFINAN || ':' || FK_CENTROCUSTO || ':' || "
                                        "CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') FROM (SELECT R.* FROM "
                                        "FINMOVCTACORRAPROPRATEIO R JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = "
                                        "R.FK_MOVCTACORR WHERE M.FK_ORIGEMDOC = 110 AND M.FK_ORIGEMDOCID = %1 "
                                        "ORDER BY R.PK_MOVCTACORRAPROPRATEIO)")
                             .arg(dm->LotePagamento())),
                  QString::fromLatin1(caso.rateio));
    }
}

// The transitions of an instruction by its situation and the record's
// process, with the row's label, the title's situation and the counters.
TEST_F(RetornoPagFor, InstructionTransitionsByBankSituationAndProcess)
{
    // Each case gives the profile, the instruction's situation before and after, the occurrence
    // read, the summary's label, the title's situation afterwards and the four counters.
    const struct {
        int perfil;
        const char* instrucao;
        const char* ocorrencia;
        const char* nova;
        const char* rotulo;
        int titulo;
        int pagos, confirmados, recusados, naoPagos;
    } casos[] = {
        {1, "2", "BD", "3", "Confirmado", 5, 0, 1, 0, 0},
        {1, "2", "AP", "4", "Recusado", 6, 0, 0, 1, 0},
        {1, "2", "00", "2", "", 1, 0, 0, 0, 0},
        {1, "2", "NP", "2", "", 1, 0, 0, 0, 0},
        {1, "3", "00", "5", "Confirmado e Pago", 10, 1, 0, 0, 0},
        {1, "3", "NP", "6", "Confirmado e Não Pago", 6, 0, 0, 0, 1},
        {1, "3", "AL", "3", "", 1, 0, 0, 0, 0},
        {1, "5", "00", "5", "Instrução inválida", 1, 0, 0, 0, 0},
        {2, "2", "00", "5", "Enviado e Pago", 10, 1, 0, 0, 0},
        {2, "2", "NP", "6", "Enviado e Não Pago", 6, 0, 0, 0, 1},
        {2, "3", "BD", "3", "", 1, 0, 0, 0, 0},
    };
    // Each case gets a new title starting at 101, so no earlier case's changes reach it.
    int chave = 100;
    for (const auto& c : casos) {
        ++chave;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.perfil).arg(QLatin1String(c.instrucao),
                                                                   QLatin1String(c.ocorrencia)).toStdString());
        // The new title starts at situation 1 with the case's instruction situation.
        Titulos({{chave, 201, "100.00", "0", "2026-04-10", 1, c.instrucao, "01", "237", 3051, "72946", nullptr,
                  nullptr, nullptr}});
        const QByteArray id = QByteArray::number(chave);
        QString arquivo;
        if (c.perfil == 1) {
            // The title's key is written in the detail's identifier field, so the read record
            // points at the new title.
            arquivo = Arquivo500("T.RET", {{id.constData(), "10000", c.ocorrencia}});
        } else {
            // The 240-position file has only a header and one "A" segment, with no lot or file
            // trailer.
            QByteArray tudo = Linha(240, {{8, "0"}, {19, "12345678000190"}}) + "\r\n";
            tudo += Linha(240, {{8, "3"}, {14, "A"}, {74, Valor(id.constData(), 20).constData()},
                                {120, Valor("10000", 15).constData()}, {155, "10042026"},
                                {163, Valor("10000", 15).constData()}, {231, c.ocorrencia}})
                    + "\r\n";
            arquivo = Grava("T.RET", tudo);
        }
        auto dm = Le(c.perfil, arquivo);
        dm->ProcessaRetorno();
        // Each file holds one record, so the summary has one row.
        ASSERT_EQ(dm->Resumo().size(), 1);
        EXPECT_EQ(dm->Resumo()[0].TITULO_SITUACAO, QString::fromUtf8(c.rotulo));
        const QString k = QString::number(chave);
        EXPECT_EQ(Coluna(QStringLiteral("SELECT SITUACAO FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = ") + k),
                  QString::fromLatin1(c.nova));
        EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = ") + k),
                  QString::number(c.titulo));
        EXPECT_EQ(dm->QtdPagos(), c.pagos);
        EXPECT_EQ(dm->QtdConfirmados(), c.confirmados);
        EXPECT_EQ(dm->QtdRecusados(), c.recusados);
        EXPECT_EQ(dm->QtdNaoPagos(), c.naoPagos);
        // Only the case with an instruction already in situation 5 expects this message, with the
        // title's key in it.
        if (QByteArray(c.rotulo) == "Instrução inválida")
            EXPECT_TRUE(dm->GetLog().contains(
                QStringLiteral("Situação de Instrução de Pagamento inválida para processamento (Instrução: 5 , ID: %1)!")
                    .arg(chave)));
    }
}

// A payment reported on an instruction still "sent" is taken only for the
// banks that report it so (33, 409, 422).
TEST_F(RetornoPagFor, PaymentOnASentInstructionCountsOnlyForBatchBanks)
{
    // Bank 237: nothing changes.
    auto plano = Le(1, Arquivo500("RET.RET", {{"1", "10000", "00"}}));
    // On bank 237 a payment for an instruction still in situation 2 leaves everything as it was:
    // no count, no label and no write-off.
    plano->ProcessaRetorno();
    EXPECT_EQ(Estado(), "1:1/2 2:1/2 3:1/-");
    EXPECT_EQ(plano->QtdPagos(), 0);
    EXPECT_EQ(plano->Resumo()[0].TITULO_SITUACAO, QString());
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA"), "0");

    // Bank 33: sent and paid.
    QByteArray tudo = Linha(240, {{8, "0"}, {19, "12345678000190"}}) + "\r\n";
    // Lot header (code 1 at position 8), then the "A" segment with code 3; the lot trailer 5 and
    // file trailer 9 follow.
    tudo += Linha(240, {{8, "1"}}) + "\r\n";
    tudo += Linha(240, {{8, "3"}, {14, "A"}, {74, Valor("1", 20).constData()}, {120, Valor("10000", 15).constData()},
                        {155, "10042026"}, {163, Valor("10000", 15).constData()}, {231, "00"}})
            + "\r\n";
    tudo += Linha(240, {{8, "5"}}) + "\r\n" + Linha(240, {{8, "9"}}) + "\r\n";
    auto lotes = Le(2, Grava("RET033.RET", tudo));
    lotes->ProcessaRetorno();
    EXPECT_EQ(lotes->Resumo()[0].TITULO_SITUACAO, QStringLiteral("Enviado e Pago"));
    // Title 1 is paid on the bank 33 file while title 2, not in the file, keeps its instruction in
    // situation 2.
    EXPECT_EQ(Estado(), "1:10/5 2:1/2 3:1/-");
}

// A "B" segment without value columns leaves the values its "A" read; one
// with them replaces them.
TEST_F(RetornoPagFor, BSegmentChangesOnlyTheValuesItsLayoutHas)
{
    // The same content under each file name: an "A" segment paying 97.00 with 5.00 discount and
    // 2.00 additions, then a "B" segment that carries only an address.
    const auto arquivo = [&](const char* nome) {
        QByteArray tudo = Linha(240, {{8, "0"}, {19, "12345678000190"}}) + "\r\n";
        tudo += Linha(240, {{8, "3"}, {14, "A"}, {74, Valor("1", 20).constData()},
                            {120, Valor("10000", 15).constData()}, {155, "10042026"},
                            {163, Valor("9700", 15).constData()}, {178, Valor("500", 15).constData()},
                            {193, Valor("200", 15).constData()}, {231, "BD"}})
                + "\r\n";
        tudo += Linha(240, {{8, "3"}, {14, "B"}, {33, "RUA NOVA"}}) + "\r\n";
        return Grava(nome, tudo);
    };
    {
        auto dm = Le(2, arquivo("SEMVALOR.RET"));
        ASSERT_EQ(dm->cdsTituloRetorno().size(), 1);
        const auto& t = dm->cdsTituloRetorno()[0];
        // Without value columns in the "B" layout, every value read from the "A" segment survives.
        EXPECT_EQ(fintestes::Txt(t.TITULO_VALOR), "100.00");
        EXPECT_EQ(fintestes::Txt(t.TITULO_DESCONTO), "5.00");
        EXPECT_EQ(fintestes::Txt(t.TITULO_VALOR_ACRESCIMO), "2.00");
        EXPECT_EQ(fintestes::Txt(t.TITULO_VALOR_PAGTO), "97.00");
    }
    // Copies the 240-position layout and adds a discount column to the "B" segment at positions
    // 200 to 214.
    std::vector<Col> comDesconto(std::begin(kRetorno240), std::end(kRetorno240));
    comDesconto.push_back({"B", 200, 214, "N", "#TITULO_DESCONTO", 2});
    // Rewrites stored layout row 22 with the extended definition; the next read under profile 2
    // must see the new column for the assertions below to hold.
    kxsql::Exec(C(), QStringLiteral("UPDATE ALLEDILAYOUT SET EDILAYOUT = :D WHERE PK_EDILAYOUT = 22"),
                {{"D", Definicao(comDesconto, 240, "DDMMAAAA", kOcorrencias)}});
    auto dm = Le(2, arquivo("COMVALOR.RET"));
    ASSERT_EQ(dm->cdsTituloRetorno().size(), 1);
    // The blank column reads as 0; the others stay.
    EXPECT_EQ(fintestes::Txt(dm->cdsTituloRetorno()[0].TITULO_DESCONTO), "0.00");
    EXPECT_EQ(fintestes::Txt(dm->cdsTituloRetorno()[0].TITULO_VALOR_ACRESCIMO), "2.00");
}

TEST_F(RetornoPagFor, HeaderThatIsNotTheCompanysRefusesTheFile)
{
    // Every refused file's log must end with this line.
    const QString fim = QStringLiteral("\r\n \\cfRED \\b \\qc - ARQUIVO NÃO SERÁ PROCESSADO -\\b0 \r\n");
    const struct {
        const char* caso;
        int perfil;
        QByteArray cabecalho;
        const char* erro;
    } casos[] = {
        {"no record of the layout", 1, Linha(500, {{1, "X"}}), "Formato do Arquivo inválido para o layout"},
        {"processing kind outside its table", 1, Linha(500, {{1, "0"}, {2, "12345678"}, {68, "7"}}),
         "Tipo de processamento inválido \\b (7)\\b0 ou não definido"},
        {"another company's identification", 1, Linha(500, {{1, "0"}, {2, "87654321"}, {68, "2"}}),
         "Identificação da Empresa informado no Perfil \\b(12345678)\\b0  é diferente"},
        {"another company's registration", 2, Linha(240, {{8, "0"}, {19, "99999999000199"}}),
         "Inscrição da Empresa informado no Perfil \\b(12.345.678/0001-90)\\b0  é diferente"},
    };
    // Each case writes a header and one detail of the same width, so only the header can cause the
    // refusal.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int largura = int(c.cabecalho.size());
        QByteArray tudo = c.cabecalho + "\r\n";
        // The header's width chooses which detail style to append.
        if (largura == 500)
            tudo += Linha(500, {{1, "1"}, {123, Valor("1", 16).constData()}, {279, "00"}}) + "\r\n";
        else
            tudo += Linha(240, {{8, "3"}, {14, "A"}, {74, Valor("1", 20).constData()}, {231, "00"}}) + "\r\n";
        auto dm = Le(c.perfil, Grava("RECUSADO.RET", tudo));
        // A refused header leaves no records read, even with a valid detail after it.
        EXPECT_TRUE(dm->cdsTituloRetorno().isEmpty());
        EXPECT_TRUE(dm->GetLog().contains(QString::fromUtf8(c.erro))) << dm->GetLog().toStdString();
        EXPECT_TRUE(dm->GetLog().endsWith(fim)) << dm->GetLog().toStdString();
    }
}

TEST_F(RetornoPagFor, UnknownOccurrenceGivesItsPrefixWithoutDescription)
{
    // ZZ is in no occurrence table, so the description is empty and no process is assigned.
    auto dm = Le(1, Arquivo500("RET.RET", {{"1", "0", "ZZ"}}));
    ASSERT_EQ(dm->cdsTituloRetorno().size(), 1);
    EXPECT_EQ(dm->cdsTituloRetorno()[0].Ocorrencia, QStringLiteral("1º Ocorrência: \r\n"));
    EXPECT_EQ(dm->cdsTituloRetorno()[0].Processo, QString());
    // An empty process is described as an inconsistent record.
    EXPECT_EQ(TdmPagForEnv::DescricaoProcesso(dm->cdsTituloRetorno()[0].Processo),
              QStringLiteral("Registro Inconsistente"));
}

// A failure at the payment batch takes back the instructions, the titles'
// situations, the write-offs and the batch.
TEST_F(RetornoPagFor, FailureRollsBackEverything)
{
    // Every instruction is confirmed and every title in situation 5 before the read; the trigger
    // makes each insert into the batch table raise an exception, so processing fails at the batch.
    m_db.Execute({"UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '3'", "UPDATE FINCPAG SET FK_SITUACAO = 5",
                  "CREATE EXCEPTION E_TESTE_LOTE 'lote recusado'",
                  "CREATE TRIGGER TR_TESTE_LOTE FOR FINCHEQUE BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_LOTE; END"});
    auto dm = Le(1, Arquivo500("RET.RET", {{"1", "10000", "00"}, {"2", "5000", "00"}}));
    // The text caught from processing must carry the exception's message.
    EXPECT_TRUE(MensagemDe([&] { dm->ProcessaRetorno(); }).contains(QStringLiteral("lote recusado")));
    // The situations are back to what the updates above set, including title 3, which has no
    // instruction.
    EXPECT_EQ(Estado(), "1:5/3 2:5/3 3:5/-");
    // Nothing written before the failing batch insert remains: no write-off, batch, movement or
    // link.
    for (const char* tabela : {"FINCPAGDOCBAIXA", "FINCHEQUE", "FINMOVCTACORR", "FINCPAGDOCBAIXALINK"})
        EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))), "0") << tabela;
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), "0");
    // No title keeps a paid gross value.
    EXPECT_EQ(Coluna("SELECT CAST(COALESCE(SUM(VALORBRUTOPAGO), 0) AS INTEGER) FROM FINCPAG"), "0");
}

}  // namespace retorno_pagfor_test

namespace retorno_pagfor_test {

// What the bank says it paid, against title 1's stored balance of 100,00:
// the write-off and the batch's debit are what the bank paid, a partial
// payment pays in part, and a payment the program cannot take (more than the
// balance, nothing, a sign, letters, no date or a date that is none) is
// refused with its line, leaving instruction and title as they were.
TEST_F(RetornoPagFor, PaymentIsWhatTheBankPaidAgainstTheStoredBalanceOrTheLineIsRefused)
{
    // One case per paid value, with the discount, additions and date fields written as raw text
    // and the expected results afterwards.
    struct Caso {
        const char* nome;
        const char* pago;        // the 15 positions as the file has them
        const char* desconto;
        const char* acrescimo;
        const char* data;        // the 8 positions of the effective date
        const char* estado;      // title/instruction afterwards
        const char* baixa;       // covered|discount|additions of the write-off, "" when none
        const char* movimento;   // the batch's debit, "" when none
        const char* recusa;      // a fragment of the refusal, "" when taken
    };
    const Caso casos[] = {
        {"exactly the balance", "000000000010000", "000000000000000", "000000000000000", "20260410", "1:10/5",
         "100.00|0.00|0.00", "100.00", ""},
        {"less pays in part", "000000000006000", "000000000000000", "000000000000000", "20260410", "1:9/5",
         "60.00|0.00|0.00", "60.00", ""},
        {"discount and additions", "000000000009700", "000000000000500", "000000000000200", "20260410", "1:10/5",
         "100.00|5.00|2.00", "97.00", ""},
        {"interest on top", "000000000010200", "000000000000000", "000000000000200", "20260410", "1:10/5",
         "100.00|0.00|2.00", "102.00", ""},
        {"a million", "000000100000000", "000000000000000", "000000000000000", "20260410", "1:5/3", "", "",
         "-O banco pagou 1.000.000,00 pelo título NF-001, que cobre 1.000.000,00 do saldo em aberto de 100,00"},
        {"the largest the field holds", "999999999999999", "000000000000000", "000000000000000", "20260410",
         "1:5/3", "", "",
         "-O banco pagou 9.999.999.999.999,99 pelo título NF-001, que cobre 9.999.999.999.999,99 do saldo em aberto "
         "de 100,00"},
        {"nothing", "000000000000000", "000000000000000", "000000000000000", "20260410", "1:5/3", "", "",
         "-O banco informa pagamento de 0,00 para o título NF-001: nada a baixar."},
        {"negative", "-00000000010000", "000000000000000", "000000000000000", "20260410", "1:5/3", "", "",
         "-O campo #TITULO_VALOR_PAGTO traz um valor negativo (-100,00)."},
        {"letters", "0000000ABC10000", "000000000000000", "000000000000000", "20260410", "1:5/3", "", "",
         "-O campo #TITULO_VALOR_PAGTO traz \"0000000ABC10000\", que não é um número."},
        {"no such date", "000000000010000", "000000000000000", "000000000000000", "20261332", "1:5/3", "", "",
         "-O campo #TITULO_PAGTO_DT_EFETIVACAO traz \"20261332\", que não é uma data válida."},
        {"no date", "000000000010000", "000000000000000", "000000000000000", "        ", "1:5/3", "", "",
         "-O banco não informa a data do pagamento do título NF-001: nada foi baixado."},
    };
    // Numbers the file names P1.RET, P2.RET and so on, one per case.
    int arquivo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows are removed children first, and title 1 is recreated with a confirmed instruction,
        // so each case starts from the same state.
        m_db.Execute({"DELETE FROM FINCPAGCHEQUELINK", "DELETE FROM FINMOVCTACORRAPROPRATEIO", "DELETE FROM FINMOVCTACORR",
                      "DELETE FROM FINCHEQUE", "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA",
                      "DELETE FROM FINCPAGOCORRENCIA", "DELETE FROM FINCPAGINSTRPAGTO", "DELETE FROM FINCPAG"});
        Titulos({{1, 201, "100.00", "0", "2026-04-10", 5, "3", "01", "237", 3051, "72946", nullptr, nullptr, nullptr}});
        // Header matching profile 1, then one detail for title 1 with the case's raw fields and a
        // title value of 100.00.
        QByteArray tudo = Linha(500, {{1, "0"}, {2, "12345678"}, {68, "2"}, {79, "20260410"}, {87, "101500"}}) + "\r\n";
        tudo += Linha(500, {{1, "1"},
                            {123, Valor("1", 16).constData()},
                            {199, c.pago},
                            {214, c.desconto},
                            {229, c.acrescimo},
                            {248, c.data},
                            {259, Valor("10000", 15).constData()},
                            {279, "00"}})
                + "\r\n";
        tudo += Linha(500, {{1, "9"}}) + "\r\n";
        auto dm = Le(1, Grava(QByteArray("P" + QByteArray::number(++arquivo) + ".RET").constData(), tudo));
        dm->ProcessaRetorno();

        // The title's and instruction's situations, shown in the same form as Estado for the
        // single title.
        EXPECT_EQ(QStringLiteral("1:") + Coluna("SELECT C.FK_SITUACAO || '/' || I.SITUACAO FROM FINCPAG C JOIN "
                                                "FINCPAGINSTRPAGTO I ON I.FK_CPAG = C.PK_CPAG"),
                  QString::fromLatin1(c.estado));
        // A discount is covered as paid: 97.00 paid plus 5.00 discount less 2.00 additions covers
        // 100.00. LIST over no rows is NULL, expected here as "<null>".
        EXPECT_EQ(Coluna("SELECT LIST(CAST(VALORDOCTOPAG AS NUMERIC(18,2)) || '|' || "
                         "CAST(COALESCE(VALORDESCONTO, 0) AS NUMERIC(18,2)) || '|' || "
                         "CAST(COALESCE(VALOROUTROSACRES, 0) AS NUMERIC(18,2)), ' ') FROM FINCPAGDOCBAIXA"),
                  *c.baixa ? QString::fromLatin1(c.baixa) : QStringLiteral("<null>"));
        // The batch debits what the bank paid: 97.00, not the 100.00 covered.
        EXPECT_EQ(Coluna("SELECT CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 110"),
                  *c.movimento ? QString::fromLatin1(c.movimento) : QStringLiteral("<null>"));
        if (*c.recusa) {
            ASSERT_EQ(dm->Recusas().size(), 1);
            // The detail is the file's second line, after the header.
            EXPECT_EQ(dm->Recusas()[0].Linha, 2);
            EXPECT_TRUE(dm->Recusas()[0].Motivo.startsWith(QString::fromUtf8(c.recusa)))
                << dm->Recusas()[0].Motivo.toStdString();
            // The log's refusal line begins with the same reason text.
            EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Linha 2 recusada: \\b0 ") + QString::fromUtf8(c.recusa)))
                << dm->GetLog().toStdString();
            ASSERT_EQ(dm->Resumo().size(), 1);
            EXPECT_EQ(dm->Resumo()[0].TITULO_SITUACAO, QStringLiteral("Recusado pelo sistema"));
            EXPECT_EQ(dm->QtdPagos(), 0);
            EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "0");
            EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), "0");
        } else {
            // The streamed message indexes the first refusal only when the expectation fails, that
            // is, when the list is not empty.
            EXPECT_TRUE(dm->Recusas().isEmpty()) << dm->Recusas()[0].Motivo.toStdString();
            EXPECT_EQ(dm->QtdPagos(), 1);
        }
    }
}

// A refused line leaves the file's other titles to be processed, and the
// batch takes the date of the payment it records, not of the first line.
TEST_F(RetornoPagFor, RefusedLineLeavesTheOthersAndTheBatchTakesItsPaymentsDate)
{
    // Every instruction confirmed and every title in situation 5, so both lines could pay.
    m_db.Execute({"UPDATE FINCPAGINSTRPAGTO SET SITUACAO = '3'", "UPDATE FINCPAG SET FK_SITUACAO = 5"});
    QByteArray tudo = Linha(500, {{1, "0"}, {2, "12345678"}, {68, "2"}, {79, "20260410"}, {87, "101500"}}) + "\r\n";
    // Title 1's line is refused for its letters; title 2's, dated the 11th, pays.
    tudo += Linha(500, {{1, "1"}, {123, Valor("1", 16).constData()}, {199, "00000000001X000"}, {248, "20260410"},
                        {279, "00"}})
            + "\r\n";
    // The paying line is dated the 11th, unlike the header and the refused line, both dated the
    // 10th.
    tudo += Linha(500, {{1, "1"}, {123, Valor("2", 16).constData()}, {199, Valor("10000", 15).constData()},
                        {248, "20260411"}, {279, "00"}})
            + "\r\n";
    auto dm = Le(1, Grava("DOIS.RET", tudo));
    // The refusal is known after the read alone, with the file's line and the title's key.
    ASSERT_EQ(dm->Recusas().size(), 1);
    EXPECT_EQ(dm->Recusas()[0].Linha, 2);
    EXPECT_EQ(dm->Recusas()[0].Chave, 1);
    // The reading's log lists the refusal before anything is processed.
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Linha 2 recusada")));
    dm->ProcessaRetorno();
    // Title 1 stays as it was, title 2 is paid in full, and title 3 is untouched.
    EXPECT_EQ(Estado(), "1:5/3 2:10/5 3:5/-");
    // The batch's number and issue date come from the paying line's date, the 11th.
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '|' || DTEMISSAO FROM FINCHEQUE"), "PAGFOR 11042026|2026-04-11");
    // The processing's log counts the refused line.
    EXPECT_TRUE(dm->GetLog().contains(QStringLiteral("Qtd. de Linhas Recusadas: \\b0 \\tab\\tab 1")));
}

}  // namespace retorno_pagfor_test
