// The recorder of cheques, borderôs and payment batches: the document row, its
// links to the write-offs it pays, their completion, the account movement and
// its apportionment to the cent, all inside the caller's transaction.
#include "cpag_fixture.h"
#include "fincheque.h"
#include "fincpagdocbaixa.h"

#include "estacoesservidor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace cpagtest;

class FinChequeTest : public CPagTest {
protected:
    // A write-off paid by cheque (20) or borderô (125), posted as waiting for
    // its document, as the payables screen leaves it.
    qint64 Aguardando(qint64 titulo, int forma, const char* valor, QDate pagamento = QDate(2026, 3, 10))
    {
        auto t = Carrega(titulo);
        TKxTransacao tx(C());
        TfinCPagDocBaixa* baixa = t->DocBaixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(forma);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(pagamento);
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(valor));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
        const qint64 chave = ds->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt();
        t->EfetuaBaixa(true);
        tx.Commit();
        return chave;
    }

    void Documento(TFinCheque& doc, const char* valor, const char* numero = "")
    {
        doc.ContaCorrente = 1;
        doc.ValorCheque = Dec(valor);
        doc.Favorecido = QStringLiteral("FORNECEDOR TESTE");
        doc.NumCheque = QString::fromLatin1(numero);
        doc.DtEmissao = QDate(2026, 3, 12);
        doc.CliFor = 200;
    }

    // Runs the recording in a transaction of its own, as the callers do.
    QString Grava(const std::function<void()>& grava)
    {
        TKxTransacao tx(C());
        try {
            grava();
            tx.Commit();
            return QString();
        } catch (const EKxError& e) {
            tx.Rollback();
            return e.Message();
        }
    }

    QString SituacaoBaixa(qint64 baixa)
    {
        return Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :B", {{"B", baixa}});
    }

    // The apportionment of the document's movement, in row order.
    QString Rateios(qint64 cheque)
    {
        return Coluna("SELECT LIST(V, ' ') FROM (SELECT CAST(R.VALORRATEIO AS NUMERIC(18,2)) V "
                      "FROM FINMOVCTACORRAPROPRATEIO R JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR "
                      "WHERE M.FK_ORIGEMDOC = 110 AND M.FK_ORIGEMDOCID = :K ORDER BY R.PK_MOVCTACORRAPROPRATEIO)",
                      {{"K", cheque}});
    }
};

// Each entry point fixes the type stored, and a failure of the row's insert
// names the document by that type.
TEST_F(FinChequeTest, EntryPointsStoreTheirTypeAndNameItInErrors)
{
    struct Caso {
        const char* nome;
        std::function<qint64(TFinCheque&)> grava;
        const char* tipo;
        const char* palavra;
    };
    const Caso casos[] = {
        {"cheque", [](TFinCheque& d) { return d.GravaCheque(5); }, "20", "Cheque"},
        {"borderô", [](TFinCheque& d) { return d.GravaBordero(5, "B-1"); }, "125", "Borderô"},
        {"lote padrão", [](TFinCheque& d) { return d.GravaLote(5, 0); }, "127", "Lote Pagto."},
        {"lote de tipo próprio", [](TFinCheque& d) { return d.GravaLote(5, 130); }, "130", "Documento"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        kxsql::Exec(C(), "DELETE FROM FINCHEQUE");
        TFinDocLote doc;
        Documento(doc, "10.00", "7");
        qint64 chave = 0;
        EXPECT_EQ(Grava([&] { chave = caso.grava(doc); }), "");
        EXPECT_EQ(chave, doc.PkCheque);
        EXPECT_EQ(Coluna("SELECT FK_TIPODOC FROM FINCHEQUE"), caso.tipo);

        doc.NumCheque = QStringLiteral("8");
        doc.Favorecido = QString(200, QLatin1Char('X'));
        const QString erro = Grava([&] { caso.grava(doc); });
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-Erro na gravação do ") + QString::fromUtf8(caso.palavra) +
                                    "\r\n>> "))
            << erro.toStdString();
    }
}

