// The bank reconciliation wizard offscreen with scripted answers: marking
// limits, the balances against the ledger's own, reconciling and undoing in
// one transaction, and correcting one hand-made movement.
#include "procconciliacao.h"

#include "fintestes.h"
#include "finmovctacorr.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "msgstack.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace conciliacao_screen_test {

using fintestes::Dec;

class ConciliacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        m_db.Execute({fintestes::kContaCaixa});
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        return fintestes::Coluna(C(), sql, params);
    }

    qint64 Movimento(const QDate& data, const char* direcao, const char* valor, int situacao = 1, int origem = 1000,
                     const QDate& conciliacao = QDate())
    {
        const qint64 chave = kxsql::Key(kxsql::Select(C(), "SELECT GEN_ID(FINMOVCTACORR, 1) FROM RDB$DATABASE")[0][0]);
        kxsql::Exec(C(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, FK_INDICE, DESCRICAO, NUMDOCTO, "
                    "DTCONCILIACAO) VALUES (:K, 1, 1, :DATA, CAST(:V AS NUMERIC(18,4)), :D, :S, :O, 0, 1000, 'R$', 'MOV', "
                    ":N, :DC)",
                    {{"K", chave}, {"DATA", data}, {"V", QString::fromLatin1(valor)}, {"D", QString::fromLatin1(direcao)},
                     {"S", situacao}, {"O", origem}, {"N", QString::number(chave)},
                     {"DC", conciliacao.isValid() ? QVariant(conciliacao) : QVariant()}});
        return chave;
    }

    // Many open credits of 1,00 on one day.
    void Muitos(int quantos)
    {
        kxsql::Exec(C(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                        "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, "
                                        "DTMOVTO, VALORMOVTO, TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_TIPODOC, "
                                        "FK_INDICE) VALUES (GEN_ID(FINMOVCTACORR, 1), 1, 1, '2026-03-10', 1, 'C', 1, "
                                        "1000, 1000, 'R$'); I = I + 1; END END")
                             .arg(quantos));
    }

    // The wizard on page 1 for account 1 and the period.
    std::unique_ptr<TprocConciliacao> Abre(const QDate& inicio = QDate(2026, 3, 5),
                                           const QDate& fim = QDate(2026, 3, 31), bool conciliados = true,
                                           bool retroativo = false)
    {
        auto tela = std::make_unique<TprocConciliacao>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->dtInicial->setDate(inicio);
        tela->dtFinal->setDate(fim);
        tela->chkVisualizaMovimentoConciliado->setChecked(conciliados);
        tela->chkVisualizaDataRetroativa->setChecked(retroativo);
        tela->SetConta(1);
        tela->btContinuarClick();
        return tela;
    }

    static void Seleciona(TprocConciliacao* tela, qint64 chave, bool marca = true)
    {
        ASSERT_TRUE(tela->qMovimento->Locate("PK_MOVCTACORR", chave));
        tela->dbg->SetRowSelected(marca);
    }

    static void DataConciliacao(TprocConciliacao* tela, const QDate& data)
    {
        TKxDataSet* f = tela->qValorEsperado;
        if (f->State() == dsBrowse)
            f->Edit();
        f->FieldByName("DTCONCILIACAO")->SetAsDate(data);
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

// "Marcar Todos" changes at most 1000 rows and says so from 1000 rows on; the
// first panel counts the rows with at least three digits.
TEST_F(ConciliacaoTest, MarkingAllStopsAtTheLimit)
{
    const struct {
        int linhas, marcadas;
        bool aviso;
        const char* painel;
    } casos[] = {{0, 0, false, "  000 documento(s) para conciliação"},
                 {7, 7, false, "  007 documento(s) para conciliação"},
                 {999, 999, false, nullptr},
                 {1000, 1000, true, nullptr},
                 {1500, 1000, true, "  1500 documento(s) para conciliação"}};
    int inseridas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        Muitos(c.linhas - inseridas);
        inseridas = c.linhas;
        TKxScriptedMessageSink sink;
        auto tela = Abre();
        if (c.linhas == 0) {
            EXPECT_EQ(sink.Texts(), QStringList({QString::fromUtf8("Não foram encontradas movimentações no período !")}));
        }
        if (c.painel) {
            EXPECT_EQ(tela->Painel[0]->text(), QString::fromUtf8(c.painel));
        }
        sink.Clear();
        tela->btMarcarTodosClick();
        EXPECT_EQ(tela->dbg->SelectedCount(), c.marcadas);
        EXPECT_EQ(sink.Texts().contains(QString::fromUtf8("O limite máximo é de 1000 itens para esta operação!")), c.aviso);
    }
}

// The eight balance fields: the opening balances of the day before the
// period, the reconciled rows listed, and the expected balance.
TEST_F(ConciliacaoTest, BalancesAreTheOpeningBalancesPlusTheReconciledRows)
{
    const qint64 antigo = Movimento(QDate(2026, 3, 1), "C", "100");
    Movimento(QDate(2026, 3, 1), "C", "50", 2, 1000, QDate(2026, 3, 2));
    Movimento(QDate(2026, 3, 10), "C", "30", 2, 1000, QDate(2026, 3, 10));
    Movimento(QDate(2026, 3, 12), "D", "20");
    const QDate vespera(2026, 3, 4);
    const TKxDecimal a = TfinMovCtaCorr::SaldoInicialContas({"1"}, 0, vespera, QDate(2026, 3, 5), QDate(2026, 3, 31), false, C());
    const TKxDecimal b = TfinMovCtaCorr::SaldoInicialContas({"1"}, 1, vespera, QDate(2026, 3, 5), QDate(2026, 3, 31), false, C());
    EXPECT_EQ(fintestes::Txt(a), "150.00");
    EXPECT_EQ(fintestes::Txt(b), "50.00");
    const auto mascara = [](const char* v) { return FormatByMask("###,###,##0.00", Dec(v).ToDouble()); };
    {
        auto tela = Abre();
        tela->qValorEsperado->FieldByName("VALORESPERADO")->SetAsFloat(200);
        tela->AtualizaSaldos();
        EXPECT_EQ(tela->SaldoInicial->Caption(), QString::fromUtf8("Sld.Ab.Não-Conc.em 04/03/2026"));
        EXPECT_EQ(tela->SaldoInicial->text(), mascara("150"));
        EXPECT_EQ(tela->SaldoInicialItensSel->text(), mascara("180"));
        EXPECT_EQ(tela->Diferenca->text(), mascara("-20"));
        EXPECT_EQ(tela->SaldoInicialConc->text(), mascara("50"));
        EXPECT_EQ(tela->SaldoInicialItensSelConc->text(), mascara("80"));
        EXPECT_EQ(tela->DiferencaConc->text(), mascara("-120"));
        EXPECT_EQ(tela->SaldoObter->text(), mascara("200"));
    }
    {
        // Without the reconciled rows listed nothing is added.
        auto tela = Abre(QDate(2026, 3, 5), QDate(2026, 3, 31), false);
        EXPECT_EQ(tela->qMovimento->RecordCount(), 1);
        EXPECT_EQ(tela->SaldoInicialItensSel->text(), tela->SaldoInicial->text());
        EXPECT_EQ(tela->SaldoInicialItensSelConc->text(), tela->SaldoInicialConc->text());
    }
    {
        // Retroactive dates list the older open rows first; the balances stay those of the day before.
        auto tela = Abre(QDate(2026, 3, 5), QDate(2026, 3, 31), true, true);
        tela->qMovimento->First();
        EXPECT_EQ(tela->qMovimento->FieldByName("PK_MOVCTACORR")->AsLargeInt(), antigo);
        EXPECT_EQ(tela->SaldoInicial->text(), mascara("150"));
        EXPECT_EQ(tela->SaldoInicialConc->text(), mascara("50"));
    }
}

TEST_F(ConciliacaoTest, RunningTotalAddsADebitAndUnselectingSubtractsIt)
{
    Movimento(QDate(2026, 3, 10), "C", "30");
    const qint64 debito = Movimento(QDate(2026, 3, 12), "D", "20");
    auto tela = Abre();
    Seleciona(tela.get(), debito);
    EXPECT_EQ(fintestes::Txt(tela->TotalSelecionado()), "20.00");
    EXPECT_EQ(tela->Painel[1]->text(), QString::fromUtf8(" 1 selecionado(s)"));
    Seleciona(tela.get(), debito, false);
    EXPECT_EQ(fintestes::Txt(tela->TotalSelecionado()), "0.00");
}

// The closing date bounds the reconciliation date; only the open rows of the
// selection are reconciled, and undoing takes the reconciled ones back.
TEST_F(ConciliacaoTest, ReconcilingRespectsTheClosingDateAndTheSelection)
{
    const qint64 aberto = Movimento(QDate(2026, 3, 10), "C", "30");
    const qint64 conciliado = Movimento(QDate(2026, 3, 11), "D", "20", 2, 1000, QDate(2026, 3, 11));
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '2026-03-31')");
    auto tela = Abre();
    tela->btMarcarTodosClick();
    DataConciliacao(tela.get(), QDate(2026, 3, 31));
    EXPECT_TRUE(tela->btnConciliar->isEnabled());
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->btnConciliarClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Conciliação fora do Período de Fechamento"));
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K", {{"K", aberto}}), "1");
    }
    DataConciliacao(tela.get(), QDate(2026, 4, 1));
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->btnConciliarClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Conciliação Realizada c/ Sucesso !"));
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || DTCONCILIACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K",
                     {{"K", aberto}}),
              "2/2026-04-01");
    EXPECT_EQ(Coluna("SELECT DTCONCILIACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K", {{"K", conciliado}}),
              "2026-03-11");

    // Only reconciled rows selected: nothing to reconcile.
    Seleciona(tela.get(), conciliado);
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->btnConciliarClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Nenhum ítem selecionado p/ conciliação !"));
    }
    {
        TKxScriptedMessageSink sink{IDYES};
        tela->btnCancelarConciliacaoClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Conciliação Cancelada !"));
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K", {{"K", conciliado}}), "1");
}

