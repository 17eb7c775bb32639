// The cash flow by appropriation offscreen: the page checks, the period and
// movement choices, the flow built from the chosen company and account, the
// grid's painting, the chart, the print (and its question on too many
// columns), the spreadsheet read back by another program, and the form's
// settings kept in "PrefFluxo.ini".
#include "excelfluxo.h"
#include "fluxoapropriacaohandle.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "frmfluxoapropriacaonnf.h"

#include "configuracaoinicial.h"
#include "dcmetamanager.h"
#include "excelhandle.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "ravereporthandle.h"
#include "relatorio.h"
#include "relatoriocontrole.h"
#include "relatoriodocumento.h"
#include "relatorioprojeto.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Processa()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Every filled cell of the first sheet as "B3" -> value, bold, borders, size.
QJsonObject LePlanilha(const QString& arquivo)
{
    static const char* const script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        out[c.coordinate] = {'v': c.value, 'b': bool(c.font.b), 'tam': c.font.sz, 'fmt': c.number_format,
            'top': c.border.top.style or '', 'bottom': c.border.bottom.style or '', 'alin': c.alignment.horizontal or ''}
out['largB'] = ws.column_dimensions['B'].width
print(json.dumps(out))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), arquivo});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Company 1 with one account in the cash flow and one left out; group 1
// "RECEITAS" with a sale (operational credit) and a purchase (operational
// debit), and a loan (not operational). Movements of March 2026, long past.
class FluxoApropriacaoTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        InstalaFluxoContasReceber();
        InstalaFluxoContasPagar();
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("preffluxo-%1").arg(QCoreApplication::applicationPid()));
        QDir(m_pasta).removeRecursively();
        TFrmFluxoApropriacaoNNF::PastaPreferencias = m_pasta;
        SemConfiguracaoInicial(m_db);
        m_db.Execute(
            {"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO, COMPOEFLUXOCAIXA) "
             "VALUES (1, 1, '111', 'CAIXA', '1')",
             "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO, COMPOEFLUXOCAIXA) "
             "VALUES (2, 1, '222', 'FORA', '0')",
             "UPDATE ALLCONTACORRENTE SET COMPOEFLUXOCAIXA = '0' WHERE PK_CONTACORRENTE > 2",
             "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (1, '1', 'RECEITAS', '1')",
             "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
             "VALUES (10, 'A10', 'VENDAS', 'C', 1, '1')",
             "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
             "VALUES (20, 'A20', 'COMPRAS', 'D', 1, '1')",
             "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
             "VALUES (30, 'A30', 'EMPRESTIMO', 'C', 1, '0')",
             "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) VALUES (5, 1, '5', 'LOJA', '1')",
             "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) VALUES (6, 1, '6', 'FABRICA', '1')"});
        Mov(1, QDate(2026, 3, 2), "C", "1000.5", 10);
        Mov(2, QDate(2026, 3, 3), "D", "1500", 20);
        Mov(3, QDate(2026, 3, 3), "C", "300", 30);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }
    void TearDown() override
    {
        QDir(m_pasta).removeRecursively();
        TFrmFluxoApropriacaoNNF::PastaPreferencias.clear();
    }

    void Mov(int k, const QDate& d, const char* tipo, const char* valor, int aprop)
    {
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_TIPODOC, NUMDOCTO) VALUES (:K, 1, 1, :D, "
                    "CAST(:V AS NUMERIC(18,4)), :T, 1, 1000, 1000, :N)",
                    {{"K", k}, {"D", d}, {"V", QString::fromLatin1(valor)}, {"T", QString::fromLatin1(tipo)},
                     {"N", QStringLiteral("M%1").arg(k)}});
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
                    "FK_CENTROCUSTO, VALORRATEIO) VALUES (:K, :K, :A, 5, CAST(:V AS NUMERIC(18,4)))",
                    {{"K", k}, {"A", aprop}, {"V", QString::fromLatin1(valor)}});
    }

    static void Periodo(TFrmFluxoApropriacaoNNF& t, const QDate& ini, const QDate& fim)
    {
        t.dtpInicio->setDate(ini);
        t.dtpFinal->setDate(fim);
    }

    // From the companies to the data page: every company and account, the
    // flow by movement date from a zero opening.
    static void Gera(TFrmFluxoApropriacaoNNF& t, const QDate& ini, const QDate& fim)
    {
        t.dbgEmpresa->SelectAllRows(true);
        t.Navega(2);
        t.dbgContaCorrente->SelectAllRows(true);
        t.Navega(2);
        ASSERT_EQ(t.Pages->currentWidget(), t.tbsOutrosFiltros);
        t.chkMovConciliadoDataMovtoCtaCorr->click();
        t.rgSaldos->Grupo->button(0)->click();
        Periodo(t, ini, fim);
        t.Navega(2);
        Processa();
        ASSERT_EQ(t.Pages->currentWidget(), t.tbsDados);
    }

    static int Linha(TKxDataSet* ds, const QString& tipo, const QString& codigo = QString())
    {
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->ValueAt(r, ds->FieldByName("tipo")->Index()).toString() == tipo
                && (codigo.isEmpty() || ds->ValueAt(r, ds->FieldByName("codigo")->Index()).toString() == codigo))
                return r;
        return -1;
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(FluxoApropriacaoTela, PageChecksAndTheCostCentrePage)
{
    TKxScriptedMessageSink mensagens;
    TFrmFluxoApropriacaoNNF t;
    t.CreateForm();
    t.show();
    EXPECT_EQ(t.windowTitle(), "Fluxo por Apropriação Financeira Diário");
    EXPECT_EQ(t.diasAtrazoCortarRec->text(), "120");
    EXPECT_EQ(t.rgSaldos->ItemIndex(), 1);
    EXPECT_EQ(t.rgDemonstrarNaoConciliados->ItemIndex(), 2);
    EXPECT_TRUE(t.chkConciliado->isChecked());
    EXPECT_FALSE(t.Paginas().contains(t.tbsCentroCusto));

    t.Navega(2);
    EXPECT_EQ(t.Pages->currentWidget(), t.tsBegin);
    EXPECT_EQ(mensagens.Texts(), QStringList{"É necessário selecionar pelo menos uma empresa!"});
    t.dbgEmpresa->SelectAllRows(true);
    t.Navega(2);
    ASSERT_EQ(t.Pages->currentWidget(), t.tbContaCorrente);
    EXPECT_EQ(t.Handle()->Empresas(), "1");
    EXPECT_EQ(t.EMPselecionadas->toPlainText(), "1");
    // only the account that takes part in the cash flow
    EXPECT_EQ(t.dbgContaCorrente->DataSet()->RecordCount(), 1);
    mensagens.Clear();
    t.Navega(2);
    EXPECT_EQ(t.Pages->currentWidget(), t.tbContaCorrente);
    EXPECT_EQ(mensagens.Texts(), QStringList{"É necessário selecionar pelo menos uma conta corrente!"});

    // The advanced option brings the cost-centre page in, every centre ticked.
    t.Avancado()->chkSelCentroCustoFluxo->setChecked(true);
    TFrmFluxoApropriacaoAvancadoNNF::Mostra = [](TFrmFluxoApropriacaoAvancadoNNF&) {};
    t.btnAvancado->click();
    TFrmFluxoApropriacaoAvancadoNNF::Mostra = [](TFrmFluxoApropriacaoAvancadoNNF& f) { f.exec(); };
    EXPECT_TRUE(t.Paginas().contains(t.tbsCentroCusto));
    t.btnMarcarContas->click();
    t.Navega(2);
    ASSERT_EQ(t.Pages->currentWidget(), t.tbsCentroCusto);
    EXPECT_EQ(t.dbgCentroCusto->SelectedCount(), 2);
    t.Navega(2);
    ASSERT_EQ(t.Pages->currentWidget(), t.tbsOutrosFiltros);
    // every centre chosen: no filter, the opening is not forced, no third line
    EXPECT_FALSE(t.FiltroCentroCusto());
    EXPECT_EQ(t.rgSaldos->ItemIndex(), 1);
    EXPECT_TRUE(t.rgSaldos->Grupo->button(0)->isEnabled());
    EXPECT_EQ(t.LinhasCabecalho().value(2), "");

    t.Navega(1);
    mensagens.Clear();
    t.btnDesmarcarCentros->click();
    t.Navega(2);
    EXPECT_EQ(mensagens.Texts(), QStringList{"É necessário selecionar pelo menos um centro de custo!"});
    t.dbgCentroCusto->DataSet()->First();
    t.dbgCentroCusto->SetRowSelected(true);
    t.Navega(2);
    ASSERT_EQ(t.Pages->currentWidget(), t.tbsOutrosFiltros);
    EXPECT_TRUE(t.FiltroCentroCusto());
    EXPECT_EQ(t.rgSaldos->ItemIndex(), 0);
    EXPECT_FALSE(t.rgSaldos->Grupo->button(0)->isEnabled());
    // ordered by description: FABRICA first
    EXPECT_EQ(t.LinhasCabecalho().value(2), "Centros de Custo:6-FABRICA");
    t.hide();
}

