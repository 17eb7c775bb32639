// The cash-flow wizard's result pages: the grids' display rules, the detail
// of a day and the report output of each kind, with the preview replaced.
#include "procfluxo.h"

#include "dmflx.h"
#include "fintestes.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "manconsdetalhesfluxo.h"
#include "qrelfluxo.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace procfluxorelatorio_test {

struct Campo {
    const char* nome;
    TFieldType tipo;
};

// Replaces a result table's columns and rows, as a run of the engine does.
void Preenche(TKxDataSet* ds, std::initializer_list<Campo> campos, std::initializer_list<QVariantList> linhas)
{
    ds->Close();
    ds->FieldDefs().clear();
    for (const Campo& c : campos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tipo == ftString ? 200 : 0;
        ds->FieldDefs().append(def);
    }
    ds->CreateDataSet();
    for (const QVariantList& linha : linhas) {
        ds->Append();
        for (int i = 0; i < linha.size(); ++i)
            ds->Fields(i)->SetValue(linha.at(i));
        ds->Post();
    }
    ds->First();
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

// The text and text colour a grid shows for a cell.
QString Celula(TKxDbGrid* grade, int linha, const QString& campo)
{
    const int coluna = grade->ColumnOfField(campo);
    EXPECT_GE(coluna, 0) << campo.toStdString();
    return grade->model()->data(grade->model()->index(linha, coluna), Qt::DisplayRole).toString();
}

QColor CorCelula(TKxDbGrid* grade, int linha, const QString& campo)
{
    const int coluna = grade->ColumnOfField(campo);
    return grade->model()->data(grade->model()->index(linha, coluna), Qt::ForegroundRole).value<QColor>();
}

class ProcFluxoRelatorioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        fintestes::SessaoPadrao();
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('001', 'BANCO DO BRASIL')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (10, '001', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, "
            "DESCRICAO, COMPOEFLUXOCAIXA, ATIVO) VALUES (1, 1, 'BB', 10, '111', 'BB', '1', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, "
            "DESCRICAO, COMPOEFLUXOCAIXA, ATIVO) VALUES (2, 1, 'BB2', 10, '222', 'BB2', '1', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (10, 'VENDAS')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (5, 'ADMINISTRATIVO')",
        });
        m_hoje = m_db.Connection()->DATE();
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
        m_saida = TQRelFluxo::Saida;
        TQRelFluxo::Saida = [this](const TRelatorioDocumento& doc, bool) { m_documentos << doc; };
        m_tela = std::make_unique<TprocFluxo>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->CreateForm();
    }

    void TearDown() override
    {
        m_tela.reset();
        TQRelFluxo::Saida = m_saida;
        KxSetModalRunner(m_runner);
    }

    void Marca(TKxDbGrid* grade, const QString& campo, qint64 chave)
    {
        auto* ds = grade->DataSet();
        ASSERT_TRUE(ds->Locate(campo, chave));
        grade->SetRowSelected(true);
        if (grade->OnAfterState)
            grade->OnAfterState(true);
    }

    void SelecionaContas(std::initializer_list<qint64> contas)
    {
        Marca(m_tela->dbgEmpresas, "PK_EMPRESAS", 1);
        for (qint64 conta : contas)
            Marca(m_tela->dbgContasCorrentes, "PK_CONTACORRENTE", conta);
    }

    void Analitico()
    {
        Preenche(m_tela->dmFlx->qFluxoAnalitico,
                 {{"Data", ftDate}, {"Documento", ftString}, {"Nome", ftString}, {"ValorPagar", ftFloat},
                  {"ValorReceber", ftFloat}, {"TipoMovto", ftString}, {"FK_Situacao", ftInteger},
                  {"FK_OrigemDoc", ftString}, {"SaldoTotal", ftFloat}, {"ValorPago", ftFloat},
                  {"ValorRecebido", ftFloat}, {"FK_ApropFinan", ftInteger}, {"FK_CentroCusto", ftInteger}},
                 {{m_hoje.addDays(-1), "P1", "ANA", 1234.5, 0.0, "S", 1, "1", 0.0, 0.0, 0.0, 10, 5},
                  {m_hoje, "R1", "BIA", 0.0, 20.0, "E", 1, "1", 0.0, 0.0, 0.0, 99, QVariant()}});
        m_tela->TipoFluxo = "A";
        m_tela->dbgAnalitico->Rebind();
        m_tela->dbgAnalitico->RebuildColumns();
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
    std::function<void(const TRelatorioDocumento&, bool)> m_saida;
    QVector<TRelatorioDocumento> m_documentos;
    std::unique_ptr<TprocFluxo> m_tela;
    QDate m_hoje;
};

