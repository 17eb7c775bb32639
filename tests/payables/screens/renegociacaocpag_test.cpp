// The payable renegotiation wizard, offscreen with scripted answers: the
// instalments and their due dates, the page checks, hand-edited instalments
// that must still total what was agreed, and the whole run writing the new
// titles and the old one's write-off.
#include "../cpag_fixture.h"
#include "frmrenegociacaocpagnnf.h"

#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using namespace cpagtest;

TEST(MontaParcelasCPag, SplitsTheTotalToTheCentAndFollowsTheMonths)
{
    struct Caso {
        const char* nome;
        int n;
        QDate primeiro;
        int dia;
        QStringList esperado;  // "title dd/MM/yyyy value"
    } casos[] = {
        {"100,00 em 3", 3, QDate(2025, 3, 10), 10,
         {"NF7701-01 10/03/2025 33.33", "NF7701-02 10/04/2025 33.33", "NF7701-03 10/05/2025 33.34"}},
        {"100,00 em 6", 6, QDate(2025, 3, 10), 10,
         {"NF7701-01 10/03/2025 16.65", "NF7701-02 10/04/2025 16.67", "NF7701-03 10/05/2025 16.67",
          "NF7701-04 10/06/2025 16.67", "NF7701-05 10/07/2025 16.67", "NF7701-06 10/08/2025 16.67"}},
        {"dia 31 passando por fevereiro", 3, QDate(2025, 1, 31), 31,
         {"NF7701-01 31/01/2025 33.33", "NF7701-02 28/02/2025 33.33", "NF7701-03 31/03/2025 33.34"}},
        {"fevereiro bissexto", 2, QDate(2024, 1, 31), 31, {"NF7701-01 31/01/2024 50.00", "NF7701-02 29/02/2024 50.00"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList obtido;
        for (const TParcelaCPag& p :
             TFrmRenegociacaoCPagNNF::MontaParcelas(QStringLiteral(" NF7701 "), Dec("100.00"), caso.n, caso.primeiro,
                                                    caso.dia))
            obtido << p.Titulo + " " + p.DtVencto.toString("dd/MM/yyyy") + " " + Txt(p.Valor);
        EXPECT_EQ(obtido, caso.esperado);
    }
    // Numbers are cut to the 15 places of a title number.
    EXPECT_EQ(TFrmRenegociacaoCPagNNF::MontaParcelas(QStringLiteral("ABCDEFGHIJKLMNOP"), Dec("10.00"), 1,
                                                     QDate(2025, 1, 1), 1)
                  .first()
                  .Titulo,
              "ABCDEFGHIJKLMNO");
}

TEST(MontaParcelasCPag, FirstDueDateFromTheTitlesDueDate)
{
    const QDate vencimento(2024, 5, 20);
    EXPECT_EQ(TFrmRenegociacaoCPagNNF::PrimeiroVencimento(vencimento, 3, 10), QDate(2025, 3, 10));
    EXPECT_EQ(TFrmRenegociacaoCPagNNF::PrimeiroVencimento(vencimento, 5, 21), QDate(2024, 5, 21));
    EXPECT_EQ(TFrmRenegociacaoCPagNNF::PrimeiroVencimento(vencimento, 6, 31), QDate(2024, 6, 30));
}

class RenegociacaoCPagTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void Abre(const char* valor = "100.00", const char* pago = "0", const QDate& vencimento = QDate(2024, 5, 20))
    {
        Titulo t;
        t.numero = QStringLiteral("NF7701");
        t.valor = valor;
        t.pago = pago;
        t.vencimento = vencimento;
        NovoTitulo(t);
        NovoRateio(1, 1, 5, valor);
        m_titulo = Carrega(1);
        m_wizard = std::make_unique<TFrmRenegociacaoCPagNNF>();
        m_wizard->setAttribute(Qt::WA_DeleteOnClose, false);
        m_wizard->CreateForm();
        m_wizard->SetTitulo(m_titulo.get());
        m_wizard->show();
    }

    // Fills the instalments' group and moves on; the message shown, if any.
    QString Parcelas(const char* quantidade, const char* mes, const char* dia)
    {
        m_wizard->edtQuantidade->setText(QString::fromLatin1(quantidade));
        m_wizard->edtMesInicial->setText(QString::fromLatin1(mes));
        m_wizard->edtDiaVencimento->setText(QString::fromLatin1(dia));
        TKxScriptedMessageSink sink;
        m_wizard->Navega(2);
        return sink.Count() ? sink.Last().Text : QString();
    }

    QStringList Linhas() const
    {
        QStringList r;
        TKxDataSet* ds = m_wizard->cdsParcelas;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName("Titulo")->AsString().trimmed() + " " +
                     ds->FieldByName("DtVencto")->AsDate().toString("dd/MM/yyyy") + " " +
                     Txt(ds->FieldByName("Valor")->AsBCD());
        return r;
    }

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
    std::unique_ptr<TFrmRenegociacaoCPagNNF> m_wizard;
};

TEST_F(RenegociacaoCPagTest, PageChecksOfTheInstalmentsGroup)
{
    Abre();
    EXPECT_EQ(m_wizard->edtTotalDevido->text(), "100,00");
    struct Caso {
        const char* quantidade;
        const char* mes;
        const char* dia;
        const char* mensagem;
    } casos[] = {
        {"", "3", "10", "Informe a Quantidade de Parcelas a serem geradas!"},
        {"3", "13", "10", "Informe um Mês Inicial válido para geração das Parcelas!"},
        {"3", "3", "", "Informe o Dia do Vencimento das Parcelas!"},
        {"3", "5", "20",
         "A composição entre \"Mês Inicial\" e \"Dia de Vencimento\" tem que resultar\r\nem uma data posterior à "
         "\"Data do Vencimento\" do Título em Renegociação!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        EXPECT_EQ(Parcelas(caso.quantidade, caso.mes, caso.dia), QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsRenegociacao);
    }
    EXPECT_EQ(Parcelas("3", "5", "21"), QString());
    EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsParcelas);
    EXPECT_EQ(Linhas(), QStringList({"NF7701-01 21/05/2024 33.33", "NF7701-02 21/06/2024 33.33",
                                     "NF7701-03 21/07/2024 33.34"}));
}

TEST_F(RenegociacaoCPagTest, InstalmentsThatDoNotTotalAreRefused)
{
    Abre();
    ASSERT_EQ(Parcelas("3", "3", "10"), QString());
    TKxDataSet* ds = m_wizard->cdsParcelas;
    struct Caso {
        const char* segunda;
        const char* terceira;
        const char* mensagem;
    } casos[] = {
        {"33.33", "3.34", "A soma das parcelas não confere com o \"Total Renegociado\" !\r\nValor da Diferença: 30,00"},
        {"66.67", "0.00", "Todas as parcelas devem ter valor maior que zero!"},
        {"76.67", "-10.00", "Todas as parcelas devem ter valor maior que zero!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        ds->First();
        ds->Next();
        ds->Edit();
        ds->FieldByName("Valor")->SetAsBCD(Dec(caso.segunda));
        ds->Post();
        ds->Next();
        ds->Edit();
        ds->FieldByName("Valor")->SetAsBCD(Dec(caso.terceira));
        ds->Post();
        TKxScriptedMessageSink sink;
        m_wizard->Navega(2);
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsParcelas);
    }
    // Moved between them, the instalments total again.
    ds->First();
    ds->Next();
    ds->Edit();
    ds->FieldByName("Valor")->SetAsBCD(Dec("50.00"));
    ds->Post();
    ds->Next();
    ds->Edit();
    ds->FieldByName("Valor")->SetAsBCD(Dec("16.67"));
    ds->Post();
    TKxScriptedMessageSink sink;
    m_wizard->Navega(2);
    EXPECT_EQ(sink.Count(), 0);
    EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsObsBaixa);
}