// A cheque of an existing movement writes its row and the account's counter
// only; a borderô links and completes whatever movement key it gets.
TEST_F(FinChequeTest, MovementKeyStopsACheckButNotABordero)
{
    NovoTitulo(Titulo{});
    const qint64 baixa = Aguardando(1, 20, "100.00");
    TFinCheque cheque;
    Documento(cheque, "100.00", "000123");
    cheque.AdicionaBaixa(baixa);
    cheque.AdicionaBaixa(0);
    EXPECT_EQ(cheque.QtdBaixas(), 1);
    ASSERT_EQ(Grava([&] { cheque.GravaCheque(77); }), "");
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || FK_MOVCTACORR FROM FINCHEQUE"), "000123/77");
    EXPECT_EQ(Coluna("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1"), "123");
    EXPECT_EQ(cheque.ProximoCheque(1), 124);
    EXPECT_EQ(Conta("FINCPAGCHEQUELINK"), 0);
    EXPECT_EQ(SituacaoBaixa(baixa), "20");
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);

    Titulo t2;
    t2.chave = 2;
    NovoTitulo(t2);
    const qint64 baixaBordero = Aguardando(2, 125, "100.00");
    EXPECT_EQ(SituacaoBaixa(baixaBordero), "22");
    TFinBordero bordero;
    Documento(bordero, "100.00");
    bordero.AdicionaBaixa(baixaBordero);
    ASSERT_EQ(Grava([&] { bordero.GravaBordero(77, "15"); }), "");
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE FROM FINCHEQUE WHERE FK_TIPODOC = 125"), "15");
    EXPECT_EQ(Conta("FINCPAGCHEQUELINK"), 1);
    EXPECT_EQ(SituacaoBaixa(baixaBordero), "10");
    EXPECT_EQ(bordero.Titulos, "2,");
    // The borderô type moves no account in the shipped table.
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
}

// The movement of a document whose type moves the account: origin 110, the
// index the row got, and the date the row got, the server's when none given.
TEST_F(FinChequeTest, MovementTakesTheRowsIndexAndDate)
{
    TipoDoc(127, true);
    TFinDocLote lote;
    Documento(lote, "80.00", "PAGFOR 9");
    lote.DtEmissao = QDate();
    ASSERT_EQ(Grava([&] { lote.GravaLote(0); }), "");
    EXPECT_EQ(lote.Indice, "R$");
    const QString hoje = Coluna("SELECT CURRENT_DATE FROM RDB$DATABASE");
    EXPECT_EQ(Coluna("SELECT FK_INDICE || '/' || DTEMISSAO FROM FINCHEQUE"), "R$/" + hoje);
    EXPECT_EQ(Coluna("SELECT FK_INDICE || '/' || DTMOVTO || '/' || FK_ORIGEMDOC || '/' || TIPOMOVTO || '/' || "
                     "CAST(VALORMOVTO AS NUMERIC(18,2)) || '/' || DESCRICAO || '/' || FK_SITUACAO FROM FINMOVCTACORR "
                     "WHERE FK_ORIGEMDOCID = :K",
                     {{"K", lote.PkCheque}}),
              "R$/" + hoje + "/110/D/80.00/DOC PAGFOR 9/1");
}

