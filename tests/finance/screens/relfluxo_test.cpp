// The printed cash flows, checked on the laid-out document: texts, colours
// and fills of the named controls, never pixels.
#include "qrelfluxo_a.h"
#include "qrelfluxo_dl.h"
#include "qrelfluxo_s.h"
#include "qrelfluxo_sb.h"

#include "fintestes.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace relfluxo_test {

struct Campo {
    const char* nome;
    TFieldType tipo;
};

// An engine-like result table, copied into the report as the wizard does.
std::unique_ptr<TKxDataSet> Tabela(std::initializer_list<Campo> campos, std::initializer_list<QVariantList> linhas)
{
    auto ds = std::make_unique<TKxDataSet>();
    for (const Campo& c : campos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tipo == ftString ? 60 : 0;
        ds->FieldDefs().append(def);
    }
    ds->CreateDataSet();
    for (const QVariantList& linha : linhas) {
        ds->Append();
        for (int i = 0; i < linha.size(); ++i)
            ds->Fields(i)->SetValue(linha.at(i));
        ds->Post();
    }
    return ds;
}

QStringList Textos(const TRelatorioDocumento& doc, const QString& nome)
{
    QStringList textos;
    for (const TRelatorioFolha& folha : doc.Folhas)
        for (const TRelatorioItem& item : folha.Itens)
            if (item.Nome == nome)
                textos << item.Texto;
    return textos;
}

QVector<TRelatorioItem> Itens(const TRelatorioDocumento& doc, const QString& nome)
{
    QVector<TRelatorioItem> itens;
    for (const TRelatorioFolha& folha : doc.Folhas)
        for (const TRelatorioItem& item : folha.Itens)
            if (item.Nome == nome)
                itens << item;
    return itens;
}

// The fills of the lines, in print order.
QVector<QColor> Fundos(const TRelatorioDocumento& doc)
{
    QVector<QColor> fundos;
    for (const TRelatorioFolha& folha : doc.Folhas)
        for (const TRelatorioItem& item : folha.Itens)
            if (item.Tipo == TRelatorioItem::ItemFundo)
                fundos << item.Fundo;
    return fundos;
}

bool Tem(const TRelatorioDocumento& doc, const QString& texto)
{
    for (const TRelatorioFolha& folha : doc.Folhas)
        for (const TRelatorioItem& item : folha.Itens)
            if (item.Texto == texto)
                return true;
    return false;
}

const QColor kCinza(235, 235, 235);

// --- analytic

class RelFluxoAnaliticoTest : public ::testing::Test {
protected:
    const QDate m_hoje{2025, 3, 11};

    std::unique_ptr<TQRelFluxo_A> Relatorio(std::initializer_list<QVariantList> linhas)
    {
        auto dados = Tabela({{"Data", ftDate}, {"Documento", ftString}, {"Nome", ftString}, {"ValorPago", ftFloat},
                             {"ValorRecebido", ftFloat}, {"ValorPagar", ftFloat}, {"ValorReceber", ftFloat},
                             {"SaldoTotal", ftFloat}, {"TipoMovto", ftString}, {"FK_Situacao", ftInteger},
                             {"FK_OrigemDoc", ftString}},
                            linhas);
        auto rel = std::make_unique<TQRelFluxo_A>();
        TQRelFluxo::CopiaDados(dados.get(), rel->qRelFluxoAnalitico);
        rel->qRelFluxoAnalitico->SetIndexFields(QStringLiteral("Data;TipoMovto;Documento"));
        rel->DataServidor = m_hoje;
        rel->Relatorio().DataHoraImpressao = QDateTime(m_hoje, QTime(9, 30));
        return rel;
    }
};

