// The bank-account movement screen offscreen with scripted answers: a new
// movement's defaults, the field rules by origin and situation, the advance
// ledger written with the movement, reconciliation and its undoing, and the
// party and traceability buttons.
#include "manmovctacorr.h"

#include "dmfinmovctacorr.h"
#include "fintestes.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "frmdataretorno.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "manlog.h"
#include "kxtoolnavigator.h"
#include "manapropfinanrateio.h"
#include "manconsadiantamentos.h"
#include "manfollowup.h"
#include "msgstack.h"
#include "testdatabase.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace movctacorr_screen_test {

using fintestes::Dec;

// Account 1 of company 1; supplier 200 and client 300; appropriations 10
// (credit) and 20 (debit).
class MovCtaCorrScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        m_db.Execute({fintestes::kContaCaixa,
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORN', '0', '1')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (300, 'CLI', '1', '0')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'C', 'CRED', 'C')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'D', 'DEB', 'D')"});
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        return fintestes::Coluna(C(), sql, params);
    }

    void Movimento(qint64 chave, int origem, int situacao, const char* direcao, int tipoDoc, const char* valor,
                   qint64 cliFor = 0)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, FK_INDICE, DESCRICAO, FK_CLIFOR) "
                    "VALUES (:K, 1, 1, '2026-03-10', CAST(:V AS NUMERIC(18,4)), :D, :S, :O, 0, :T, 'R$', 'MOV', :C)",
                    {{"K", chave}, {"V", QString::fromLatin1(valor)}, {"D", QString::fromLatin1(direcao)},
                     {"S", situacao}, {"O", origem}, {"T", tipoDoc}, {"C", cliFor > 0 ? QVariant(cliFor) : QVariant()}});
    }

    void Rateio(qint64 movimento, int aprop, const char* valor)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) VALUES (:M, :A, "
                    "CAST(:V AS NUMERIC(18,4)))",
                    {{"M", movimento}, {"A", aprop}, {"V", QString::fromLatin1(valor)}});
    }

    std::unique_ptr<TmanMovCtaCorr> Abre(qint64 chave)
    {
        auto tela = std::make_unique<TmanMovCtaCorr>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->PopMessage(TMsgObject(), {QStringLiteral("CONSULTAMOVCTACORR"), chave});
        return tela;
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST(MovCtaCorrRegras, FieldRulesByOriginAndSituation)
{
    const struct {
        int origem, situacao;
        bool emEdicao, editavel, manual, abaGeral;
    } casos[] = {
        {1000, 1, true, true, true, true},    {1000, 2, true, false, true, true},
        {1000, 1, false, true, true, false},  {50, 1, true, false, false, true},
        {60, 1, true, false, false, true},    {85, 1, true, false, false, true},
        {85, 2, true, false, false, false},   {110, 1, true, true, false, true},
        {10, 9, true, false, false, false},   {110, 20, true, false, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.origem << "/" << c.situacao << "/" << c.emEdicao);
        const auto r = TmanMovCtaCorr::Regras(c.origem, c.situacao, c.emEdicao);
        EXPECT_EQ(r.editavel, c.editavel);
        EXPECT_EQ(r.manual, c.manual);
        EXPECT_EQ(r.abaGeral, c.abaGeral);
    }
}

TEST(MovCtaCorrRegras, PartyKindsAndAdvanceSignsByDirectionAndType)
{
    EXPECT_EQ(TmanMovCtaCorr::TiposCliFor("C", 1000),
              QStringList({"CLIENTE", "RECEITA", QString::fromUtf8("PRÉ CLIENTE")}));
    EXPECT_EQ(TmanMovCtaCorr::TiposCliFor("D", 61).last(), "CLIENTE");
    EXPECT_EQ(TmanMovCtaCorr::TiposCliFor("C", 62).last(), "FORNECEDOR");
    const struct {
        const char* direcao;
        int tipoDoc;
        bool adiantamento;
        const char* tipo;
        int sinal;
    } casos[] = {{"C", 60, true, "R", 1}, {"C", 62, true, "R", 1}, {"C", 61, true, "R", -1},
                 {"D", 60, true, "P", 1}, {"D", 61, true, "P", 1}, {"D", 62, true, "P", -1},
                 {"C", 1000, false, "", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.direcao << c.tipoDoc);
        QString tipo;
        int sinal = 0;
        EXPECT_EQ(TmanMovCtaCorr::SinalAdiantamento(c.direcao, c.tipoDoc, tipo, sinal), c.adiantamento);
        EXPECT_EQ(tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(sinal, c.sinal);
    }
}

TEST_F(MovCtaCorrScreenTest, NewMovementStartsAsAnOpenCreditTypedByHand)
{
    auto tela = Abre(0);
    TKxDataSet* q = tela->qMovCtaCorr;
    ASSERT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName("TIPOMOVTO")->AsString().trimmed(), "C");
    EXPECT_EQ(q->FieldByName("FK_TIPODOC")->AsInteger(), 1000);
    EXPECT_EQ(q->FieldByName("FK_SITUACAO")->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("FK_INDICE")->AsString().trimmed(), "R$");
    EXPECT_EQ(q->FieldByName("DTMOVTO")->AsDate(), QDate::currentDate());
    EXPECT_EQ(tela->TipoMovto->currentText(), QString::fromUtf8("CRÉDITO"));
    EXPECT_EQ(tela->TipoReceitaDespesa->currentText(), "RECEITA");
    EXPECT_TRUE(tela->TipoMovto->isEnabled());
    q->Cancel();
}

TEST_F(MovCtaCorrScreenTest, SettlementMovementLocksAccountDirectionAndParty)
{
    Movimento(1, 50, 1, "C", 100, "100");
    auto tela = Abre(1);
    EXPECT_FALSE(tela->FK_CONTACORRENTE->isEnabled());
    EXPECT_FALSE(tela->TipoMovto->isEnabled());
    EXPECT_FALSE(tela->FK_TIPODOC->isEnabled());
    EXPECT_FALSE(tela->TipoReceitaDespesa->isEnabled());
    EXPECT_FALSE(tela->FK_CliFor->isEnabled());
}

TEST_F(MovCtaCorrScreenTest, ApportionmentKeepsItsSharesAndReportsItsDifference)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    Rateio(1, 10, "60");
    kxsql::Exec(C(), "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'C2', 'C2', 'C')");
    Rateio(1, 11, "40");
    auto tela = Abre(1);
    TKxDataSet* q = tela->qMovCtaCorr;
    q->Edit();
    q->FieldByName("VALORMOVTO")->SetAsBCD(Dec("200"));
    tela->ValorMovtoExit();
    QStringList valores;
    TKxDataSet* linhas = tela->fraRateio->qApropRateio;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        valores << fintestes::Txt(linhas->FieldByName("VALORRATEIO")->AsBCD());
    valores.sort();
    EXPECT_EQ(valores, QStringList({"120.00", "80.00"}));

    const struct {
        const char* valor;
        const char* inicio;
    } casos[] = {{"200.01", "\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: 0,01"},
                 {"199.99", "Rateio não permitido !"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        q->FieldByName("VALORMOVTO")->SetAsBCD(Dec(c.valor));
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(tela->ValidaRateio());
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8(c.inicio))) << sink.Last().Text.toStdString();
    }
    q->Cancel();
}