// Two write-offs of 100,00 and 50,00 on titles apportioned 60/40: each row in
// cents, the last taking what is left; a title of value 0 gives its rows
// nothing and divides by nothing.
TEST_F(FinChequeTest, ApportionmentFollowsTheTitlesToTheCent)
{
    struct Caso {
        const char* nome;
        const char* parcela2;
        const char* rateios;
    };
    const Caso casos[] = {
        {"títulos 60/40", "100.00", "60.00 40.00 30.00 20.00"},
        {"título de valor 0", "0", "60.00 40.00 0.00 50.00"},
    };
    TipoDoc(125, true);
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Titulo t1, t2;
        t1.chave = ++chave;
        t2.chave = ++chave;
        NovoTitulo(t1);
        NovoTitulo(t2);
        for (qint64 t : {t1.chave, t2.chave}) {
            NovoRateio(t, 1, 1, "60.00");
            NovoRateio(t, 2, 1, "40.00");
        }
        const qint64 b1 = Aguardando(t1.chave, 125, "100.00");
        const qint64 b2 = Aguardando(t2.chave, 125, "50.00");
        kxsql::Exec(C(), "UPDATE FINCPAG SET VALORPARCELA = CAST(:V AS NUMERIC(18,4)) WHERE PK_CPAG = :K",
                    {{"V", caso.parcela2}, {"K", t2.chave}});
        TFinBordero bordero;
        Documento(bordero, "150.00");
        bordero.AdicionaBaixa(b1);
        bordero.AdicionaBaixa(b2);
        const QString numero = QString::number(chave);
        ASSERT_EQ(Grava([&] { bordero.GravaBordero(0, numero); }), "");
        EXPECT_EQ(Rateios(bordero.PkCheque), caso.rateios);
        EXPECT_EQ(Coluna("SELECT DESCRICAO || '/' || CAST(VALORMOVTO AS NUMERIC(18,2)) FROM FINMOVCTACORR "
                         "WHERE FK_ORIGEMDOC = 110 AND FK_ORIGEMDOCID = :K",
                         {{"K", bordero.PkCheque}}),
                  "BORDERO " + numero + "/150.00");
        EXPECT_EQ(bordero.Titulos, QStringLiteral("%1,%2,").arg(t1.chave).arg(t2.chave));
    }
}

// A failure at the second write-off leaves nothing once the caller rolls back.
TEST_F(FinChequeTest, FailureAtSecondWriteOffLeavesNothing)
{
    TipoDoc(125, true);
    NovoTitulo(Titulo{});
    NovoRateio(1, 1, 1, "100.00");
    const qint64 b1 = Aguardando(1, 125, "100.00");
    // A write-off with no link to its title.
    kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
                     "VALORDOCTOPAG) VALUES (900, 125, 22, '2026-03-10', 10)");
    const int movimentos = Conta("FINMOVCTACORR");
    TFinBordero bordero;
    Documento(bordero, "110.00");
    bordero.AdicionaBaixa(b1);
    bordero.AdicionaBaixa(900);
    EXPECT_EQ(Grava([&] { bordero.GravaBordero(0, "16"); }),
              QString::fromUtf8("-Não foi encontrado o link entre o documento (900) de baixa e seu Titulo. "
                                "(TFinCheque.InsertCheque)"));
    EXPECT_EQ(Conta("FINCHEQUE"), 0);
    EXPECT_EQ(Conta("FINCPAGCHEQUELINK"), 0);
    EXPECT_EQ(SituacaoBaixa(b1), "22");
    EXPECT_EQ(Conta("FINMOVCTACORR"), movimentos);
    EXPECT_EQ(Conta("FINMOVCTACORRAPROPRATEIO"), 0);
}

// A cancelled cheque is not found; a newer valid one of the same write-off is.
TEST_F(FinChequeTest, LookupsSkipCancelledCheques)
{
    NovoTitulo(Titulo{});
    const qint64 baixa = Aguardando(1, 20, "100.00");
    TFinCheque primeiro;
    Documento(primeiro, "100.00", "10");
    primeiro.AdicionaBaixa(baixa);
    ASSERT_EQ(Grava([&] { primeiro.GravaCheque(0); }), "");
    kxsql::Exec(C(), "UPDATE FINCHEQUE SET SITUACAOCHEQUE = 3 WHERE PK_CHEQUE = :K", {{"K", primeiro.PkCheque}});

    TFinCheque consulta;
    EXPECT_FALSE(consulta.LocalizaPorBaixa(baixa));
    EXPECT_FALSE(consulta.LocalizaPorPk(primeiro.PkCheque));
    EXPECT_EQ(consulta.PkCheque, 0);

    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 20 WHERE PK_CPAGDOCBAIXA = :B", {{"B", baixa}});
    TFinCheque segundo;
    Documento(segundo, "100.00", "11");
    segundo.AdicionaBaixa(baixa);
    ASSERT_EQ(Grava([&] { segundo.GravaCheque(1); }), "");
    kxsql::Exec(C(), "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (:C, :B)",
                {{"C", segundo.PkCheque}, {"B", baixa}});
    EXPECT_TRUE(consulta.LocalizaPorBaixa(baixa));
    EXPECT_EQ(consulta.PkCheque, segundo.PkCheque);
    EXPECT_EQ(consulta.NumCheque, "11");
    EXPECT_EQ(consulta.SituacaoCheque, 1);
    EXPECT_TRUE(consulta.LocalizaPorPk(segundo.PkCheque));
    EXPECT_TRUE(consulta.Localiza(" 11 ", 20));
    EXPECT_FALSE(consulta.LocalizaBordero("11"));
}

