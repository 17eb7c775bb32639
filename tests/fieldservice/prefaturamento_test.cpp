// The pre-invoicing of the equipment contracts: the quantity rules of a
// machine and of an accessory, the freight, the processing of due contracts
// into lines (numbering, accessories, service-order items, expenses, freight
// lines), the last billing of a contract, the billing marks, the removal of a
// line and the stored pre-invoicing read back.
#include "calcimpostosfaturamento.h"
#include "campo_fixture.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "prefaturamentoequipamentos.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <string>

namespace {

using campotest::CampoTest;
using TPre = TPreFaturamentoEquipamentos;

// Parses a decimal from Latin-1 text. A failed parse records a non-fatal failure naming the text,
// so one bad literal in a table does not stop the remaining cases. The value of d is returned as
// is.
TKxDecimal D(const char* texto)
{
    TKxDecimal d;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &d)) << texto;
    return d;
}

// Rescales to four places before printing, so amounts equal in value but written with different
// scales compare equal as strings. For example "20.5" and "20.50" both become "20.5000". Comparing
// strings also puts readable numbers in a failure message.
std::string S(const TKxDecimal& d)
{
    return d.Rescaled(4).ToString().toStdString();
}

// Billing date for every case in this file. Each day count below is measured up to it: an exit on
// the 1st, with its own day counted, gives 10 days.
const QDate kDfat(2026, 3, 10);

// ---------------------------------------------------------------- machine rules

struct CasoMaquina {
    const char* nome;
    const char* tipoCalculo;
    // Exit date and the exit's last billing date; an empty dult means the exit was never billed.
    QDate dsai, dult;
    const char* motivoSaida;
    const char* fator;
    const char* qtdeContrato;
    const char* percDev;
    // Reading taken from closed service orders and reading recorded at the return. Either replaces
    // the day-based quantity only when it is larger.
    const char* consumoOS;
    const char* consumoEntrada;
    const char* situacao;      // of the return lookup
    const char* motivoEntrada;
    // Date of the return and the date that return was billed, both empty for a machine still out.
    QDate dent;
    QDate dataFaturamentoEntrada;
    // Expected quantity, as text so S compares it at scale 4.
    const char* quantidade;
    const char* periodo;
    // Expected Faturado flag. When it is 1, the test also expects DataFaturado to equal the return
    // date.
    int faturado;
};

// Traced against kDfat, "fora motivo S" gives 10 days x 8 = 80. With reason "T", 9 days x 8 = 72.
// For "fora ja faturada", days 6..10 give 5 x 8 = 40, period TODAS. Exit 8 Feb with "T" runs 30
// days x 10 = 300, so a reading of 500 wins and 200 does not. "troca depois" counts days 4..6: 3 x
// 8 = 24.
TEST(PreFaturamentoRegras, QuantidadeDeUmaMaquina)
{
    const QDate d1(2026, 3, 1);
    // The "devolvida leitura" row differs from "devolvida 50%" only by the return reading. Its 25
    // beats the computed 20.5, as reading 500 beats 300 above.
    const CasoMaquina casos[] = {
        // out, never billed: the exit day counts for reason "S"
        {"fora motivo S", "", d1, {}, "S", "8", "0", "0", "0", "0", "S", "S", {}, {}, "80", "PRIMEIRA", 0},
        {"fora motivo T", "", d1, {}, "T", "8", "0", "0", "0", "0", "S", "S", {}, {}, "72", "PRIMEIRA", 0},
        {"fora ja faturada", "", d1, QDate(2026, 3, 5), "S", "8", "0", "0", "0", "0", "S", "S", {}, {}, "40", "TODAS", 0},
        // the service-order reading beats days x factor only when above it
        {"leitura 500", "", QDate(2026, 2, 8), {}, "T", "10", "0", "0", "500", "0", "S", "S", {}, {}, "500", "PRIMEIRA", 0},
        {"leitura 200", "", QDate(2026, 2, 8), {}, "T", "10", "0", "0", "200", "0", "S", "S", {}, {}, "300", "PRIMEIRA", 0},
        // type "M": the factor, whatever the days and readings
        {"mensal fora", "M", d1, {}, "S", "8", "0", "0", "900", "0", "S", "S", {}, {}, "8", "PRIMEIRA", 0},
        {"mensal troca", "M", d1, {}, "S", "8", "240", "50", "900", "0", "E", "T", QDate(2026, 3, 4), {}, "8", "ULTIMA", 0},
        // returned 10 days after the exit, 30 days of factor 1, 50 %: 11 + 19 x 50 %
        {"devolvida 50%", "", d1, {}, "S", "1", "30", "50", "0", "0", "E", "S", QDate(2026, 3, 11), {}, "20.5", "ULTIMA", 0},
        {"devolvida leitura", "", d1, {}, "S", "1", "30", "50", "0", "25", "E", "S", QDate(2026, 3, 11), {}, "25", "ULTIMA", 0},
        {"devolucao faturada", "", d1, {}, "S", "1", "30", "50", "0", "0", "E", "S", QDate(2026, 3, 11), QDate(2026, 3, 11), "0", "ULTIMA", 0},
        // an exchange return before the exit's last billing is covered already
        {"troca antes do faturamento", "", d1, QDate(2026, 3, 8), "S", "8", "0", "0", "0", "0", "E", "T", QDate(2026, 3, 5), {}, "0", "ULTIMA", 1},
        {"troca depois", "", d1, QDate(2026, 3, 3), "S", "8", "0", "0", "0", "0", "E", "T", QDate(2026, 3, 6), {}, "24", "ULTIMA", 0},
        {"situacao desconhecida", "", d1, {}, "S", "8", "0", "0", "0", "0", "X", "S", {}, {}, "0", "TODAS", 0},
    };
    // Each case builds a fresh TMaquina. Used and accumulated counters stay zero here, so only
    // days, factor, percentage and readings drive the result.
    for (const CasoMaquina& c : casos) {
        TPre::TMaquina m;
        m.TipoCalculo = QString::fromLatin1(c.tipoCalculo);
        m.Dfat = kDfat;
        m.Dsai = c.dsai;
        m.Dult = c.dult;
        m.MotivoSaida = QString::fromLatin1(c.motivoSaida);
        m.Fator = D(c.fator);
        m.QtdeContrato = D(c.qtdeContrato);
        m.PercDev = D(c.percDev);
        m.Usado = D("0");
        m.Acumulado = D("0");
        m.ConsumoOS = D(c.consumoOS);
        m.ConsumoEntrada = D(c.consumoEntrada);
        // R carries the return looked up for the exit item: its situation, reason, date and
        // billing date. Situation "X" falls through to quantity 0 with period TODAS.
        m.R.Situacao = QString::fromLatin1(c.situacao);
        m.R.Motivo = QString::fromLatin1(c.motivoEntrada);
        m.R.Data = c.dent;
        m.R.DataFaturamento = c.dataFaturamentoEntrada;
        // CalculaMaquina is static and reads only the fields filled above, so the table needs no
        // database.
        const TPre::TQuantidade q = TPre::CalculaMaquina(m);
        EXPECT_EQ(S(q.Quantidade), S(D(c.quantidade))) << c.nome;
        EXPECT_EQ(q.Periodo.toStdString(), c.periodo) << c.nome;
        EXPECT_EQ(q.Faturado, c.faturado) << c.nome;
        // DataFaturado is checked only when the line counts as covered already. In the "troca
        // antes do faturamento" row it must be the return date, 5 Mar.
        if (c.faturado == 1)
            EXPECT_EQ(q.DataFaturado, c.dent) << c.nome;
    }
}