TEST_F(MovCtaCorrScreenTest, AdvanceRowIsWrittenWithTheMovementAndFollowsItsParty)
{
    Movimento(1, 1000, 1, "D", 60, "500", 200);
    Rateio(1, 20, "500");
    auto tela = Abre(1);
    ASSERT_EQ(tela->TipoReceitaDespesa->currentText(), "FORNECEDOR");
    TKxScriptedMessageSink sink;
    tela->ClicaNavegador(tela->actEditar);
    tela->ClicaNavegador(tela->actGravar);
    EXPECT_EQ(Coluna("SELECT TIPO || '/' || CAST(VALOR AS NUMERIC(18,2)) || '/' || FK_CLIFOR FROM FINADIANTAMENTOCLI "
                     "WHERE FK_ORIGEMDOC = 80 AND FK_ORIGEMDOCID = 1"),
              "P/500.00/200");

    // Another party: the row moves with it.
    kxsql::Exec(C(), "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (201, 'F2', '0', '1')");
    tela->ClicaNavegador(tela->actEditar);
    tela->qMovCtaCorr->FieldByName("FK_CLIFOR")->SetAsInteger(201);
    tela->ClicaNavegador(tela->actGravar);
    EXPECT_EQ(Coluna("SELECT LIST(FK_CLIFOR) FROM FINADIANTAMENTOCLI WHERE FK_ORIGEMDOC = 80 AND FK_ORIGEMDOCID = 1"),
              "201");
}