TEST_F(RelFluxoAnaliticoTest, WithoutDailyDelinquencyOneTotalRowPerDate)
{
    auto rel = Relatorio({
        {QDate(2025, 3, 10), "R1", "ANA", 0.0, 300.0, 0.0, 0.0, 300.0, "E", 9, "1"},
        {QDate(2025, 3, 10), "P1", "BETA", 0.0, 0.0, 120.0, 0.0, 180.0, "S", 1, "1"},
        {QDate(2025, 3, 12), "R2", "ANA", 0.0, 0.0, 0.0, 75.5, 255.5, "E", 1, "1"},
    });
    rel->PercInadimplencia = 10;
    const TRelatorioDocumento doc = rel->Gera();
    EXPECT_EQ(Textos(doc, "qrdData"), (QStringList{"10/03/2025", "12/03/2025"}));
    EXPECT_EQ(Textos(doc, "lblTotalDiario").size(), 2);
    EXPECT_TRUE(Textos(doc, "lblSubTotalDiario").isEmpty());
    EXPECT_TRUE(Textos(doc, "qrlInadDiariaRecebido").isEmpty());
    EXPECT_EQ(Textos(doc, "qrlTotalDiarioRecebido"), (QStringList{"300,00", "0,00"}));
    EXPECT_EQ(Textos(doc, "qrlTotalDiarioPagar"), (QStringList{"120,00", "0,00"}));
    EXPECT_EQ(Textos(doc, "qrlTotalDiarioReceber"), (QStringList{"0,00", "75,50"}));
    // The single row sits where the first of three would be.
    EXPECT_DOUBLE_EQ(Itens(doc, "lblTotalDiario").at(0).Retangulo.top(),
                     Itens(doc, "qrlTotalDiarioRecebido").at(0).Retangulo.top());
    EXPECT_EQ(Textos(doc, "qrlTotalGeralRecebido"), QStringList{"300,00"});
    EXPECT_TRUE(Textos(doc, "lblSubTotalGeral").isEmpty());
    EXPECT_TRUE(Textos(doc, "lblInadGeral").isEmpty());
    // RESUMO: receivable open total, received (situation 9), payable open.
    EXPECT_EQ(Textos(doc, "qrlResumo2"), QStringList{"75,50"});
    EXPECT_EQ(Textos(doc, "qrlResumo3"), QStringList{"300,00"});
    EXPECT_EQ(Textos(doc, "qrlResumo6"), QStringList{"120,00"});
    EXPECT_EQ(Textos(doc, "qrlResumo5"), QStringList{"37,55"});  // (300 + 75,50) x 10 %
}

TEST_F(RelFluxoAnaliticoTest, DailyDelinquencyReducesTheDayTotals)
{
    auto rel = Relatorio({
        {QDate(2025, 3, 12), "R1", "ANA", 0.0, 1000.0, 0.0, 0.0, 1000.0, "E", 9, "1"},
        {QDate(2025, 3, 12), "R2", "BIA", 0.0, 0.0, 0.0, 500.0, 1500.0, "E", 1, "1"},
    });
    rel->PercInadimplencia = 10;
    rel->InadimplenciaDiaria = true;
    const TRelatorioDocumento doc = rel->Gera();
    EXPECT_EQ(Textos(doc, "qrlSubTotalDiarioRecebido"), QStringList{"1.000,00"});
    EXPECT_EQ(Textos(doc, "qrlInadDiariaRecebido"), QStringList{"100,00"});
    EXPECT_EQ(Textos(doc, "qrlInadDiariaReceber"), QStringList{"50,00"});
    EXPECT_TRUE(Textos(doc, "qrlInadDiariaPago").isEmpty());
    EXPECT_TRUE(Textos(doc, "qrlInadDiariaPagar").isEmpty());
    EXPECT_EQ(Textos(doc, "qrlTotalDiarioRecebido"), QStringList{"900,00"});
    EXPECT_EQ(Textos(doc, "qrlTotalDiarioReceber"), QStringList{"450,00"});
    EXPECT_EQ(Textos(doc, "qrlInadGeralRecebido"), QStringList{"100,00"});
    EXPECT_EQ(Textos(doc, "qrlTotalGeralReceber"), QStringList{"450,00"});
    EXPECT_EQ(Textos(doc, "qrlSubTotalGeralReceber"), QStringList{"450,00"});
}