// Accessory rules with factor 2 and 3 pieces unless stated. Exit on 1 Mar, still in use, gives 10
// days x 2 x 3 = 60.
TEST(PreFaturamentoRegras, QuantidadeDeUmAcessorio)
{
    const QDate d1(2026, 3, 1);
    // in use: days x factor x pieces; "M": factor x pieces
    EXPECT_EQ(S(TPre::CalculaAcessorioEmUso(kDfat, d1, {}, "S", "", D("2"), D("3"))), S(D("60")));
    // Calculation type "M" ignores days: factor 2 x 3 pieces = 6.
    EXPECT_EQ(S(TPre::CalculaAcessorioEmUso(kDfat, d1, {}, "S", "M", D("2"), D("3"))), S(D("6")));
    // Last billed on 6 Mar: days 7..10 give 4 x 2 x 3 = 24.
    EXPECT_EQ(S(TPre::CalculaAcessorioEmUso(kDfat, d1, QDate(2026, 3, 6), "S", "", D("2"), D("3"))), S(D("24")));
    // returned with "S" 4 days after the exit, 10 days, 50 %, factor 2: stay 5, 2,5 days, 5
    EXPECT_EQ(S(TPre::CalculaAcessorioDevolvido(d1, {}, QDate(2026, 3, 5), "S", 10, D("50"), "", D("2"), D("1"))),
              S(D("5")));
    // The same return as the case above, with reason "T" instead of "S", comes to 10 instead of 5.
    EXPECT_EQ(S(TPre::CalculaAcessorioDevolvido(d1, {}, QDate(2026, 3, 5), "T", 10, D("50"), "", D("2"), D("1"))),
              S(D("10")));
    // Type "M" on a returned accessory again gives factor x pieces, 2 x 3 = 6, whatever the days
    // and percentage.
    EXPECT_EQ(S(TPre::CalculaAcessorioDevolvido(d1, {}, QDate(2026, 3, 5), "S", 10, D("50"), "M", D("2"), D("3"))),
              S(D("6")));
    // An exchanged accessory with factor 2 and one piece comes to 8, that is 4 days at factor 2.
    EXPECT_EQ(S(TPre::CalculaAcessorioTrocado(d1, QDate(2026, 3, 2), QDate(2026, 3, 6), "", D("2"), D("1"))),
              S(D("8")));
}

// CalculaFrete returns a freight kind in Tipo and an amount in Valor, and the amount is zero when
// no freight applies.
TEST(PreFaturamentoRegras, FreteEDespesas)
{
    // exit freight only while the exit was never billed
    auto f = TPre::CalculaFrete("1", D("80"), "1", D("30"), "S", {});
    EXPECT_EQ(f.Tipo.toStdString(), "1");
    EXPECT_EQ(S(f.Valor), S(D("80")));
    // Exit billed on 1 Mar: the kind stays "1" but the amount drops to 0.
    f = TPre::CalculaFrete("2", D("80"), "2", D("30"), "E", QDate(2026, 3, 1));
    EXPECT_EQ(f.Tipo.toStdString(), "1");
    EXPECT_EQ(S(f.Valor), S(D("0")));
    // entry freight only for a returned machine and an exit freight type neither 1 nor 2
    f = TPre::CalculaFrete("3", D("80"), "2", D("30"), "E", QDate(2026, 3, 1));
    EXPECT_EQ(f.Tipo.toStdString(), "2");
    EXPECT_EQ(S(f.Valor), S(D("30")));
    // Same contract with the machine still out ("S"): no entry freight, so the amount is 0.
    f = TPre::CalculaFrete("3", D("80"), "2", D("30"), "S", QDate(2026, 3, 1));
    EXPECT_EQ(S(f.Valor), S(D("0")));

    // Expense charging by the expense's period and the contract's period. TODAS is charged in each
    // row. PRIMEIRA is charged against a TODAS contract. ULTIMA is charged only against ULTIMA.
    // NAO and an unknown word are not charged.
    const struct {
        const char* despesa;
        const char* contrato;
        bool cobra;
    } casos[] = {{"TODAS", "ULTIMA", true},    {"PRIMEIRA", "TODAS", true}, {"ULTIMA", "ULTIMA", true},
                 {"ULTIMA", "PRIMEIRA", false}, {"NAO", "TODAS", false},    {"OUTRA", "TODAS", false}};
    for (const auto& c : casos)
        EXPECT_EQ(TPre::CobraDespesa(c.despesa, c.contrato), c.cobra) << c.despesa << " " << c.contrato;

    // Pads on the left to the given width. Text already longer than the width comes back whole,
    // not cut.
    EXPECT_EQ(TPre::AlinhaDireita("12,50", 8).toStdString(), "   12,50");
    EXPECT_EQ(TPre::AlinhaDireita("123456789", 4).toStdString(), "123456789");
}

// ---------------------------------------------------------------- processing

class PreFaturamentoTest : public CampoTest {
protected:
    // Sets the fixture's contract 50 to status 3, the value a closed contract gets in
    // MarcasDeFaturamento, and adds the service products MO and DESP. Processa counts only the
    // contracts each test adds, e.g. 1 for contract 60.
    void SetUp() override
    {
        CampoTest::SetUp();
        m_db.Execute({
            "UPDATE FATCONTRATOSERVICO SET FK_STATUSCONTRATOSERVICO = 3 WHERE PK_CONTRATOSERVICO = 50",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, PRODUTOSERVICO) VALUES ('MO', "
            "'MAO DE OBRA', 'MAO DE OBRA', '1', 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, PRODUTOSERVICO) VALUES ('DESP', "
            "'TAXA', 'TAXA', '1', 'S')",
        });
    }

