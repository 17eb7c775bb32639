// The receivable titles screen, its settlement screen, the settlement list and
// the renegotiation wizard, offscreen with scripted answers: the collection
// instruction's defaults, the apportionment check, receipts with their
// questions, closing date and compensations written whole, a receipt
// cancelled from the list, and the bank steps that take the boleto value off.
#include "frmrenegociacaocrecnnf.h"
#include "mancrec.h"
#include "labeldbedit.h"
#include "mancrecacoes.h"
#include "mancrecdocbaixa.h"
#include "mancrecdocbaixacons.h"

#include "baixacrechandle.h"
#include "dcmetamanager.h"
#include "fincrec.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxvalues.h"
#include "manapropfinanrateio.h"
#include "manlog.h"
#include "runtimesession.h"
#include "erpinfo.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace crec_screens_test {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
        return QStringLiteral("<abort>");
    } catch (const EKxError& erro) {
        return erro.Message();
    }
    return QString();
}

// Client 100 is also a supplier; account 1 of company 1 is the receivables'
// default account; instruction 1 charges a fine of 2 % from 3 days and
// interest of 1 % a month from 5 days.
class CRecScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, JUROSPERCCOB, JUROSTIPOCOB, "
            "JUROSDIASCOB, MULTAPERCCOB, MULTADIASCOB) VALUES (1, 'PADRAO', 1, 'M', 5, 2, 3)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, FK_INSTRUCAOCOBRANCA) VALUES (100, "
            "'CLIENTE TESTE', '1', '1', 1)",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1234-5', "
            "'CAIXA')",
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'V', 'VENDAS', 'C')",
            "ALTER SEQUENCE FINCREC RESTART WITH 100",
        });
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql, const QVariantMap& params = {}) const
    {
        const auto linhas = kxsql::Select(C(), sql, params);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>")
                                                         : linhas[0][0].toString().trimmed();
    }

    void Titulo(qint64 chave, const char* valor, int situacao = 1, const char* boleto = "0")
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, "
                    "VALORPARCELA, VALORBOLETO, FK_CONTACORRENTE) VALUES (:K, 1, 100, :NUM, 'TITULO', 'R$', '1', 100, "
                    ":SIT, 1000, '2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)), "
                    "CAST(:B AS NUMERIC(18,4)), 1)",
                    {{"K", chave}, {"NUM", QStringLiteral("T-%1").arg(chave)}, {"SIT", situacao},
                     {"V", QString::fromLatin1(valor)}, {"B", QString::fromLatin1(boleto)}});
    }

    void Rateio(qint64 titulo, const char* valor)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCRECAPROPRATEIO (FK_CREC, FK_APROPFINAN, VALORRATEIO) VALUES (:T, 10, "
                    "CAST(:V AS NUMERIC(18,4)))",
                    {{"T", titulo}, {"V", QString::fromLatin1(valor)}});
    }

    void Pagar(qint64 chave, const char* valor)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, "
                    "DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, 100, :NUM, 'PAGAR', 'R$', '1', 100, "
                    "1, 1000, '2026-03-02', '2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)), 1)",
                    {{"K", chave}, {"NUM", QStringLiteral("P-%1").arg(chave)}, {"V", QString::fromLatin1(valor)}});
    }

    // "gross received/situation" of the stored title.
    QString Estado(qint64 titulo) const
    {
        return Coluna("SELECT CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCREC "
                      "WHERE PK_CREC = :K",
                      {{"K", titulo}});
    }

    // The settlement screen opened on a title as its caller leaves it.
    std::unique_ptr<TmanCRecDocBaixa> AbreBaixa(qint64 titulo)
    {
        auto tela = std::make_unique<TmanCRecDocBaixa>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->CarregaTitulo(titulo);
        tela->show();
        return tela;
    }

    // The titles screen on one title's data page.
    std::unique_ptr<TmanCRec> AbreTitulo(qint64 titulo)
    {
        auto tela = std::make_unique<TmanCRec>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->PopMessage(TMsgObject(), {QStringLiteral("ConsultaCReceber"), titulo});
        return tela;
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST_F(CRecScreensTest, TitleByHandTakesTheInstructionUntilChangedByHand)
{
    Titulo(1, "1000.00");
    auto tela = AbreTitulo(1);
    ASSERT_FALSE(tela->qCRec->IsEmpty());
    TKxDataSet* q = tela->qCRec;
    q->Edit();
    q->FieldByName("VALORMULTAAPARTIR")->SetAsBCD(Dec("0"));
    q->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("0"));
    tela->FK_CliForExit();
    // 2 % of 1.000,00, from three days after the due date; interest from five days.
    EXPECT_EQ(q->FieldByName("VALORMULTAAPARTIR")->AsBCD(), Dec("20.00"));
    EXPECT_EQ(q->FieldByName("DTMULTAAPARTIR")->AsDate(), QDate(2026, 4, 5));
    EXPECT_EQ(q->FieldByName("DTJUROSAPARTIR")->AsDate(), QDate(2026, 4, 7));
    EXPECT_EQ(q->FieldByName("TIPOJUROSAPARTIR")->AsString().trimmed(), "M");
    EXPECT_EQ(tela->edtPercMulta->text(), "2,00");

    // "% Juros" typed by hand: a new due date moves nothing of the instruction.
    q->FieldByName("PERCJUROSAPARTIR")->SetAsBCD(Dec("3"));
    tela->PercJurosApartirExit();
    EXPECT_TRUE(tela->AlteradoManual());
    q->FieldByName("VALORPARCELA")->SetAsBCD(Dec("2000.00"));
    q->FieldByName("DTVENCIMENTO")->SetAsDate(QDate(2026, 5, 2));
    tela->DtVencimentoExit();
    EXPECT_EQ(q->FieldByName("DTJUROSAPARTIR")->AsDate(), QDate(2026, 4, 7));
    EXPECT_EQ(q->FieldByName("VALORMULTAAPARTIR")->AsBCD(), Dec("20.00"));
    EXPECT_EQ(q->FieldByName("DTPREVISAOREC")->AsDate().isValid(), true);
    q->Cancel();
}

