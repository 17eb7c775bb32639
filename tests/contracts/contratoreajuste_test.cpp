// The index adjustment run of the wizards: which contracts it lists and
// adjusts, the result rows, a failing contract among good ones, the e-mail
// run and the cancelling of a month.
#include "contratos_fixture.h"

#include "contratoenvioemail.h"
#include "contratomanutencaoreajustehandle.h"
#include "kxmessagesink.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace contratostest {
namespace {

// Parses a decimal literal into a TKxDecimal for exact comparisons.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Keeps each message it is handed, so the tests can read recipient, subject and body.
class TEnvioGravado final : public TContratoEnvioEmail {
public:
    void Envia(const TMensagemContrato& mensagem) override { Enviadas << mensagem; }
    QVector<TMensagemContrato> Enviadas;
};

class ContratoReajusteTest : public ContratosTest {
protected:
    // Every test starts with these 2024 IGP-M values, so a yearly contract due on 01/01/2025 rises
    // by 3.02 %: 100 becomes 103.02.
    void SetUp() override
    {
        ContratosTest::SetUp();
        // IGP-M of 1 % in March and 2 % in July of 2024: 3.02 % a year.
        QStringList valores;
        for (int mes = 1; mes <= 12; ++mes)
            valores << QStringLiteral("INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) "
                                      "VALUES (%1, 'IGPM', '2024-%2-01', %3)")
                           .arg(9000 + mes)
                           .arg(mes, 2, 10, QLatin1Char('0'))
                           .arg(mes == 3 ? 1 : mes == 7 ? 2 : 0);
        m_db.Execute(valores);
    }

    // A yearly-adjusted contract due on 01/01/2025, billing-approved.
    qint64 Contrato(int cliente, const QString& numero, int status = 8)
    {
        // Started on 01/01/2024 with adjustment period 11, so it falls due on 01/01/2025, before
        // the processing date set in Processo.
        const qint64 chave = NovoContrato(cliente, numero, D("01/01/2024"), 1, 11);
        // The status defaults to 8; other values add contracts that the run must skip.
        Status(chave, status);
        return chave;
    }

    // A second item of the same service at `preco`.
    void SegundoItem(qint64 chave, double preco)
    {
        TContrato contrato;
        contrato.LoadByPk(chave);
        TContratoItem* item = contrato.GetItems();
        // Same product, quantity 1 and adjustment period 11 as the first item, so both items fall
        // due together. Grava writes the new item.
        item->Append();
        item->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
        item->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
        item->SetFieldDecimal(TContratoItem::quantidade, 1.0);
        item->SetFieldDecimal(TContratoItem::precoUnitario, preco);
        item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, 1);
        item->SetFieldAsString(TContratoItem::tipoDiaVencimento, QStringLiteral("2"));
        item->SetFieldAsInteger(TContratoItem::fk_PeriodoReajuste, 11);
        item->Post();
        Grava(contrato);
    }

    TContratoManutencaoReajusteHandle Processo()
    {
        // Company 1 and a processing date of 01/02/2025, one month after the contracts fall due.
        TContratoManutencaoReajusteHandle processo;
        processo.Empresa = 1;
        processo.SetDataProcessamento(D("01/02/2025"));
        return processo;
    }

    int Reajustes(qint64 contrato)
    {
        // Counts the adjustment rows of every item of the contract, joined through the item's
        // FK_CONTRATO.
        return Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMREAJUSTE R JOIN CONTRATOITEM I ON "
                                    "I.PK_CONTRATOITEM = R.FK_CONTRATOITEM WHERE I.FK_CONTRATO = %1")
                         .arg(contrato))
            .toInt();
    }
};