    // Inserts a contract of client 100 for company 1 with status 5 and billing type 'O'. Filtro
    // matches these, so Processa picks the contract up. Both freight types are '3', so no freight
    // line appears unless a test changes them. Notes are separate ('S') and the work site is
    // 'OBRA'. An empty tipoCalculo means day-based quantities; "M" means monthly.
    void Contrato(int pk, const char* numero, const char* tipoCalculo = "")
    {
        m_db.Execute({QStringLiteral(
                          "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, "
                          "FK_STATUSCONTRATOSERVICO, TIPOCONTRATOSERVICO, TIPOFATURAMENTO, TIPOCALCULO, "
                          "TIPOFRETESAIDA, TIPOFRETEENTRADA, GERARNOTASEPARADA, LOCALENTREGA) VALUES (%1, 100, '%2', "
                          "1, 5, 'C', 'O', '%3', '3', '3', 'S', 'OBRA')")
                          .arg(pk)
                          .arg(QLatin1String(numero), QLatin1String(tipoCalculo))});
    }
    // Inserts a contract item of type 'L' with quantity 1. Both price columns get the same unit
    // price; dias, factor and return percentage are as given, and the unit is 'UN'.
    void Item(int pk, int contrato, const char* produto, int dias, const char* fator, const char* preco,
              const char* perc = "0")
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, "
                                     "FK_PRODUTO, QTDE, QTDEDIAS, FATOR, PRECOUNITARIO, PRUNITARIOREAL, TIPOITEM, "
                                     "COBRAR, NUMEROITEM, PORCENTAGEMDEVOLUCAO, FK_UNIDADEFISICA) VALUES (%1, %2, "
                                     "'%3', 1, %4, %5, %6, %6, 'L', '1', 1, %7, 'UN')")
                          .arg(pk)
                          .arg(contrato)
                          .arg(QLatin1String(produto))
                          .arg(dias)
                          .arg(QLatin1String(fator), QLatin1String(preco), QLatin1String(perc))});
    }
    // Inserts an equipment exit. DATAULTIMOFATURAMENTO is written as NULL when ultimo is null,
    // which is how "never billed" is set up.
    void Saida(int pk, int contrato, const char* data, const char* ultimo = nullptr)
    {
        m_db.Execute({QStringLiteral("INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, "
                                     "FK_CONTRATOSERVICO, DATASAIDA, DATAULTIMOFATURAMENTO) VALUES (%1, 1, %2, '%3', %4)")
                          .arg(pk)
                          .arg(contrato)
                          .arg(QLatin1String(data))
                          .arg(ultimo ? QStringLiteral("'%1'").arg(QLatin1String(ultimo)) : QStringLiteral("NULL"))});
    }
    // Registers the equipment through the fixture's Equipamento, then an exit item of product GER
    // with control counter 100. Used, billed and accumulated counters start at 0. Situation "S"
    // keeps the machine out; "E" marks it returned.
    void Maquina(int pk, int saida, int item, const char* equipamento, const char* situacao = "S",
                 const char* motivo = "S")
    {
        Equipamento(QString::fromLatin1(equipamento), QStringLiteral("L"));
        m_db.Execute({QStringLiteral("INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, "
                                     "FK_EQUIPAMENTO, QTDECONTROLESAIDA, FK_PRODUTO, SITUACAO, MOTIVO, "
                                     "FK_CONTRATOSERVICOITEM, QTDECONTROLEUSADO, QTDECONTROLEFATURADO, "
                                     "QTDECONTROLEACUMULADO) VALUES (%1, %2, '%3', 100, 'GER', '%4', '%5', %6, 0, 0, 0)")
                          .arg(pk)
                          .arg(saida)
                          .arg(QLatin1String(equipamento), QLatin1String(situacao), QLatin1String(motivo))
                          .arg(item)});
    }
    // Inserts an accessory exit of product FOLEO with the given piece count and reason 'S', tied
    // to a contract item.
    void Acessorio(int pk, int saida, int item, const char* qtde, const char* situacao = "S")
    {
        m_db.Execute({QStringLiteral("INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, "
                                     "FK_PRODUTO, QTDESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM) VALUES (%1, %2, "
                                     "'FOLEO', %3, '%4', 'S', %5)")
                          .arg(pk)
                          .arg(saida)
                          .arg(QLatin1String(qtde), QLatin1String(situacao))
                          .arg(item)});
    }
    // Inserts an equipment return with status '2'. The billing date is NULL unless faturada is
    // given, which marks the return as billed already.
    void Entrada(int pk, int contrato, const char* data, const char* faturada = nullptr)
    {
        m_db.Execute({QStringLiteral("INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS, "
                                     "FK_CONTRATOSERVICO, DATAENTRADA, STATUS, DATAFATURAMENTO) VALUES (%1, 1, %2, '%3', "
                                     "'2', %4)")
                          .arg(pk)
                          .arg(contrato)
                          .arg(QLatin1String(data))
                          .arg(faturada ? QStringLiteral("'%1'").arg(QLatin1String(faturada)) : QStringLiteral("NULL"))});
    }
    // Inserts a contract expense of product DESP with quantity 1, price and total equal. The
    // charging period (TODAS, PRIMEIRA, ULTIMA, NAO) decides whether Processa adds it.
    void Despesa(int pk, int contrato, const char* total, const char* periodo)
    {
        m_db.Execute({QStringLiteral("INSERT INTO FATCONTRATOSERVICODESP (PK_CONTRATOSERVICODESP, FK_CONTRATOSERVICO, "
                                     "FK_PRODUTO, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, QTDE, TIPOITEM, "
                                     "PERIODOCOBRANCA) VALUES (%1, %2, 'DESP', %3, %3, %3, 1, 'S', '%4')")
                          .arg(pk)
                          .arg(contrato)
                          .arg(QLatin1String(total), QLatin1String(periodo))});
    }

    // Company 1, billing type 'O' and kDfat: the values Contrato writes, so only the test's
    // contracts match.
    TPre::TFiltro Filtro() const
    {
        TPre::TFiltro f;
        f.Empresa = 1;
        f.TipoFaturamento = QStringLiteral("O");
        f.DataFaturamento = kDfat;
        return f;
    }

    // The lines of a contract in number order: "number product machine to-bill total".
    static std::string Linhas(TPre& pre, qint64 contrato)
    {
        TKxClientDataSet* it = pre.Itens();
        // The filter is switched off so lines hidden by a contract filter still appear. The walk
        // below leaves the cursor at the end.
        it->SetFiltered(false);
        QStringList linhas;
        for (it->First(); !it->Eof(); it->Next()) {
            // Items of every contract share one dataset, so rows of other contracts are skipped
            // here.
            if (it->FieldByName("FK_ContratoServico")->AsLargeInt() != contrato)
                continue;
            // Six fields per line: number, product, machine, quantity, quantity to bill and total.
            // A line without a machine shows two spaces between product and quantity, as in "4
            // DESP  1.00".
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(it->FieldByName("NumeroItem")->AsInteger())
                          .arg(it->FieldByName("FK_Produto")->AsString().trimmed(),
                               it->FieldByName("FK_Equipamento")->AsString().trimmed(),
                               it->FieldByName("Qtde")->AsBCD().Rescaled(2).ToString(),
                               it->FieldByName("QtdeControleFaturar")->AsBCD().Rescaled(2).ToString(),
                               it->FieldByName("TotalItem")->AsBCD().Rescaled(2).ToString());
        }
        // Lines are joined with '|'. A contract with no lines gives an empty string, which the
        // tests compare against "".
        return linhas.join(QLatin1Char('|')).toStdString();
    }
    // Locate moves the contracts cursor to the row. A missing contract yields a marker text
    // instead of failing, so the comparison shows it.
    static std::string Total(TPre& pre, qint64 contrato)
    {
        TKxClientDataSet* k = pre.Contratos();
        if (!k->Locate("FK_ContratoServico", contrato))
            return "<sem contrato>";
        return k->FieldByName("TotalContratoServico")->AsBCD().Rescaled(2).ToString().toStdString();
    }
    // Converts the fixture's query text to std::string so EXPECT_EQ prints it on failure.
    std::string Texto(const QString& sql) { return CampoTest::Texto(sql).toStdString(); }
};

// Three machines inserted as E2, E1, E3 come out numbered E3, E2, E1, and the expense gets 4. Each
// machine is 10 days x factor 8 = 80 to bill x price 10 = 800. The total is 3 x 800 + 50 = 2450.
TEST_F(PreFaturamentoTest, LinhasNumeradasDeCimaParaBaixoSemMaquinaPrimeiro)
{
    Contrato(60, "C-60");
    Item(601, 60, "GER", 30, "8", "10");
    Saida(900, 60, "2026-03-01");
    Maquina(9001, 900, 601, "E2");
    Maquina(9002, 900, 601, "E1");
    Maquina(9003, 900, 601, "E3");
    Despesa(1, 60, "50", "TODAS");

    TPre pre;
    EXPECT_EQ(pre.Processa(Filtro()), 1);
    EXPECT_EQ(Linhas(pre, 60), "1 GER E3 1.00 80.00 800.00|2 GER E2 1.00 80.00 800.00|3 GER E1 1.00 80.00 "
                               "800.00|4 DESP  1.00 0.00 50.00");
    EXPECT_EQ(Total(pre, 60), "2450.00");
    // After Locate in Total the cursor sits on contract 60. A freshly processed contract is
    // neither selected ("0") nor edited ("N").
    TKxClientDataSet* k = pre.Contratos();
    EXPECT_EQ(k->FieldByName("Selecionado")->AsString().toStdString(), "0");
    EXPECT_EQ(k->FieldByName("Alterado")->AsString().toStdString(), "N");
}

// D3's service order closed on 9 Mar read 600 against the exit's 100, giving 500. That beats 10
// days x 1, so 500 x 10 = 5000. Order 71 closed after kDfat and is ignored. D1 bills 20.5 x 10 =
// 205.
TEST_F(PreFaturamentoTest, DevolucaoTrocaELeituraDaOS)
{
    Contrato(61, "C-61");
    Item(611, 61, "GER", 30, "1", "10", "50");
    Saida(910, 61, "2026-03-01");
    Maquina(9101, 910, 611, "D1", "E");  // returned on the 11th of a 30-day item at 50 %
    Maquina(9102, 910, 611, "D2", "E");  // returned, the return billed already
    Maquina(9103, 910, 611, "D3");       // out, with a closed service order read 500 above
    Entrada(950, 61, "2026-03-11");
    Entrada(951, 61, "2026-03-05", "2026-03-06");
    m_db.Execute({
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM, QTDECONTROLEENTRADA, SITUACAO, MOTIVO) VALUES (1, 950, 'D1', 9101, 100, 'E', 'S')",
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM, QTDECONTROLEENTRADA, SITUACAO, MOTIVO) VALUES (2, 951, 'D2', 9102, 100, 'E', 'S')",
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO, QTDECONTROLE) VALUES (70, 61, "
        "'D3', '2026-03-09', 600)",
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO, QTDECONTROLE) VALUES (71, 61, "
        "'D3', '2026-03-11', 900)",
    });

    TPre pre;
    pre.Processa(Filtro());
    // D2's billed return gives a line of 0, which is not shown
    EXPECT_EQ(Linhas(pre, 61), "1 GER D3 1.00 500.00 5000.00|3 GER D1 1.00 20.50 205.00");
    TKxClientDataSet* it = pre.Itens();
    ASSERT_TRUE(it->Locate("FK_Equipamento", "D1"));
    // The return's date is copied onto D1's line from entry 950.
    EXPECT_EQ(it->FieldByName("DataEntrada")->AsDate(), QDate(2026, 3, 11));
}