TEST_F(ProcFluxoRelatorioTest, AnalyticGridMasksNavyRuleAndDescriptions)
{
    Analitico();
    TKxDbGrid* g = m_tela->dbgAnalitico;
    EXPECT_EQ(Celula(g, 0, "ValorPagar"), "1.234,50");
    EXPECT_EQ(Celula(g, 0, "FK_ApropFinan"), "VENDAS");
    EXPECT_EQ(Celula(g, 0, "FK_CentroCusto"), "ADMINISTRATIVO");
    EXPECT_EQ(Celula(g, 1, "FK_ApropFinan"), "");  // a code with no row
    EXPECT_EQ(Celula(g, 1, "FK_CentroCusto"), "");
    const QColor navy(Qt::darkBlue);
    m_tela->chkIncideNoSaldoTitulosPrevisao->setChecked(false);
    for (int linha : {0, 1})
        for (const char* campo : {"ValorPagar", "ValorReceber"})
            EXPECT_EQ(CorCelula(g, linha, campo), navy) << linha << campo;
    m_tela->chkIncideNoSaldoTitulosPrevisao->setChecked(true);
    EXPECT_EQ(CorCelula(g, 0, "ValorReceber"), navy);
    EXPECT_NE(CorCelula(g, 1, "ValorReceber"), navy);
    EXPECT_NE(CorCelula(g, 0, "Nome"), navy);
}

TEST_F(ProcFluxoRelatorioTest, SyntheticMonthlyAndDistributionGridTexts)
{
    Preenche(m_tela->dmFlx->qFluxoSintetico,
             {{"TipoMovto", ftString}, {"FK_ApropFinan", ftInteger}, {"VAL20250301", ftFloat}},
             {{"E", 10, 1500.0}, {"S", 77, 2.0}});
    m_tela->dbgSintetico->Rebind();
    m_tela->dbgSintetico->RebuildColumns();
    EXPECT_EQ(Celula(m_tela->dbgSintetico, 0, "TipoMovto"), "ENTRADA");
    EXPECT_EQ(Celula(m_tela->dbgSintetico, 1, "TipoMovto"), "SAIDA");
    EXPECT_EQ(Celula(m_tela->dbgSintetico, 0, "FK_ApropFinan"), "VENDAS");
    EXPECT_EQ(Celula(m_tela->dbgSintetico, 0, "VAL20250301"), "1.500,00");

    Preenche(m_tela->dmFlx->qFluxoAnaliticoMensal, {{"TipoMovto", ftString}, {"Total", ftFloat}}, {{"S", 3.0}});
    m_tela->dbgAnaliticoMensal->Rebind();
    m_tela->dbgAnaliticoMensal->RebuildColumns();
    EXPECT_EQ(Celula(m_tela->dbgAnaliticoMensal, 0, "TipoMovto"), "SAÍDA");

    Preenche(m_tela->dmFlx->qFluxoAnalitico_DL,
             {{"Data", ftDate}, {"TipoMovto", ftString}, {"Descricao", ftString}, {"DistribLucros", ftString},
              {"ValorCreditoReal", ftFloat}, {"ValorSaldoReal", ftFloat}},
             {{QDate(2025, 3, 1), "C", "VENDA", "S", 1.0, 2.0},
              {QDate(2025, 3, 1), "D", "LUZ", "N", 1.0, 2.0},
              {QDate(2025, 3, 1), "SI", "SALDO", "S", 1.0, 2.0},
              {QDate(2025, 3, 1), "ST", "X", "S", 1.0, 2.0},
              {QDate(2025, 3, 1), "DI", "Y", "S", 1.0, 2.0}});
    TKxDbGrid* dl = m_tela->dbgDistribuicaoLucros;
    dl->Rebind();
    dl->RebuildColumns();
    struct Linha {
        const char *evento, *data, *descricao, *lucro, *credito, *saldo;
    };
    const Linha esperado[] = {{"Receita", "01/03/2025", "VENDA", "Sim", "1,00", "2,00"},
                              {"Despesa", "01/03/2025", "LUZ", "Não", "1,00", "2,00"},
                              {"Saldo Inicial", "", "SALDO", "Sim", "1,00", "2,00"},
                              {"", "", "Total", "", "1,00", ""},
                              {"", "", "Distribuição", "", "", ""}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Celula(dl, i, "TipoMovto"), esperado[i].evento);
        EXPECT_EQ(Celula(dl, i, "Data"), esperado[i].data);
        EXPECT_EQ(Celula(dl, i, "Descricao"), esperado[i].descricao);
        EXPECT_EQ(Celula(dl, i, "DistribLucros"), esperado[i].lucro);
        EXPECT_EQ(Celula(dl, i, "ValorCreditoReal"), esperado[i].credito);
        EXPECT_EQ(Celula(dl, i, "ValorSaldoReal"), esperado[i].saldo);
    }
}