TEST_F(RelFluxoAnaliticoTest, SummaryBalancesColoursAndRerun)
{
    auto rel = Relatorio({
        {QDate(2025, 3, 10), "P1", "ANA", 0.0, 0.0, 40.0, 0.0, 60.0, "S", 1, "1"},
        {QDate(2025, 3, 11), "R1", "BIA", 0.0, 0.0, 0.0, 70.0, 130.0, "E", 1, "1"},
    });
    rel->SaldoInicial = 100;
    rel->SaldoFinal = 1234.5;
    rel->Aplicacao = 10;
    rel->PercInadimplencia = 2.5;
    rel->TextoEmpresas = "EMPRESA UM\r\nEMPRESA DOIS";
    const TRelatorioDocumento doc = rel->Gera();
    EXPECT_EQ(Textos(doc, "qrlResumo9"), Textos(doc, "qrlSaldoFinal"));
    EXPECT_EQ(Textos(doc, "qrlResumo9"), QStringList{"1.234,50"});
    EXPECT_EQ(Textos(doc, "qrlResumo11"), QStringList{"1.244,50"});
    EXPECT_EQ(Textos(doc, "qrlPercInadimplencia"), QStringList{"(2,50%)"});
    EXPECT_EQ(Textos(doc, "qrlResumo4"), QStringList{"0,00"});  // fixed revenues stay 0,00
    // Yesterday's forecast in grey, today's in black.
    const auto pagar = Itens(doc, "qrdValorPagar");
    const auto receber = Itens(doc, "qrdValorReceber");
    ASSERT_EQ(pagar.size(), 2);
    EXPECT_EQ(pagar.at(0).Cor, QColor(Qt::gray));
    EXPECT_EQ(receber.at(0).Cor, QColor(Qt::gray));
    EXPECT_EQ(pagar.at(1).Cor, QColor(Qt::black));
    EXPECT_EQ(receber.at(1).Cor, QColor(Qt::black));
    // Header texts: companies, an empty accounts caption, printing moment, sheet.
    EXPECT_EQ(Textos(doc, "qrmEmpresas"), QStringList{"EMPRESA UM\nEMPRESA DOIS"});
    EXPECT_TRUE(Textos(doc, "lblContaCorrente").isEmpty());
    EXPECT_EQ(Textos(doc, "qrsEmissao"), QStringList{"Emissão: 11/03/2025 09:30:00"});
    EXPECT_EQ(Textos(doc, "qrsFolha"), QStringList{"Folha 1"});
    // A preview's rerun starts from zero.
    const TRelatorioDocumento outra = rel->Gera();
    for (const char* nome : {"qrlTotalDiarioPagar", "qrlTotalGeralPagar", "qrlResumo2", "qrlResumo6", "qrlResumo7"})
        EXPECT_EQ(Textos(outra, nome), Textos(doc, nome)) << nome;
}

TEST_F(RelFluxoAnaliticoTest, EmptyResultPrintsZerosAndTheLegend)
{
    auto rel = Relatorio({});
    const TRelatorioDocumento doc = rel->Gera();
    ASSERT_EQ(doc.FolhaCount(), 1);
    EXPECT_TRUE(Tem(doc, "F L U X O    D E   C A I X A"));
    EXPECT_TRUE(Tem(doc, "Analítico"));
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(Textos(doc, QStringLiteral("qrlResumo%1").arg(i)), QStringList{"0,00"}) << i;
    EXPECT_TRUE(Tem(doc, "Título de previsão, em atraso (não incide no saldo total)"));
    EXPECT_TRUE(Textos(doc, "lblEmpresa").isEmpty());
}

// --- synthetic

class RelFluxoSinteticoTest : public ::testing::Test {
protected:
    void SetUp() override { fintestes::SessaoPadrao(); }

    // Three date columns; rows of entries and outflows, SG groups 7 and 0.
    static void Preenche(TQRelFluxo_S* rel)
    {
        auto dados = Tabela({{"TipoMovto", ftString}, {"FK_APROPFINANGRUPO", ftInteger}, {"Descricao", ftString},
                             {"VAL20041201", ftFloat}, {"VAL20050301", ftFloat}, {"VAL20050302", ftFloat}},
                            {
                                {"E", 7, "VENDAS", 600.0, 0.0, 10.0},
                                {"E", 7, "SERVIÇOS", 400.0, 0.0, 0.0},
                                {"E", 7, "JUROS", 0.0, 0.0, 0.0},
                                {"S", 0, "ALUGUEL", 0.0, 0.0, 50.0},
                            });
        auto saldo = Tabela({{"DataSaldo", ftDate}, {"ValorSaldo", ftFloat}, {"Sequencia", ftInteger}},
                            {{QDate(2004, 12, 1), 1000.0, 1}, {QDate(2005, 3, 1), 1000.0, 2},
                             {QDate(2005, 3, 2), 960.0, 3}});
        TQRelFluxo::CopiaDados(dados.get(), rel->qFluxoSintetico);
        TQRelFluxo::CopiaDados(saldo.get(), rel->qFluxoSaldo);
        rel->PercInadimplencia = 10;
    }