TEST_F(MovCtaCorrScreenTest, UseOfAdvanceWithoutBalanceSavesNothing)
{
    Movimento(1, 1000, 1, "D", 61, "100", 200);
    Rateio(1, 20, "100");
    auto tela = Abre(1);
    TKxScriptedMessageSink sink;
    tela->ClicaNavegador(tela->actEditar);
    tela->qMovCtaCorr->FieldByName("DESCRICAO")->SetAsString("ALTERADO");
    tela->ClicaNavegador(tela->actGravar);
    EXPECT_TRUE(sink.Texts().contains("Fornecedor sem Saldo para Baixar!")) << sink.Texts().join("|").toStdString();
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "MOV");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINADIANTAMENTOCLI"), "0");
    tela->qMovCtaCorr->Cancel();
}

TEST_F(MovCtaCorrScreenTest, ButtonsWithoutAPartyOrADocumentSayWhy)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    auto tela = Abre(1);
    TKxScriptedMessageSink sink;
    tela->btnConsAdiantamentosClick();
    tela->dbgDblClick();
    EXPECT_EQ(sink.Texts(), QStringList({"Cliente/Fornecedor inexistente para consultar saldos !",
                                         QString::fromUtf8("Documento não localizado !")}));
    // Without the cheque activity the user is refused before any cheque form.
    EXPECT_TRUE(tela->btnImprimirCheque->isEnabled());
    EXPECT_EQ(fintestes::MensagemDe([&] { tela->btnImprimirChequeClick(); }),
              QString::fromUtf8("-Acesso Negado à atividade: actChequeAvulsoEmiss"));
    EXPECT_TRUE(tela->btnImprimirCheque->isEnabled());
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "0");
}

TEST_F(MovCtaCorrScreenTest, UnbalancedApportionmentStopsReconcilingBeforeTheDate)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    Rateio(1, 10, "90");
    auto tela = Abre(1);
    TKxScriptedMessageSink sink;
    tela->btnConciliacaoClick();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("\"Rateio de Apropriação\" não totaliza")))
        << sink.Last().Text.toStdString();
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "1");
}

TEST_F(MovCtaCorrScreenTest, UndoingAReconciliationIgnoresTheClosingDate)
{
    Movimento(1, 1000, 2, "C", 1000, "100");
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET DTCONCILIACAO = '2026-03-10' WHERE PK_MOVCTACORR = 1");
    Rateio(1, 10, "100");
    auto tela = Abre(1);
    EXPECT_EQ(tela->btnConciliacao->text(), "Desconciliar Movimento");
    TKxScriptedMessageSink sink{IDYES};
    tela->btnConciliacaoClick();
    EXPECT_EQ(sink.Last().Text, "Movimento Desconciliado c/ Sucesso!");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "1");
    EXPECT_EQ(tela->btnConciliacao->text(), "Conciliar Movimento");
}

// Reconciling on the latest closing date is refused; the next day is taken,
// the button turns to undoing and the history shows the occurrence.
TEST_F(MovCtaCorrScreenTest, ReconcilingRespectsTheClosingDate)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    Rateio(1, 10, "100");
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '2026-03-31')");
    auto tela = Abre(1);
    QDate escolhida;
    KxSetModalRunner([&escolhida](QDialog* dialog) {
        auto* form = qobject_cast<TfrmDataRetorno*>(dialog);
        if (!form)
            return 0;
        dialog->show();
        form->MonthCalendar->setSelectedDate(escolhida);
        emit form->MonthCalendar->clicked(escolhida);
        form->BtnOk->click();
        return dialog->result();
    });
    {
        escolhida = QDate(2026, 3, 31);
        TKxScriptedMessageSink sink{IDYES};
        tela->btnConciliacaoClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Conciliação fora do Período de Fechamento"));
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "1");
    }
    {
        escolhida = QDate(2026, 4, 1);
        TKxScriptedMessageSink sink{IDYES};
        tela->btnConciliacaoClick();
        EXPECT_EQ(sink.Last().Text, "Movimento Conciliado c/ Sucesso!");
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || DTCONCILIACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"),
              "2/2026-04-01");
    EXPECT_EQ(tela->btnConciliacao->text(), "Desconciliar Movimento");
    EXPECT_GE(tela->fraLog->qOcorrencias->RecordCount(), 1);
}