TEST_F(FluxoApropriacaoTela, PeriodAndMovementChoices)
{
    TKxScriptedMessageSink mensagens;
    TFrmFluxoApropriacaoNNF t;
    t.CreateForm();
    const QDate hoje = m_db.Connection()->DATE();
    EXPECT_TRUE(t.chkDemonstrarMovNaoRealizadoDataCorrente->isEnabled());
    t.dtInicio->setText("15/03/2026");
    t.dtInicioExit();
    t.dtFinal->setText("10/05/2026");
    t.dtFinalExit();
    EXPECT_EQ(t.dtpFinal->date(), QDate(2026, 5, 10));
    EXPECT_EQ(t.chkDemonstrarMovNaoRealizadoDataCorrente->isEnabled(), hoje == QDate(2026, 5, 10));
    t.chkFluxoMensal->click();
    EXPECT_EQ(t.dtpInicio->date(), QDate(2026, 3, 1));
    EXPECT_EQ(t.dtpFinal->date(), QDate(2026, 5, 31));
    EXPECT_EQ(t.dtInicio->text(), "01/03/2026");
    EXPECT_EQ(t.dtFinal->text(), "31/05/2026");
    EXPECT_EQ(t.windowTitle(), "Fluxo por Apropriação Financeira Mensal");
    t.chkFluxoMensal->click();
    EXPECT_EQ(t.windowTitle(), "Fluxo por Apropriação Financeira Diário");

    // "Movimento": exactly one box stays ticked after each click.
    struct TCaso {
        QCheckBox* caixa;
        const char* esperado;  // conciliação, movimento, apenas não conciliado
    };
    const TCaso casos[] = {
        {t.chkMovConciliadoDataMovtoCtaCorr, "010"}, {t.chkMovConciliadoDataMovtoCtaCorr, "001"},
        {t.chkMovNaoConciliadoCtaCorr, "010"},       {t.chkConciliado, "100"},
        {t.chkConciliado, "001"},                    {t.chkMovNaoConciliadoCtaCorr, "010"},
    };
    for (const TCaso& c : casos) {
        c.caixa->click();
        const QString estado = QString::number(t.chkConciliado->isChecked())
                               + QString::number(t.chkMovConciliadoDataMovtoCtaCorr->isChecked())
                               + QString::number(t.chkMovNaoConciliadoCtaCorr->isChecked());
        EXPECT_EQ(estado, c.esperado) << c.caixa->objectName().toStdString();
    }
    // Unticking the reconciliation date leaves no unreconciled choice; ticking it offers "Sumarizado".
    EXPECT_EQ(t.rgDemonstrarNaoConciliados->ItemIndex(), -1);
    EXPECT_FALSE(t.rgDemonstrarNaoConciliados->isEnabled());
    t.chkConciliado->click();
    EXPECT_EQ(t.rgDemonstrarNaoConciliados->ItemIndex(), 0);

    // The NCP choice enables the earlier unreconciled date, and both go into the header.
    EXPECT_FALSE(t.chkNaoConcApartir->isEnabled());
    t.rgDemonstrarNaoConciliados->Grupo->button(3)->click();
    EXPECT_TRUE(t.chkNaoConcApartir->isEnabled());
    EXPECT_TRUE(t.dtNaoConcApartir->isHidden());
    t.chkNaoConcApartir->click();
    EXPECT_FALSE(t.dtNaoConcApartir->isHidden());
    Periodo(t, QDate(2026, 3, 1), QDate(2026, 3, 31));
    t.chkDescTransfBanc->click();
    EXPECT_TRUE(mensagens.Last().Text.startsWith("Ao marcar esta opção"));
    const QStringList linhas = t.LinhasCabecalho();
    EXPECT_EQ(linhas[0], "Período:01/03/2026 a 31/03/2026 * Fluxo Conciliado * NCP = Movimento Não Conciliado do "
                         "Período * NCA = Movimento Não Conciliado Anterior ao Período");
    EXPECT_EQ(linhas[1], "Desconsiderar: Transferências Bancárias * Títulos à Receber com mais de 120 Dias de Atraso * "
                         "Títulos à Pagar com mais de 120 Dias de Atraso * Com Saldo Inicial: Sim");
    t.rgDemonstrarNaoConciliados->Grupo->button(0)->click();
    EXPECT_FALSE(t.chkNaoConcApartir->isEnabled());
    EXPECT_TRUE(t.LinhasCabecalho()[0].endsWith(" * Demonstrativo de Movimento Não Conciliado: Sumarizado"));

    // The opening choices drive the movement boxes and the informed amount.
    t.rgSaldos->Grupo->button(2)->click();
    EXPECT_FALSE(t.chkConciliado->isChecked());
    EXPECT_TRUE(t.chkMovConciliadoDataMovtoCtaCorr->isChecked());
    EXPECT_FALSE(t.EdtSaldo->isEnabled());
    t.rgSaldos->Grupo->button(1)->click();
    EXPECT_TRUE(t.chkConciliado->isChecked());
    EXPECT_EQ(t.rgDemonstrarNaoConciliados->ItemIndex(), 2);
    t.rgSaldos->Grupo->button(3)->click();
    EXPECT_TRUE(t.EdtSaldo->isEnabled());
    // the delay fields take whole numbers only
    t.diasAtrazoCortarPag->setText("abc");
    emit t.diasAtrazoCortarPag->editingFinished();
    EXPECT_EQ(t.diasAtrazoCortarPag->text(), "0");
}