    TKxTestDatabase m_db;
};

TEST_F(RelFluxoSinteticoTest, ColumnsBindByNumberAndCaptionByKind)
{
    TQRelFluxo_S s;
    Preenche(&s);
    const TRelatorioDocumento doc = s.Gera();
    EXPECT_EQ(Textos(doc, "qrlData1"), QStringList{"01-DEZ"});
    EXPECT_EQ(Textos(doc, "qrlData2"), QStringList{"01-MAR"});
    EXPECT_EQ(Textos(doc, "qrlSaldo3"), QStringList{"960,00"});
    EXPECT_TRUE(Textos(doc, "qrlData4").isEmpty());
    EXPECT_TRUE(Textos(doc, "qrlData_total").isEmpty());  // its "TOTAL" is cleared
    EXPECT_EQ(Textos(doc, "qrdValor1"), (QStringList{"600,00", "400,00", "0,00", "0,00"}));
    EXPECT_EQ(Textos(doc, "qrdValor3").size(), 4);
    EXPECT_TRUE(Textos(doc, "qrdValor4").isEmpty());
    EXPECT_TRUE(Tem(doc, "Diários:"));
    // Group sums per movement type, the general sum over all rows.
    EXPECT_EQ(Textos(doc, "QREXPSUBTOTGRUPO1"), (QStringList{"1.000,00", "0,00"}));
    EXPECT_EQ(Textos(doc, "QREXPSUBTOTGRUPO3"), (QStringList{"10,00", "50,00"}));
    EXPECT_EQ(Textos(doc, "QREXPSUBTOTGERAL3"), QStringList{"60,00"});
    EXPECT_EQ(Textos(doc, "lblTotalTipo"), (QStringList{"Total Entradas", "Total Saídas"}));
    EXPECT_EQ(Textos(doc, "lblTotalTipoMaiusculo"), (QStringList{"TOTAL ENTRADAS", "TOTAL SAíDAS"}));
    EXPECT_EQ(Textos(doc, "qrlTipoMovto"), (QStringList{"E N T R A D A S", "S A Í D A S"}));

    TQRelFluxo_SG sg;
    Preenche(&sg);
    const TRelatorioDocumento docSg = sg.Gera();
    EXPECT_EQ(Textos(docSg, "qrlData1"), QStringList{"01"});
    EXPECT_FALSE(Tem(docSg, "Diários:"));
    EXPECT_TRUE(Textos(docSg, "qrlData_total").isEmpty());
}

TEST_F(RelFluxoSinteticoTest, DelinquencyPerColumnOfEachMovementGroup)
{
    TQRelFluxo_S s;
    Preenche(&s);
    const TRelatorioDocumento doc = s.Gera();
    // Column 1 has entries only: shown under entries, nothing under outflows.
    EXPECT_EQ(Textos(doc, "QRLSUBTOTINADIMP1"), QStringList{"100,00"});
    EXPECT_TRUE(Textos(doc, "QRLSUBTOTINADIMP2").isEmpty());
    EXPECT_EQ(Textos(doc, "QRLSUBTOTINADIMP3"), (QStringList{"1,00", "5,00"}));
    EXPECT_TRUE(Textos(doc, "QRLSUBTOTDIARIO1").isEmpty());
    EXPECT_TRUE(Textos(doc, "QRLSUBTOTGERINADIMP1").isEmpty());
    // Rerun from the preview: the same, not doubled.
    EXPECT_EQ(Textos(s.Gera(), "QRLSUBTOTINADIMP3"), (QStringList{"1,00", "5,00"}));
}

