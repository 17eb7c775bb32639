// A payable title: its checks and defaults, its amounts, situation changes
// with their occurrences, whether it may be deleted or changed, and its
// apportionment and tax rows stored or dropped with it.
#include "cpag_fixture.h"

#include "fincpagrateio.h"

#include "kxmessagesink.h"

#include <gtest/gtest.h>

namespace {

using namespace cpagtest;

// The messages of the entity's error lines, without the field each names.
QStringList Mensagens(TEntidadeCustom* entidade)
{
    QStringList r;
    for (const QString& linha : entidade->Errors())
        r << linha.left(linha.lastIndexOf(QLatin1String(" [")));
    return r;
}

QString Campo(TKxDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

// Each case spoils one thing of a title that is otherwise valid; the save is
// refused with the message given, or goes through when there is none.
TEST_F(CPagTest, TitleChecks)
{
    NovoTitulo({.chave = 50, .numero = QStringLiteral("DUP-1")});
    {
        // A stored title is not a repeat of itself.
        auto proprio = Carrega(50);
        EXPECT_TRUE(proprio->ValidateRecord()) << proprio->ErrorText().toStdString();
    }
    struct Caso {
        const char* nome;
        std::function<void(TKxDataSet*)> altera;
        const char* erro;  // nullptr: saved
    };
    const auto dec = [](TKxDataSet* ds, const char* campo, const char* valor) {
        ds->FieldByName(campo)->SetAsBCD(Dec(valor));
    };
    const Caso casos[] = {
        {"valid", [](TKxDataSet*) {}, nullptr},
        {"number blank", [](TKxDataSet* ds) { ds->FieldByName("NUMDOCTO")->SetAsString("  "); },
         "Obrigatório informar o Campo \"Documento\" !"},
        {"number repeated for the supplier, typed by hand",
         [](TKxDataSet* ds) { ds->FieldByName("NUMDOCTO")->SetAsString("DUP-1"); },
         "Documento já cadastrado para este fornecedor !"},
        {"number repeated by a fixed-expense template",
         [](TKxDataSet* ds) {
             ds->FieldByName("NUMDOCTO")->SetAsString("DUP-1");
             ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(40);
         },
         "Documento já cadastrado para este fornecedor !"},
        {"number repeated by a note's title is allowed",
         [](TKxDataSet* ds) {
             ds->FieldByName("NUMDOCTO")->SetAsString("DUP-1");
             ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(220);
         },
         nullptr},
        {"number repeated for another company is allowed",
         [](TKxDataSet* ds) {
             ds->FieldByName("NUMDOCTO")->SetAsString("DUP-1");
             ds->FieldByName("FK_EMPRESAS")->SetAsInteger(2);
         },
         nullptr},
        {"supplier 0", [](TKxDataSet* ds) { ds->FieldByName("FK_CLIFOR")->SetAsInteger(0); },
         "Obrigatório informar o Campo \"Fornecedor\" !"},
        {"instalment 0", [&](TKxDataSet* ds) { dec(ds, "VALORPARCELA", "0"); },
         "Valor Inválido p/ o Campo \"Valor da Parcela\" !"},
        {"document type blank", [](TKxDataSet* ds) { ds->FieldByName("FK_TIPODOC")->Clear(); },
         "Obrigatório informar o Campo \"Tipo Docto.\" !"},
        {"situation 0", [](TKxDataSet* ds) { ds->FieldByName("FK_SITUACAO")->SetAsInteger(0); },
         "O Campo \"Situação\" não foi gravado pelo Sistema!"},
        {"index blank", [](TKxDataSet* ds) { ds->FieldByName("FK_INDICE")->SetAsString(" "); },
         "Obrigatório informar o Campo \"Índice\" !"},
        {"emission blank", [](TKxDataSet* ds) { ds->FieldByName("DTEMISSAO")->Clear(); },
         "Informe a \"Data Emissão\" do Título !"},
        {"entry blank", [](TKxDataSet* ds) { ds->FieldByName("DTENTRADA")->Clear(); },
         "Informe a \"Data Entrada\" do Título !"},
        {"due date blank", [](TKxDataSet* ds) { ds->FieldByName("DTVENCIMENTO")->Clear(); },
         "Obrigatório informar o Campo \"Data Vencimento\" !"},
        {"fine date without a fine",
         [](TKxDataSet* ds) { ds->FieldByName("DTMULTAAPARTIR")->SetAsDate(QDate(2026, 4, 10)); },
         "Obrigatório informar o \"Valor da Multa\"!"},
        {"fine on the due date",
         [&](TKxDataSet* ds) {
             ds->FieldByName("DTMULTAAPARTIR")->SetAsDate(QDate(2026, 4, 2));
             dec(ds, "VALORMULTAAPARTIR", "2");
         },
         "\"Data Multa\" Inválida ! A multa não poderá ser aplicada na data igual ou inferior ao Vencimento !"},
        {"fine the day after the due date",
         [&](TKxDataSet* ds) {
             ds->FieldByName("DTMULTAAPARTIR")->SetAsDate(QDate(2026, 4, 3));
             dec(ds, "VALORMULTAAPARTIR", "2");
         },
         nullptr},
        {"interest kind unknown",
         [&](TKxDataSet* ds) {
             ds->FieldByName("TIPOJUROSAPARTIR")->SetAsString("X");
             dec(ds, "PERCJUROSAPARTIR", "1");
             ds->FieldByName("DTJUROSAPARTIR")->SetAsDate(QDate(2026, 4, 3));
         },
         "Opção informada está inválida !"},
        {"interest kind without a rate", [](TKxDataSet* ds) { ds->FieldByName("TIPOJUROSAPARTIR")->SetAsString("D"); },
         "Obrigatório informar o Campo \"Percentual Juros Apartir\" !"},
        {"interest rate negative", [&](TKxDataSet* ds) { dec(ds, "PERCJUROSAPARTIR", "-1"); },
         "\"Percentual de Juros\" não pode ser negativo!"},
        {"interest rate without a start", [&](TKxDataSet* ds) { dec(ds, "PERCJUROSAPARTIR", "1"); },
         "\"Data de Inicio de cobrança de juros\" deve ser informada!"},
        {"interest starting before the due date",
         [&](TKxDataSet* ds) {
             dec(ds, "PERCJUROSAPARTIR", "1");
             ds->FieldByName("DTJUROSAPARTIR")->SetAsDate(QDate(2026, 4, 1));
         },
         "\"Data de Inicio de cobraça de juros\" não pode ser inferior ao vencimento!"},
        {"discount above the instalment", [&](TKxDataSet* ds) { dec(ds, "VALORDESCONTO", "100.01"); },
         "\"Desconto\" não pode superior ao valor do Título!"},
        {"early-payment date without a discount",
         [](TKxDataSet* ds) { ds->FieldByName("DTDESCANTECIPATE")->SetAsDate(QDate(2026, 3, 20)); },
         "O \"Valor do Desconto\" para Pagto. Antecipado, não foi informado!\" !"},
        {"early-payment date after the due date",
         [&](TKxDataSet* ds) {
             ds->FieldByName("DTDESCANTECIPATE")->SetAsDate(QDate(2026, 4, 3));
             dec(ds, "VALORDESCONTO", "5");
         },
         "\"Data Desconto\" não pode ser maior que o \"Vencimento\"!"},
        {"other deductions without a description", [&](TKxDataSet* ds) { dec(ds, "VALOROUTRASDEDUC", "3"); },
         "\"Descrição da Dedução\" é obrigatória quando o valor de \"Outras Deduções\" está preenchido!"},
        {"other additions without a description", [&](TKxDataSet* ds) { dec(ds, "VALOROUTROSACRES", "-3"); },
         "\"Descrição do Acrescimo\" é obrigatório quando o valor de \"Outros Acrescimos\" está preenchido!"},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto titulo = NovoNaEntidade();
        titulo->DataSet()->FieldByName("NUMDOCTO")->SetAsString(QStringLiteral("C-%1").arg(++numero));
        caso.altera(titulo->DataSet());
        TKxTransacao tx(C());
        const bool salvo = titulo->Save();
        if (!caso.erro) {
            EXPECT_TRUE(salvo) << titulo->ErrorText().toStdString();
            titulo->Commit();
            tx.Commit();
            continue;
        }
        EXPECT_FALSE(salvo);
        EXPECT_EQ(Mensagens(titulo.get()), QStringList{QString::fromUtf8(caso.erro)})
            << titulo->ErrorText().toStdString();
    }
    EXPECT_EQ(Conta("FINCPAG"), 1 + 4);  // the stored one and the four saved
}

TEST_F(CPagTest, ChecksRunInTheirOrder)
{
    auto titulo = NovoNaEntidade();
    TKxDataSet* ds = titulo->DataSet();
    ds->FieldByName("DESCRICAOACRES")->Clear();
    ds->FieldByName("VALOROUTROSACRES")->SetAsBCD(Dec("1"));
    ds->FieldByName("DTEMISSAO")->Clear();
    ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec("0"));
    ds->FieldByName("NUMDOCTO")->Clear();
    EXPECT_FALSE(titulo->ValidateRecord());
    ASSERT_EQ(titulo->Errors().size(), 4) << titulo->ErrorText().toStdString();
    EXPECT_TRUE(titulo->Errors()[0].contains("Documento"));
    EXPECT_TRUE(titulo->Errors()[1].contains("Valor da Parcela"));
    EXPECT_TRUE(titulo->Errors()[2].contains("Data Emissão"));
    EXPECT_TRUE(titulo->Errors()[3].contains("Outros Acrescimos"));
}

TEST_F(CPagTest, NewTitleDefaults)
{
    auto titulo = NovoNaEntidade();
    TKxDataSet* ds = titulo->DataSet();
    EXPECT_EQ(Campo(ds, "DISTRIBUICAOLUCROS"), "1");
    ASSERT_TRUE(titulo->ValidateRecord()) << titulo->ErrorText().toStdString();
    EXPECT_EQ(ds->FieldByName("FK_CONTACORRENTE")->AsInteger(), 1);  // the preference's payables account
    EXPECT_EQ(ds->FieldByName("DTPREVISAOPAG")->AsDate(), QDate(2026, 4, 2));

    // A forecast already typed stays, even when the due date changes.
    ds->FieldByName("DTPREVISAOPAG")->SetAsDate(QDate(2026, 4, 20));
    ds->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 4, 9));
    ASSERT_TRUE(titulo->ValidateRecord());
    EXPECT_EQ(ds->FieldByName("DTPREVISAOPAG")->AsDate(), QDate(2026, 4, 20));

    // A due date on a Saturday: the forecast leaves the weekend the way the
    // preference says; a payable never takes a collection's days to credit.
    m_db.Execute({"UPDATE FINPREFERENCIA SET PRORROGAATENCIPAVENCTOTIT = 'P'",
                  "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, DIASCREDITO) VALUES (5, 'X', 3)",
                  "UPDATE ALLCLIFOR SET FK_INSTRUCAOCOBRANCA = 5 WHERE PK_CLIFOR = 200"});
    auto sabado = NovoNaEntidade();
    sabado->DataSet()->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 4, 4));
    ASSERT_TRUE(sabado->ValidateRecord()) << sabado->ErrorText().toStdString();
    EXPECT_EQ(sabado->DataSet()->FieldByName("DTPREVISAOPAG")->AsDate(), QDate(2026, 4, 6));

    // A typed account stays; a preference without a payables account asks for one.
    auto digitada = NovoNaEntidade();
    digitada->DataSet()->FieldByName("FK_CONTACORRENTE")->SetAsInteger(9);
    ASSERT_TRUE(digitada->ValidateRecord());
    EXPECT_EQ(digitada->DataSet()->FieldByName("FK_CONTACORRENTE")->AsInteger(), 9);
    m_db.Execute({"UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CPAG = NULL"});
    auto semConta = NovoNaEntidade();
    EXPECT_FALSE(semConta->ValidateRecord());
    EXPECT_EQ(Mensagens(semConta.get()), QStringList{QString::fromUtf8("Obrigatório informar o Campo \"Conta Corrente\" !")});

    // A company without a preference: nothing is derived and nothing asked.
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = NULL WHERE PK_EMPRESAS = 1"});
    auto semPreferencia = NovoNaEntidade();
    EXPECT_TRUE(semPreferencia->ValidateRecord()) << semPreferencia->ErrorText().toStdString();
    EXPECT_TRUE(semPreferencia->DataSet()->FieldByName("FK_CONTACORRENTE")->IsNull());
}