// Cheque numbers: one that is not an integer leaves the counter alone, an
// empty or odd counter proposes 1, a number issued and not cancelled is
// refused with nothing written, a cancelled one may be issued again, and a
// number with a quote is stored as typed.
TEST_F(FinChequeTest, ChequeNumbersAndTheAccountCounter)
{
    TFinCheque doc;
    EXPECT_EQ(doc.ProximoCheque(1), 1);
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET ULTIMOCHEQUE = 'X9' WHERE PK_CONTACORRENTE = 1");
    EXPECT_EQ(doc.ProximoCheque(1), 1);
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET ULTIMOCHEQUE = '50' WHERE PK_CONTACORRENTE = 1");

    Documento(doc, "10.00", "D'AVILA 1");
    ASSERT_EQ(Grava([&] { doc.GravaCheque(1); }), "");
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE FROM FINCHEQUE"), "D'AVILA 1");
    EXPECT_EQ(doc.ProximoCheque(1), 51);

    Documento(doc, "10.00", "124");
    ASSERT_EQ(Grava([&] { doc.GravaCheque(1); }), "");
    EXPECT_EQ(Grava([&] { doc.GravaCheque(1); }), QString::fromUtf8("-Cheque nº 124 já emitido nesta conta!"));
    EXPECT_EQ(Conta("FINCHEQUE"), 2);
    kxsql::Exec(C(), "UPDATE FINCHEQUE SET SITUACAOCHEQUE = 3 WHERE NUMCHEQUE = '124'");
    EXPECT_EQ(Grava([&] { doc.GravaCheque(1); }), "");
    EXPECT_EQ(Conta("FINCHEQUE"), 3);
}

// Two workstations record cheque 124 on one account at once: one records,
// the other waits on the account and is refused, writing nothing.
TEST(FinChequeServidor, TwoWorkstationsOneChequeNumberOneIsRefused)
{
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("fincheque"));
    estacoes.Executa({fintestes::kContaCaixa});
    const auto prepara = [](TFinCheque& doc) {
        doc.ContaCorrente = 1;
        doc.ValorCheque = Dec("10.00");
        doc.NumCheque = QStringLiteral("124");
        doc.DtEmissao = QDate(2026, 3, 12);
    };
    TFinCheque primeiro(estacoes.Primeira());
    TFinCheque segundo(estacoes.Segunda());
    prepara(primeiro);
    prepara(segundo);

    estacoes.Primeira()->StartTransaction();
    primeiro.GravaCheque(1);
    std::atomic<bool> terminou{false};
    QString erro = QStringLiteral("<sem exceção>");
    std::thread outra([&] {
        estacoes.Segunda()->StartTransaction();
        try {
            segundo.GravaCheque(1);
            estacoes.Segunda()->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
            estacoes.Segunda()->Rollback();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second workstation did not wait for the account";
    estacoes.Primeira()->Commit();
    outra.join();
    EXPECT_EQ(erro, QString::fromUtf8("-Cheque nº 124 já emitido nesta conta!"));
    EXPECT_EQ(estacoes.Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "1");
    EXPECT_EQ(estacoes.Coluna("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1"), "124");
}

} // namespace