TEST_F(RelFluxoSinteticoTest, ShadingRestartsAndGroupHeadersByDescription)
{
    m_db.Execute({"INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, DESCRICAO) VALUES (7, 'RECEITAS')"});
    TQRelFluxo_SG sg;
    Preenche(&sg);
    const TRelatorioDocumento doc = sg.Gera();
    EXPECT_EQ(Fundos(doc), (QVector<QColor>{Qt::white, kCinza, Qt::white, Qt::white}));
    // Group 0 has no row: its header is blank.
    EXPECT_EQ(Textos(doc, "qrlDescricaoGrupo"), QStringList{"RECEITAS"});
    EXPECT_EQ(Itens(doc, "qrdValor_total").size(), 0);
}

TEST_F(RelFluxoSinteticoTest, ColumnsBeyondThePlacesAreNotPrinted)
{
    auto dados = std::make_unique<TKxDataSet>();
    for (const char* nome : {"TipoMovto", "Descricao"}) {
        TKxFieldDef def;
        def.Name = nome;
        def.Size = 20;
        dados->FieldDefs().append(def);
    }
    TKxFieldDef grupo;
    grupo.Name = "FK_APROPFINANGRUPO";
    grupo.DataType = ftInteger;
    dados->FieldDefs().append(grupo);
    for (int d = 1; d <= 24; ++d) {
        TKxFieldDef def;
        def.Name = QStringLiteral("VAL202503%1").arg(d, 2, 10, QLatin1Char('0'));
        def.DataType = ftFloat;
        dados->FieldDefs().append(def);
    }
    dados->CreateDataSet();
    dados->Append();
    dados->FieldByName("TipoMovto")->SetValue("E");
    for (int d = 1; d <= 24; ++d)
        dados->Fields(2 + d)->SetAsFloat(d);
    dados->Post();
    TQRelFluxo_S s;
    TQRelFluxo::CopiaDados(dados.get(), s.qFluxoSintetico);
    TQRelFluxo_SG sg;
    TQRelFluxo::CopiaDados(dados.get(), sg.qFluxoSintetico);
    const TRelatorioDocumento docS = s.Gera();
    const TRelatorioDocumento docSg = sg.Gera();
    EXPECT_EQ(Textos(docS, "qrdValor22"), QStringList{"22,00"});
    EXPECT_TRUE(Textos(docS, "qrdValor23").isEmpty());
    EXPECT_EQ(Textos(docSg, "qrdValor24"), QStringList{"24,00"});
}

// --- by bank, daily, profit distribution

TEST(RelFluxoBancoTest, RunningBalanceFromThePreviousPeriodAndSums)
{
    auto dados = Tabela({{"Data", ftDate}, {"FK_Bancos", ftString}, {"Historico", ftString}, {"ValorPagar", ftFloat},
                         {"ValorPago", ftFloat}, {"ValorReceber", ftFloat}, {"ValorRecebido", ftFloat},
                         {"SaldoTotal", ftFloat}},
                        {{QDate(2025, 3, 10), "001", "TITULOS", 10.0, 5.0, 100.0, 20.0, 999.0},
                         {QDate(2025, 3, 10), "237", "TITULOS", 0.0, 30.0, 0.0, 0.0, 999.0}});
    struct Caso {
        double pagar, receber;
        QStringList saldos;
    };
    for (const Caso& caso : {Caso{0, 0, {"105,00", "75,00"}}, Caso{50, 20, {"75,00", "45,00"}}}) {
        SCOPED_TRACE(caso.pagar);
        TQRelFluxo_SB sb;
        TQRelFluxo::CopiaDados(dados.get(), sb.Dados());
        sb.SaldoAnteriorPagar = caso.pagar;
        sb.SaldoAnteriorReceber = caso.receber;
        const TRelatorioDocumento doc = sb.Gera();
        EXPECT_EQ(Textos(doc, "qrlSaldo"), caso.saldos);
        EXPECT_EQ(Textos(doc, "qrlSaldoAnteriorTotal"), QStringList{FormatByMask("###,###,##0.00", caso.receber - caso.pagar)});
        EXPECT_EQ(Textos(doc, "qrlTotalValorPago"), QStringList{"35,00"});
        EXPECT_EQ(Fundos(doc), (QVector<QColor>{Qt::white, kCinza}));
        EXPECT_EQ(Textos(sb.Gera(), "qrlTotalValorPago"), QStringList{"35,00"});
    }
}