// A due date before the emission date: asked and obeyed while the flag is on;
// with it off (titles generated inside a document's save) nothing is asked.
TEST_F(CPagTest, RetroactiveDueDateQuestion)
{
    struct Caso {
        const char* nome;
        bool confirma;
        std::initializer_list<int> respostas;
        int perguntas;
        bool grava;
    };
    const Caso casos[] = {
        {"on, No stops the save silently", true, {IDNO}, 1, false},
        {"on, Yes saves", true, {IDYES}, 1, true},
        {"off, saved without asking", false, {}, 0, true},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKxScriptedMessageSink caixas(caso.respostas);
        auto titulo = NovoNaEntidade();
        EXPECT_TRUE(titulo->ConfirmaRetroativo());  // on by default
        titulo->SetConfirmaRetroativo(caso.confirma);
        const QString doc = QStringLiteral("R-%1").arg(++numero);
        titulo->DataSet()->FieldByName("NUMDOCTO")->SetAsString(doc);
        titulo->DataSet()->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 3, 1));
        bool salvo = false;
        const QString msg = MensagemDe([&] {
            TKxTransacao tx(C());
            salvo = titulo->Save();
            titulo->Commit();
            tx.Commit();
        });
        EXPECT_EQ(caixas.Count(), caso.perguntas);
        if (caso.perguntas) {
            EXPECT_EQ(caixas.Last().Text, QString::fromUtf8("Data Vencimento \"01/03/2026\" Inválida! O vencimento não "
                                                            "poderá ser menor do que a emissão!\r\nDeseja lançar "
                                                            "esta data como retroativa ?"));
        }
        EXPECT_EQ(salvo, caso.grava);
        EXPECT_EQ(msg, caso.grava ? QStringLiteral("<sem exceção>") : QStringLiteral("<abort>"));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE NUMDOCTO = :N", {{"N", doc}}), caso.grava ? "1" : "0");
    }
}