// A Sunday typed with a postponing preference offers the Monday; the
// balances show the total first and the reconciled balance second.
TEST_F(MovCtaCorrScreenTest, SundayOffersMondayAndBalancesShowTotalThenReconciled)
{
    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET PRORROGAATENCIPAVENCTOTIT = 'P' WHERE PK_PREFERENCIA = 1");
    Movimento(1, 1000, 1, "C", 1000, "100");
    Movimento(2, 1000, 2, "C", 1000, "40");
    auto tela = Abre(1);
    tela->ClicaNavegador(tela->actEditar);
    TKxDataSet* q = tela->qMovCtaCorr;
    q->FieldByName("DTMOVTO")->SetAsDate(QDate(2026, 3, 15));
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->DtMovtoExit();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Data \"15/03/2026\" informada é um fim-de-semana ou feriado !\r\n"
                                                      "Deseja alterá-la, \"Prorrogando\" p/ 16/03/2026 ?"));
    }
    EXPECT_EQ(q->FieldByName("DTMOVTO")->AsDate(), QDate(2026, 3, 16));
    q->Cancel();
    TKxScriptedMessageSink sink;
    tela->SpeedButton1Click();
    ASSERT_EQ(sink.Count(), 1);
    const QString texto = sink.Last().Text;
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Saldo Total (Não Conciliado): R$ 140,00\r\nSaldo Conciliado: R$ 40,00")))
        << texto.toStdString();
}

// Appropriations are typed by direction: a saved credit turned into a debit
// keeps one empty apportionment row.
TEST_F(MovCtaCorrScreenTest, CreditTurnedDebitReplacesItsApportionmentByOneEmptyRow)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    Rateio(1, 10, "60");
    kxsql::Exec(C(), "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'C2', 'C2', 'C')");
    Rateio(1, 11, "40");
    auto tela = Abre(1);
    tela->ClicaNavegador(tela->actEditar);
    tela->TipoMovto->setCurrentIndex(1);
    tela->TipoMovtoExit();
    TKxDataSet* linhas = tela->fraRateio->qApropRateio;
    ASSERT_EQ(linhas->RecordCount(), 1);
    linhas->First();
    EXPECT_EQ(linhas->FieldByName("FK_APROPFINAN")->AsInteger(), 0);
    EXPECT_EQ(tela->qMovCtaCorr->FieldByName("TIPOMOVTO")->AsString().trimmed(), "D");
    EXPECT_EQ(tela->TipoReceitaDespesa->itemText(0), "FORNECEDOR");
    tela->qMovCtaCorr->Cancel();
}

// The advance row is written in the movement's own transaction: when it
// fails, the movement's change goes too.
TEST_F(MovCtaCorrScreenTest, AdvanceFailingAfterTheChecksLeavesNeitherRow)
{
    Movimento(1, 1000, 1, "D", 60, "500", 200);
    Rateio(1, 20, "500");
    m_db.Execute({"CREATE TRIGGER TESTE_ADIANTAMENTO_FALHA FOR FINADIANTAMENTOCLI BEFORE INSERT AS "
                  "BEGIN NEW.FK_CLIFOR = NULL; END"});
    auto tela = Abre(1);
    TKxScriptedMessageSink sink;
    tela->ClicaNavegador(tela->actEditar);
    tela->qMovCtaCorr->FieldByName("DESCRICAO")->SetAsString("ALTERADO");
    tela->ClicaNavegador(tela->actGravar);
    EXPECT_GE(sink.Count(), 1);
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "MOV");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINADIANTAMENTOCLI"), "0");
    EXPECT_FALSE(tela->qMovCtaCorr->Connection() && tela->qMovCtaCorr->Connection()->InTransaction());
}