TEST_F(ContratoReajusteTest, ListaEscolheEProcessaOsContratos)
{
    const qint64 dois = Contrato(100, QStringLiteral("R-1"));
    // R-1 now has two items, worth 100 and 200.
    SegundoItem(dois, 200);
    // R-2 (status 1) and R-3 (status 5) both belong to CLIENTE DOIS.
    const qint64 aberto = Contrato(101, QStringLiteral("R-2"), 1);
    const qint64 cancelado = Contrato(101, QStringLiteral("R-3"), 5);

    TContratoManutencaoReajusteHandle processo = Processo();
    // The list includes R-2 even though it is not billing-approved, and leaves R-3 out.
    processo.SelecionaClientes();
    QStringList listados;
    for (const TContratoReajusteLinha& l : processo.Clientes())
        listados << l.numeroContrato;
    // By client name: CLIENTE DOIS before CLIENTE UM.
    EXPECT_EQ(listados, QStringList({"R-2", "R-1"}));

    // Nothing chosen: nothing is adjusted.
    processo.ProcessaReajuste(false);
    // With false, only marked contracts are processed, and none is marked yet.
    EXPECT_TRUE(processo.ContratosReajustados().isEmpty());
    EXPECT_EQ(Reajustes(dois), 0);

    // Marking a contract twice keeps one entry and a false mark removes it, so two contracts stay
    // selected.
    processo.MarcaContrato(dois, true);
    processo.MarcaContrato(dois, true);
    processo.MarcaContrato(aberto, true);
    processo.MarcaContrato(cancelado, true);
    processo.MarcaContrato(cancelado, false);
    EXPECT_EQ(processo.Selecionados().size(), 2);
    // Of the two marked contracts, only R-1 is adjusted; R-2 is skipped because its status is not
    // 8.
    processo.ProcessaReajuste(false);

    // Both due items in one row; the contract not billing-approved is left alone.
    ASSERT_EQ(processo.ContratosReajustados().size(), 1);
    const TContratoReajustado& r = processo.ContratosReajustados().first();
    EXPECT_EQ(r.Nome, "CLIENTE UM");
    EXPECT_EQ(r.NumeroContrato, "R-1");
    EXPECT_EQ(r.valorAnterior, Dec("300"));
    // (100 + 200) × 1.0302 = 309.06: both due items are summed in one result row.
    EXPECT_EQ(r.valorAtual, Dec("309.06"));
    EXPECT_EQ(r.indice, "IGP-M");
    EXPECT_TRUE(r.erro.isEmpty());
    EXPECT_EQ(Reajustes(dois), 2);
    EXPECT_EQ(Reajustes(aberto), 0);

    // The next dates moved on: a second run on the date adjusts nothing.
    processo.ProcessaReajuste(true);
    // With true, every due contract is taken, marked or not. None is due now, because the next
    // dates moved on to 2026.
    EXPECT_TRUE(processo.ContratosReajustados().isEmpty());
    EXPECT_EQ(Reajustes(dois), 2);
    // The run leaves no transaction open on the default connection.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

TEST_F(ContratoReajusteTest, ContratoQueFalhaNaoDeixaMetadeGravada)
{
    const qint64 bom = Contrato(100, QStringLiteral("B-1"));
    const qint64 ruim = Contrato(101, QStringLiteral("B-2"));
    SegundoItem(ruim, 1000);
    // The second item's adjustment row is refused after the first went in.
    m_db.Execute({"ALTER TABLE CONTRATOITEMREAJUSTE ADD CONSTRAINT CK_TESTE_PRECO CHECK (PRECOUNITARIO < 500)"});
    // Captured before the run, to show that the failed contract's item dates stay unchanged.
    const QString datasAntes = Texto(
        QStringLiteral("SELECT DATAPROXIMOREAJUSTE FROM CONTRATOITEM WHERE FK_CONTRATO = %1 ORDER BY 1").arg(ruim));

    TContratoManutencaoReajusteHandle processo = Processo();
    // No contract is marked, so true takes both due contracts.
    processo.ProcessaReajuste(true);

    ASSERT_EQ(processo.ContratosReajustados().size(), 2);
    // Its row stays with what was computed, marked with the failure.
    // By client name: CLIENTE DOIS (B-2) first.
    const TContratoReajustado& falhou = processo.ContratosReajustados()[0];
    EXPECT_EQ(falhou.NumeroContrato, "B-2");
    // 100 + 1000. The 1000 item would become 1030.20, which breaks the check constraint, and the
    // 103.02 row written just before it is rolled back with it.
    EXPECT_EQ(falhou.valorAnterior, Dec("1100"));
    EXPECT_FALSE(falhou.erro.isEmpty());
    EXPECT_EQ(processo.ContratosReajustados()[1].NumeroContrato, "B-1");
    EXPECT_TRUE(processo.ContratosReajustados()[1].erro.isEmpty());
    // The good contract is adjusted in full despite the other one failing.
    EXPECT_EQ(Reajustes(bom), 1);
    EXPECT_EQ(Reajustes(ruim), 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATAPROXIMOREAJUSTE FROM CONTRATOITEM WHERE FK_CONTRATO = %1 ORDER BY 1")
                        .arg(ruim)),
              datasAntes);
    // The failure leaves no transaction open either.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
}