// Contract 62's machine bills 10 days x 2 = 20 at price 1. The service-order line MO is 3 x 10 =
// 30. Orders 81 (closed after the date) and 82 (billed) add nothing, and CORR is not flagged.
TEST_F(PreFaturamentoTest, AcessoriosItensDeOSEDespesasPorContrato)
{
    // 62: 5 filters out, 2 back (1 billed, 1 not) -> 3 pieces out plus the unbilled return
    Contrato(62, "C-62");
    Item(621, 62, "GER", 10, "2", "1", "50");
    Saida(920, 62, "2026-03-01");
    Maquina(9201, 920, 621, "A1");
    Acessorio(9211, 920, 621, "5");
    Entrada(960, 62, "2026-03-05");
    Entrada(961, 62, "2026-03-03");
    m_db.Execute({
        "INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, FK_SAIDAACESSORIOITEM, "
        "QTDEENTRADA, FK_PRODUTO, SITUACAO, MOTIVO) VALUES (1, 960, 9211, 1, 'FOLEO', 'E', 'S')",
        "INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, FK_SAIDAACESSORIOITEM, "
        "QTDEENTRADA, FK_PRODUTO, SITUACAO, MOTIVO, DATAFATURAMENTO) VALUES (2, 961, 9211, 1, 'FOLEO', 'E', 'S', "
        "'2026-03-04')",
        // service-order items: billable; not flagged; order not closed by the billing date; order billed
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (80, 62, 'A1', "
        "'2026-03-08')",
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (81, 62, 'A1', "
        "'2026-03-12')",
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO, DATAFATURAMENTO) VALUES (82, "
        "62, 'A1', '2026-03-02', '2026-03-02')",
        "INSERT INTO MANOSITEM (PK_OSITEM, FK_OS, FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, "
        "FATURAR) VALUES (1, 80, 'MO', 3, 10, 10, 30, '1')",
        "INSERT INTO MANOSITEM (PK_OSITEM, FK_OS, FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, "
        "FATURAR) VALUES (2, 80, 'CORR', 1, 7, 7, 7, '0')",
        "INSERT INTO MANOSITEM (PK_OSITEM, FK_OS, FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, "
        "FATURAR) VALUES (3, 81, 'MO', 1, 10, 10, 10, '1')",
        "INSERT INTO MANOSITEM (PK_OSITEM, FK_OS, FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, "
        "FATURAR) VALUES (4, 82, 'MO', 1, 10, 10, 10, '1')",
        // an order billed by a service note of its own, still standing: left out
        "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (83, 62, 'A1', "
        "'2026-03-07')",
        "INSERT INTO MANOSITEM (PK_OSITEM, FK_OS, FK_PRODUTO, QUANTIDADE, PRUNITARIOREAL, PRECOUNITARIO, TOTALITEM, "
        "FATURAR) VALUES (5, 83, 'MO', 2, 10, 10, 20, '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (900, 100)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (900, 1)",
        "INSERT INTO OSNOTALINK (PK_OSNOTALINK, FK_OS, FK_PEDIDONOTA) VALUES (1, 83, 900)",
    });
    // Four expenses, one per charging period, on a contract whose machine is still out.
    Despesa(10, 62, "11", "TODAS");
    Despesa(11, 62, "12", "PRIMEIRA");
    Despesa(12, 62, "13", "ULTIMA");  // the machine is out: not charged
    Despesa(13, 62, "14", "NAO");

    // 63: its machine came back, so its "ULTIMA" expense is charged; the
    // processing order of the contracts does not lend 62's kind to it
    Contrato(63, "C-63");
    Item(631, 63, "GER", 30, "1", "10");
    Saida(930, 63, "2026-03-01");
    // B1 is returned; the return below carries reason 'T', an exchange.
    Maquina(9301, 930, 631, "B1", "E");
    Entrada(970, 63, "2026-03-04");
    m_db.Execute({"INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, "
                  "FK_EQUIPAMENTO, FK_SAIDAEQUIPAMENTOITEM, QTDECONTROLEENTRADA, SITUACAO, MOTIVO) VALUES (5, 970, "
                  "'B1', 9301, 100, 'E', 'T')"});
    Despesa(20, 63, "21", "ULTIMA");

    // 64: expenses only, no machine: its own row, billed every time
    Contrato(64, "C-64");
    Despesa(30, 64, "31", "TODAS");
    Despesa(31, 64, "32", "ULTIMA");

    // Processa returns the number of contracts that got lines: 62, 63 and 64.
    TPre pre;
    EXPECT_EQ(pre.Processa(Filtro()), 3);
    // machine 10 days x 2; 3 filters out 10 x 2 x 3; returned filter stay 5 of 10 days at 50 %: 2,5 x 2;
    // the service-order item of 3 at 10; expenses TODAS and PRIMEIRA
    // (numbered downwards, lines without a machine first: those left out took 4 and 3)
    EXPECT_EQ(Linhas(pre, 62), "1 MO A1 3.00 0.00 30.00|2 GER A1 1.00 20.00 20.00|5 DESP  1.00 0.00 12.00|"
                               "6 DESP  1.00 0.00 11.00|7 FOLEO  1.00 5.00 5.00|8 FOLEO  3.00 60.00 60.00");
    // B1 came back in an exchange 3 days after its exit: 4 days with the exit's
    EXPECT_EQ(Linhas(pre, 63), "1 GER B1 1.00 4.00 40.00|2 DESP  1.00 0.00 21.00");
    // Contract 64 shows only its TODAS expense, numbered 2. The total 31 is that expense alone.
    EXPECT_EQ(Linhas(pre, 64), "2 DESP  1.00 0.00 31.00");
    EXPECT_EQ(Total(pre, 64), "31.00");
    TKxClientDataSet* k = pre.Contratos();
    // The contract row carries the contract number and the client's name read from the fixture's
    // client 100.
    ASSERT_TRUE(k->Locate("FK_ContratoServico", 64));
    EXPECT_EQ(k->FieldByName("NumeroContrato")->AsString().toStdString(), "C-64");
    EXPECT_EQ(k->FieldByName("Nome")->AsString().toStdString(), "CONSTRUTORA ALFA");
}

// Contract 65 sets entry freight type '1' worth 80 and exit freight type '2' worth 45.
TEST_F(PreFaturamentoTest, UltimoFaturamentoEFretes)
{
    Contrato(65, "C-65");
    Item(651, 65, "GER", 30, "1", "10");
    Saida(940, 65, "2026-03-01");
    Maquina(9401, 940, 651, "F1");
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET TIPOFRETEENTRADA = '1', VALORFRETEENTRADA = 80, TIPOFRETESAIDA = "
                  "'2', VALORFRETESAIDA = 45 WHERE PK_CONTRATOSERVICO = 65"});
    // Before any exit is billed there is no last billing date, so the result is an invalid QDate.
    EXPECT_FALSE(TPre::DataUltimoFaturamentoContrato(65).isValid());

    // the freight product missing is refused by name
    {
        // Processing needs the freight product Z0015. Without it Processa throws a message
        // starting with "-" and naming the product, caught by MensagemDe.
        TPre pre;
        const QString erro = campotest::MensagemDe([&] { pre.Processa(Filtro()); });
        EXPECT_TRUE(erro.startsWith(QLatin1String("-"))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QLatin1String("Z0015"))) << erro.toStdString();
    }
    // Adds unit 'SV' and product Z0015 so the freight line can be built.
    m_db.Execute({"INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('SV', 'SERVICO', 1)",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEVENDA) VALUES "
                  "('Z0015', 'FRETE ENTRADA', 'FRETE ENTRADA', '1', 'SV')"});
    TPre pre;
    pre.Processa(Filtro());
    // entry freight of type 1 gives its line; exit freight of type 2 none
    EXPECT_EQ(Linhas(pre, 65), "1 GER F1 1.00 10.00 100.00|3 Z0015  1.00 1.00 80.00");
    // The machine's 100 plus the freight line's 80 gives 180.
    EXPECT_EQ(Total(pre, 65), "180.00");

    // machines only, billed once: the contract's last billing is the machines'
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTO SET DATAULTIMOFATURAMENTO = '2026-03-05' WHERE PK_SAIDAEQUIPAMENTO = 940"});
    EXPECT_EQ(TPre::DataUltimoFaturamentoContrato(65), QDate(2026, 3, 5));
    EXPECT_TRUE(TPre::TemUltimoFaturamentoSaidas(65));
    TPre depois;
    // Days 6..10 give 5 x 1 x 10 = 50, and this processing adds no freight line.
    depois.Processa(Filtro());
    EXPECT_EQ(Linhas(depois, 65), "1 GER F1 1.00 5.00 50.00");
}