TEST(RelFluxoBancoTest, DailyHeaderShowsTheEngineBalancesAndEmptySums)
{
    auto dados = Tabela({{"Data", ftDate}, {"ValorPagar", ftFloat}, {"ValorPago", ftFloat}, {"ValorReceber", ftFloat},
                         {"ValorRecebido", ftFloat}, {"SaldoTotal", ftFloat}},
                        {});
    TQRelFluxo_SD sd;
    TQRelFluxo::CopiaDados(dados.get(), sd.Dados());
    sd.Controle("QRLblSaldoInicial")->Texto = "10,00";
    sd.Controle("QRLblSaldoFinal")->Texto = "20,00";
    const TRelatorioDocumento doc = sd.Gera();
    EXPECT_EQ(Textos(doc, "QRLblSaldoFinal"), QStringList{"20,00"});
    EXPECT_EQ(Textos(doc, "qrlTotalValorRecebido"), QStringList{"0,00"});
    EXPECT_TRUE(Tem(doc, "Total do Período"));
    EXPECT_TRUE(Tem(doc, "SALDO TOTAL"));
}

TEST(RelFluxoDistribuicaoTest, ColumnsByRowTypeAndShadingByDate)
{
    auto dados = Tabela({{"Faixa", ftString}, {"Data", ftDate}, {"TipoMovto", ftString}, {"NumDocto", ftString},
                         {"Descricao", ftString}, {"Apropriacao", ftString}, {"CentroCusto", ftString},
                         {"DistribLucros", ftString}, {"DespFixa", ftString}, {"ValorDebito", ftFloat},
                         {"ValorCreditoReal", ftFloat}, {"ValorCreditoPrev", ftFloat}, {"ValorCreditoEfet", ftFloat},
                         {"ValorDuplAberto", ftFloat}, {"ValorSaldoReal", ftFloat}, {"ValorSaldoEfet", ftFloat}},
                        {{"1", QDate(2025, 3, 1), "SI", "", "SALDO", "", "", "S", "S", 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
                         {"2", QDate(2025, 3, 2), "C", "1", "VENDA", "VENDAS", "ADM", "N", "S", 0.0, 1.0, 2.0, 3.0, 4.0,
                          5.0, 6.0},
                         {"2", QDate(2025, 3, 2), "D", "2", "LUZ", "DESP", "ADM", "S", "N", 9.0, 1.0, 2.0, 3.0, 4.0, 5.0,
                          6.0},
                         {"3", QDate(2025, 3, 3), "ST", "", "", "", "", "", "", 1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
                         {"4", QDate(2025, 3, 4), "DI", "", "", "", "", "", "", 1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}});
    TQRelFluxo_DL dl;
    TQRelFluxo::CopiaDados(dados.get(), dl.qFluxoAnalitico_DL);
    dl.qFluxoAnalitico_DL->SetIndexFields("Faixa;TipoMovto;Data;NumDocto");
    const TRelatorioDocumento doc = dl.Gera();
    EXPECT_EQ(Textos(doc, "qrlEvento"), (QStringList{"Saldo Inicial", "Receita", "Despesa"}));
    EXPECT_EQ(Textos(doc, "qrdData"), (QStringList{"02/03/2025", "02/03/2025"}));
    EXPECT_EQ(Textos(doc, "qrlDescricao"), (QStringList{"SALDO", "VENDA", "LUZ", "Total", "Distribuição"}));
    EXPECT_EQ(Textos(doc, "qrlDistribLucros"), (QStringList{"Não", "Sim"}));
    EXPECT_EQ(Textos(doc, "qrlDespFixa"), (QStringList{"Sim", "Não"}));
    EXPECT_EQ(Textos(doc, "qrdValorCreditoReal").size(), 4);   // not on DI
    EXPECT_EQ(Textos(doc, "qrdValorDuplAberto").size(), 3);    // not on ST nor DI
    EXPECT_EQ(Textos(doc, "qrdValorCreditoEfet").size(), 5);
    EXPECT_EQ(Fundos(doc), (QVector<QColor>{Qt::white, Qt::white, kCinza, Qt::white, Qt::white}));
}

} // namespace relfluxo_test