TEST_F(CPagTest, Amounts)
{
    struct Caso {
        const char* nome;
        const char* parcela;
        const char* juros;
        const char* desconto;
        const char* brutoPago;
        const char* liquido;
        const char* saldo;
    };
    const Caso casos[] = {
        {"nothing paid", "100.00", "0", "0", "0", "100.00", "100.00"},
        {"additions and deductions", "100.00", "2.50", "10.00", "0", "92.50", "92.50"},
        {"part paid", "100.00", "0", "0", "40.0050", "100.00", "59.995"},
        {"paid beyond the net value: balance 0, never negative", "100.00", "0", "10.00", "95.00", "90.00", "0.00"},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovoTitulo({.chave = ++chave, .valor = caso.parcela, .numero = QStringLiteral("A-%1").arg(chave)});
        kxsql::Exec(C(),
                    "UPDATE FINCPAG SET VALORJUROS = CAST(:J AS NUMERIC(18,4)), VALORMULTA = 0.5, "
                    "VALOROUTROSACRES = -0.5, VALORDESCONTO = CAST(:D AS NUMERIC(18,4)), VALORABATIMENTO = 1, "
                    "VALOROUTRASDEDUC = -1, VALORBRUTOPAGO = CAST(:B AS NUMERIC(18,4)) WHERE PK_CPAG = :K",
                    {{"J", caso.juros}, {"D", caso.desconto}, {"B", caso.brutoPago}, {"K", chave}});
        auto titulo = Carrega(chave);
        EXPECT_EQ(Txt(titulo->ValorLiquido()), caso.liquido);
        EXPECT_EQ(titulo->SaldoAPagar().ToString(), Dec(caso.saldo).Rescaled(4).ToString());
    }
}