TEST_F(ProcFluxoRelatorioTest, DoubleClickListsTheDateOfEveryBank)
{
    const QDate dia(2025, 3, 10);
    Preenche(m_tela->dmFlx->qFluxoSinteticoBanco, {{"Data", ftDate}, {"FK_Bancos", ftString}, {"ValorPagar", ftFloat}},
             {{dia, "001", 1.0}});
    const std::initializer_list<Campo> detalhe{{"Data", ftDate},    {"Documento", ftString},     {"FK_ApropFinan", ftInteger},
                                               {"FK_CentroCusto", ftInteger}, {"Valor", ftFloat}, {"Banco", ftString}};
    Preenche(m_tela->dmFlx->qFluxoAnaliticoCReceber_SB, detalhe,
             {{dia, "R1", 10, 5, 1500.0, "001"}, {dia, "R2", 99, QVariant(), 2.0, "237"},
              {dia.addDays(1), "R3", 10, 5, 3.0, "001"}});
    Preenche(m_tela->dmFlx->qFluxoAnaliticoCPagar_SB, detalhe, {{dia.addDays(1), "P1", 10, 5, 3.0, "001"}});
    m_tela->dbgSinteticoBanco->Rebind();
    int abertas = 0;
    KxSetModalRunner([&](QDialog* d) {
        auto* tela = qobject_cast<TmanConsDetalhesFluxo*>(d);
        EXPECT_NE(tela, nullptr);
        if (!tela)
            return 0;
        ++abertas;
        EXPECT_EQ(tela->windowTitle(), "Consulta Detalhes do Fluxo");
        EXPECT_EQ(tela->Data(), dia);
        EXPECT_EQ(tela->qFluxoAnaliticoCReceber_PorBanco->RecordCount(), 2);
        EXPECT_EQ(tela->qFluxoAnaliticoCPagar_PorBanco->RecordCount(), 0);
        TKxDbGrid* g = tela->KxDbGrid4;
        EXPECT_EQ(Celula(g, 0, "Valor"), "1.500,00");
        EXPECT_EQ(Celula(g, 0, "FK_ApropFinan"), "VENDAS");
        EXPECT_EQ(Celula(g, 0, "FK_CentroCusto"), "ADMINISTRATIVO");
        EXPECT_EQ(Celula(g, 1, "FK_ApropFinan"), "");
        return 0;
    });
    m_tela->KxDbGrid3DblClick();
    EXPECT_EQ(abertas, 1);
    // The engine's tables are untouched by the consultation's filter.
    EXPECT_EQ(m_tela->dmFlx->qFluxoAnaliticoCReceber_SB->RecordCount(), 3);
}

TEST_F(ProcFluxoRelatorioTest, AccountTextsCutByKindAndConsolidatedCaptions)
{
    // An account text longer than any cut.
    Marca(m_tela->dbgEmpresas, "PK_EMPRESAS", 1);
    Preenche(m_tela->qSelContaCorrente, {{"PK_CONTACORRENTE", ftInteger}, {"CONTA", ftString}},
             {{1, QString(150, QLatin1Char('x'))}, {2, "222"}});
    m_tela->dbgContasCorrentes->Rebind();
    Marca(m_tela->dbgContasCorrentes, "PK_CONTACORRENTE", 1);
    Analitico();
    Preenche(m_tela->dmFlx->qFluxoSinteticoBanco, {{"Data", ftDate}, {"ValorPagar", ftFloat}}, {});
    Preenche(m_tela->dmFlx->qFluxoSintetico, {{"TipoMovto", ftString}, {"Descricao", ftString}}, {});
    Preenche(m_tela->dmFlx->qFluxoSaldo, {{"DataSaldo", ftDate}, {"ValorSaldo", ftFloat}, {"Sequencia", ftInteger}}, {});
    struct Caso {
        const char* tipo;
        int tamanho;
        const char* titulo;
    };
    for (const Caso& caso : {Caso{"A", 80, "Analítico"}, Caso{"SB", 70, "Sintético por Banco"},
                             Caso{"S", 120, "Sintético por Apropriação"}}) {
        SCOPED_TRACE(caso.tipo);
        m_documentos.clear();
        m_tela->TipoFluxo = caso.tipo;
        m_tela->ImprimeRelatorio(false);
        ASSERT_EQ(m_documentos.size(), 1);
        EXPECT_EQ(Textos(m_documentos.at(0), "qrmContas"), QStringList{QString(caso.tamanho, QLatin1Char('x'))});
        EXPECT_EQ(Textos(m_documentos.at(0), "QRLabel2"), QStringList{QString::fromUtf8(caso.titulo)});
        EXPECT_EQ(Textos(m_documentos.at(0), "qrlPeriodo"),
                  QStringList{"Período: " + m_tela->DataInicialMovto->text() + " à " + m_tela->DataFinalMovto->text()});
    }
    // Two accounts: the consolidated caption.
    Marca(m_tela->dbgContasCorrentes, "PK_CONTACORRENTE", 2);
    m_documentos.clear();
    m_tela->TipoFluxo = "A";
    m_tela->ImprimeRelatorio(false);
    ASSERT_EQ(m_documentos.size(), 1);
    EXPECT_EQ(Textos(m_documentos.at(0), "QRLabel2"), QStringList{"Analítico Consolidado"});
    // AM prints nothing and its button is hidden.
    m_documentos.clear();
    m_tela->TipoFluxo = "AM";
    m_tela->ImprimeRelatorio(false);
    EXPECT_TRUE(m_documentos.isEmpty());
    EXPECT_TRUE(m_tela->btnImprimirReAnaliticoMensal->isHidden());
}