// One failure inside a batch leaves every movement of it as it was.
TEST_F(ConciliacaoTest, FailureInsideABatchLeavesNoneReconciled)
{
    Movimento(QDate(2026, 3, 10), "C", "30");
    const qint64 falha = Movimento(QDate(2026, 3, 11), "C", "40");
    Movimento(QDate(2026, 3, 12), "C", "50");
    m_db.Execute({"CREATE EXCEPTION TESTE_CONCILIA 'conciliacao recusada'",
                  QStringLiteral("CREATE TRIGGER TESTE_CONCILIA_FALHA FOR FINMOVCTACORR BEFORE UPDATE AS BEGIN "
                                 "IF (NEW.PK_MOVCTACORR = %1 AND NEW.FK_SITUACAO = 2) THEN EXCEPTION TESTE_CONCILIA; END")
                      .arg(falha)});
    auto tela = Abre();
    tela->btMarcarTodosClick();
    DataConciliacao(tela.get(), QDate(2026, 3, 20));
    TKxScriptedMessageSink sink{IDYES};
    EXPECT_TRUE(fintestes::MensagemDe([&] { tela->btnConciliarClick(); })
                    .startsWith(QString::fromUtf8("-Erro na conciliação do(s) ítem(s) selecionado(s) !\r\n>> ")));
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT FK_SITUACAO) FROM FINMOVCTACORR"), "1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTAOCORRENCIA"), "0");
}