TEST_F(ContratoReajusteTest, CorridaDeEmailAvisaESoSimula)
{
    auto envio = std::make_shared<TEnvioGravado>();
    TContratoEnvioEmail::Instala(envio);
    const qint64 chave = Contrato(100, QStringLiteral("E-1"));
    TParametrosReajuste parametros;
    parametros.enviaemail = true;
    parametros.assunto = QStringLiteral("Reajuste anual");
    parametros.corpo = QStringLiteral("Prezado <CLIENTE>, o contrato <Contrato> será reajustado em <datareajuste>.");

    TContratoManutencaoReajusteHandle processo = Processo();
    // With the e-mail details set, the run sends the notices and records no adjustment, as the
    // zero count below shows.
    processo.SetDetalhesEmail(parametros, 0);
    processo.ProcessaReajuste(true);
    // Reset before the assertions, so a failing ASSERT cannot leave this sender installed.
    TContratoEnvioEmail::Instala(nullptr);

    ASSERT_EQ(envio->Enviadas.size(), 1);
    EXPECT_EQ(envio->Enviadas[0].Destinatario, "um@cliente.com.br");
    EXPECT_EQ(envio->Enviadas[0].Assunto, "Reajuste anual");
    // Placeholders match whatever their case: <Contrato> and <datareajuste> here, <contrato> and
    // <DataReajuste> in the engine test.
    EXPECT_EQ(envio->Enviadas[0].Corpo, "Prezado CLIENTE UM, o contrato E-1 será reajustado em 01/01/2025.");
    ASSERT_EQ(processo.ContratosReajustados().size(), 1);
    // The result row still carries the computed value.
    EXPECT_EQ(processo.ContratosReajustados()[0].valorAtual, Dec("103.02"));
    EXPECT_EQ(Reajustes(chave), 0);
}

TEST_F(ContratoReajusteTest, CancelaOsReajustesDoMes)
{
    const qint64 chave = Contrato(100, QStringLiteral("C-1"));
    TContratoManutencaoReajusteHandle processo = Processo();
    // A real run writes one adjustment row, dated 01/01/2025.
    processo.ProcessaReajuste(true);
    ASSERT_EQ(Reajustes(chave), 1);

    processo.SelecionaReajustesMes(1, QStringLiteral("12/2024"));
    // December 2024 lists nothing, because the row belongs to January 2025.
    EXPECT_TRUE(processo.ReajustesMes().isEmpty());
    processo.SelecionaReajustesMes(1, QStringLiteral("01/2025"));
    ASSERT_EQ(processo.ReajustesMes().size(), 1);
    EXPECT_EQ(processo.ReajustesMes()[0].pk_contrato, chave);
    EXPECT_EQ(processo.ReajustesMes()[0].nome, "CLIENTE UM");

    // Returns the number cancelled; the row stays with ATIVO cleared.
    EXPECT_EQ(processo.CancelaReajusteMes(1, QStringLiteral("01/2025")), 1);
    EXPECT_EQ(Texto("SELECT ATIVO FROM CONTRATOITEMREAJUSTE"), "0");
    processo.SelecionaReajustesMes(1, QStringLiteral("01/2025"));
    // Inactive adjustments are not listed.
    EXPECT_TRUE(processo.ReajustesMes().isEmpty());
    // A month of 13 is refused with a message quoting the text given.
    EXPECT_EQ(MensagemDe([&] { processo.CancelaReajusteMes(1, QStringLiteral("13/2025")); }),
              "-Mês e ano inválidos: 13/2025");
}

TEST_F(ContratoReajusteTest, ConferenciaEmHtml)
{
    // The contract number contains < and >, to check that the page escapes them.
    Contrato(100, QStringLiteral("H<1>"));
    TContratoManutencaoReajusteHandle processo = Processo();
    processo.Simulacao = true;
    processo.ProcessaReajuste(true);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Writes Reajuste.html into the given folder, built from this run's result rows, and returns
    // its path.
    const QString arquivo = processo.GravaConferencia(pasta.path());
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/Reajuste.html")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("Conferência de reajuste dos contratos")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("H&lt;1&gt;")));
    // The adjusted value appears with a decimal comma.
    EXPECT_TRUE(pagina.contains(QStringLiteral("103,02")));
    // The internal key column is left off the page.
    EXPECT_FALSE(pagina.contains(QStringLiteral("pk_contrato")));
    // A page the browsers read without complaint.
    QProcess xmllint;
    // Needs xmllint on the PATH. --noout checks the HTML without printing it, and any output on
    // stderr fails the test.
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), arquivo});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
    EXPECT_TRUE(xmllint.readAllStandardError().isEmpty());
}

} // namespace
} // namespace contratostest
