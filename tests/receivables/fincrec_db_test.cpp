// The receivable title entity: its checks and derived defaults, the
// retroactive due date question, the collection instruction's defaults, the
// computed values, and the situation steps with their occurrences.
#include "crec_fixture.h"

#include "fincrecrateio.h"

#include "kxmessagesink.h"

#include <gtest/gtest.h>

namespace {

using namespace crectest;

// One row of the field-check table: a label for the trace, a change applied to a fresh title, and
// the expected start of the first error line.
struct CasoCampo {
    const char* nome;
    std::function<void(TKxDataSet*)> altera;
    const char* erro;  // the start of the first error line; nullptr = valid
};

// Each case starts from a new title, applies one change and validates. Only the first error line
// is compared, so each change must make its own rule the first to fail while every earlier rule
// still passes.
TEST_F(CRecTest, ChecksRefuseEachBadFieldWithItsMessage)
{
    // T-1 of client 100 is stored first so the duplicate-number cases have an existing
    // hand-entered title to meet.
    NovoTitulo({});  // T-1 of client 100, entered by hand
    // Builds a setter for one date field, for the cases that change only that date.
    const auto data = [](const char* campo, QDate d) { return [=](TKxDataSet* ds) { ds->FieldByName(campo)->SetAsDate(d); }; };
    // The due date the date cases measure against; it has to match the due date NovoNaEntidade
    // gives a new title, which EmptyAccountAndExpectedDateAreDerivedOnValidation also expects.
    const QDate venc(2026, 4, 2);
    const CasoCampo casos[] = {
        {"valid title", [](TKxDataSet*) {}, nullptr},
        {"no number", [](TKxDataSet* ds) { ds->FieldByName("NUMDOCTO")->SetAsString(""); },
         "Obrigatório informar o Campo \"Documento\" !"},
        {"number of another hand-entered title of the client",
         [](TKxDataSet* ds) { ds->FieldByName("NUMDOCTO")->SetAsString("T-1"); },
         "Documento já cadastrado para este cliente !"},
        {"same number on a note's title",
         [](TKxDataSet* ds) {
             // With origin 215 the same number T-1 is accepted, so the duplicate rule applies only
             // among the client's hand-entered titles.
             ds->FieldByName("NUMDOCTO")->SetAsString("T-1");
             ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(215);
         },
         nullptr},
        {"no client", [](TKxDataSet* ds) { ds->FieldByName("FK_CLIFOR")->SetAsInteger(0); },
         "Obrigatório informar o Campo \"Fornecedor\" !"},
        {"value 0", [](TKxDataSet* ds) { ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec("0")); },
         "Valor Inválido p/ o Campo \"Valor da Parcela\" !"},
        {"no document type", [](TKxDataSet* ds) { ds->FieldByName("FK_TIPODOC")->Clear(); },
         "Obrigatório informar o Campo \"Tipo Docto.\" !"},
        {"situation 0", [](TKxDataSet* ds) { ds->FieldByName("FK_SITUACAO")->SetAsInteger(0); },
         "O Campo \"Situação\" não foi gravado pelo Sistema!"},
        {"no index", [](TKxDataSet* ds) { ds->FieldByName("FK_INDICE")->SetAsString(""); },
         "Obrigatório informar o Campo \"Índice\" !"},
        {"no issue date", [](TKxDataSet* ds) { ds->FieldByName("DTEMISSAO")->Clear(); },
         "Informe a \"Data Emissão\" do Título !"},
        {"no due date", [](TKxDataSet* ds) { ds->FieldByName("DTVENCIMENTO")->Clear(); },
         "Obrigatório informar o Campo \"Data Vencimento\" !"},
        {"fine date on the due date",
         [&](TKxDataSet* ds) {
             // A fine dated on the due date is refused even with a fine value; the next case, one
             // day later, is accepted.
             data("DTMULTAAPARTIR", venc)(ds);
             ds->FieldByName("VALORMULTAAPARTIR")->SetAsBCD(Dec("2"));
         },
         "\"Data Multa\" Inválida !"},
        {"fine date a day after the due date",
         [&](TKxDataSet* ds) {
             data("DTMULTAAPARTIR", venc.addDays(1))(ds);
             ds->FieldByName("VALORMULTAAPARTIR")->SetAsBCD(Dec("2"));
         },
         nullptr},
        {"fine date without a fine", data("DTMULTAAPARTIR", venc.addDays(1)),
         "Obrigatório informar o \"Valor da Multa\"!"},
        {"interest kind neither D nor M",
         [](TKxDataSet* ds) {
             // Rate and start date are filled so the rate rules pass and only the kind rule can
             // fail.
             ds->FieldByName("TIPOJUROSAPARTIR")->SetAsString("X");
             ds->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("1"));
             ds->FieldByName("DTJUROSAPARTIR")->SetAsDate(QDate(2026, 4, 3));
         },
         "Opção informada está inválida !"},
        {"interest kind without a rate", [](TKxDataSet* ds) { ds->FieldByName("TIPOJUROSAPARTIR")->SetAsString("D"); },
         "Obrigatório informar o Campo \"Percentual Juros Apartir\" !"},
        {"negative rate", [](TKxDataSet* ds) { ds->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("-1")); },
         "\"Percentual de Juros\" não pode ser negativo!"},
        {"rate without its start date", [](TKxDataSet* ds) { ds->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("1")); },
         "\"Data de Inicio de cobrança de juros\" deve ser informada!"},
        {"interest before the due date", data("DTJUROSAPARTIR", venc.addDays(-1)),
         "\"Data de Inicio de cobraça de juros\" não pode ser inferior ao vencimento!"},
        {"discount above the value", [](TKxDataSet* ds) { ds->FieldByName("VALORDESCONTO")->SetAsBCD(Dec("100.01")); },
         "\"Desconto\" não pode superior ao valor do Título!"},
        {"early-payment date without a discount", data("DTDESCANTECIPATE", venc),
         "O \"Valor do Desconto\" para Pagto. Antecipado"},
        {"early-payment date after the due date",
         [&](TKxDataSet* ds) {
             // The discount is set so the missing-discount rule passes; only the date after the
             // due date can fail.
             data("DTDESCANTECIPATE", venc.addDays(1))(ds);
             ds->FieldByName("VALORDESCONTO")->SetAsBCD(Dec("5"));
         },
         "\"Data Desconto\" não pode ser maior que o \"Vencimento\"!"},
        {"other deductions without a description",
         [](TKxDataSet* ds) { ds->FieldByName("VALOROUTRASDEDUC")->SetAsBCD(Dec("1")); },
         "\"Descrição da Dedução\" é obrigatória"},
        {"other additions without a description",
         [](TKxDataSet* ds) { ds->FieldByName("VALOROUTROSACRES")->SetAsBCD(Dec("1")); },
         "\"Descrição do Acrescimo\" é obrigatório"},
    };
    // Cases run in table order inside one test, so a failed ASSERT below ends the cases that
    // follow.
    for (const CasoCampo& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh title per case keeps one case's change out of the next.
        auto titulo = NovoNaEntidade();
        caso.altera(titulo->DataSet());
        const bool valido = titulo->ValidateRecord();
        if (!caso.erro) {
            // The error text is printed so a failure shows which rule refused a case that should
            // pass.
            EXPECT_TRUE(valido) << titulo->ErrorText().toStdString();
        } else {
            // ASSERT ends the whole test rather than this case, so Errors().first() is never read
            // from an empty list.
            ASSERT_FALSE(valido);
            EXPECT_TRUE(titulo->Errors().first().startsWith(QString::fromUtf8(caso.erro)))
                << titulo->ErrorText().toStdString();
        }
    }
}