// Exercises the marks left by billing: exit counters and dates, the return's billing date,
// contract closing and service orders.
TEST_F(PreFaturamentoTest, MarcasDeFaturamento)
{
    Contrato(66, "C-66");
    Item(661, 66, "GER", 30, "1", "10");
    Saida(980, 66, "2026-03-01");
    Maquina(9801, 980, 661, "G1");
    Acessorio(9811, 980, 661, "1");
    Entrada(990, 66, "2026-03-04");

    // 12,5 added exactly whatever the locale
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The machine's exit item (key 9801) gets 12.5 added to both used and billed counters and
    // kDfat as its last billing.
    kxsql::Grava(m_db.Connection(), [] { TPre::AtualizaSaidaFaturada(980, 9801, D("12,5"), kDfat); });
    QLocale::setDefault(antes);
    EXPECT_EQ(Texto("SELECT CAST(QTDECONTROLEUSADO AS NUMERIC(18,2)), CAST(QTDECONTROLEFATURADO AS NUMERIC(18,2)), "
                    "DATAULTIMOFATURAMENTO FROM MANSAIDAEQUIPAMENTOITEM WHERE PK_SAIDAEQUIPAMENTOITEM = 9801"),
              "12.50 12.50 2026-03-10");
    // an accessory line (item key 0) dates the header only
    kxsql::Grava(m_db.Connection(), [] { TPre::AtualizaSaidaFaturada(980, 0, D("3"), QDate(2026, 3, 11)); });
    EXPECT_EQ(Texto("SELECT DATAULTIMOFATURAMENTO FROM MANSAIDAEQUIPAMENTO WHERE PK_SAIDAEQUIPAMENTO = 980"),
              "2026-03-11");
    // The return's billing date becomes kDfat.
    TPre::AtualizaEntradaFaturada(990, kDfat);
    EXPECT_EQ(Texto("SELECT DATAFATURAMENTO FROM MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = 990"),
              "2026-03-10");

    // closed only once no machine and no accessory piece is out
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'E' WHERE PK_SAIDAEQUIPAMENTOITEM = 9801"});
    // The machine is back but the accessory is still out, so the status stays 5.
    TPre::EncerraContrato(66);
    EXPECT_EQ(Texto("SELECT FK_STATUSCONTRATOSERVICO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = 66"), "5");
    m_db.Execute({"UPDATE MANSAIDAACESSORIOITEM SET SITUACAO = 'E' WHERE PK_SAIDAACESSORIOITEM = 9811"});
    // With the accessory back as well, the contract moves to status 3.
    TPre::EncerraContrato(66);
    EXPECT_EQ(Texto("SELECT FK_STATUSCONTRATOSERVICO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = 66"), "3");

    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (90, 66, "
                  "'G1', '2026-03-09')",
                  "INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (91, 66, "
                  "'G1', '2026-03-12')"});
    // Only order 90, closed on or before kDfat, is marked. Order 91 closed on the 12th and keeps a
    // NULL billing date.
    TPre::MarcaOSFaturadas(66, kDfat);
    EXPECT_EQ(Texto("SELECT PK_OS, DATAFATURAMENTO FROM MANOS WHERE FK_CONTRATOSERVICO = 66 AND DATAFATURAMENTO IS "
                    "NOT NULL"),
              "90 2026-03-10");
}

// Two exits of one contract, one machine each, both 10 days x 1 x 10 = 100.
TEST_F(PreFaturamentoTest, RemoverLinhaMarcaSaidaEEntradaEGravaLinhaFaturada)
{
    Contrato(67, "C-67");
    Item(671, 67, "GER", 30, "1", "10");
    Saida(1000, 67, "2026-03-01");
    Saida(1001, 67, "2026-03-01");
    Maquina(10001, 1000, 671, "H1");
    Maquina(10002, 1001, 671, "H2");

    TPre pre;
    pre.Processa(Filtro());
    EXPECT_EQ(Linhas(pre, 67), "1 GER H2 1.00 10.00 100.00|2 GER H1 1.00 10.00 100.00");
    TKxClientDataSet* it = pre.Itens();
    ASSERT_TRUE(it->Locate("FK_Equipamento", "H2"));
    // Removes the current line (H2) and marks its exit item as billed through kDfat, with its 10
    // to bill added to the used counter.
    pre.RemoveItemPreFaturamento();
    EXPECT_EQ(Texto("SELECT DATAULTIMOFATURAMENTO, CAST(QTDECONTROLEUSADO AS NUMERIC(18,2)) FROM "
                    "MANSAIDAEQUIPAMENTOITEM WHERE PK_SAIDAEQUIPAMENTOITEM = 10002"),
              "2026-03-10 10.00");

    // the stored billed line of the other machine, linked to a note item
    ASSERT_TRUE(it->Locate("FK_Equipamento", "H1"));
    // Stores the current line (H1) with the given timestamp and returns the new key. The write
    // runs through kxsql::Grava on the test connection.
    const qint64 pk = kxsql::Grava(m_db.Connection(), [&] {
        return pre.GravaResumoPreFaturamento(QDateTime(kDfat, QTime(8, 0)));
    });
    // Links the stored line to note item 555. Afterwards nothing is pending.
    kxsql::Grava(m_db.Connection(), [&] { pre.VinculaPreFaturamentoItemNota(555); });
    EXPECT_TRUE(pre.Pendentes().isEmpty());
    // The stored row keeps product, total 100, kind 'I' for an item, the exit date and the billing
    // date.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(TOTALITEM AS NUMERIC(18,2)), ITEMOUDESPESA, "
                                   "DATASAIDAEQUIPAMENTO, DATAFATURAMENTO FROM FATPREFATURAMENTO WHERE "
                                   "PK_PREFATURAMENTO = %1")
                        .arg(pk)),
              "GER 100.00 I 2026-03-01 2026-03-10");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_ITEMNOTA FROM PREFATITEMNOTALINK WHERE FK_PREFATURAMENTO = %1").arg(pk)),
              "555");

    // the next processing of the same date brings only H1
    TPre depois;
    depois.Processa(Filtro());
    EXPECT_EQ(Linhas(depois, 67), "2 GER H1 1.00 10.00 100.00");
}

