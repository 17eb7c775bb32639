// The transfer screen offscreen with scripted answers: the save checks and
// apportionments, the transfer saved whole with its two movements or not at
// all, cancelling, and reconciling against the closing date.
#include "mantransferectacorr.h"

#include "dmfinmovctacorr.h"
#include "finmovctacorr.h"
#include "fintestes.h"
#include "formlauncher.h"
#include "frmdataretorno.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "manapropfinanrateio.h"
#include "testdatabase.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace transferectacorr_screen_test {

using fintestes::Dec;

// Accounts 1 and 2 of company 1; appropriations 10 and 11.
class TransfereCtaCorrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        m_db.Execute({fintestes::kContaCaixa,
                      "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                      "VALUES (2, 1, '9876-0', 'BANCO')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'T', 'TRANSF', 'D')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'T2', 'TRANSF2', 'C')"});
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        return fintestes::Coluna(C(), sql, params);
    }

    std::unique_ptr<TmanTransfereCtaCorr> Abre(qint64 chave)
    {
        auto tela = std::make_unique<TmanTransfereCtaCorr>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->PopMessage(TMsgObject(), {QStringLiteral("ConsultaTransCta"), chave});
        return tela;
    }

    // A new transfer typed on the screen, with the preference's default
    // appropriation on both sides; not saved yet.
    std::unique_ptr<TmanTransfereCtaCorr> Digita(const QString& numero, int origem, int destino, const char* valor)
    {
        kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET FK_APROPFINANTRANSF = 10 WHERE PK_PREFERENCIA = 1");
        auto tela = Abre(-1);
        tela->ClicaNavegador(tela->actNovo);
        TKxDataSet* q = tela->qTransCta;
        q->FieldByName("NUMDOCTO")->SetAsString(numero);
        q->FieldByName("FK_CONTACORRENTEORIG")->SetAsInteger(origem);
        q->FieldByName("FK_CONTACORRENTEDEST")->SetAsInteger(destino);
        q->FieldByName("DATATRANSF")->SetAsDate(QDate(2026, 3, 10));
        q->FieldByName("HISTORICOORIG")->SetAsString("SAIDA");
        q->FieldByName("HISTORICODEST")->SetAsString("ENTRADA");
        q->FieldByName("VALORTRANSF")->SetAsBCD(Dec(valor));
        tela->ValorTransfExit();
        return tela;
    }

    // A transfer saved through the screen; its key.
    qint64 Salva(const QString& numero, const char* valor = "150")
    {
        auto tela = Digita(numero, 1, 2, valor);
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actGravar);
        EXPECT_EQ(sink.Count(), 0) << sink.Texts().join("|").toStdString();
        return tela->Chave().toLongLong();
    }

    static QStringList Rateio(TmanApropFinanRateio* frame)
    {
        QStringList linhas;
        TKxDataSet* q = frame->qApropRateio;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName("FK_APROPFINAN")->AsString() + "/" + q->FieldByName("TIPOMOVTO")->AsString() + "/" +
                          fintestes::Txt(q->FieldByName("VALORRATEIO")->AsBCD());
        return linhas;
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

// The default appropriation gives one row per side, rewritten with the value;
// saving writes the transfer, both apportionments and both movements, and a
// number with a quote in it is no trouble.
TEST_F(TransfereCtaCorrTest, SavingWritesTheTransferWithItsApportionmentAndBothMovements)
{
    auto tela = Digita("NF'12", 1, 2, "150");
    EXPECT_EQ(Rateio(tela->fraRateioOrig), QStringList({"10/D/150.00"}));
    EXPECT_EQ(Rateio(tela->fraRateioDest), QStringList({"10/C/150.00"}));
    tela->qTransCta->FieldByName("VALORTRANSF")->SetAsBCD(Dec("200"));
    tela->ValorTransfExit();
    EXPECT_EQ(Rateio(tela->fraRateioOrig), QStringList({"10/D/200.00"}));
    EXPECT_EQ(Rateio(tela->fraRateioDest), QStringList({"10/C/200.00"}));

    TKxScriptedMessageSink sink;
    tela->ClicaNavegador(tela->actGravar);
    ASSERT_EQ(sink.Count(), 0) << sink.Texts().join("|").toStdString();
    const qint64 chave = tela->Chave().toLongLong();
    EXPECT_EQ(Coluna("SELECT NUMDOCTO || '/' || FK_SITUACAO FROM FINTRANSCTA WHERE PK_TRANSCTA = :K", {{"K", chave}}),
              "NF'12/1");
    EXPECT_EQ(Coluna("SELECT LIST(TIPOMOVTO || ':' || CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') FROM "
                     "(SELECT * FROM FINTRANSCTAAPROPRATEIO WHERE FK_TRANSCTA = :K ORDER BY TIPOMOVTO)",
                     {{"K", chave}}),
              "C:200.00 D:200.00");
    EXPECT_EQ(Coluna("SELECT LIST(TIPOMOVTO || FK_CONTACORRENTE || ':' || DESCRICAO || ':' || FK_TIPODOC || ':' || "
                     "(SELECT COUNT(*) FROM FINMOVCTACORRAPROPRATEIO r WHERE r.FK_MOVCTACORR = m.PK_MOVCTACORR), ' ') "
                     "FROM (SELECT * FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 85 AND FK_ORIGEMDOCID = :K "
                     "ORDER BY TIPOMOVTO) m",
                     {{"K", chave}}),
              "C2:ENTRADA:500:1 D1:SAIDA:500:1");
    EXPECT_TRUE(tela->btnConciliacao->isEnabled());
}

// The save checks in their order: the number before the accounts, and the
// number only among the company's own transfers.
TEST_F(TransfereCtaCorrTest, SaveChecksNumberThenAccounts)
{
    kxsql::Exec(C(), "INSERT INTO FINTRANSCTA (PK_TRANSCTA, FK_CONTACORRENTEORIG, FK_CONTACORRENTEDEST, DATATRANSF, "
                     "NUMDOCTO, VALORTRANSF, FK_EMPRESAS, FK_INDICE, FK_SITUACAO) VALUES "
                     "(GEN_ID(FINTRANSCTA, 1), 1, 2, '2026-03-01', 'USADO', 10, 1, 'R$', 1)");
    kxsql::Exec(C(), "INSERT INTO FINTRANSCTA (PK_TRANSCTA, FK_CONTACORRENTEORIG, FK_CONTACORRENTEDEST, DATATRANSF, "
                     "NUMDOCTO, VALORTRANSF, FK_EMPRESAS, FK_INDICE, FK_SITUACAO) VALUES "
                     "(GEN_ID(FINTRANSCTA, 1), 1, 2, '2026-03-01', 'OUTRA', 10, 2, 'R$', 1)");
    const struct {
        const char* numero;
        int destino;
        const char* recusa;
    } casos[] = {
        {"NOVO", 1, "\"Conta Corrente Destino\" não pode ser igual \"Conta Corrente Origem\" !"},
        {"USADO", 1, "Documento já Cadastrado"},
        {"USADO", 2, "Documento já Cadastrado"},
        {"OUTRA", 2, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.numero << "/" << c.destino);
        auto tela = Digita(c.numero, 1, c.destino, "150");
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actGravar);
        const QString numero = QString::fromLatin1(c.numero);
        if (!c.recusa) {
            EXPECT_EQ(sink.Count(), 0) << sink.Texts().join("|").toStdString();
            EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINTRANSCTA WHERE NUMDOCTO = :N", {{"N", numero}}), "2");
            continue;
        }
        ASSERT_GE(sink.Count(), 1);
        EXPECT_TRUE(sink.Asked().first().Text.startsWith(QString::fromUtf8(c.recusa)))
            << sink.Asked().first().Text.toStdString();
        EXPECT_EQ(tela->qTransCta->State(), dsInsert);
        tela->qTransCta->Cancel();
    }
}