// The receivables side names no expected date: its header goes from the due
// date to the amounts.
TEST_F(CRecScreensTest, SettlementHeaderHasNoExpectedDate)
{
    Titulo(1, "100.00");
    auto tela = AbreBaixa(1);
    EXPECT_EQ(tela->edtPrevisao, nullptr);
    auto* grade = qobject_cast<QGridLayout*>(tela->edtTitulo->parentWidget()->layout());
    ASSERT_NE(grade, nullptr);
    QStringList rotulos;
    for (int coluna = 0; coluna < grade->columnCount(); ++coluna)
        if (QLayoutItem* item = grade->itemAtPosition(0, coluna))
            if (auto* rotulo = qobject_cast<QLabel*>(item->widget()))
                rotulos << rotulo->text();
    EXPECT_EQ(rotulos, QStringList({QString::fromUtf8("Título"), "Dt. Vencimento", QString::fromUtf8("Valor Título"),
                                    QString::fromUtf8("Valor Líquido Título"), QString::fromUtf8("Saldo à Receber")}));
    EXPECT_EQ(tela->edtVencimento->text(), "02/04/2026");
}

TEST_F(CRecScreensTest, ApportionmentOneCentShortBlocksWithTheDifference)
{
    Titulo(1, "100.00");
    Rateio(1, "99.99");
    auto tela = AbreTitulo(1);
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(tela->ValidaRateio());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("\"Rateio de Apropriação\" não totaliza 100% do valor do título "
                                                  "!\r\nValor da Diferença: 0,01"));
    sink.Clear();
    kxsql::Exec(C(), "UPDATE FINCRECAPROPRATEIO SET VALORRATEIO = 100 WHERE FK_CREC = 1");
    tela->ReabreTitulo();
    EXPECT_TRUE(tela->ValidaRateio());
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(CRecScreensTest, SettlementAsksPartialOrTotalAndPostsOnce)
{
    Titulo(1, "100.00");
    auto tela = AbreBaixa(1);
    TKxDataSet* b = tela->Baixa();
    EXPECT_EQ(b->FieldByName("VALORDOCTOREC")->AsBCD(), Dec("100.00"));
    EXPECT_EQ(b->FieldByName("FK_CONTACORRENTE")->AsInteger(), 1);
    b->FieldByName("FK_TIPODOC")->SetAsInteger(40);
    b->FieldByName("VALORJUROSREC")->SetAsBCD(Dec("0"));
    b->FieldByName("VALORMULTAREC")->SetAsBCD(Dec("0"));

    struct Caso {
        const char* valor;
        const char* pergunta;
    };
    for (const Caso& c : {Caso{"60.00", "Confirma Baixa \"Parcial\"?"}, Caso{"100.00", "Confirma Baixa \"Total\"?"}}) {
        SCOPED_TRACE(c.valor);
        b->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec(c.valor));
        TKxScriptedMessageSink sink{IDNO};
        tela->btnBaixaLiquidClick();
        ASSERT_GE(sink.Count(), 1);
        EXPECT_EQ(sink.Asked()[0].Text, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(Estado(1), "0.00/1");
    }

    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou());
    EXPECT_EQ(tela->ContaBaixa(), 1);
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Baixa   Realizada c/ Sucesso !"));
    EXPECT_EQ(Estado(1), "100.00/10");
    EXPECT_EQ(Coluna("SELECT LIST(DESCRICAO, '|') FROM FINCRECOCORRENCIA WHERE FK_CREC = 1"), "BAIXA TOTAL REALIZADA");
}