TEST_F(FluxoApropriacaoTela, FlowGridChartAndSettings)
{
    {
        TFrmFluxoApropriacaoNNF t;
        t.CreateForm();
        t.show();
        t.chkSuprimirCentavos->setChecked(true);
        Gera(t, QDate(2026, 3, 1), QDate(2026, 3, 5));
        TKxDataSet* ds = t.Handle()->GetDados();
        EXPECT_EQ(t.CCSelecionadas->toPlainText(), "1");
        const int vendas = Linha(ds, "B", "A10");
        const int saidas = Linha(ds, "E");
        const int operacional = Linha(ds, "F");
        ASSERT_GE(vendas, 0);
        ASSERT_GE(operacional, 0);
        TKxField* dia2 = ds->FieldByName("dia_20260302");
        TKxField* dia3 = ds->FieldByName("dia_20260303");
        // cents dropped from the text, negatives in red, summary rows and totals in bold
        EXPECT_EQ(t.TextoCelula(vendas, dia2), "1.000");
        EXPECT_EQ(t.TextoCelula(operacional, dia3), "-1.500");
        EXPECT_EQ(t.dbgDados->OnCellTextColor(operacional, t.dbgDados->Columns()[t.dbgDados->ColumnOfField("dia_20260303")]),
                  QColor(Qt::red));
        EXPECT_FALSE(t.FonteCelula(vendas, "dia_20260302").bold());
        EXPECT_TRUE(t.FonteCelula(vendas, "Total").bold());
        EXPECT_TRUE(t.FonteCelula(saidas, "dia_20260303").bold());
        EXPECT_EQ(t.dbgDados->Columns().first().FieldName, "descricao");
        EXPECT_EQ(t.dbgDados->Columns().first().Width, 230);

        t.Navega(2);
        ASSERT_EQ(t.Pages->currentWidget(), t.tbsComportamento);
        EXPECT_EQ(t.Grafico->Rotulos, (QStringList{"02-mar", "03-mar"}));
        EXPECT_EQ(t.Grafico->Serie("Entradas")->Valores, (QVector<double>{1000.5, 0}));
        EXPECT_EQ(t.Grafico->Serie("Saídas")->Valores, (QVector<double>{0, 1500}));
        EXPECT_EQ(t.Grafico->Serie("Não Operacional")->Valores, (QVector<double>{0, 300}));
        EXPECT_EQ(t.Grafico->Serie("Saldo")->Valores, (QVector<double>{1000.5, -199.5}));
        t.Grafico->grab();  // paints without a fault
        t.close();
    }
    // The settings come back in a new form.
    TFrmFluxoApropriacaoNNF t;
    t.CreateForm();
    EXPECT_TRUE(t.chkSuprimirCentavos->isChecked());
    EXPECT_TRUE(t.chkMovConciliadoDataMovtoCtaCorr->isChecked());
    EXPECT_FALSE(t.chkConciliado->isChecked());
    EXPECT_EQ(t.rgSaldos->ItemIndex(), 0);
    EXPECT_EQ(t.CCSelecionadas->toPlainText(), "1");
    EXPECT_TRUE(QFile::exists(QDir(m_pasta).filePath("PrefFluxo.ini")));
}