TEST_F(CPagTest, LateFineAndInterestAtTheServerDate)
{
    const QDate hoje = C()->DATE();
    struct Caso {
        const char* nome;
        int diasMulta;  // from today
        const char* pago;
        const char* multa;
    };
    const Caso casos[] = {
        {"fine date reached", 0, "0", "7.00"},
        {"fine date passed", -3, "0", "7.00"},
        {"fine date ahead", 1, "0", "0.00"},
        {"nothing left to pay", -3, "100.00", "0.00"},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NovoTitulo({.chave = ++chave, .numero = QStringLiteral("M-%1").arg(chave), .pago = caso.pago});
        kxsql::Exec(C(), "UPDATE FINCPAG SET VALORMULTAAPARTIR = 7, DTMULTAAPARTIR = :D WHERE PK_CPAG = :K",
                    {{"D", hoje.addDays(caso.diasMulta)}, {"K", chave}});
        EXPECT_EQ(Txt(Carrega(chave)->ValorMultaAtraso()), caso.multa);
    }
    // 1 % a day from 10 days ago on 100.00, compound over 11 days, in cents; none before its start.
    NovoTitulo({.chave = 10, .numero = QStringLiteral("J-1")});
    kxsql::Exec(C(), "UPDATE FINCPAG SET TIPOJUROSAPARTIR = 'D', PERCJUROSAPARTIR = 1, DTJUROSAPARTIR = :D "
                     "WHERE PK_CPAG = 10", {{"D", hoje.addDays(-10)}});
    EXPECT_EQ(Carrega(10)->ValorJurosAtraso().ToString(), "11.57");
    kxsql::Exec(C(), "UPDATE FINCPAG SET DTJUROSAPARTIR = :D WHERE PK_CPAG = 10", {{"D", hoje.addDays(1)}});
    EXPECT_EQ(Txt(Carrega(10)->ValorJurosAtraso()), "0.00");
}