TEST_F(CRecScreensTest, ReceiptOnTheClosingDateIsRefused)
{
    Titulo(1, "100.00");
    auto tela = AbreBaixa(1);
    TKxDataSet* b = tela->Baixa();
    b->FieldByName("FK_TIPODOC")->SetAsInteger(40);
    const QDate recebimento = b->FieldByName("DTRECEBIMENTO")->AsDate();
    kxsql::Exec(C(), "INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, :D)", {{"D", recebimento}});
    TKxScriptedMessageSink sink{IDYES};
    EXPECT_EQ(MensagemDe([&] { tela->btnBaixaLiquidClick(); }),
              QString::fromUtf8("-Não é possível fazer a baixa com esta data de \rrecebimento. A data de fechamento do "
                                "sistema é ") +
                  recebimento.toString("dd/MM/yyyy") + ".");
    EXPECT_EQ(Estado(1), "0.00/1");
    // The day after the closing is accepted.
    b->FieldByName("DTRECEBIMENTO")->SetAsDate(recebimento.addDays(1));
    EXPECT_TRUE(tela->ValidaDados());
}

class CompensacaoTest : public CRecScreensTest {
protected:
    void SetUp() override
    {
        CRecScreensTest::SetUp();
        Titulo(1, "100.00");
        Pagar(7, "30.00");
        Pagar(8, "50.00");
    }

    QString Pagamentos() const
    {
        return Coluna("SELECT LIST(L.FK_CPAG || ':' || CAST(B.VALORDOCTOPAG AS NUMERIC(18,2)) || ':' || B.FK_TIPODOC, "
                      "',') FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = "
                      "B.PK_CPAGDOCBAIXA") +
               "|" + Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT * FROM FINCPAG ORDER BY PK_CPAG)");
    }
};