TEST_F(FluxoApropriacaoTela, PrintAsksBeyondTwentyThreeColumns)
{
    TFrmFluxoApropriacaoNNF t;
    t.CreateForm();
    t.show();
    Gera(t, QDate(2026, 3, 1), QDate(2026, 3, 5));
    int folhas = 0;
    TFrmFluxoApropriacaoNNF::Visualiza = [&folhas](const TRelatorioDocumento& d) { folhas = int(d.Folhas.size()); };
    {
        const auto projeto = t.MontaRelatorio();
        ASSERT_TRUE(projeto);
        TRelatorioProjeto* p = projeto.get();
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "Cab", "NomeRelatorio")->Texto, "Fluxo de Caixa por Apropriação");
        // without the cost-centre filter the first line goes second
        EXPECT_TRUE(TRaveReportHandle::FindControl(p, 1, "Cab", "TxtFiltros2")->Texto.startsWith("Período:01/03/2026"));
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "Cab", "TxtFiltros1")->Texto, "");
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "Cab", "Memo2")->Texto, "111");
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "Band1", "Text2")->Texto, "02/Mar");
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "Band1", "Text4")->Texto, "Total Linha");
        EXPECT_EQ(TRaveReportHandle::FindControl(p, 1, "DataBand1", "DataText3")->CampoDado, "dia_20260303");
        EXPECT_TRUE(TRaveReportHandle::FindControl(p, 1, "DataBand1", "DataText4")->Visivel);
        EXPECT_FALSE(TRaveReportHandle::FindControl(p, 1, "DataBand1", "DataText5")->Visivel);
        EXPECT_EQ(p->Relatorio(1)->Visao().Formato("Total"), "###,##0.00");
    }
    t.SpeedButton3->click();
    EXPECT_GE(folhas, 1);

    // 24 day columns: the question, answered No, ends the print silently.
    t.Navega(1);
    for (int d = 6; d <= 29; ++d)
        Mov(100 + d, QDate(2026, 3, d), "C", "1", 10);
    Periodo(t, QDate(2026, 3, 1), QDate(2026, 3, 29));
    t.Navega(2);
    Processa();
    ASSERT_EQ(t.Pages->currentWidget(), t.tbsDados);
    EXPECT_EQ(t.ColunasImpressao().size(), 26);
    TKxScriptedMessageSink mensagens{IDNO};
    folhas = 0;
    t.SpeedButton3->click();
    EXPECT_EQ(folhas, 0);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(mensagens.Last().Text,
              "Quantidade de colunas excedida para o formulário.\r\nA Coluna \"Total\" não será impressa! Confirma?");
    // Yes prints the first 24 places: no "Total".
    mensagens.Answer(IDYES);
    const auto projeto = t.MontaRelatorio();
    ASSERT_TRUE(projeto);
    EXPECT_EQ(TRaveReportHandle::FindControl(projeto.get(), 1, "DataBand1", "DataText25")->CampoDado, "dia_20260327");
    TFrmFluxoApropriacaoNNF::Visualiza = nullptr;
    t.hide();
}

