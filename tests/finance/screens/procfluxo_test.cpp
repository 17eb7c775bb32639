// The cash-flow wizard offscreen with scripted answers: the selection of
// companies and accounts, the options, the month page and the refusals.
#include "procfluxo.h"

#include "dmcli.h"
#include "dmflx.h"
#include "fintestes.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace procfluxo_test {

class ProcFluxoTest : public ::testing::Test {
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
        });
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    void Movimento(int chave, int conta, const QDate& data, const char* tipo, const char* valor)
    {
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO) VALUES "
                    "(:K, 1, :C, :D, CAST(:V AS NUMERIC(18,4)), :T, 1, 1000, 0, 1, :N)",
                    {{"K", chave}, {"C", conta}, {"D", data}, {"V", QString::fromLatin1(valor)},
                     {"T", QString::fromLatin1(tipo)}, {"N", QStringLiteral("M%1").arg(chave)}});
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) "
                    "VALUES (:K, 10, CAST(:V AS NUMERIC(18,4)))",
                    {{"K", chave}, {"V", QString::fromLatin1(valor)}});
    }

    std::unique_ptr<TprocFluxo> Abre()
    {
        auto tela = std::make_unique<TprocFluxo>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        return tela;
    }

    // Ticks or unticks one row by hand, as a click on its box does.
    static void Marca(TKxDbGrid* grade, const QString& campo, qint64 chave, bool marca)
    {
        auto* ds = grade->DataSet();
        ASSERT_TRUE(ds->Locate(campo, chave));
        grade->SetRowSelected(marca);
        if (grade->OnAfterState)
            grade->OnAfterState(marca);
    }

    static void Periodo(TprocFluxo* tela, const QDate& de, const QDate& ate)
    {
        tela->SetData(tela->DataInicialMovto, de);
        tela->SetData(tela->DataFinalMovto, ate);
        tela->AtualizaParametrosFluxo(true, de);
    }

    // Company 1 and account 1 ticked by hand.
    static void SelecionaConta1(TprocFluxo* tela)
    {
        Marca(tela->dbgEmpresas, "PK_EMPRESAS", 1, true);
        Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 1, true);
    }

    static QString SaldoDigitado(TprocFluxo* tela)
    {
        return TKxDecimal::FromDouble(tela->qFiltro->FieldByName("VALORSALDOINICIAL")->AsFloat(), 2).ToString();
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST_F(ProcFluxoTest, SelectionAlwaysEqualsTheTickedAccounts)
{
    Movimento(1, 1, QDate(2025, 2, 10), "C", "250");
    Movimento(2, 2, QDate(2025, 2, 11), "C", "40");
    auto tela = Abre();
    EXPECT_FALSE(tela->btContinuar->isEnabled());
    EXPECT_EQ(SaldoDigitado(tela.get()), "0.00");
    Periodo(tela.get(), QDate(2025, 3, 1), QDate(2025, 3, 31));

    Marca(tela->dbgEmpresas, "PK_EMPRESAS", 1, true);
    EXPECT_TRUE(tela->qSelContaCorrente->Active());
    EXPECT_TRUE(tela->ContasSelecionadas.isEmpty());
    EXPECT_FALSE(tela->btContinuar->isEnabled());

    Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 1, true);
    EXPECT_EQ(tela->ContasSelecionadas, QStringList{"1"});
    EXPECT_TRUE(tela->btContinuar->isEnabled());
    EXPECT_EQ(SaldoDigitado(tela.get()), "250.00");

    Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 2, true);
    EXPECT_EQ(SaldoDigitado(tela.get()), "290.00");

    // Unticking by hand, down to none: the selection follows every time.
    Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 1, false);
    EXPECT_EQ(tela->ContasSelecionadas, QStringList{"2"});
    Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 2, false);
    EXPECT_TRUE(tela->ContasSelecionadas.isEmpty());
    EXPECT_FALSE(tela->btContinuar->isEnabled());
    EXPECT_EQ(SaldoDigitado(tela.get()), "0.00");

    // The last company unticked by hand takes its accounts with it.
    Marca(tela->dbgContasCorrentes, "PK_CONTACORRENTE", 1, true);
    EXPECT_TRUE(tela->btContinuar->isEnabled());
    Marca(tela->dbgEmpresas, "PK_EMPRESAS", 1, false);
    EXPECT_TRUE(tela->ContasSelecionadas.isEmpty());
    EXPECT_EQ(tela->qSelContaCorrente->RecordCount(), 0);
    EXPECT_FALSE(tela->btContinuar->isEnabled());
    EXPECT_EQ(SaldoDigitado(tela.get()), "0.00");
}

TEST_F(ProcFluxoTest, CompanyButtonsRebuildTheSelection)
{
    auto tela = Abre();
    tela->btMarcarTodasEmpresasClick();
    EXPECT_GE(tela->qSelContaCorrente->RecordCount(), 2);
    tela->MarcarTodasContasClick();
    EXPECT_GE(tela->ContasSelecionadas.size(), 2);
    tela->LimparMarcacaoEmpresasClick();
    EXPECT_TRUE(tela->ContasSelecionadas.isEmpty());
    EXPECT_FALSE(tela->btContinuar->isEnabled());
}

TEST_F(ProcFluxoTest, ConciliadoUnticksTheTitleSources)
{
    auto tela = Abre();
    tela->rbMovConciliado->setChecked(true);
    tela->AjustaFontesDados();
    EXPECT_FALSE(tela->ChkCRecCPag->isChecked());
    EXPECT_FALSE(tela->ChkConsiderarLanctosFixos->isChecked());
    EXPECT_TRUE(tela->ChkMovCtaCorr->isChecked());
    // They may be ticked again.
    tela->ChkCRecCPag->setChecked(true);
    EXPECT_TRUE(tela->ChkCRecCPag->isChecked());
}