TEST_F(CompensacaoTest, TwoPayablesOfTheSamePartyWrittenOffWithTheReceipt)
{
    auto tela = AbreBaixa(1);
    ASSERT_TRUE(tela->pgc->isTabVisible(tela->pgc->indexOf(tela->tsCompensacao)));
    ASSERT_EQ(tela->cdsCompensacao->RecordCount(), 2);
    tela->btnMarcarTodosClick();
    TKxDataSet* b = tela->Baixa();
    EXPECT_EQ(b->FieldByName("VALOROUTRASDEDUC")->AsBCD(), Dec("80.00"));
    EXPECT_EQ(b->FieldByName("FK_TIPODOC")->AsInteger(), 170);
    EXPECT_EQ(b->FieldByName("DESCRICAODEDUC")->AsString(), QString::fromUtf8("COMPENSAÇÃO DE TÍTULOS"));
    EXPECT_EQ(tela->lblTotaisCompensacao->text(), "Qtd. Títulos selecionados 2   Total Compensado R$ 80,00");

    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_TRUE(tela->Baixou());
    EXPECT_EQ(Pagamentos(), "7:30.00:170,8:50.00:170|10,10");
    EXPECT_EQ(Estado(1), "100.00/10");
}

TEST_F(CompensacaoTest, AFailureOnTheSecondPayableRollsAllBack)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_COMP 'pagamento recusado'",
                  "CREATE TRIGGER TESTE_COMP FOR FINCPAG BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CPAG = 8 AND NEW.FK_SITUACAO = 10) THEN EXCEPTION E_TESTE_COMP; END"});
    auto tela = AbreBaixa(1);
    tela->btnMarcarTodosClick();
    const QString antes = Pagamentos();
    TKxScriptedMessageSink sink{IDYES};
    tela->btnBaixaLiquidClick();
    EXPECT_FALSE(tela->Baixou());
    EXPECT_TRUE(sink.Last().Text.startsWith(QString::fromUtf8("Erro na baixa do título !\r\n>> ")));
    EXPECT_EQ(Pagamentos(), antes);
    EXPECT_EQ(Estado(1), "0.00/1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "0");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(CompensacaoTest, NothingLeftToOffsetRefusesTheRow)
{
    auto tela = AbreBaixa(1);
    TKxDataSet* b = tela->Baixa();
    b->FieldByName("VALOROUTRASDEDUC")->SetAsBCD(Dec("100.00"));
    tela->cdsCompensacao->First();
    TKxScriptedMessageSink sink;
    tela->MarcaCompensacao(true);
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_TRUE(tela->Selecionados().isEmpty());
    EXPECT_EQ(b->FieldByName("VALOROUTRASDEDUC")->AsBCD(), Dec("100.00"));
    EXPECT_TRUE(tela->cdsCompensacao->FieldByName("abatidoBaixa")->IsNull() ||
                tela->cdsCompensacao->FieldByName("abatidoBaixa")->AsBCD().IsZero());
}

// The payment a receipt's compensation posts on a payable, column by column:
// a gross payment of the offset, all of it deducted ("VALOR COMPENSAÇÃO"),
// form 170, the payable's account, no account movement; partial or total by
// the payable's balance. Refused payables name the reason and write nothing.
TEST_F(CompensacaoTest, CompensationOfAPayablePostsItsWriteOffRowByRow)
{
    m_db.Execute({"INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                  "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, "
                  "DTPREVISAOPAG, VALORPARCELA) VALUES (9, 1, 100, 'P-9', 'SEM CONTA', 'R$', '1', 100, 1, 1000, "
                  "'2026-03-02', '2026-03-02', '2026-04-02', '2026-04-02', 40)"});
    const QString hoje = C()->DATE().toString(QStringLiteral("yyyy-MM-dd"));
    const auto baixa = [this](qint64 pagar) {
        return Coluna("SELECT B.FK_CONTACORRENTE || '|' || B.FK_TIPODOC || '|' || B.FK_SITUACAO || '|' || "
                      "B.FK_USUARIOS || '|' || B.DTPAGAMENTO || '|' || B.NUMDOCTOPAG || '|' || "
                      "COALESCE(B.DTEMISSAODOCTO, '-') || '|' || CAST(B.VALORDOCTOPAG AS NUMERIC(18,2)) || '|' || "
                      "CAST(B.VALORJUROSPAG AS NUMERIC(18,2)) || '|' || CAST(B.VALORMULTAPAG AS NUMERIC(18,2)) || "
                      "'|' || CAST(B.VALOROUTROSACRES AS NUMERIC(18,2)) || '|' || COALESCE(B.DESCRICAOACRES, '-') || "
                      "'|' || CAST(B.VALORDESCONTO AS NUMERIC(18,2)) || '|' || "
                      "CAST(B.VALORABATIMENTO AS NUMERIC(18,2)) || '|' || CAST(B.VALOROUTRASDEDUC AS NUMERIC(18,2)) "
                      "|| '|' || B.DESCRICAODEDUC || '|' || CAST(B.VALORADIANTAMENTO AS NUMERIC(18,2)) || '|' || "
                      "IIF(B.DTOCORRENCIA IS NULL, 'sem ocorrência', 'ocorrência') "
                      "FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA "
                      "WHERE L.FK_CPAG = :K",
                      {{"K", pagar}});
    };
    const auto titulo = [this](qint64 pagar) {
        return Coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) || '|' || CAST(VALORBRUTOPAGO AS NUMERIC(18,2)) || "
                      "'|' || FK_SITUACAO || '|' || COALESCE(DTLIQUIDACAO, '-') FROM FINCPAG WHERE PK_CPAG = :K",
                      {{"K", pagar}});
    };
    const auto compensa = [this](qint64 pagar, const char* valor) {
        return MensagemDe([&] {
            C()->StartTransaction();
            try {
                TmanCRecDocBaixa::CompensaTituloPagar({pagar, Dec(valor)});
            } catch (...) {
                C()->Rollback();
                throw;
            }
            C()->Commit();
        });
    };

    const struct {
        qint64 pagar;
        const char* valor;
        QString linha;
        QString titulo;
    } casos[] = {
        {7, "12.34",
         QStringLiteral("1|170|9|1|%1|Baixa p/ Compens|-|12.34|0.00|0.00|0.00|-|0.00|0.00|12.34|")
                 .arg(hoje) + QString::fromUtf8("VALOR COMPENSAÇÃO|0.00|ocorrência"),
         QStringLiteral("0.00|12.34|9|-")},
        {8, "50.00",
         QStringLiteral("1|170|10|1|%1|Baixa p/ Compens|-|50.00|0.00|0.00|0.00|-|0.00|0.00|50.00|")
                 .arg(hoje) + QString::fromUtf8("VALOR COMPENSAÇÃO|0.00|ocorrência"),
         QStringLiteral("0.00|50.00|10|%1").arg(hoje)},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(compensa(c.pagar, c.valor), QString()) << c.pagar;
        EXPECT_EQ(baixa(c.pagar), c.linha) << c.pagar;
        EXPECT_EQ(titulo(c.pagar), c.titulo) << c.pagar;
    }
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR"), "0");

    EXPECT_EQ(compensa(99, "1.00"), QString::fromUtf8("-Título a pagar de ID 99 não localizado para a compensação!"));
    // Without an account of its own the payable's write-off is refused by its checks.
    EXPECT_TRUE(compensa(9, "5.00").startsWith(
        QString::fromUtf8("-Compensação do título a pagar não gravada:\r\n")))
        << compensa(9, "5.00").toStdString();
    EXPECT_EQ(baixa(9), "<null>");
    EXPECT_EQ(titulo(9), "0.00|0.00|1|-");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(CRecScreensTest, CancellingFromTheListRestoresTheTitle)
{
    Titulo(1, "100.00");
    {
        auto baixa = AbreBaixa(1);
        baixa->Baixa()->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        baixa->Baixa()->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec("40.00"));
        TKxScriptedMessageSink sink{IDYES};
        baixa->btnBaixaLiquidClick();
        ASSERT_TRUE(baixa->Baixou());
    }
    EXPECT_EQ(Estado(1), "40.00/9");
    auto entidade = TEntidadeCustom::Create<TfinCRec>();
    TmanCRecDocBaixaCons lista(nullptr, entidade.get());
    bool avisado = false;
    lista.OnBaixaCancelada = [&] { avisado = true; };
    lista.SetPkTitulo(1);
    lista.Recarrega();
    ASSERT_EQ(lista.qCRecDocBaixa->RecordCount(), 1);
    EXPECT_EQ(lista.ValorRecebido(), "40,00");
    EXPECT_TRUE(lista.btnCancelarLanctoBaixa->isEnabled());
    TKxScriptedMessageSink sink{IDYES};
    lista.btnCancelarLanctoBaixaClick();
    EXPECT_EQ(sink.Asked()[0].Text, QString::fromUtf8("Confirma o \"Cancelamento da Baixa do documento\" ?"));
    EXPECT_EQ(Estado(1), "0.00/1");
    EXPECT_TRUE(lista.qCRecDocBaixa->IsEmpty());
    EXPECT_FALSE(lista.btnCancelarLanctoBaixa->isEnabled());
    EXPECT_TRUE(avisado);
}