TEST_F(CRecTest, CheckingOneFieldRunsOnlyItsRule)
{
    // The value is 0 and the number is emptied, so two rules would fail on a full validation.
    auto titulo = NovoNaEntidade("0");
    titulo->DataSet()->FieldByName("NUMDOCTO")->SetAsString("");
    // Checking VALORPARCELA alone must record exactly one error, about the value, which shows the
    // number rule did not run. CheckField returns true when its rule records an error.
    EXPECT_TRUE(titulo->CheckField("VALORPARCELA"));
    ASSERT_EQ(titulo->Errors().size(), 1);
    EXPECT_TRUE(titulo->Errors().first().contains("Valor da Parcela"));
}

// The question about a due date before the issue date: asked and obeyed on a
// screen, never asked when nobody is there (batch generation).
TEST_F(CRecTest, RetroactiveDueDateAsksOnlyWhenInteractive)
{
    // respostas are the button answers queued for the scripted sink, perguntas the number of
    // questions expected, and grava whether the row must reach the table.
    struct Caso {
        const char* nome;
        bool interativo;
        std::initializer_list<int> respostas;
        int perguntas;
        bool grava;
    };
    const Caso casos[] = {
        {"interactive, No stops the save silently", true, {IDNO}, 1, false},
        {"interactive, Yes saves", true, {IDYES}, 1, true},
        {"not interactive saves without asking", false, {}, 0, true},
    };
    // Each case gets its own number R-1, R-2, R-3, so the count query sees only that case's row
    // and no case meets the duplicate-number rule.
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The scripted sink answers questions in order and is built per case, so Count() covers
        // this case only.
        TKxScriptedMessageSink caixas(caso.respostas);
        auto titulo = NovoNaEntidade();
        titulo->SetInterativo(caso.interativo);
        const QString doc = QStringLiteral("R-%1").arg(++numero);
        titulo->DataSet()->FieldByName("NUMDOCTO")->SetAsString(doc);
        // 01/03/2026 lies before the title's issue date, which is what raises the question.
        titulo->DataSet()->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 3, 1));
        bool salvo = false;
        // Save and Commit run inside MensagemDe so an abort comes back as "<abort>" instead of
        // ending the test. Answering No gives that abort with no error text; Yes and the case with
        // no screen give no exception.
        const QString msg = MensagemDe([&] {
            salvo = titulo->Save();
            titulo->Commit();
        });
        EXPECT_EQ(caixas.Count(), caso.perguntas);
        if (caso.perguntas) {
            EXPECT_TRUE(caixas.Last().Text.startsWith("Data Vencimento \"01/03/2026\" Inválida!"));
        }
        EXPECT_EQ(salvo, caso.grava);
        EXPECT_EQ(msg, caso.grava ? QStringLiteral("<sem exceção>") : QStringLiteral("<abort>"));
        // The row count confirms the outcome in the table: one row when saved, none when stopped.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC WHERE NUMDOCTO = :N", {{"N", doc}}), caso.grava ? "1" : "0");
    }
}