// A split movement shows the "VIDE" panels instead of its appropriation and
// cost centre; a single row shows its own. Movements made elsewhere only let
// an empty appropriation be filled.
TEST_F(MovCtaCorrScreenTest, AppropriationOnGeneralFollowsTheApportionmentRows)
{
    kxsql::Exec(C(), "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'C2', 'C2', 'C')");
    const struct {
        int origem;
        QList<int> aprops;
        bool dividido, habilitado;
    } casos[] = {
        {1000, {10, 11}, true, false}, {1000, {10}, false, true}, {50, {10}, false, false},
        {50, {}, false, true},         {60, {0}, false, true},
    };
    qint64 chave = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.origem << "/" << c.aprops.size());
        ++chave;
        Movimento(chave, c.origem, 1, "C", 100, "100");
        for (int a : c.aprops)
            Rateio(chave, a, c.aprops.size() > 1 ? "50" : "100");
        auto tela = Abre(chave);
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actEditar);
        ASSERT_EQ(tela->qMovCtaCorr->State(), dsEdit);
        EXPECT_EQ(!tela->pnlApropFinan->isHidden(), c.dividido);
        EXPECT_EQ(!tela->pnlCentroCusto->isHidden(), c.dividido);
        EXPECT_EQ(tela->FK_ApropFinan->isHidden(), c.dividido);
        EXPECT_EQ(tela->FK_ApropFinan->isEnabled(), c.habilitado);
        if (c.dividido) {
            EXPECT_EQ(tela->pnlApropFinan->text(), QString::fromUtf8("VIDE \"RATEIO\" POR APROPRIAÇÃO"));
        }
        tela->qMovCtaCorr->Cancel();
    }
}

// Leaving the party gives an empty apportionment the party's default
// appropriation, else the preference's; the row is saved with the movement.
TEST_F(MovCtaCorrScreenTest, PartyDefaultAppropriationFillsTheApportionment)
{
    kxsql::Exec(C(), "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'C2', 'C2', 'C')");
    kxsql::Exec(C(), "UPDATE ALLCLIFOR SET FK_APROPFINANPADRAO = 11 WHERE PK_CLIFOR = 300");
    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET FK_APROPFINAN_CREC = 10 WHERE PK_PREFERENCIA = 1");
    Movimento(1, 1000, 1, "C", 1000, "100");
    Movimento(2, 1000, 1, "C", 1000, "70");
    {
        auto tela = Abre(1);
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actEditar);
        tela->qMovCtaCorr->FieldByName("FK_CLIFOR")->SetAsInteger(300);
        tela->FK_CliForExit();
        EXPECT_TRUE(tela->btnConsAdiantamentos->isEnabled());
        tela->ClicaNavegador(tela->actGravar);
        EXPECT_EQ(sink.Texts(), QStringList()) << sink.Texts().join("|").toStdString();
    }
    {
        auto tela = Abre(2);
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actEditar);
        tela->qMovCtaCorr->FieldByName("FK_CLIFOR")->SetAsInteger(200);
        tela->FK_CliForExit();
        tela->ClicaNavegador(tela->actGravar);
    }
    EXPECT_EQ(Coluna("SELECT LIST(FK_MOVCTACORR || ':' || FK_APROPFINAN || '=' || CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') "
                     "FROM (SELECT * FROM FINMOVCTACORRAPROPRATEIO ORDER BY FK_MOVCTACORR)"),
              "1:11=100.00 2:10=70.00");
}