TEST_F(CPagTest, SupplierAdvanceBalanceCountsOnlyPayables)
{
    EXPECT_EQ(Txt(TfinCPag::SaldoAdiantamento(200)), "0.00");
    m_db.Execute({"INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (200, 60, 1, 50, 'C', 'P')",
                  "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (200, 60, 2, -12.5, 'D', 'P')",
                  // The same party as a client: its receivables' advance is not the supplier's.
                  "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, VALOR, TIPOMOVTO, TIPO) "
                  "VALUES (200, 60, 1, 1000, 'C', 'R')"});
    EXPECT_EQ(Txt(TfinCPag::SaldoAdiantamento(200)), "37.50");
}

// The situation and its occurrence go with the caller's transaction: kept
// when it commits, both gone when it rolls back.
TEST_F(CPagTest, SituationChangeAndOccurrences)
{
    NovoTitulo({});
    NovoTitulo({.chave = 2, .numero = QStringLiteral("P-2")});
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        auto titulo = Carrega(1);
        TKxTransacao tx(C());
        titulo->AlteraSituacao(SitCPagLiberadoBanco, QString::fromUtf8("TÍTULO LIBERADO"));
        titulo->GravaOcorrenciaTitulo(2, SitCPagCancelado, "OUTRO");
        titulo->DataSet()->Post();
        titulo->Commit();
        if (confirma)
            tx.Commit();
        else
            tx.Rollback();
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), "2");
    EXPECT_EQ(Ocorrencias(1), QStringList{QString::fromUtf8("2/TÍTULO LIBERADO")});
    EXPECT_EQ(Ocorrencias(2), QStringList{"3/OUTRO"});
    EXPECT_EQ(Coluna("SELECT FK_USUARIOS || '|' || DTOCORRENCIA FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1"),
              QStringLiteral("1|") + C()->DATE().toString(Qt::ISODate));
    EXPECT_FALSE(Coluna("SELECT HROCORRENCIA FROM FINCPAGOCORRENCIA WHERE FK_CPAG = 1").isEmpty());

    // An occurrence that cannot be written (the title is not stored) fails the change.
    auto novo = NovoNaEntidade();
    novo->DataSet()->FieldByName("PK_CPAG")->SetAsInteger(999);
    const QString msg = MensagemDe([&] { novo->AlteraSituacao(SitCPagLiberadoBanco, "X"); });
    EXPECT_TRUE(msg.startsWith(QString::fromUtf8("-Erro na atualização da situação atual do documento !\r\n>> ")))
        << msg.toStdString();
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 2);
}