TEST_F(CRecTest, EmptyAccountAndExpectedDateAreDerivedOnValidation)
{
    auto titulo = NovoNaEntidade();
    TKxDataSet* ds = titulo->DataSet();
    // Validation fills as well as checks: the empty current account and expected receipt date are
    // derived here, before any save.
    ASSERT_TRUE(titulo->ValidateRecord()) << titulo->ErrorText().toStdString();
    EXPECT_EQ(ds->FieldByName("FK_CONTACORRENTE")->AsInteger(), 1);  // the preference's receivables account
    // With no expected date, the due date 2026-04-02 is taken.
    EXPECT_EQ(ds->FieldByName("DTPREVISAOREC")->AsDate(), QDate(2026, 4, 2));

    // A filled expected date stays as typed.
    ds->FieldByName("DTPREVISAOREC")->SetAsDate(QDate(2026, 4, 20));
    // Validating again leaves the typed date alone.
    ASSERT_TRUE(titulo->ValidateRecord());
    EXPECT_EQ(ds->FieldByName("DTPREVISAOREC")->AsDate(), QDate(2026, 4, 20));

    // A preference without a receivables account asks for one.
    m_db.Execute({"UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = NULL"});
    auto outro = NovoNaEntidade();
    EXPECT_FALSE(outro->ValidateRecord());
    EXPECT_TRUE(outro->ErrorText().contains("Obrigatório informar o Campo \"Conta Corrente\" !"));
}