TEST_F(CRecScreensTest, ReturnFromTheBankTakesTheBoletoOffAndRescales)
{
    struct Caso {
        int situacao;
        const char* rotulo;
    };
    const Caso casos[] = {{2, "Estorno de Liberação ao Banco"}, {7, "Estorno de Liberação p/ Protesto"}};
    qint64 chave = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        ++chave;
        Titulo(chave, "102.50", c.situacao, "2.50");
        Rateio(chave, "102.50");
        auto tela = AbreTitulo(chave);
        EXPECT_EQ(tela->Acoes->btnLiberarBanco->text(), "&Retornar como Pendente");
        TKxScriptedMessageSink sink{IDYES};
        tela->Acoes->btnLiberarBancoClick();
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8(c.rotulo) + QString::fromUtf8(" Realizado(a) c/ Sucesso!"));
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || CAST(VALORPARCELA AS NUMERIC(18,2)) || '/' || "
                         "CAST(VALORBOLETO AS NUMERIC(18,2)) FROM FINCREC WHERE PK_CREC = :K",
                         {{"K", chave}}),
                  "1/100.00/0.00");
        EXPECT_EQ(Coluna("SELECT CAST(SUM(VALORRATEIO) AS NUMERIC(18,2)) FROM FINCRECAPROPRATEIO WHERE FK_CREC = :K",
                         {{"K", chave}}),
                  "100.00");
        EXPECT_EQ(tela->Acoes->btnLiberarBanco->text(), "&Liberar Título p/ Banco");
    }
}