TEST_F(TransfereCtaCorrTest, ApportionmentShortOrOverIsRefused)
{
    const struct {
        const char* rateio;
        const char* inicio;
    } casos[] = {{"149.99", "\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: 0,01"},
                 {"150.01", "Rateio não permitido !\r\n"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rateio);
        auto tela = Digita("R1", 1, 2, "150");
        TKxDataSet* linhas = tela->fraRateioDest->qApropRateio;
        const auto checagem = linhas->BeforePost;
        linhas->BeforePost = nullptr;
        linhas->First();
        linhas->Edit();
        linhas->FieldByName("VALORRATEIO")->SetAsBCD(Dec(c.rateio));
        linhas->Post();
        linhas->BeforePost = checagem;
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(tela->ValidaRateios());
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8(c.inicio))) << sink.Last().Text.toStdString();
        tela->ClicaNavegador(tela->actGravar);
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINTRANSCTA"), "0");
        tela->qTransCta->Cancel();
    }
}

// Without a default appropriation, the one typed on the origin is copied to
// the empty destination as a credit.
TEST_F(TransfereCtaCorrTest, SingleOriginRowIsCopiedToAnEmptyDestination)
{
    auto tela = Abre(-1);
    tela->ClicaNavegador(tela->actNovo);
    tela->qTransCta->FieldByName("VALORTRANSF")->SetAsBCD(Dec("80"));
    tela->ValorTransfExit();
    EXPECT_TRUE(Rateio(tela->fraRateioOrig).isEmpty());
    {
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(tela->ValidaRateios());
        EXPECT_EQ(sink.Last().Text,
                  QString::fromUtf8("Obrigatório informar pelos menos um \"Rateio de Apropriação\" [CONTA ORIGEM] !"));
    }
    tela->FK_ApropFinanOrig->OnEnter(tela->FK_ApropFinanOrig);
    tela->fraRateioOrig->qApropRateio->FieldByName("FK_APROPFINAN")->SetAsInteger(11);
    tela->CopiaRateio();
    EXPECT_EQ(Rateio(tela->fraRateioOrig), QStringList({"11/D/80.00"}));
    EXPECT_EQ(Rateio(tela->fraRateioDest), QStringList({"11/C/80.00"}));
    tela->qTransCta->Cancel();
}