TEST_F(RenegociacaoCPagTest, ConfirmedRunWritesTheInstalmentsAndSettlesTheOldTitle)
{
    // Due later than the server date, so no instalment falls before its emission.
    Abre("100.00", "0", QDate(2099, 5, 20));
    ASSERT_EQ(Parcelas("3", "3", "10"), QString());
    m_wizard->Navega(2);
    m_wizard->mmoObsBaixa->setPlainText("ACORDO COM O FORNECEDOR");
    {
        // No keeps the page and writes nothing.
        TKxScriptedMessageSink sink{IDNO};
        m_wizard->Navega(2);
        EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsObsBaixa);
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG"), "1");
    }
    TKxScriptedMessageSink sink{IDYES};
    m_wizard->Navega(2);
    EXPECT_EQ(m_wizard->Pages->currentWidget(), m_wizard->tsProcesso);
    EXPECT_TRUE(m_wizard->Renegociado());
    EXPECT_EQ(m_wizard->lblProcesso->text(), QString::fromUtf8("Processo de Renegociação Concluído"));
    EXPECT_FALSE(m_wizard->BotoesPermitidos().contains(bwVoltar));
    EXPECT_EQ(Coluna("SELECT LIST(TRIM(NUMDOCTO) || ' ' || CAST(VALORPARCELA AS NUMERIC(18,2)) || ' ' || DTVENCIMENTO, "
                     "', ') FROM (SELECT * FROM FINCPAG WHERE PK_CPAG <> 1 ORDER BY NUMDOCTO)"),
              "NF7701-01 33.33 2100-03-10, NF7701-02 33.33 2100-04-10, NF7701-03 33.34 2100-05-10");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), "26");
    EXPECT_EQ(Coluna("SELECT FK_TIPODOC || ' ' || OBSERVACAO FROM FINCPAGDOCBAIXA"), "160 ACORDO COM O FORNECEDOR");
}