TEST_F(CRecScreensTest, ExpectedReceiptDateIsWrittenBound)
{
    Titulo(1, "100.00");
    auto tela = AbreTitulo(1);
    tela->Acoes->GravaPrevisao(QDate(2026, 7, 31));
    EXPECT_EQ(Coluna("SELECT DTPREVISAOREC FROM FINCREC WHERE PK_CREC = 1"), "2026-07-31");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(CRecScreensTest, RenegotiationWizardOwesTheOpenBalances)
{
    Titulo(1, "100.00");
    Titulo(2, "200.00");
    kxsql::Exec(C(), "UPDATE FINCREC SET VALORRECEBIDO = 50, VALORBRUTORECEBIDO = 50, FK_SITUACAO = 9, "
                     "DTVENCIMENTO = CURRENT_DATE - 10 WHERE PK_CREC = 2");
    kxsql::Exec(C(), "UPDATE FINCREC SET DTVENCIMENTO = CURRENT_DATE - 20 WHERE PK_CREC = 1");
    TFrmRenegociacaoCRecNNF wizard;
    wizard.setAttribute(Qt::WA_DeleteOnClose, false);
    wizard.CreateForm();
    wizard.SetCliente(100);
    wizard.show();
    wizard.btn1Click();
    ASSERT_EQ(wizard.qTitulos()->RecordCount(), 2);
    {
        // No title chosen: no due date to start from.
        TKxScriptedMessageSink sink;
        wizard.btnNenhumClick();
        wizard.Navega(2);
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Selecione ao menos um título")});
        EXPECT_EQ(wizard.Pages->currentWidget(), wizard.tsFiltros);
    }
    wizard.btnTodosClick();
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsRenegociacao);
    // 100,00 + the 150,00 still open of the partly received title.
    EXPECT_EQ(wizard.edtTotalDevido->text(), "250,00");
    wizard.sbReCalcClick();
    EXPECT_EQ(wizard.edtTotalRenegociado->text(), "250,00");
    wizard.edtQuantidade->setText("3");
    wizard.edtMesInicial->setText(QString::number(QDate::currentDate().addMonths(1).month()));
    wizard.edtDiaVencimento->setText("10");
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsParcelas);
    ASSERT_EQ(wizard.Parcelas().size(), 3);
    EXPECT_EQ(wizard.Parcelas()[0].Valor, Dec("83.33"));
    EXPECT_EQ(wizard.Parcelas()[2].Valor, Dec("83.34"));
    EXPECT_TRUE(wizard.Parcelas()[0].Titulo.startsWith("R"));
    EXPECT_TRUE(wizard.Parcelas()[0].Titulo.endsWith("-01"));
    wizard.Navega(2);
    TKxScriptedMessageSink sink{IDYES};
    wizard.Navega(2);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsProcesso);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECRENEGLINK"), "6");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT * FROM FINCREC WHERE PK_CREC <= 2 ORDER BY 1)"),
              "26,26");
}