// Adds account 7 and collection instruction 5 for client 100: interest 1 % of kind M from 2 days,
// daily late charge 3 % from 1 day, fine 2 % from 5 days, credit to account 7, protest after 10
// days and charge type SIMPLES.
class CRecInstrucao : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO) VALUES (7, 1, '777')",
                      "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, JUROSPERCCOB, JUROSTIPOCOB, "
                      "JUROSDIASCOB, MORADIARIAPERCCOB, MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB, "
                      "FK_CONTACORRENTECREDITO, DIASENVIOPROTESTO, FK_TIPOCOBRANCA) "
                      "VALUES (5, 'PADRAO', 1, 'M', 2, 3, 1, 2, 5, 7, 10, 'SIMPLES')",
                      "UPDATE ALLCLIFOR SET FK_INSTRUCAOCOBRANCA = 5 WHERE PK_CLIFOR = 100"});
    }
};

// The expected receipt adds the client's instruction's days to credit and
// leaves the weekend: due Thursday 02/04/2026 + 3 days is a Sunday.
TEST_F(CRecInstrucao, ExpectedReceiptFollowsTheClientsInstruction)
{
    // With preference value 'P', the Sunday 05/04 produced by 3 credit days is expected to become
    // Monday 06/04.
    m_db.Execute({"UPDATE FININSTRUCAOCOBRANCA SET DIASCREDITO = 3 WHERE PK_INSTRUCAOCOBRANCA = 5",
                  "UPDATE FINPREFERENCIA SET PRORROGAATENCIPAVENCTOTIT = 'P'"});
    auto titulo = NovoNaEntidade();
    ASSERT_TRUE(titulo->ValidateRecord()) << titulo->ErrorText().toStdString();
    EXPECT_EQ(titulo->DataSet()->FieldByName("DTPREVISAOREC")->AsDate(), QDate(2026, 4, 6));
}

TEST_F(CRecInstrucao, SaveCopiesTheClientsInstructionOnlyWhenAsked)
{
    // The same save runs without and with the instruction. The numbers I-0 and I-1 keep the two
    // rows apart, because the table is not cleared between iterations.
    for (const bool usa : {false, true}) {
        SCOPED_TRACE(usa ? "with the instruction" : "without");
        auto titulo = NovoNaEntidade("1000.00");
        titulo->SetUsaInstrucaoCobranca(usa);
        titulo->DataSet()->FieldByName("NUMDOCTO")->SetAsString(usa ? "I-1" : "I-0");
        // As title generation runs it: Save writes the title, then the caller's Commit.
        TKxTransacao tx(C());
        ASSERT_TRUE(titulo->Save()) << titulo->ErrorText().toStdString();
        titulo->Commit();
        tx.Commit();
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC WHERE NUMDOCTO = :N", {{"N", usa ? "I-1" : "I-0"}}), "1");
        const QVariantMap k{{"N", usa ? "I-1" : "I-0"}};
        const QString sql = "SELECT %1 FROM FINCREC WHERE NUMDOCTO = :N";
        // Without the flag nothing is copied: the fine stays 0 and the account is the preference's
        // 1.
        if (!usa) {
            EXPECT_EQ(Coluna(sql.arg("VALORMULTAAPARTIR"), k), "0.0000");
            EXPECT_EQ(Coluna(sql.arg("FK_CONTACORRENTE"), k), "1");
            continue;
        }
        EXPECT_EQ(Coluna(sql.arg("VALORMULTAAPARTIR"), k), "20.0000");  // 2 % of 1,000.00
        // The dates count from the due date 2026-04-02: 5 fine days give 04-07, 2 interest days
        // 04-04 and 1 late-charge day 04-03.
        EXPECT_EQ(Coluna(sql.arg("DTMULTAAPARTIR"), k), "2026-04-07");
        EXPECT_EQ(Coluna(sql.arg("PERCJUROSAPARTIR"), k), "1.0000");
        EXPECT_EQ(Coluna(sql.arg("TIPOJUROSAPARTIR"), k), "M");
        EXPECT_EQ(Coluna(sql.arg("DTJUROSAPARTIR"), k), "2026-04-04");
        // 3 % of 1,000.00 is 30.00 a month, and 30.00 over 30 days is 1.00 a day.
        EXPECT_EQ(Coluna(sql.arg("VALORMORAAPARTIR"), k), "1.0000");  // 3 % a month over 30 days
        EXPECT_EQ(Coluna(sql.arg("DTMORAAPARTIR"), k), "2026-04-03");
        EXPECT_EQ(Coluna(sql.arg("DIASPROTESTO"), k), "10");
        EXPECT_EQ(Coluna(sql.arg("FK_TIPOCOBRANCA"), k), "SIMPLES");
        EXPECT_EQ(Coluna(sql.arg("FK_CONTACORRENTE"), k), "7");  // the instruction's account wins
    }
}