// Round trip of a processing saved to files and read back: selection and observation, both
// contracts, billing date and summary.
TEST_F(PreFaturamentoTest, ArmazenadoLidoDeVoltaComAsMarcas)
{
    Contrato(68, "C-68");
    Item(681, 68, "GER", 30, "1", "10");
    Saida(1100, 68, "2026-03-01");
    Maquina(11001, 1100, 681, "J1");
    Contrato(69, "C-69");
    Item(691, 69, "GER", 30, "2", "10");
    Saida(1101, 69, "2026-03-01");
    Maquina(11002, 1101, 691, "J2");

    // The storage folder lives under the test work directory and is created if absent.
    const QString pasta = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("armazenado"));
    QDir().mkpath(pasta);
    TPre pre;
    // Company 1 has nothing stored yet in the new folder.
    EXPECT_FALSE(pre.ExisteArmazenado(pasta, 1));
    pre.Processa(Filtro());
    TKxClientDataSet* k = pre.Contratos();
    ASSERT_TRUE(k->Locate("FK_ContratoServico", 69));
    // Selects contract 69 and gives it an observation, which must survive the round trip.
    k->Edit();
    k->FieldByName("Selecionado")->SetAsString("1");
    k->FieldByName("obs")->SetAsString("entregar na portaria");
    k->Post();
    pre.FiltraContrato();
    // Writes the item and summary datasets as XML files named after company 1.
    pre.Grava(pasta, 1);
    EXPECT_TRUE(pre.ExisteArmazenado(pasta, 1));
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath("CDSPreFaturamentoItemEmp1.xml")));
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath("CDSResumoEmp1.xml")));

    TPre lido;
    lido.Le(pasta, 1);
    // Both contracts are stored, not only the selected one: contract 68's lines read back equal
    // the processed ones.
    EXPECT_EQ(Linhas(lido, 68), Linhas(pre, 68));
    // J2 bills 10 days x factor 2 = 20 at price 10 = 200.
    EXPECT_EQ(Linhas(lido, 69), "1 GER J2 1.00 20.00 200.00");
    EXPECT_EQ(lido.DataFaturamento(), kDfat);
    EXPECT_EQ(lido.Resumo()->RecordCount(), 2);
    TKxClientDataSet* l = lido.Contratos();
    ASSERT_EQ(l->RecordCount(), 2);
    ASSERT_TRUE(l->Locate("FK_ContratoServico", 69));
    EXPECT_EQ(l->FieldByName("Selecionado")->AsString().toStdString(), "1");
    EXPECT_EQ(l->FieldByName("obs")->AsString().toStdString(), "entregar na portaria");
    ASSERT_TRUE(l->Locate("FK_ContratoServico", 68));
    EXPECT_EQ(l->FieldByName("Selecionado")->AsString().toStdString(), "0");

    // Deleting the stored files makes ExisteArmazenado false, and Le then throws the "no stored
    // pre-invoicing" message.
    TPre::ApagaArmazenado(pasta, 1);
    EXPECT_FALSE(lido.ExisteArmazenado(pasta, 1));
    EXPECT_EQ(campotest::MensagemDe([&] { lido.Le(pasta, 1); }).toStdString(),
              "-Nao existe pre-faturamento armazenada.");
}

// TotalLinha multiplies the quantity to bill by the unit price. When that quantity is 0 it falls
// back to the line quantity: 2 x 10 = 20.
TEST(PreFaturamentoRegras, ValorDaLinhaEditada)
{
    // quantity 2, 3 to bill each (6 in all) at 10: 60
    EXPECT_EQ(S(TPre::TotalLinha(D("6"), D("2"), D("10"))), S(D("60")));
    EXPECT_EQ(S(TPre::TotalLinha(D("0"), D("2"), D("10"))), S(D("20")));
}


// ---------------------------------------------------------------- billing into notes and orders

class PreFaturamentoGeracaoTest : public PreFaturamentoTest {
protected:
    // Installs tax calculation and the remittance data, links complement 41 to company 1 with
    // series 'S', and adds payment condition 901, remittance CFOPs for macro R1, seller 5 and
    // delivery address 301. It also adds the summing products SOMA and SOMB.
    void SetUp() override
    {
        PreFaturamentoTest::SetUp();
        InstalaCalculoImpostos();
        m_db.Execute(campotest::kRemessa);
        // the company's outgoing-note complement is the remittance one
        m_db.Execute({"INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, "
                      "IDLINK, TIPOLINK) VALUES (42, 41, 1, 1)",
                      "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE, MODELODOCTO) VALUES ('S', "
                      "'SERVICO', 'S', '99') MATCHING (PK_SERIENOTA)",
                      "UPDATE PEDIDONOTACOMPLEMENTO SET FK_SERIENOTA = 'S' WHERE PK_PEDIDONOTACOMPLEMENTO = 41",
                      "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (901, 'A VISTA')",
                      "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5.908', 'REMESSA') MATCHING (PK_CFOP)",
                      "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('6.908', 'REMESSA') MATCHING (PK_CFOP)",
                      "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('7.908', 'REMESSA') MATCHING (PK_CFOP)",
                      "UPDATE FATMACRO SET FK_CFOPEST = '5.908', FK_CFOPFORA = '6.908', FK_CFOPEXT = '7.908' WHERE "
                      "PK_MACRO = 'R1'",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (5, 'VENDEDOR A', '1')",
                      "UPDATE ALLENDCLIFOR SET COMERCIAL = '1', ENTREGA = '1', ENDERECO = 'RUA UM' WHERE "
                      "PK_ENDCLIFOR = 301"});
        m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('SOMA', "
                      "'LOCACAO DE EQUIPAMENTOS', 'LOCACAO', '1')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('SOMB', "
                      "'LOCACAO B', 'LOCACAO B', '1')"});
        // Three contracts of one client: 70 and 71 share a note, 72 has its own.
        Contrato(70, "C-70");
        Contrato(71, "C-71");
        Contrato(72, "C-72");
        m_db.Execute({"UPDATE FATCONTRATOSERVICO SET GERARNOTASEPARADA = 'N' WHERE PK_CONTRATOSERVICO IN (70, 71)",
                      "UPDATE FATCONTRATOSERVICO SET FK_ENDENTREGANOTA = 301 WHERE PK_CONTRATOSERVICO = 72",
                      "INSERT INTO FATVENDEDORCONTRATOSERVICO (PK_VENDEDORCONTRATOSERVICO, FK_CONTRATOSERVICO, "
                      "FK_VENDEDOR) VALUES (1, 70, 5)",
                      "INSERT INTO FATVENDEDORCONTRATOSERVICO (PK_VENDEDORCONTRATOSERVICO, FK_CONTRATOSERVICO, "
                      "FK_VENDEDOR) VALUES (2, 71, 5)"});
        // Unit prices 10, 20 and 30 per contract.
        Item(701, 70, "GER", 30, "1", "10");
        Item(711, 71, "GER", 30, "1", "20");
        Item(721, 72, "GER", 30, "1", "30");
        Saida(1100, 70, "2026-03-01");
        // Contract 71's exit on 5 Mar gives days 5..10: 6 x 1 = 6 to bill at 20.
        Saida(1101, 71, "2026-03-05");
        Saida(1102, 72, "2026-03-01");
        Maquina(11001, 1100, 701, "N1");
        Maquina(11002, 1100, 701, "N2");
        Maquina(11011, 1101, 711, "N3");
        Maquina(11021, 1102, 721, "N4");
        Despesa(3, 72, "50", "TODAS");
        // Gives the expense unit 'UN' and puts condition 901 on the three contracts.
        m_db.Execute({"UPDATE FATCONTRATOSERVICODESP SET FK_UNIDADEFISICA = 'UN'",
                      "UPDATE FATCONTRATOSERVICO SET FK_CONDPAGTO = 901 WHERE PK_CONTRATOSERVICO IN (70, 71, 72)"});
    }

    // Processes, marks every contract and puts freight on the rows.
    void Prepara(TPre& pre)
    {
        // Processa must find all three contracts. Each then gets its freight (15, 25, 7) and is
        // selected for billing.
        ASSERT_EQ(pre.Processa(Filtro()), 3);
        TKxClientDataSet* k = pre.Contratos();
        const struct {
            int contrato;
            const char* frete;
        } fretes[] = {{70, "15"}, {71, "25"}, {72, "7"}};
        for (const auto& f : fretes) {
            ASSERT_TRUE(k->Locate("FK_ContratoServico", f.contrato));
            k->Edit();
            k->FieldByName("ValorFrete")->SetAsBCD(D(f.frete));
            k->FieldByName("Selecionado")->SetAsString("1");
            k->Post();
        }
    }

    // The notes of the client: "freight|messages|items (product qty unit-value)".
    std::string Notas()
    {
        // One entry per note of client 100, in key order: freight, the messages flagged OBS '1',
        // and the items with quantity and unit price.
        QStringList r;
        for (const auto& n : kxsql::Select(m_db.Connection(), "SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE FK_CLIFOR = "
                                                             "100 ORDER BY PK_PEDIDONOTA")) {
            const qint64 pk = kxsql::Key(n.value(0));
            r << QStringLiteral("%1 [%2] [%3]")
                     .arg(CampoTest::Texto(
                              QStringLiteral("SELECT CAST(VLRFRETE AS NUMERIC(18,2)) FROM PEDIDONOTA WHERE PK_PEDIDONOTA "
                                             "= %1")
                                  .arg(pk)),
                          CampoTest::Texto(QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = "
                                                          "%1 AND OBS = '1' ORDER BY PK_PEDIDONOTAMENSAGEM")
                                               .arg(pk)),
                          CampoTest::Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(QUANTIDADE AS NUMERIC(18,2)), "
                                                          "CAST(VLRUNITARIO AS NUMERIC(18,2)) FROM ITEMPEDIDONOTA WHERE "
                                                          "FK_PEDIDONOTA = %1 ORDER BY PK_ITEMPEDIDONOTA")
                                               .arg(pk)));
        }
        return r.join(QStringLiteral(" / ")).toStdString();
    }
};