// "Alterar" and "Gravar" touch only hand-made movements with a value, and
// refuse what the movement screen refuses: a reconciled movement or a
// closed period.
TEST_F(ConciliacaoTest, CorrectingOneMovementKeepsTheMovementsOwnRules)
{
    const qint64 baixa = Movimento(QDate(2026, 3, 10), "C", "30", 1, 50);
    const qint64 manual = Movimento(QDate(2026, 3, 11), "C", "40");
    const qint64 conciliado = Movimento(QDate(2026, 3, 12), "C", "50", 2, 1000, QDate(2026, 3, 12));
    auto tela = Abre();
    Seleciona(tela.get(), baixa);
    {
        TKxScriptedMessageSink sink;
        tela->btnNovaBaixaClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Alteração não permitida para este lançamentos gerados\r\n"
                                                      "por processos não manuais em Contas Correntes !"));
    }
    Seleciona(tela.get(), baixa, false);
    Seleciona(tela.get(), manual);
    tela->btnNovaBaixaClick();
    ASSERT_EQ(tela->qMovimento->State(), dsEdit);
    tela->qMovimento->FieldByName("VALORMOVTO")->SetAsBCD(Dec("0"));
    {
        TKxScriptedMessageSink sink;
        tela->btnGravaAlteracaoValorClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Valor inválido p/ gravação do movimento !"));
    }
    tela->qMovimento->FieldByName("VALORMOVTO")->SetAsBCD(Dec("45"));
    tela->btnGravaAlteracaoValorClick();
    EXPECT_EQ(Coluna("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K",
                     {{"K", manual}}),
              "45.00");

    // Reconciled: refused as the movement screen refuses it.
    Seleciona(tela.get(), manual, false);
    Seleciona(tela.get(), conciliado);
    tela->btnNovaBaixaClick();
    tela->qMovimento->FieldByName("VALORMOVTO")->SetAsBCD(Dec("55"));
    EXPECT_TRUE(fintestes::MensagemDe([&] { tela->btnGravaAlteracaoValorClick(); }).startsWith("-"));
    EXPECT_EQ(Coluna("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K",
                     {{"K", conciliado}}),
              "50.00");
    tela->qMovimento->Cancel();

    // A closed period: refused too.
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '2026-03-11')");
    Seleciona(tela.get(), conciliado, false);
    Seleciona(tela.get(), manual);
    tela->btnNovaBaixaClick();
    tela->qMovimento->FieldByName("VALORMOVTO")->SetAsBCD(Dec("60"));
    {
        TKxScriptedMessageSink sink;
        tela->btnGravaAlteracaoValorClick();
        EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("Não é permitido fazer alterações no sistema")));
    }
    EXPECT_EQ(Coluna("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K",
                     {{"K", manual}}),
              "45.00");
}