TEST_F(CRecTest, ComputedValues)
{
    NovoTitulo({});
    // Additions: interest 2 + fine 1.5 + other 0.5 = 4.00. Deductions: discount 3 + rebate 1 +
    // other 0.25 = 4.25. The net of the 100.00 title is 100 + 4 - 4.25 = 99.75, and after 50
    // received the balance is 49.75.
    m_db.Execute({"UPDATE FINCREC SET VALORJUROS = 2, VALORMULTA = 1.5, VALOROUTROSACRES = 0.5, VALORDESCONTO = 3, "
                  "VALORABATIMENTO = 1, VALOROUTRASDEDUC = 0.25, VALORBRUTORECEBIDO = 50 WHERE PK_CREC = 1"});
    // Reloading picks up the values written by SQL outside the entity.
    auto titulo = Carrega(1);
    EXPECT_EQ(Txt(titulo->TotalAcrescimos()), "4.00");
    EXPECT_EQ(Txt(titulo->TotalDeducoes()), "4.25");
    EXPECT_EQ(Txt(titulo->ValorLiquido()), "99.75");
    EXPECT_EQ(Txt(titulo->SaldoAReceber()), "49.75");

    // 99.75 - 150 would give -50.25, so the expected 0.00 shows the balance is floored at zero.
    m_db.Execute({"UPDATE FINCREC SET VALORBRUTORECEBIDO = 150 WHERE PK_CREC = 1"});
    titulo = Carrega(1);
    EXPECT_EQ(Txt(titulo->SaldoAReceber()), "0.00");  // over-received: nothing to receive, never negative
}