// The sheet: title on row 3, header lines, column titles, the section labels
// after A, C, F and I (or J), summary rows bold and framed, the first column
// 30 wide, amounts without cents when asked.
TEST_F(FluxoApropriacaoTela, SpreadsheetSectionsAndEmphasis)
{
    QTemporaryDir pasta;
    struct TCaso {
        bool centavos;
        int taxa;
        int agrupamento;
        const char* formato;
    };
    // The second case keeps appropriations only: no group rows, the labels still there.
    for (const TCaso& c : {TCaso{false, 0, 0, "#,##0.00_);(#,##0.00)"}, TCaso{true, 10, 3, "#,##0_);(#,##0)"}}) {
        TFluxoApropriacaoHandle h;
        h.AdicionaEmpresa(1);
        h.AdicionaConta(1);
        TEntradasFluxoApropriacao e;
        e.DataInicial = QDate(2026, 3, 1);
        e.DataFinal = QDate(2026, 3, 5);
        e.PorDataMovimento = true;
        e.SaldoZerado = true;
        e.SuprimirCentavos = c.centavos;
        e.PercInadimplencia = c.taxa;
        e.Agrupamento = c.agrupamento;
        h.GeraFluxo(e, QDate(2026, 6, 1));
        const QString arquivo = pasta.filePath(QStringLiteral("fluxo%1.xlsx").arg(c.taxa));
        QString aberto;
        const auto antes = TExcelHandle::AbreArquivo;
        TExcelHandle::AbreArquivo = [&aberto](const QString& f) {
            aberto = f;
            return true;
        };
        ExportaExcel(h, "Fluxo por Apropriação Financeira Diário", {"Período:01/03/2026 a 05/03/2026", "Linha 2", ""},
                     arquivo);
        TExcelHandle::AbreArquivo = antes;
        EXPECT_EQ(aberto, arquivo);
        EXPECT_FALSE(QFile::exists(arquivo + ".tmp"));
        const QJsonObject s = LePlanilha(arquivo);
        ASSERT_FALSE(s.isEmpty());
        const auto v = [&s](const char* celula) { return s.value(QLatin1String(celula)).toObject().value("v").toVariant(); };
        const auto o = [&s](const char* celula) { return s.value(QLatin1String(celula)).toObject(); };
        EXPECT_FALSE(s.contains("B2"));
        EXPECT_EQ(v("B3").toString(), "Fluxo por Apropriação Financeira Diário");
        EXPECT_TRUE(o("B3").value("b").toBool());
        EXPECT_EQ(v("B4").toString(), "Período:01/03/2026 a 05/03/2026");
        EXPECT_NEAR(s.value("largB").toDouble(), 30, 1);
        // titles on row 7, the first data row on 8
        EXPECT_EQ(v("B7").toString(), "Apropriação");
        EXPECT_EQ(v("C7").toString(), "02-mar");
        EXPECT_EQ(v("E7").toString(), "Total Linha");
        QStringList coluna;
        for (int r = 8; r < 40; ++r) {
            const QString nome = QStringLiteral("B%1").arg(r);
            if (s.contains(nome))
                coluna << s.value(nome).toObject().value("v").toString();
        }
        QStringList esperado{"SALDO INICIAL DO DIA", "Entradas", "1-Receitas", "-A10-Vendas", "TOTAL ENTRADA", "Saidas",
                             "1-Receitas", "-A20-Compras", "TOTAL SAÍDA", "SLD. OPERACIONAL (ENTRADAS - SAÍDAS)",
                             "Não Operacional", "1-Receitas", "-A30-Emprestimo", "TOTAL NÃO OPERACIONAL",
                             "SALDO FINAL DO DIA"};
        if (c.taxa)
            esperado << "SALDO FINAL DO DIA (-10%)";
        esperado << "Operacional (+) Não Operacional" << "RESULTADO DIA: (PREJUÍZO NO PERÍODO)   ";
        if (c.agrupamento == 3)
            esperado.removeAll("1-Receitas");
        EXPECT_EQ(coluna, esperado) << c.taxa;
        if (c.agrupamento == 3)
            continue;
        // the opening row framed and bold, 9 points in the description; the label centred
        EXPECT_TRUE(o("B8").value("b").toBool());
        EXPECT_EQ(o("B8").value("top").toString(), "medium");
        EXPECT_EQ(o("C8").value("bottom").toString(), "medium");
        EXPECT_EQ(o("B8").value("tam").toDouble(), 9);
        EXPECT_EQ(o("C8").value("tam").toDouble(), 8);
        EXPECT_EQ(o("B9").value("alin").toString(), "center");
        EXPECT_TRUE(o("B9").value("b").toBool());
        // a group row and an appropriation row are neither bold nor framed
        EXPECT_FALSE(o("B10").value("b").toBool());
        EXPECT_FALSE(o("B11").value("b").toBool());
        EXPECT_EQ(o("B11").value("top").toString(), "");
        EXPECT_DOUBLE_EQ(v("C11").toDouble(), 1000.5);
        EXPECT_EQ(o("C11").value("fmt").toString(), c.formato);
    }
}