// The "Cheque/Borderô" column names the movement's own record: a borderô as
// such, any other document as a cheque, nothing without one.
TEST_F(ConciliacaoTest, ChequeColumnNamesTheMovementsOwnRecord)
{
    const qint64 cheque = Movimento(QDate(2026, 3, 10), "D", "30");
    const qint64 bordero = Movimento(QDate(2026, 3, 10), "D", "40");
    const qint64 nenhum = Movimento(QDate(2026, 3, 10), "D", "50");
    kxsql::Exec(C(), "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_TIPODOC, FK_MOVCTACORR) VALUES (1, '000123', 35, :M)",
                {{"M", cheque}});
    kxsql::Exec(C(), "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_TIPODOC, FK_MOVCTACORR) VALUES (2, '77', 125, :M)",
                {{"M", bordero}});
    EXPECT_EQ(TprocConciliacao::ChequeBordero(cheque), "CHQ: 000123");
    EXPECT_EQ(TprocConciliacao::ChequeBordero(bordero), "BOR: 77");
    EXPECT_EQ(TprocConciliacao::ChequeBordero(nenhum), "");
}

// A double-click hands the row's movement to the movement screen, and
// "Criar lançamento" asks it for a new one.
TEST_F(ConciliacaoTest, MovementScreenIsAskedForTheRowOrForANewMovement)
{
    Movimento(QDate(2026, 3, 10), "C", "30");
    const qint64 segundo = Movimento(QDate(2026, 3, 11), "C", "40");
    auto tela = Abre();
    TMsgStack pilha;
    const auto anterior = TFormPadraoGeral::PilhaMensagens;
    TFormPadraoGeral::PilhaMensagens = [&pilha] { return &pilha; };
    ASSERT_TRUE(tela->qMovimento->Locate("PK_MOVCTACORR", segundo));
    tela->dbgDblClick();
    tela->btnNovoClick();
    TFormPadraoGeral::PilhaMensagens = anterior;
    ASSERT_EQ(pilha.Count(), 2);
    EXPECT_EQ(pilha.Addressee(0), "manMovCtaCorr");
    EXPECT_EQ(pilha.Params(0), QVariantList({QStringLiteral("CONSULTAMOVCTACORR"), QString::number(segundo)}));
    EXPECT_EQ(pilha.Params(1), QVariantList({QStringLiteral("CONSULTAMOVCTACORR"), QStringLiteral("0")}));
}

} // namespace conciliacao_screen_test