TEST_F(CPagTest, WhichTitlesMayBeDeleted)
{
    struct Caso {
        int situacao;
        int origem;
        bool pode;
    };
    const Caso casos[] = {
        {1, 1000, true}, {1, 0, true},     {1, 200, true},   {1, 90, true},    {1, 40, true},
        {23, 1000, true}, {23, 40, true},  {1, 220, false},  {1, 120, false},  {9, 1000, false},
        {10, 1000, false}, {24, 1000, false}, {25, 1000, false}, {2, 1000, false},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("situation %1, origin %2").arg(caso.situacao).arg(caso.origem).toStdString());
        NovoTitulo({.chave = ++chave,
                    .numero = QStringLiteral("E-%1").arg(chave),
                    .situacao = caso.situacao,
                    .origem = caso.origem});
        auto titulo = Carrega(chave);
        const QString msg = MensagemDe([&] { EXPECT_TRUE(titulo->PodeExcluir()); });
        if (caso.pode)
            EXPECT_EQ(msg, "<sem exceção>");
        else
            EXPECT_TRUE(msg.startsWith(QString::fromUtf8("-Exclusão não permitida! \r\n"))) << msg.toStdString();
    }
    NovoTitulo({.chave = 99, .numero = QStringLiteral("E-99"), .situacao = 9, .origem = 220});
    EXPECT_EQ(MensagemDe([&] { Carrega(99)->PodeExcluir(); }),
              QString::fromUtf8("-Exclusão não permitida! \r\nTítulo encontra-se na Situação de: \"BAIXA PARCIAL\", "
                                "gerado por  \"NOTA FISCAL DE ENTRADA\""));
}

TEST_F(CPagTest, WhichTitlesMayBeChanged)
{
    const std::pair<int, bool> casos[] = {{1, true},  {9, true},   {22, true},  {23, true}, {24, true},
                                          {25, true}, {2, false},  {3, false},  {10, false}, {20, false},
                                          {26, false}};
    qint64 chave = 0;
    for (const auto& [situacao, pode] : casos) {
        SCOPED_TRACE(situacao);
        NovoTitulo({.chave = ++chave, .numero = QStringLiteral("E-%1").arg(chave), .situacao = situacao});
        const QString msg = MensagemDe([&] { Carrega(chave)->PodeAlterar(); });
        if (pode)
            EXPECT_EQ(msg, "<sem exceção>");
        else
            EXPECT_TRUE(msg.startsWith(QString::fromUtf8("-Alteração não permitida!\r\nTítulo encontra-se na Situação "
                                                         "de: \"")))
                << msg.toStdString();
    }
    // Not stored yet: may always change.
    EXPECT_TRUE(NovoNaEntidade()->PodeAlterar());
}

// A title loaded while pending and paid meanwhile by another workstation is
// judged by what is stored now, not by the row on this screen.
TEST_F(CPagTest, ChangeRefusedOnceAnotherWorkstationPaidTheTitle)
{
    NovoTitulo({});
    auto titulo = Carrega(1);
    EXPECT_TRUE(titulo->PodeAlterar());

    TKxConnection* outra = m_db.NewConnection();
    outra->StartTransaction();
    kxsql::Exec(outra, "UPDATE FINCPAG SET FK_SITUACAO = 10, VALORPAGO = 100, VALORBRUTOPAGO = 100, "
                       "DTLIQUIDACAO = CURRENT_DATE WHERE PK_CPAG = 1");
    // Not committed there yet: this workstation still sees it pending.
    EXPECT_TRUE(titulo->PodeAlterar());
    outra->Commit();

    EXPECT_EQ(Campo(titulo->DataSet(), "FK_SITUACAO"), "1");  // the screen's row is unchanged
    EXPECT_EQ(MensagemDe([&] { titulo->PodeAlterar(); }),
              QString::fromUtf8("-Alteração não permitida!\r\nTítulo encontra-se na Situação de: \"LIQUIDADO\""));
}

