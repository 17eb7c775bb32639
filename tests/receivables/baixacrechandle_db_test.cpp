// One receipt posted or cancelled through the receivables handle: the posting
// with what the caller adds in its transaction, the offset of a compensation,
// and which receipt may still be cancelled.
#include "crec_fixture.h"
#include "baixacrechandle.h"
#include "fincrecdocbaixa.h"

namespace {

using namespace crectest;

class BaixaHandleTest : public CRecTest {
protected:
    // The receipt typed on the title's entity as the settlement screen leaves it.
    void Digita(TfinCRec* titulo, const char* valor, const char* outrasDeducoes = "0")
    {
        TfinCRecDocBaixa* baixa = titulo->Baixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("FK_USUARIOS")->SetAsInteger(1);
        ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec(valor));
        ds->FieldByName("VALOROUTRASDEDUC")->SetAsBCD(Dec(outrasDeducoes));
    }

    QString Estado(qint64 titulo = 1) const
    {
        return Coluna("SELECT CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCREC "
                      "WHERE PK_CREC = :K",
                      {{"K", titulo}});
    }

    QString Fotografia() const
    {
        return Estado() + "|" + Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA") + "|" +
               Coluna("SELECT COUNT(*) FROM FINMOVCTACORR") + "|" + Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA") +
               "|" + Coluna("SELECT COUNT(*) FROM INTEGRACAO");
    }
};

TEST_F(BaixaHandleTest, PostsWithTheCallersWritesInOneTransaction)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Digita(titulo.get(), "100.00", "30.00");
    QList<qint64> compensados;
    QList<qint64> registrados;
    const bool baixou = TBaixaCRecHandle::Efetua(
        titulo.get(), {{7, Dec("20.00")}, {8, Dec("10.00")}},
        [&](const TCompensacaoCRec& c) {
            EXPECT_TRUE(C()->InTransaction());
            compensados << c.TituloPagar;
        },
        [&](qint64 origem, qint64 chave, bool estorno) {
            EXPECT_FALSE(estorno);
            registrados << chave;
        });
    EXPECT_TRUE(baixou);
    EXPECT_EQ(compensados, (QList<qint64>{7, 8}));
    EXPECT_EQ(registrados, QList<qint64>{1});
    EXPECT_EQ(Estado(), "100.00/10");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(BaixaHandleTest, AFailingCompensationRollsTheReceiptBack)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Digita(titulo.get(), "100.00", "50.00");
    const QString antes = Fotografia();
    int chamadas = 0;
    const QString erro = MensagemDe([&] {
        TBaixaCRecHandle::Efetua(titulo.get(), {{7, Dec("25.00")}, {8, Dec("25.00")}},
                                 [&](const TCompensacaoCRec& c) {
                                     // The first payable was written off when the second fails.
                                     kxsql::Exec(C(), "INSERT INTO INTEGRACAO (PK_INTEGRACAO, TIPO, CONTEUDO) "
                                                      "VALUES (:K, '9', 'x')",
                                                 {{"K", ++chamadas}});
                                     if (chamadas == 2)
                                         throw EKxError("-Título a pagar alterado por outra estação!");
                                 });
    });
    EXPECT_EQ(erro, QString::fromUtf8("-Título a pagar alterado por outra estação!"));
    EXPECT_EQ(Fotografia(), antes);
    // The title in memory is as before the try, so a second try posts it once.
    EXPECT_TRUE(titulo->SaldoAReceber() == Dec("100.00"));
}

TEST_F(BaixaHandleTest, CompensationOffsetIsWhatTheReceiptStillHas)
{
    struct Caso {
        const char* recebido;
        const char* deducoes;
        const char* saldo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"100.00", "0", "30.00", "30.00"},     // the payable's balance
        {"100.00", "80.00", "30.00", "20.00"}, // what the receipt has left
        {"100.00", "100.00", "30.00", "0.00"}, // nothing left
        {"100.00", "120.00", "30.00", "-20.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.deducoes);
        EXPECT_EQ(TBaixaCRecHandle::ValorCompensacao(Dec(c.recebido), Dec(c.deducoes), Dec(c.saldo)),
                  Dec(c.esperado));
    }
    // A non-positive offset never reaches the payables.
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Digita(titulo.get(), "100.00");
    EXPECT_EQ(MensagemDe([&] {
                  TBaixaCRecHandle::Efetua(titulo.get(), {{7, Dec("0")}}, [](const TCompensacaoCRec&) {});
              }).left(30),
              QString::fromUtf8("-Valor de compensação inválido"));
    EXPECT_EQ(Estado(), "0.00/1");
}