TEST_F(CRecScreensTest, SettlingFromTheTitleScreenRefreshesListAndHistory)
{
    Titulo(1, "100.00");
    Rateio(1, "100.00");
    auto tela = AbreTitulo(1);
    EXPECT_TRUE(tela->PodeBaixar());
    KxSetModalRunner([](QDialog* dialogo) {
        auto* baixa = qobject_cast<TmanCRecDocBaixa*>(dialogo);
        if (!baixa)
            return 0;
        baixa->show();
        baixa->Baixa()->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        TKxScriptedMessageSink sink{IDYES};
        baixa->btnBaixaLiquidClick();
        return 1;
    });
    tela->Acoes->btnBaixaTituloClick();
    EXPECT_EQ(Estado(1), "100.00/10");
    EXPECT_EQ(tela->qCRec->FieldByName("FK_SITUACAO")->AsInteger(), 10);
    EXPECT_EQ(tela->fraBaixas->qCRecDocBaixa->RecordCount(), 1);
    EXPECT_EQ(tela->edtSaldoReceber->text(), "0,00");
    EXPECT_FALSE(tela->PodeBaixar());
    QStringList historico;
    for (tela->fraLog->qOcorrencias->First(); !tela->fraLog->qOcorrencias->Eof(); tela->fraLog->qOcorrencias->Next())
        historico << tela->fraLog->qOcorrencias->FieldByName("DESCRICAOOCORRENCIA")->AsString().trimmed();
    EXPECT_TRUE(historico.contains("BAIXA TOTAL REALIZADA"));

    // A settled or cancelled title refuses another settlement before any screen opens.
    KxSetModalRunner([](QDialog*) {
        ADD_FAILURE() << "no settlement screen expected";
        return 0;
    });
    TKxScriptedMessageSink sink;
    tela->Acoes->btnBaixaTituloClick();
    EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Liquidação total deste documento já realizada !"));
}

// A title a note generated (origin 215) reads the general setting that
// decides whether its client, value and dates stay open; a database made by
// the program's own scripts has that column, so the title opens with its
// balance, can be received, and keeps its value closed.
TEST_F(CRecScreensTest, ATitleGeneratedByANoteOpensWithItsBalance)
{
    Titulo(1, "100.00");
    kxsql::Exec(C(), "UPDATE FINCREC SET FK_ORIGEMDOC = 215, FK_ORIGEMDOCID = 77 WHERE PK_CREC = 1", {});
    TKxScriptedMessageSink sink;
    auto tela = AbreTitulo(1);
    EXPECT_EQ(sink.Texts(), QStringList{});
    EXPECT_EQ(tela->edtSaldoReceber->text(), "100,00");
    EXPECT_TRUE(tela->PodeBaixar());
    EXPECT_FALSE(tela->ValorParcela->isEnabled());
}