TEST_F(RenegociacaoCPagTest, RecalculateAsksForTheInterestKindAndFineOfANothingBalance)
{
    Abre();
    m_wizard->edtPercJuros->setText("2,00");
    m_wizard->cbTipoJuros->setCurrentIndex(-1);
    m_wizard->edtJurosAPartir->setText("20/05/2024");
    m_wizard->edtTotalRenegociado->setText("100,00");
    {
        TKxScriptedMessageSink sink;
        m_wizard->SpeedButton1Click();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QString::fromUtf8("Informe o \"Tipo\" dos juros (DIÁRIO ou MENSAL) para recalcular!"));
        EXPECT_EQ(m_wizard->edtTotalRenegociado->text(), "100,00");
    }
    // A start after the end of the interest adds none; the fine and expense count.
    m_wizard->cbTipoJuros->setCurrentIndex(1);
    m_wizard->edtJurosAPartir->setText("01/01/2099");
    m_wizard->edtValorMulta->setText("2,00");
    m_wizard->edtMultaAPartir->setText("20/05/2024");
    m_wizard->edtDespesaFinanceira->setText("5,00");
    TKxScriptedMessageSink sink;
    m_wizard->SpeedButton1Click();
    EXPECT_EQ(sink.Count(), 0);
    EXPECT_EQ(m_wizard->edtTotalRenegociado->text(), "107,00");
    EXPECT_EQ(m_wizard->edtPercMulta->text(), "2,00");

    // "Próximo Vencimento" needs the month and day first.
    m_wizard->rbProximoVencimento->setChecked(true);
    m_wizard->rgAplicarJurosAteClick();
    EXPECT_TRUE(m_wizard->rbDataCorrente->isChecked());
}

TEST_F(RenegociacaoCPagTest, FinePercentageOfAPaidTitleIsZero)
{
    Abre("100.00", "100.00");
    EXPECT_EQ(m_wizard->edtTotalDevido->text(), "0,00");
    EXPECT_EQ(m_wizard->edtPercMulta->text(), "0,00");
    m_wizard->edtValorMulta->setText("5,00");
    m_wizard->ValorMultaExit();
    EXPECT_EQ(m_wizard->edtPercMulta->text(), "0,00");
}

}  // namespace