TEST_F(CPagTest, ApprovalDecidesTheStartingSituation)
{
    struct Caso {
        const char* alcada;
        const char* fiscal;
        const char* controladoria;
        int situacao;
    };
    const Caso casos[] = {
        {"0", "0", "0", 1}, {"1", "1", "1", 23}, {"0", "1", "1", 25}, {"0", "0", "1", 24}, {"1", "0", "0", 23},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.alcada) + caso.fiscal + caso.controladoria);
        kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET APROVAALCADA = :A, APROVAFISCAL = :F, APROVACONTROLADORIA = :C",
                    {{"A", caso.alcada}, {"F", caso.fiscal}, {"C", caso.controladoria}});
        EXPECT_EQ(TfinCPag::SituacaoInicial(), caso.situacao);
        EXPECT_EQ(TfinCPag::SituacaoInicial(1), caso.situacao);
    }
    EXPECT_EQ(TfinCPag::SituacaoInicial(77), 1);  // a company without a preference
}

TEST_F(CPagTest, ApportionmentRowChecks)
{
    NovoTitulo({});
    auto titulo = Carrega(1);
    TfinCPagApropFinanRateio* rateio = titulo->Rateio();
    EXPECT_EQ(rateio->Titulo(), titulo.get());
    rateio->Insert();
    TKxDataSet* ds = rateio->DataSet();
    EXPECT_EQ(ds->FieldByName("FK_CPAG")->AsInteger(), 1);  // a detail of the loaded title
    EXPECT_FALSE(rateio->ValidateRecord());
    EXPECT_EQ(Mensagens(rateio),
              QStringList({QString::fromUtf8("Obrigatório informar o Campo \"Código da Apropriação\" !"),
                           QString::fromUtf8("Obrigatório informar o Campo \"Valor do Rateio\" !")}));

    ds->FieldByName("FK_APROPFINAN")->SetAsInteger(10);
    ds->FieldByName("VALORRATEIO")->SetAsBCD(Dec("-5"));  // a negative share passes here
    EXPECT_TRUE(rateio->ValidateRecord()) << rateio->ErrorText().toStdString();
    m_db.Execute({"UPDATE FINPREFERENCIA SET EXIGIRCENTROCUSTO = '1'"});
    EXPECT_FALSE(rateio->ValidateRecord());
    EXPECT_EQ(Mensagens(rateio), QStringList{QString::fromUtf8("Obrigatório informar o Campo \"Código do Centro de Custo\" !!")});
    ds->FieldByName("FK_CENTROCUSTO")->SetAsInteger(3);
    EXPECT_TRUE(rateio->ValidateRecord()) << rateio->ErrorText().toStdString();
}