// "Avançado": the seven settings written on "Finalizar" come back in a new
// form; the plan key is the chosen plan's, and nothing without the option.
TEST_F(FluxoApropriacaoTela, AdvancedSettingsKeptPerUser)
{
    m_db.Execute({"INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (4, 'GERENCIAL')",
                  "INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (9, 'CONTABIL')"});
    {
        TFrmFluxoApropriacaoAvancadoNNF a;
        a.CreateForm();
        ASSERT_EQ(a.PlanoAprop->count(), 2);
        EXPECT_EQ(a.PlanoEscolhido(), 0);
        a.PercInadimplencia->setText("7");
        a.chkDesconsiderarTitulosPagVencidos->setChecked(true);
        a.chkPlanoApropriacaoFinanceiraAlternativo->setChecked(true);
        a.PlanoAprop->setCurrentIndex(a.PlanoAprop->findText("CONTABIL"));
        a.chkSelCentroCustoFluxo->setChecked(true);
        a.btnFinish->click();
    }
    TFrmFluxoApropriacaoAvancadoNNF a;
    a.CreateForm();
    EXPECT_EQ(a.PercInadimplencia->text(), "7");
    EXPECT_FALSE(a.chkDesconsiderarTitulosRecVencidos->isChecked());
    EXPECT_TRUE(a.chkDesconsiderarTitulosPagVencidos->isChecked());
    EXPECT_TRUE(a.chkSelCentroCustoFluxo->isChecked());
    EXPECT_EQ(a.PlanoEscolhido(), 9);
    a.AtualizaHabilitados();
    EXPECT_TRUE(a.PlanoAprop->isEnabled());
    EXPECT_TRUE(a.chkCentroCustoAtivo->isEnabled());
}

} // namespace