TEST_F(ProcFluxoRelatorioTest, SyntheticPreviewRefusedPastTheReportsPlaces)
{
    // 22 business days and a Saturday with movement: 23 columns.
    auto colunas = [this](int n) {
        TKxDataSet* ds = m_tela->dmFlx->qFluxoSintetico;
        ds->Close();
        ds->FieldDefs().clear();
        for (const char* nome : {"TipoMovto", "Descricao"}) {
            TKxFieldDef def;
            def.Name = nome;
            def.Size = 20;
            ds->FieldDefs().append(def);
        }
        for (int d = 1; d <= n; ++d) {
            TKxFieldDef def;
            def.Name = QStringLiteral("VAL202503%1").arg(d, 2, 10, QLatin1Char('0'));
            def.DataType = ftFloat;
            ds->FieldDefs().append(def);
        }
        ds->CreateDataSet();
    };
    Preenche(m_tela->dmFlx->qFluxoSaldo, {{"DataSaldo", ftDate}, {"ValorSaldo", ftFloat}, {"Sequencia", ftInteger}}, {});
    struct Caso {
        const char* tipo;
        int colunas;
        bool recusa;
    };
    for (const Caso& caso : {Caso{"S", 23, true}, Caso{"S", 22, false}, Caso{"SG", 25, false}, Caso{"SG", 26, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.tipo).arg(caso.colunas).toStdString());
        colunas(caso.colunas);
        m_tela->dmFlx->DiasUteis = 22;
        m_tela->TipoFluxo = caso.tipo;
        m_documentos.clear();
        TKxScriptedMessageSink mensagens;
        m_tela->btnImprimirSintetico->click();
        EXPECT_EQ(m_documentos.size(), caso.recusa ? 0 : 1);
        EXPECT_EQ(mensagens.Texts(),
                  caso.recusa ? QStringList{"Quantidade de dias inválidos para prévia do relatório.\r\nInforme um período "
                                            "até no \"máximo 22 dias úteis\" para geração do fluxo !"}
                              : QStringList{});
    }
}

TEST_F(ProcFluxoRelatorioTest, AFailedReportIsShownAndTheWizardStays)
{
    Analitico();
    Preenche(m_tela->dmFlx->qFluxoSintetico, {{"TipoMovto", ftString}, {"Descricao", ftString}}, {});
    Preenche(m_tela->dmFlx->qFluxoSaldo, {{"DataSaldo", ftDate}, {"ValorSaldo", ftFloat}, {"Sequencia", ftInteger}}, {});
    Preenche(m_tela->dmFlx->qFluxoSinteticoDiario, {{"Data", ftDate}, {"ValorPagar", ftFloat}}, {});
    TQRelFluxo::Saida = [](const TRelatorioDocumento&, bool) { throw EKxError("impressora desligada"); };
    m_tela->pgcProcess->setCurrentIndex(TprocFluxo::PagSintetico);
    struct Caso {
        const char* tipo;
        const char* nome;
    };
    for (const Caso& caso : {Caso{"S", "Sintético por Apropriação"}, Caso{"SD", "Sintético Diário"}}) {
        SCOPED_TRACE(caso.tipo);
        m_tela->TipoFluxo = caso.tipo;
        TKxScriptedMessageSink mensagens;
        EXPECT_NO_THROW(m_tela->ImprimeRelatorio(false));
        EXPECT_EQ(mensagens.Texts(), QStringList{"Erro na apresentação do fluxo de caixa - " + QString::fromUtf8(caso.nome)
                                                 + " !\r\n>> impressora desligada"});
        EXPECT_EQ(m_tela->pgcProcess->currentIndex(), TprocFluxo::PagSintetico);
    }
    // The analytic one has no message of its own: the general warning, and the action stops.
    m_tela->TipoFluxo = "A";
    TKxScriptedMessageSink mensagens;
    EXPECT_THROW(m_tela->ImprimeRelatorio(false), EKxAbort);
    EXPECT_EQ(mensagens.Texts(), QStringList{"Erro na impressão/prévia do relatório !"});
}

} // namespace procfluxorelatorio_test