TEST_F(CRecScreensTest, RenegotiatedTitleNeverOffersTheCancelling)
{
    Titulo(1, "100.00");
    kxsql::Exec(C(), "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, FK_SITUACAO, VALORDOCTOREC, "
                     "NUMDOCTOREC) VALUES (1, 160, 26, 100, 'RENEGOCIADO')");
    kxsql::Exec(C(), "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 1, 1)");
    auto entidade = TEntidadeCustom::Create<TfinCRec>();
    TmanCRecDocBaixaCons lista(nullptr, entidade.get());
    lista.SetPkTitulo(1);
    lista.Recarrega();
    ASSERT_EQ(lista.qCRecDocBaixa->RecordCount(), 1);
    EXPECT_FALSE(lista.btnCancelarLanctoBaixa->isEnabled());
}

TEST_F(CRecScreensTest, TraceabilityOfAnUnknownOriginSaysSo)
{
    Titulo(1, "100.00");
    auto tela = AbreTitulo(1);
    TKxDataSet* r = tela->qRastreabilidade;
    r->Close();
    r->CreateDataSet();
    r->Append();
    r->FieldByName("FK_ORIGEMDOC")->SetAsInteger(999);
    r->FieldByName("FK_ORIGEMDOCID")->SetAsInteger(5);
    r->Post();
    TKxScriptedMessageSink sink;
    tela->Acoes->dbgDblClick();
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Documento não localizado !")});
}

// The screen's own checks stop the navigator: a save with the apportionment
// short stays in editing, and a delete answered No keeps the title.
TEST_F(CRecScreensTest, SavingWithTheApportionmentShortKeepsTheTitleInEditing)
{
    Titulo(1, "100.00");
    Rateio(1, "90.00");
    auto tela = AbreTitulo(1);
    {
        TKxScriptedMessageSink sink;
        tela->ToolNavigator1->ButtonClick(nbEditar);
    }
    tela->qCRec->FieldByName("DESCRICAO")->SetAsString("OUTRA");
    TKxScriptedMessageSink sink;
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_TRUE(tela->EmEdicao());
    EXPECT_TRUE(sink.Texts().join(" | ").contains(QString::fromUtf8("Valor da Diferença: 10,00")))
        << sink.Texts().join(" | ").toStdString();
    EXPECT_EQ(Coluna("SELECT DESCRICAO FROM FINCREC WHERE PK_CREC = 1"), "TITULO");
    tela->qCRec->Cancel();
}

TEST_F(CRecScreensTest, DeleteAnsweredNoKeepsTheTitle)
{
    Titulo(1, "100.00");
    Rateio(1, "100.00");
    auto tela = AbreTitulo(1);
    TKxScriptedMessageSink sink{IDNO};
    tela->ToolNavigator1->ButtonClick(nbDeletar);
    ASSERT_GE(sink.Count(), 1);
    EXPECT_EQ(sink.Asked().first().Text, QString::fromUtf8("Confirma \"exclusão\" deste título ?"));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC WHERE PK_CREC = 1"), "1");
}

// The slip button opens the wizard only for titles the bank can take.
TEST_F(CRecScreensTest, SlipButtonRefusesTitlesOutOfTheBanksSituations)
{
    Titulo(1, "100.00", 9, "0.00");
    Rateio(1, "100.00");
    auto tela = AbreTitulo(1);
    QString erro;
    try {
        tela->Acoes->btnBoletosClick();
    } catch (const EKxError& e) {
        erro = e.Message();
    }
    EXPECT_EQ(erro, QString::fromUtf8("-Situações válidas: \"Pendente/Em aberto\", \"Liberado p/ Banco\", "
                                      "\"Enviado ao Banco\" e \"Confirmado pelo banco\"."));
}


}  // namespace crec_screens_test