TEST_F(ProcFluxoTest, BalanceOptionsResetTheDelinquency)
{
    auto tela = Abre();
    tela->ChkConsiderarInadimplencia->setChecked(true);
    tela->ChkConsiderarInadimplenciaClick();
    tela->qFiltro->FieldByName("INADIMPLENCIA")->SetAsFloat(2.5);
    tela->chkConsiderarApenasSaldoConciliado->setChecked(true);
    tela->ChkConsiderarInadimplenciaClick();
    EXPECT_TRUE(tela->ApenasConciliado);
    EXPECT_EQ(tela->qFiltro->FieldByName("INADIMPLENCIA")->AsFloat(), 0.0);
}

TEST_F(ProcFluxoTest, MonthChoiceSetsThePeriod)
{
    auto tela = Abre();
    tela->dtpAnoFluxo->setDate(QDate(2004, 1, 1));
    tela->cmbMesFluxo->setCurrentIndex(6);
    tela->cmbMesFluxoClick();
    EXPECT_EQ(tela->cmbMesFluxo->currentText(), "JULHO");
    EXPECT_EQ(tela->DataInicialMovto->text(), "01/07/2004");
    EXPECT_EQ(tela->DataFinalMovto->text(), "31/07/2004");
    EXPECT_EQ(tela->dmFlx->DataInicial, QDate(2004, 7, 1));
    EXPECT_EQ(tela->dmFlx->DataFinal, QDate(2004, 7, 31));
    EXPECT_EQ(tela->edPeriodoMensal->text(), "JULHO/2004");
}

TEST_F(ProcFluxoTest, EachKindReachesItsPage)
{
    Movimento(1, 1, QDate(2025, 3, 10), "C", "100");
    struct Caso {
        QRadioButton* TprocFluxo::*botao;
        bool passaPeloMes;
        int pagina;
        const char* tipo;
    };
    const Caso casos[] = {
        {&TprocFluxo::rbAnalitico, false, TprocFluxo::PagAnalitico, "A"},
        {&TprocFluxo::rbAnaliticoMensal, true, TprocFluxo::PagAnaliticoMensal, "AM"},
        {&TprocFluxo::rbSintetico, false, TprocFluxo::PagSintetico, "S"},
        {&TprocFluxo::rbSinteticoGrupo, true, TprocFluxo::PagSintetico, "SG"},
        {&TprocFluxo::rbSinteticoBanco, false, TprocFluxo::PagSinteticoBanco, "SB"},
        {&TprocFluxo::rbSinteticoDiario, false, TprocFluxo::PagSinteticoDiario, "SD"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        TKxScriptedMessageSink mensagens;
        auto tela = Abre();
        Periodo(tela.get(), QDate(2025, 3, 1), QDate(2025, 3, 31));
        SelecionaConta1(tela.get());
        tela->btContinuarClick();
        ASSERT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagTipoFluxo);
        EXPECT_EQ(tela->edPeriodoTipo->text(), "de 01/03/2025 à 31/03/2025");
        (tela.get()->*caso.botao)->setChecked(true);
        tela->btContinuarClick();
        if (caso.passaPeloMes) {
            ASSERT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagFiltroMensal);
            EXPECT_EQ(tela->cmbMesFluxo->currentText(), "MARÇO");
            tela->btContinuarClick();
        }
        EXPECT_EQ(tela->pgcProcess->currentIndex(), caso.pagina);
        EXPECT_EQ(tela->TipoFluxo, caso.tipo);
        EXPECT_FALSE(tela->btContinuar->isEnabled());
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('\n').toStdString();
        if (QString(caso.tipo) == "A") {
            EXPECT_EQ(tela->edSaldoFinal[0]->text(), "100,00");
            EXPECT_EQ(tela->dmFlx->qFluxoAnalitico->RecordCount(), 1);
        }
        tela->btVoltarClick();
        EXPECT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagInformacoes);
        EXPECT_TRUE(tela->btContinuar->isEnabled());
    }
}

TEST_F(ProcFluxoTest, Refusals)
{
    {
        TKxScriptedMessageSink mensagens;
        auto tela = Abre();
        SelecionaConta1(tela.get());
        tela->DataInicialMovto->setText(QString());
        tela->btContinuarClick();
        EXPECT_EQ(mensagens.Texts(), QStringList{"Favor informar a Data Inicial do Movimento !"});
        EXPECT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagInformacoes);
    }
    {
        TKxScriptedMessageSink mensagens;
        auto tela = Abre();
        Periodo(tela.get(), QDate(2025, 3, 1), QDate(2025, 3, 31));
        SelecionaConta1(tela.get());
        tela->btContinuarClick();
        tela->rbDistribuicaoLucros->setChecked(true);
        tela->btContinuarClick();
        EXPECT_EQ(mensagens.Texts(),
                  QStringList{"Favor informar o percentual de inadimplência para este tipo de relatório !"});
        EXPECT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagInformacoes);
        // With a percentage the kind runs, and the engine gets it as typed.
        tela->qFiltro->FieldByName("INADIMPLENCIA")->SetAsFloat(2.5);
        tela->btContinuarClick();
        tela->btContinuarClick();
        EXPECT_EQ(tela->pgcProcess->currentIndex(), TprocFluxo::PagDistribuicaoLucros);
        EXPECT_EQ(tela->dmFlx->PercInadimplencia.Rescaled(2).ToString(), "2.50");
    }
}

} // namespace procfluxo_test