TEST_F(PreFaturamentoGeracaoTest, NotasCompartilhadaESeparadaComLinhasVinculadasEMarcas)
{
    TPre pre;
    Prepara(pre);
    // Groups the selected contracts that share a note. Only 70 and 71 do, so one group. Freight 15
    // + 25 = 40, and the exits list 1100 once per machine line plus 1101.
    pre.AgrupaContratosNota();
    ASSERT_EQ(pre.Agrupamento().size(), 1);
    EXPECT_EQ(pre.Agrupamento().first().NumeroContrato.toStdString(), "C-70 / C-71");
    EXPECT_EQ(S(pre.Agrupamento().first().ValorFrete), S(D("40")));
    EXPECT_EQ(pre.Agrupamento().first().Saidas.toStdString(), "/ 1100/ 1100/ 1101");

    // Two notes: the shared one with three machine lines (10 at 10, 10 at 10, 6 at 20) and freight
    // 40. Contract 72's note carries 10 at 30, the expense at 50 and freight 7.
    const QVector<qint64> notas = pre.GeraNotas();
    EXPECT_EQ(notas.size(), 2);
    EXPECT_EQ(Notas(), "40.00 [N. Contrato : C-70 / C-71|N. Entrada Equipamento :|N. Saida Equipamento : / 1100/ "
                       "1100/ 1101|Seu Pedido :] [GER 10.00 10.00|GER 10.00 10.00|GER 6.00 20.00] / "
                       "7.00 [N. Contrato : C-72|N. Entrada Equipamento :|N. Saida Equipamento : 1102|Seu Pedido :] "
                       "[GER 10.00 30.00|DESP 1.00 50.00]");
    // every billed line stored once and linked to its own item
    EXPECT_EQ(Texto("SELECT COUNT(*), COUNT(DISTINCT L.FK_ITEMNOTA) FROM FATPREFATURAMENTO P JOIN PREFATITEMNOTALINK L "
                    "ON (L.FK_PREFATURAMENTO = P.PK_PREFATURAMENTO) JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = "
                    "L.FK_ITEMNOTA AND I.FK_PRODUTO = P.FK_PRODUTO)"),
              "5 5");
    // the sellers of the shared note's contracts on each of its items; none on C-72's
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, COUNT(V.PK_PEDIDONOTAVENDEDOR) FROM ITEMPEDIDONOTA I LEFT JOIN "
                    "ITEMPEDIDONOTAVENDEDOR V ON (V.FK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA AND V.FK_VENDEDOR = 5 AND "
                    "V.ESCOPOCOMISSAO = '0') GROUP BY I.FK_PEDIDONOTA, I.PK_ITEMPEDIDONOTA, I.FK_PRODUTO ORDER BY "
                    "I.PK_ITEMPEDIDONOTA"),
              "GER 1|GER 1|GER 1|GER 0|DESP 0");
    // the exits dated with their billed quantity; the expense marked nothing
    EXPECT_EQ(Texto("SELECT PK_SAIDAEQUIPAMENTOITEM, DATAULTIMOFATURAMENTO, CAST(QTDECONTROLEFATURADO AS "
                    "NUMERIC(18,2)) FROM MANSAIDAEQUIPAMENTOITEM WHERE PK_SAIDAEQUIPAMENTOITEM BETWEEN 11001 AND 11021 "
                    "ORDER BY 1"),
              "11001 2026-03-10 10.00|11002 2026-03-10 10.00|11011 2026-03-10 6.00|11021 2026-03-10 10.00");
    // the billed contracts left the screen; the next processing of the date
    // brings no machine again, only the expense charged at every billing
    EXPECT_EQ(pre.Contratos()->RecordCount(), 0);
    // Billed contracts and their lines leave the datasets.
    EXPECT_EQ(pre.Itens()->RecordCount(), 0);
    TPre depois;
    // Processing again on the same date finds only contract 72's TODAS expense, numbered 2.
    EXPECT_EQ(depois.Processa(Filtro()), 1);
    EXPECT_EQ(Linhas(depois, 70), "");
    EXPECT_EQ(Linhas(depois, 71), "");
    EXPECT_EQ(Linhas(depois, 72), "2 DESP  1.00 0.00 50.00");
}

TEST_F(PreFaturamentoGeracaoTest, SomadorDaNotaCompartilhadaJuntaOsContratos)
{
    // With a summing product configured, each note's lines collapse into one SOMA item.
    m_db.Execute({"UPDATE CONFIGGERAL SET PERMITIRPRODUTOSOMADORNOTA = '1', PRODUTOSOMADORNOTA = 'SOMA'"});
    TPre pre;
    Prepara(pre);
    pre.GeraNotas();
    // Summing: shared note 10x10 + 10x10 + 6x20 = 320; contract 72's note 10x30 + 50 = 350.
    EXPECT_EQ(Notas(), "40.00 [N. Contrato : C-70 / C-71|N. Entrada Equipamento :|N. Saida Equipamento : / 1100/ "
                       "1100/ 1101|Seu Pedido :] [SOMA 1.00 320.00] / "
                       "7.00 [N. Contrato : C-72|N. Entrada Equipamento :|N. Saida Equipamento : 1102|Seu Pedido :] "
                       "[SOMA 1.00 350.00]");
    EXPECT_EQ(Texto("SELECT I.DESCRICAO FROM ITEMPEDIDONOTA I JOIN PEDIDONOTA N ON (N.PK_PEDIDONOTA = "
                    "I.FK_PEDIDONOTA) ORDER BY I.PK_ITEMPEDIDONOTA"),
              "LOCACAO Período de : 01/03/2026 atá 10/03/2026|LOCACAO Conforme Contrato: C-72\r\n Executado em sua "
              "Obra: OBRA\r\n No Período de: 01/03/2026 a 10/03/2026");
    // the three lines of both contracts link to the one summing item
    EXPECT_EQ(Texto("SELECT COUNT(*), COUNT(DISTINCT L.FK_ITEMNOTA) FROM PREFATITEMNOTALINK L JOIN FATPREFATURAMENTO P "
                    "ON (P.PK_PREFATURAMENTO = L.FK_PREFATURAMENTO) WHERE P.FK_CONTRATOSERVICO IN (70, 71)"),
              "3 1");
    // The three lines of 70 and 71 link to one item and the two of 72 to another: five links in
    // all.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PREFATITEMNOTALINK"), "5");

    // an empty summing product in the configuration is refused before anything is written
    m_db.Execute({"UPDATE CONFIGGERAL SET PRODUTOSOMADORNOTA = NULL"});
    TPre outro;
    EXPECT_EQ(campotest::MensagemDe([&] { outro.GeraNotas(); }).toStdString(),
              "-Nas configurações do sistema está informado que permite somador da nota,\rmas não informou o produto");
}