// Cancelling follows the receipt chosen: a receipt whose own movement is
// reconciled cannot be cancelled even when another receipt of the title can.
TEST_F(BaixaHandleTest, CancellingFollowsTheChosenReceiptsOwnMovement)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Digita(titulo.get(), "40.00");
    ASSERT_TRUE(TBaixaCRecHandle::Efetua(titulo.get()));
    const qint64 primeira = titulo->Baixa()->DataSet()->FieldByName("PK_CRECDOCBAIXA")->AsLargeInt();
    titulo = Carrega(1);
    Digita(titulo.get(), "30.00");
    ASSERT_TRUE(TBaixaCRecHandle::Efetua(titulo.get()));
    const qint64 segunda = titulo->Baixa()->DataSet()->FieldByName("PK_CRECDOCBAIXA")->AsLargeInt();
    ASSERT_NE(primeira, segunda);
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_SITUACAO = 2, CONCILIADO = '1', DTCONCILIACAO = '2026-03-10' "
                     "WHERE FK_ORIGEMDOC = 50 AND FK_ORIGEMDOCID = :B",
                {{"B", primeira}});
    EXPECT_FALSE(TBaixaCRecHandle::PermiteCancelar(primeira));
    EXPECT_TRUE(TBaixaCRecHandle::PermiteCancelar(segunda));
    // A receipt without any movement (a compensation, say) can be cancelled.
    EXPECT_TRUE(TBaixaCRecHandle::PermiteCancelar(999));

    titulo = Carrega(1);
    QList<bool> registros;
    EXPECT_TRUE(TBaixaCRecHandle::Cancela(titulo.get(), segunda,
                                          [&](qint64, qint64, bool estorno) { registros << estorno; }));
    EXPECT_EQ(registros, QList<bool>{true});
    EXPECT_EQ(Estado(), "40.00/9");
    titulo = Carrega(1);
    EXPECT_EQ(MensagemDe([&] { TBaixaCRecHandle::Cancela(titulo.get(), primeira); }),
              QString::fromUtf8("-Erro no cancelamento da Baixa !\r\nMensage: -Estorno não permitido ! Movimento já "
                                "Conciliado !"));
    EXPECT_EQ(Estado(), "40.00/9");
    EXPECT_FALSE(TBaixaCRecHandle::TemBaixaRenegociacao(1));
}

}  // namespace

// The one door of a receipt: the row holds the values given and nothing the
// caller left out, the title's amounts move to the cent, and the bank number
// comes with the posting.
TEST_F(BaixaHandleTest, SettlementWritesTheValuesGivenAndTheBankNumber)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    TValoresBaixaCRec valores;
    valores.Data = QDate(2026, 3, 10);
    valores.TipoDoc = 40;
    valores.NumDocto = QStringLiteral("RET0001.RET");
    valores.ValorDocto = Dec("100.00");
    valores.Juros = Dec("2.35");
    valores.Desconto = Dec("1.10");
    valores.OutrasDeducoes = Dec("0.15");
    valores.DescricaoDeducoes = QStringLiteral("TARIFA");
    valores.NumeroBancario = QStringLiteral("000123");
    {
        TKxTransacao tx(C());
        ASSERT_TRUE(TBaixaCRecHandle::Baixa(titulo.get(), valores));
        tx.Commit();
    }
    EXPECT_EQ(Estado(), "100.00/10");
    EXPECT_EQ(Coluna("SELECT CAST(VALORRECEBIDO AS NUMERIC(18,2)) || '/' || NUMBANCARIO FROM FINCREC"),
              "101.10/000123");
    EXPECT_EQ(Coluna("SELECT FK_CONTACORRENTE || '/' || NUMDOCTOREC || '/' || DESCRICAODEDUC || '/' || "
                     "CAST(VALORJUROSREC AS NUMERIC(18,2)) || '/' || COALESCE(DESCRICAOACRES, '<nenhuma>') "
                     "FROM FINCRECDOCBAIXA"),
              "1/RET0001.RET/TARIFA/2.35/<nenhuma>");
    EXPECT_EQ(Coluna("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 50"), "101.10");
}

TEST_F(BaixaHandleTest, ARefusedSettlementWritesNothing)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const QString antes = Fotografia();
    TValoresBaixaCRec valores;
    valores.Data = QDate(2026, 3, 10);
    valores.TipoDoc = 40;
    valores.NumDocto = QStringLiteral("LOTE");
    valores.ValorDocto = Dec("0.00");
    bool recusada = false;
    try {
        TKxTransacao tx(C());
        TBaixaCRecHandle::Baixa(titulo.get(), valores);
        tx.Commit();
    } catch (const EBaixaRecusada& e) {
        recusada = true;
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("\"Valor Recebido\" deve ser maior que zero!")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(recusada);
    EXPECT_EQ(Fotografia(), antes);
    // The refused row does not stay behind: the next settlement posts alone.
    valores.ValorDocto = Dec("40.00");
    ASSERT_TRUE(TBaixaCRecHandle::Baixa(titulo.get(), valores));
    EXPECT_EQ(Estado(), "40.00/9");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "1");
}