// A new title typed with its apportionment and taxes: one caller's
// transaction stores them all with the title's key, or none of them.
TEST_F(CPagTest, ApportionmentAndTaxesStoredAndDroppedWithTheTitle)
{
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        auto titulo = NovoNaEntidade();
        TKxTransacao tx(C());
        ASSERT_TRUE(titulo->Save()) << titulo->ErrorText().toStdString();
        const auto linha = [&](TEntidadeCustom* e, const char* campo, int chave, const char* valorCampo,
                               const char* valor) {
            e->Insert();
            e->DataSet()->FieldByName(campo)->SetAsInteger(chave);
            e->DataSet()->FieldByName(valorCampo)->SetAsBCD(Dec(valor));
            if (QString::fromLatin1(campo) == QLatin1String("FK_APROPFINAN"))
                e->DataSet()->FieldByName("FK_CENTROCUSTO")->SetAsInteger(3);
            ASSERT_TRUE(e->Save()) << e->ErrorText().toStdString();
        };
        linha(titulo->Rateio(), "FK_APROPFINAN", 10, "VALORRATEIO", "70");
        linha(titulo->Rateio(), "FK_APROPFINAN", 11, "VALORRATEIO", "30");
        linha(titulo->Imposto(), "FK_IMPOSTO", 2, "VALOR", "1.50");
        titulo->Commit();
        if (confirma)
            tx.Commit();
        else
            tx.Rollback();
    }
    EXPECT_EQ(Conta("FINCPAG"), 1);
    const QString chave = Coluna("SELECT PK_CPAG FROM FINCPAG");
    EXPECT_EQ(Coluna("SELECT LIST(FK_APROPFINAN || ':' || CAST(VALORRATEIO AS NUMERIC(18,2)), '/') FROM "
                     "(SELECT * FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :K ORDER BY PK_CPAGAPROPRATEIO)",
                     {{"K", chave}}),
              "10:70.00/11:30.00");
    EXPECT_EQ(Coluna("SELECT FK_IMPOSTO || ':' || VALOR FROM FINCPAGIMPOSTO WHERE FK_CPAG = :K", {{"K", chave}}),
              "2:1.5000");
    EXPECT_EQ(Conta("FINCPAGAPROPRATEIO"), 2);
    EXPECT_EQ(Conta("FINCPAGIMPOSTO"), 1);

    // Loaded again, the title brings its rows.
    auto carregado = Carrega(chave.toLongLong());
    carregado->Rateio()->SetActive(true);
    carregado->Imposto()->SetActive(true);
    EXPECT_EQ(carregado->Rateio()->DataSet()->RecordCount(), 2);
    EXPECT_EQ(carregado->Imposto()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(carregado->Imposto()->Titulo(), carregado.get());
}

// The situations are stored numbers: each name must read the description
// its key has in FINSITUACAO, or a title would be written in another one.
TEST_F(CPagTest, SituationsAreTheStoredKeys)
{
    const struct {
        TSituacaoTitulo situacao;
        const char* descricao;
    } casos[] = {
        {TSituacaoTitulo::Aberto, "ABERTO"},
        {TSituacaoTitulo::LiberadoBanco, "LIBERADO P/ BANCO"},
        {TSituacaoTitulo::Cancelado, "CANCELADO"},
        {TSituacaoTitulo::EnviadoBanco, "ENVIADO AO BANCO"},
        {TSituacaoTitulo::ConfirmadoBanco, "CONFIRMADO PELO BANCO"},
        {TSituacaoTitulo::Banco, "EM COBRANÇA NO BANCO"},
        {TSituacaoTitulo::LiberadoProtesto, "LIBERADO P/ PROTESTO"},
        {TSituacaoTitulo::Protestado, "PROTESTADO"},
        {TSituacaoTitulo::BaixaParcial, "BAIXA PARCIAL"},
        {TSituacaoTitulo::BaixaTotal, "LIQUIDADO"},
        {TSituacaoTitulo::Editavel, "EM NEGOCIAÇÃO"},
        {TSituacaoTitulo::AguardandoCheque, "AGUARDANDO EMISSÃO DE CHEQUE"},
        {TSituacaoTitulo::AguardandoBordero, "AGUARDANDO EMISSÃO DE BORDERÔ"},
        {TSituacaoTitulo::AprovacaoAlcada, "AGUARDANDO APROVAÇÃO (ALÇADA)"},
        {TSituacaoTitulo::AprovacaoControladoria, "AGUARDANDO APROVAÇÃO (CONTROLADORIA)"},
        {TSituacaoTitulo::AprovacaoFiscal, "AGUARDANDO APROVAÇÃO (FISCAL)"},
        {TSituacaoTitulo::Renegociado, "RENEGOCIADO"},
        {TSituacaoTitulo::Aguardando, "AGUARDANDO"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(titulo::DescricaoSituacao(CodigoSituacao(c.situacao), C()), QString::fromUtf8(c.descricao))
            << CodigoSituacao(c.situacao);
}

} // namespace