// A saved transfer is never edited; cancelling reverses both movements and
// keeps the row, and a transfer already reconciled through one of its
// movements cannot be cancelled.
TEST_F(TransfereCtaCorrTest, EditingIsRefusedAndCancellingReversesBothMovements)
{
    const qint64 chave = Salva("C1");
    auto tela = Abre(chave);
    {
        TKxScriptedMessageSink sink;
        tela->ClicaNavegador(tela->actEditar);
        EXPECT_EQ(sink.Last().Text,
                  QString::fromUtf8("-Alteração não permitida !\r\nTransferência em Situação de: \"NORMAL\""));
        EXPECT_NE(tela->qTransCta->State(), dsEdit);
    }
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->ClicaNavegador(tela->actDeletar);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Cancelamento de Transferência Realizado.\r\n"
                                                      "Movimentação Estornada em Contas Correntes !"));
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINTRANSCTA WHERE PK_TRANSCTA = :K", {{"K", chave}}), "3");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 85 AND FK_ORIGEMDOCID = :K",
                     {{"K", chave}}),
              "4,4");
    EXPECT_FALSE(tela->btnConciliacao->isEnabled());

    const qint64 outra = Salva("C2");
    auto movimento = TEntidadeCustom::Create<TfinMovCtaCorr>();
    ASSERT_TRUE(movimento->Load(kxsql::Key(kxsql::Select(C(), "SELECT MIN(PK_MOVCTACORR) FROM FINMOVCTACORR WHERE "
                                                              "FK_ORIGEMDOC = 85 AND FK_ORIGEMDOCID = :K",
                                                         {{"K", outra}})[0][0])));
    movimento->Concilia(QDate(2026, 3, 11));
    auto tela2 = Abre(outra);
    TKxScriptedMessageSink sink{IDYES};
    tela2->ClicaNavegador(tela2->actDeletar);
    EXPECT_TRUE(sink.Texts().first().startsWith(QString::fromUtf8("-Cancelamento não permitido !")))
        << sink.Texts().join("|").toStdString();
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINTRANSCTA WHERE PK_TRANSCTA = :K", {{"K", outra}}), "2");
}

TEST_F(TransfereCtaCorrTest, ReconcilingRespectsTheClosingDate)
{
    const qint64 chave = Salva("Q1");
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '2026-03-31')");
    auto tela = Abre(chave);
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
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINTRANSCTA WHERE PK_TRANSCTA = :K", {{"K", chave}}), "1");
    }
    escolhida = QDate(2026, 4, 1);
    TKxScriptedMessageSink sink{IDYES};
    tela->btnConciliacaoClick();
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Transferência Conciliada c/ Sucesso!"));
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINTRANSCTA WHERE PK_TRANSCTA = :K", {{"K", chave}}), "2");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO || '/' || DTCONCILIACAO) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 85 "
                     "AND FK_ORIGEMDOCID = :K",
                     {{"K", chave}}),
              "2/2026-04-01,2/2026-04-01");
    EXPECT_FALSE(tela->btnConciliacao->isEnabled());
}

// The transfer and its movements are one save: the credit failing leaves
// neither the transfer, its apportionment nor the debit.
TEST_F(TransfereCtaCorrTest, MovementFailingOnSaveLeavesNoTransfer)
{
    m_db.Execute({"CREATE EXCEPTION TESTE_CREDITO 'credito recusado'",
                  "CREATE TRIGGER TESTE_CREDITO_FALHA FOR FINMOVCTACORR BEFORE INSERT AS "
                  "BEGIN IF (NEW.TIPOMOVTO = 'C') THEN EXCEPTION TESTE_CREDITO; END"});
    auto tela = Digita("F1", 1, 2, "150");
    TKxScriptedMessageSink sink;
    tela->ClicaNavegador(tela->actGravar);
    ASSERT_GE(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("Erro na Transferência entre Contas Correntes ! \r\n>> ")))
        << sink.Last().Text.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINTRANSCTA"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINTRANSCTAAPROPRATEIO"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR"), "0");
    EXPECT_FALSE(tela->qTransCta->Connection() && tela->qTransCta->Connection()->InTransaction());
}

} // namespace transferectacorr_screen_test