// The party kind chooses the lookup's caption and filter; the document types
// offered depend on the direction.
TEST_F(MovCtaCorrScreenTest, PartyKindAndDirectionFilterTheLookups)
{
    Movimento(1, 1000, 1, "D", 1000, "100");
    auto tela = Abre(1);
    const struct {
        const char* item;
        const char* caption;
        const char* filtro;
    } casos[] = {{"RECEITA", "Receita", "RECEITADESPESA = 'R'"},  {"DESPESA", "Despesa", "RECEITADESPESA = 'D'"},
                 {"CLIENTE", "Cliente", "Cliente='1'"},           {"FORNECEDOR", "Fornecedor", "Fornecedor='1'"},
                 {"PRÉ FORNEC.", "PRÉ FORNEC.", "Precliente='1'"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        tela->ConfiguraCliFor(QString::fromUtf8(c.item));
        tela->FK_CliFor->OnEnter(tela->FK_CliFor);
        EXPECT_EQ(tela->FK_CliFor->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(tela->FK_CliFor->LocateWhere(), QString::fromUtf8(c.filtro));
    }
    tela->FK_TIPODOC->OnEnter(tela->FK_TIPODOC);
    EXPECT_EQ(tela->FK_TIPODOC->LocateWhere(),
              "FORMAPAGTO = 0 AND TIPO IN('A','P') AND PK_TIPODOC IN(1000,35,200,115,110,60,61,62)");
    tela->FK_ApropFinan->OnEnter(tela->FK_ApropFinan);
    EXPECT_TRUE(tela->FK_ApropFinan->LocateWhere().startsWith("Tipo = 'D' AND Ativo = '1'"));
}

// The advances consultation is told the movement's party, account, key,
// description and index.
TEST_F(MovCtaCorrScreenTest, AdvancesConsultationIsGivenTheMovement)
{
    Movimento(1, 1000, 1, "D", 60, "500", 200);
    auto tela = Abre(1);
    QStringList recebido;
    KxSetModalRunner([&recebido](QDialog* dialog) {
        if (auto* consulta = qobject_cast<TmanConsAdiantamentos*>(dialog))
            recebido << QString::number(consulta->PkCliFor) << QString::number(consulta->ContaCorrente)
                     << consulta->TipoCliFor << QString::number(consulta->PkDocumento) << consulta->Descricao
                     << consulta->Indice;
        return 0;
    });
    TKxScriptedMessageSink sink;
    tela->btnConsAdiantamentosClick();
    EXPECT_EQ(recebido, QStringList({"200", "1", "C", "1", "MOV", "R$"}));
}

// The seller shows only while the movement names one; profit distribution
// only when the preference uses it, and a new movement starts without it.
TEST_F(MovCtaCorrScreenTest, SellerAndProfitDistributionShowOnlyWhenTheyApply)
{
    Movimento(1, 1000, 1, "C", 1000, "100");
    Movimento(2, 1000, 1, "C", 1000, "100");
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_VENDEDOR = 300 WHERE PK_MOVCTACORR = 2");
    {
        auto tela = Abre(1);
        EXPECT_TRUE(tela->FK_VENDEDOR->isHidden());
        EXPECT_TRUE(tela->DistribuicaoLucros->isHidden());
    }
    kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET DISTRIBUICAOLUCROS = '1' WHERE PK_PREFERENCIA = 1");
    {
        auto tela = Abre(2);
        EXPECT_FALSE(tela->FK_VENDEDOR->isHidden());
        EXPECT_FALSE(tela->FK_VENDEDOR->isEnabled());
        EXPECT_FALSE(tela->DistribuicaoLucros->isHidden());
    }
    auto tela = Abre(0);
    EXPECT_EQ(tela->qMovCtaCorr->FieldByName("DISTRIBUICAOLUCROS")->AsString(), "0");
    EXPECT_TRUE(tela->FK_VENDEDOR->isHidden());
    tela->qMovCtaCorr->Cancel();
}

// A settlement's movement traces back to its title, and a double-click hands
// the title to the receivables screen.
TEST_F(MovCtaCorrScreenTest, SettlementMovementTracesItsTitle)
{
    m_db.Execute({"INSERT INTO FINCREC (PK_CREC, NUMDOCTO, DESCRICAO) VALUES (7, 'NF-7', 'VENDA')",
                  "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, DTRECEBIMENTO) VALUES (11, '2026-03-10')",
                  "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 7, 11)"});
    Movimento(1, 50, 1, "C", 100, "100");
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_ORIGEMDOCID = 11 WHERE PK_MOVCTACORR = 1");
    auto tela = Abre(1);
    TKxDataSet* q = tela->qRastreabilidade;
    ASSERT_TRUE(q->Active());
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("DOCTONUMERO")->AsString().trimmed(), "NF-7");
    TMsgStack pilha;
    const auto anterior = TFormPadraoGeral::PilhaMensagens;
    TFormPadraoGeral::PilhaMensagens = [&pilha] { return &pilha; };
    TKxScriptedMessageSink sink;
    tela->dbgDblClick();
    TFormPadraoGeral::PilhaMensagens = anterior;
    ASSERT_EQ(pilha.Count(), 1);
    EXPECT_EQ(pilha.Addressee(0), "manCRec");
    EXPECT_EQ(pilha.Params(0), QVariantList({QStringLiteral("ConsultaCReceber"), QStringLiteral("7")}));
}

} // namespace movctacorr_screen_test