TEST_F(CRecTest, FineAndInterestStartOnTheirDates)
{
    // Start dates are built relative to C()->DATE(), the day these cases treat as today.
    const QDate hoje = C()->DATE();
    NovoTitulo({});
    struct Caso {
        const char* nome;
        QDate inicio;
        bool cobra;
    };
    const Caso casos[] = {{"starts tomorrow", hoje.addDays(1), false},
                          {"starts today", hoje, true},
                          {"no start date", QDate(), true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The same row is rewritten in every case. The fine and interest start dates both take the
        // case's date, or NULL when the case has none.
        kxsql::Exec(C(),
                    "UPDATE FINCREC SET VALORMULTAAPARTIR = 2, DTMULTAAPARTIR = :D, PERCJUROSAPARTIR = 1, "
                    "TIPOJUROSAPARTIR = 'D', DTJUROSAPARTIR = :D WHERE PK_CREC = 1",
                    {{"D", caso.inicio.isValid() ? QVariant(caso.inicio) : QVariant()}});
        auto titulo = Carrega(1);
        // The fine of 2 is charged from its start date inclusive and when no date is set; a start
        // tomorrow charges nothing.
        EXPECT_EQ(Txt(titulo->CalculaMulta()), caso.cobra ? "2.00" : "0.00");
        // A day of 1 % on 100.00 on the start date itself.
        if (caso.inicio.isValid()) {
            EXPECT_EQ(Txt(titulo->CalculaJuros()), caso.cobra ? "1.00" : "0.00");
        }
    }
}

TEST_F(CRecTest, SituationStepsLogOneOccurrenceEach)
{
    NovoTitulo({});
    auto titulo = Carrega(1);
    // Each step sets a situation and logs one occurrence, read back as "situation/text" in order:
    // release to the bank 2, its reversal 1, release for protest 7, protest 8.
    EXPECT_TRUE(titulo->LiberaBanco());
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCREC WHERE PK_CREC = 1"), "2");
    EXPECT_TRUE(titulo->EstornaLiberacaoBanco());
    EXPECT_TRUE(titulo->LiberaParaProtesto());
    EXPECT_TRUE(titulo->Protesta());
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCREC WHERE PK_CREC = 1"), "8");
    EXPECT_EQ(Ocorrencias(1), QStringList({"2/TÍTULO LIBERADO P/ ENVIO AO BANCO",
                                           "1/ESTORNO DE LIBERAÇÃO AO BANCO REALIZADO",
                                           "7/LIBERAÇÃO PARA PROTESTO REALIZADA", "8/PROTESTO REALIZADO"}));
    // Occurrence rows record the user who made the step, 1 in this session.
    EXPECT_EQ(Coluna("SELECT FK_USUARIOS FROM FINCRECOCORRENCIA ROWS 1"), "1");

    // In the caller's transaction, followed by the caller's Commit of the title.
    TKxTransacao tx(C());
    // The protest reversal returns the situation to 1 and adds a fifth occurrence. The entity's
    // Commit must not throw after the step wrote inside the open transaction.
    EXPECT_TRUE(titulo->EstornaProtesto());
    EXPECT_EQ(MensagemDe([&] { titulo->Commit(); }), "<sem exceção>");
    tx.Commit();
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCREC WHERE PK_CREC = 1"), "1");
    EXPECT_EQ(Ocorrencias(1).size(), 5);
}

// A title sent with a bank charge and then taken back loses the charge, and
// its apportionment follows the value both ways.
TEST_F(CRecTest, BoletoValueComesOnAndOffWithTheApportionment)
{
    NovoTitulo({});
    // Two apportionment rows of the 100.00 title, 60 and 40, in key order.
    m_db.Execute({"INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                  "VALUES (1, 1, 10, 60)",
                  "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                  "VALUES (2, 1, 11, 40)"});
    // Joins both apportionment values, cast to 2 decimals, with '/' in key order, so one string
    // checks both rows.
    const auto rateio = [&] {
        return Coluna("SELECT LIST(CAST(VALORRATEIO AS NUMERIC(18,2)), '/') FROM (SELECT VALORRATEIO FROM "
                      "FINCRECAPROPRATEIO WHERE FK_CREC = 1 ORDER BY PK_CRECAPROPRATEIO)");
    };
    {
        auto titulo = Carrega(1);
        TKxTransacao tx(C());
        // Sending to the bank with a 3.50 charge adds it to the value: 100 + 3.50 = 103.50. Each
        // apportionment grows by 103.50/100, so 60 becomes 62.10 and 40 becomes 41.40.
        titulo->AlteraSituacao(SitCRecEnviadoBanco, "REMESSA", Dec("3.50"));
        // The change is posted and applied inside the transaction before its commit.
        titulo->DataSet()->Post();
        titulo->DataSet()->ApplyChanges(false);
        tx.Commit();
    }
    EXPECT_EQ(Coluna("SELECT VALORPARCELA FROM FINCREC WHERE PK_CREC = 1"), "103.5000");
    EXPECT_EQ(rateio(), "62.10/41.40");

    auto titulo = Carrega(1);
    // Reversing the sending takes the 3.50 off, sets situation 1 and scales the apportionment back
    // to 60/40; both steps leave an occurrence.
    EXPECT_TRUE(titulo->EstornaEnvioBanco());
    EXPECT_EQ(Coluna("SELECT VALORPARCELA || '|' || VALORBOLETO || '|' || FK_SITUACAO FROM FINCREC"),
              "100.0000|0.0000|1");
    EXPECT_EQ(rateio(), "60.00/40.00");
    EXPECT_EQ(Ocorrencias(1), QStringList({"4/REMESSA", "1/ESTORNO DE ENVIO AO BANCO REALIZADO"}));
}

// A refused step leaves the title and its log as they were.
TEST_F(CRecTest, StepMeetingAnotherWorkstationsChangeWritesNothing)
{
    NovoTitulo({});
    auto titulo = Carrega(1);
    // The row changes under the loaded title, as another workstation would leave it, to situation
    // 9.
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 9 WHERE PK_CREC = 1"});
    // The step must throw rather than write over the newer situation.
    EXPECT_NE(MensagemDe([&] { titulo->LiberaBanco(); }), "<sem exceção>");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCREC WHERE PK_CREC = 1"), "9");
    EXPECT_TRUE(Ocorrencias(1).isEmpty());
}

TEST_F(CRecTest, ChangeAndDeletionAreAllowedOnlyInTheirSituations)
{
    // Situation and origin of the stored title, and whether change and deletion are expected to
    // pass.
    struct Caso {
        int situacao;
        int origem;
        bool altera;
        bool exclui;
    };
    // Situation 1 allows both unless the origin is 215, which blocks deletion only. Situations 9
    // and 15 allow change only, and 10 and 2 block both.
    const Caso casos[] = {{1, 1000, true, true},  {1, 200, true, true},  {1, 40, true, true},
                          {1, 215, true, false},  {9, 1000, true, false}, {15, 1000, true, false},
                          {10, 1000, false, false}, {2, 1000, false, false}};
    // Each case stores its own title with key n and number V-n, so Carrega finds that case's row.
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QString("%1/%2").arg(caso.situacao).arg(caso.origem).toStdString());
        Titulo t;
        t.chave = ++chave;
        t.numero = QString("V-%1").arg(chave);
        t.situacao = caso.situacao;
        t.origem = caso.origem;
        NovoTitulo(t);
        auto titulo = Carrega(chave);
        const QString altera = MensagemDe([&] { titulo->VerificaAlteracao(); });
        const QString exclui = MensagemDe([&] { titulo->VerificaExclusao(); });
        const QString situacao = TfinCRec::DescricaoSituacao(caso.situacao);
        // Refusals are compared whole, so the leading '-', the CRLF and the double space after
        // "gerado por" must match the thrown text exactly.
        EXPECT_EQ(altera, caso.altera ? "<sem exceção>"
                                      : "-Alteração não permitida!\r\nTítulo encontra-se na Situação de: \"" +
                                            situacao + "\"");
        EXPECT_EQ(exclui, caso.exclui ? "<sem exceção>"
                                      : "-Exclusão não permitida !\r\nTítulo encontra-se na Situação de: \"" + situacao +
                                            "\", gerado por  \"" + TfinCRec::DescricaoOrigemDoc(caso.origem) + "\"");
    }
}

TEST_F(CRecTest, AdvanceBalanceCountsOnlyTheReceivablesRows)
{
    // Client 100 has two 'R' rows, 80 and -30, and one 'P' row of 500; only the 'R' rows count, so
    // 80 - 30 = 50.00.
    m_db.Execute({"INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (100, 50, 57, 80, 'C', 'R')",
                  "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (100, 50, 58, -30, 'D', 'R')",
                  "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (100, 70, 57, 500, 'C', 'P')"});
    EXPECT_EQ(Txt(TfinCRec::SaldoAdiantamento(100)), "50.00");
    // A client without rows gets a zero balance, not an error.
    EXPECT_EQ(Txt(TfinCRec::SaldoAdiantamento(999)), "0.00");
}

} // namespace