// Runs once for notes and once for orders. The hook throws on the second contract.
TEST_F(PreFaturamentoGeracaoTest, FalhaNoSegundoContratoDesfazTudo)
{
    for (bool notas : {true, false}) {
        SCOPED_TRACE(notas ? "notas" : "pedidos");
        TPre pre;
        Prepara(pre);
        int n = 0;
        // AposContrato is called after each contract. The counter n makes the second call throw,
        // after one contract has been written.
        pre.AposContrato = [&](qint64) {
            if (++n == 2)
                throw EKxError(QStringLiteral("-falha injetada"));
        };
        const QString erro = campotest::MensagemDe([&] {
            if (notas)
                pre.GeraNotas();
            else
                pre.GeraPedidos();
        });
        EXPECT_EQ(erro.toStdString(), "-falha injetada");
        // Sums the rows of every table notes or orders write, read once from Firebird's one-row
        // RDB$DATABASE. Zero means the first contract's writes were undone as well.
        EXPECT_EQ(Texto("SELECT (SELECT COUNT(*) FROM PEDIDONOTA) + (SELECT COUNT(*) FROM ITEMPEDIDONOTA) + (SELECT "
                        "COUNT(*) FROM FATPREFATURAMENTO) + (SELECT COUNT(*) FROM PREFATITEMNOTALINK) + (SELECT "
                        "COUNT(*) FROM FATPEDIDO) + (SELECT COUNT(*) FROM FATVENDEDORPEDIDO) FROM RDB$DATABASE"),
                  "0");
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTOITEM WHERE DATAULTIMOFATURAMENTO IS NOT NULL"), "0");
        // The in-memory datasets keep all three contracts and all five lines after the failure.
        EXPECT_EQ(pre.Contratos()->RecordCount(), 3);
        EXPECT_EQ(pre.Itens()->RecordCount(), 5);
    }
}

// Orders are made per contract.
TEST_F(PreFaturamentoGeracaoTest, PedidosPorContratoComItensVendedoresEMarcas)
{
    // C-72 goes back whole before the billing: it closes once billed
    m_db.Execute({"INSERT INTO MANOS (PK_OS, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, DATAFECHAMENTO) VALUES (95, 72, "
                  "'N4', '2026-03-09')"});
    TPre pre;
    Prepara(pre);
    // Contract 72's only machine is set returned after processing, so billing can close the
    // contract.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'E' WHERE PK_SAIDAEQUIPAMENTOITEM = 11021"});
    const QVector<qint64> pedidos = pre.GeraPedidos();
    // One order per contract. Index 0 is contract 70 with its two machine lines; index 2 is
    // contract 72 with its machine and expense.
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMEROITEM, FK_PRODUTO, CAST(QTDPEDIDA AS NUMERIC(18,2)) FROM "
                                   "FATPEDIDOITEM WHERE FK_PEDIDO = %1 ORDER BY NUMEROITEM")
                        .arg(pedidos.at(0))),
              "1 GER 10.00|2 GER 10.00");
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMEROITEM, FK_PRODUTO, CAST(QTDPEDIDA AS NUMERIC(18,2)) FROM "
                                   "FATPEDIDOITEM WHERE FK_PEDIDO = %1 ORDER BY NUMEROITEM")
                        .arg(pedidos.at(2))),
              "1 GER 10.00|2 DESP 1.00");
    // Seller rows exist for the orders of 70 and 71 only, matching the seller links made in SetUp.
    EXPECT_EQ(Texto("SELECT FK_PEDIDO, FK_VENDEDOR FROM FATVENDEDORPEDIDO ORDER BY FK_PEDIDO"),
              QStringLiteral("%1 5|%2 5").arg(pedidos.at(0)).arg(pedidos.at(1)).toStdString());
    // Service order 95, closed before kDfat, is marked billed on that date.
    EXPECT_EQ(Texto("SELECT PK_OS, DATAFATURAMENTO FROM MANOS WHERE PK_OS = 95"), "95 2026-03-10");
    // Contract 70 keeps status 5 with its machines out; contract 72 moves to 3.
    EXPECT_EQ(Texto("SELECT PK_CONTRATOSERVICO, FK_STATUSCONTRATOSERVICO FROM FATCONTRATOSERVICO WHERE "
                    "PK_CONTRATOSERVICO IN (70, 72) ORDER BY 1"),
              "70 5|72 3");
    EXPECT_EQ(pre.Contratos()->RecordCount(), 0);
}

// PeriodoFaturamento returns the start and end dates printed for a line.
TEST(PreFaturamentoRegras, PeriodoFaturadoDeUmaLinha)
{
    const struct {
        QDate saida, entrada, ultimo;
        QDate inicio, fim;
    } casos[] = {
        // never billed, still out: from the exit to the billing date
        {QDate(2026, 3, 1), {}, {}, QDate(2026, 3, 1), kDfat},
        // billed before: from the day after; returned: up to the return
        {QDate(2026, 2, 1), QDate(2026, 3, 5), QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 3, 5)},
        // no exit date (a service-order line): the billing date alone
        {{}, {}, {}, kDfat, kDfat},
    };
    for (const auto& c : casos) {
        const TPre::TPeriodo p = TPre::PeriodoFaturamento(kDfat, c.saida, c.entrada, c.ultimo);
        EXPECT_EQ(p.Inicio, c.inicio) << c.saida.toString().toStdString();
        EXPECT_EQ(p.Fim, c.fim) << c.saida.toString().toStdString();
    }
}

// Only contract 70 is selected.
TEST_F(PreFaturamentoGeracaoTest, PedidoLevaAQuantidadeDoMedidor)
{
    TPre pre;
    Prepara(pre);
    // only C-70, its first line read 120 on the meter for one machine
    TKxClientDataSet* k = pre.Contratos();
    for (k->First(); !k->Eof(); k->Next()) {
        k->Edit();
        k->FieldByName("Selecionado")->SetAsString(k->FieldByName("FK_ContratoServico")->AsLargeInt() == 70 ? "1" : "0");
        k->Post();
    }
    TKxClientDataSet* it = pre.Itens();
    it->SetFiltered(false);
    // N1's line gets quantity 1 and 120 to bill. N1 is numbered after N2, so its order item comes
    // second.
    ASSERT_TRUE(it->Locate("FK_Equipamento", "N1"));
    it->Edit();
    it->FieldByName("Qtde")->SetAsBCD(D("1"));
    it->FieldByName("QtdeControleFaturar")->SetAsBCD(D("120"));
    it->Post();
    const QVector<qint64> pedidos = pre.GeraPedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(QTDPEDIDA AS NUMERIC(18,2)) FROM FATPEDIDOITEM WHERE "
                                   "FK_PEDIDO = %1 ORDER BY NUMEROITEM")
                        .arg(pedidos.first())),
              "GER 10.00|GER 120.00");
    // The exit item's billed counter takes the edited 120, not the computed 10.
    EXPECT_EQ(Texto("SELECT CAST(QTDECONTROLEFATURADO AS NUMERIC(18,2)) FROM MANSAIDAEQUIPAMENTOITEM WHERE "
                    "PK_SAIDAEQUIPAMENTOITEM = 11001"),
              "120.00");
    // the other contracts stay on the screen
    EXPECT_EQ(pre.Contratos()->RecordCount(), 2);
}

// Per-line summing products: the expense line takes SOMB and the other lines SOMA.
TEST_F(PreFaturamentoGeracaoTest, PedidoComSomadoresEmSequencia)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET PERMITIRPRODUTOSOMADORNOTA = '1', PRODUTOSOMADORNOTA = 'SOMA'"});
    TPre pre;
    Prepara(pre);
    // C-70's two lines and C-72's two: runs A, B on C-72 (machine A, expense B)
    TKxClientDataSet* it = pre.Itens();
    it->SetFiltered(false);
    // The filter is off so the lines of all three contracts are edited.
    for (it->First(); !it->Eof(); it->Next()) {
        it->Edit();
        it->FieldByName("ProdutoSomadorNota")
            ->SetAsString(it->FieldByName("FK_Produto")->AsString().trimmed() == "DESP" ? "SOMB" : "SOMA");
        it->Post();
    }
    const QVector<qint64> pedidos = pre.GeraPedidos();
    ASSERT_EQ(pedidos.size(), 3);
    // Contract 72's order has one SOMA item of 10 x 30 = 300 for the machine and one SOMB item of
    // 50 for the expense. The second item's description carries the contract, the site and the
    // period.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMEROITEM, FK_PRODUTO, CAST(QTDPEDIDA AS NUMERIC(18,2)), "
                                   "CAST(PRUNITARIOREAL AS NUMERIC(18,2)), DESCRICAO FROM FATPEDIDOITEM WHERE FK_PEDIDO "
                                   "= %1 ORDER BY NUMEROITEM")
                        .arg(pedidos.at(2))),
              "1 SOMA 1.00 300.00 LOCACAO|2 SOMB 1.00 50.00 LOCACAO B Conforme Contrato : C-72\r\n Executado em sua "
              "Obra : OBRA\r\n No Período de : 01/03/2026 a 10/03/2026");
}

} // namespace
