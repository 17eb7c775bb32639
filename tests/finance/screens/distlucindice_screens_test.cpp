// The profit distribution wizard and the accumulated-index report offscreen:
// the chosen companies feed the calculation and the report's header (the
// first three), and coming back to the index values lists each month once.
#include "distlucbufferhandle.h"
#include "fluxocontaspagar.h"
#include "fluxocontasreceber.h"
#include "frmdistlucnnf.h"
#include "frmrelatorioindiceacumulado.h"
#include "indicehandle.h"

#include "config.h"
#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "relatorio.h"
#include "relatoriodocumento.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

void Processa()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class DistLucScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        InstalaFluxoContasReceber();
        InstalaFluxoContasPagar();
        QStringList sql;
        for (int e = 2; e <= 5; ++e)
            sql << QStringLiteral("INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (%1, 'FILIAL %1')").arg(e);
        sql << "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1', 'CX')"
            << "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'A10', 'VENDAS', 'C')"
            << "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
               "FK_SITUACAO, FK_ORIGEMDOC, FK_TIPODOC, DISTRIBUICAOLUCROS) VALUES (1, 1, 1, '2026-03-05', 1000, 'C', 1, "
               "1000, 1000, '1')"
            << "INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, FK_MOVCTACORR, FK_APROPFINAN, "
               "VALORRATEIO) VALUES (1, 1, 10, 1000)"
            << "INSERT INTO DISTRIBUICAOLUCRO (PK_DISTRIBUICAOLUCRO, DESCRITIVO, FK_EMPRESA, PERCENTUAL, ABATERTOTAL, "
               "ORDEM) VALUES (1, 'SOCIO A', 1, 10, '1', 1)";
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    TKxTestDatabase m_db;
};

TEST_F(DistLucScreensTest, TheTickedCompaniesRunAndTheReportNamesTheFirstThree)
{
    TFrmDistLucNNF tela;
    tela.CreateForm();
    tela.show();
    tela.CarregaEmpresas();
    ASSERT_EQ(tela.grdEmpresas->rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        tela.grdEmpresas->item(r, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(tela.EmpresasMarcadas(), "1,2,3,4,5");
    tela.edPeriodoInicial->setDate(QDate(2026, 3, 1));
    tela.edPeriodoFinal->setDate(QDate(2026, 3, 31));
    tela.Navega(2);
    Processa();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProcessando);
    EXPECT_TRUE(tela.btnImprimir->isVisibleTo(&tela));
    TKxDataSet* rateio = tela.Handle()->Rateio();
    ASSERT_EQ(rateio->RecordCount(), 1);
    EXPECT_EQ(rateio->FieldByName("VlrPartic")->AsFloat(), 100.0);
    EXPECT_EQ(tela.Handle()->Empresas()->RecordCount(), 5);

    const auto relatorio = tela.Relatorio();
    ASSERT_NE(relatorio->Controle("DistribuicaoLucros", "lblEmpresa3"), nullptr);
    EXPECT_EQ(relatorio->Controle("DistribuicaoLucros", "lblEmpresa4"), nullptr);
    EXPECT_EQ(relatorio->Controle("DistribuicaoLucros", "lblEmpresa3")->Texto, "Empresa: 3 - FILIAL 3");
    EXPECT_EQ(relatorio->Controle("DistribuicaoLucros", "txtDiferenca")->Texto, "1.000,00");

    int folhas = -1;
    const auto antes = TFrmDistLucNNF::Visualiza;
    TFrmDistLucNNF::Visualiza = [&folhas](const TRelatorioDocumento& documento) { folhas = documento.Folhas.size(); };
    tela.btnImprimir->click();
    TFrmDistLucNNF::Visualiza = antes;
    EXPECT_EQ(folhas, 1);
    tela.hide();
}

TEST_F(DistLucScreensTest, IndexValuesAreListedOnceWhenThePageIsEnteredAgain)
{
    const QString pasta = TKxTestDatabase::WorkDir();
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(pasta),
                  "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('IPZ', 'INFLACAO', '1')",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9901, 'IPZ', '2026-01-01', 1)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9902, 'IPZ', '2026-02-01', 2)"});
    TfrmRelatorioIndiceAcumulado tela;
    tela.CreateForm();
    tela.show();
    tela.Filtro()->Edit();
    tela.Filtro()->FieldByName("fk_Indice")->SetAsString("IPZ");
    tela.Filtro()->Post();
    tela.edDataInicial->setDate(QDate(2026, 1, 1));
    tela.edDataFinal->setDate(QDate(2026, 2, 1));
    tela.Navega(2);
    Processa();
    tela.Navega(1);
    Processa();
    tela.Navega(2);
    Processa();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsValores);
    TKxDataSet* valores = tela.Handle()->Tabela();
    ASSERT_EQ(valores->RecordCount(), 2);
    valores->Last();
    EXPECT_DOUBLE_EQ(valores->FieldByName("Acumulado")->AsFloat(), 3.02);

    tela.Navega(2);
    Processa();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsImpressao);
    EXPECT_EQ(TfrmRelatorioIndiceAcumulado::ArquivoHtml(), pasta + "/Indice.html");
    QFile arquivo(TfrmRelatorioIndiceAcumulado::ArquivoHtml());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(html.contains("Valor do IPZ acumulado"));
    EXPECT_TRUE(html.contains("02/2026"));
    tela.hide();
}

}  // namespace

// --- alternative plans

#include "finapropplano.h"
#include "frmfinplano.h"
#include "kxlocatecode.h"

namespace {

class PlanoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (30, 'A30', 'TERCEIRA', 'C')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'A10', 'PRIMEIRA', 'C')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'A20', 'SEGUNDA', 'C')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (40, 'B10', 'FORA', 'C')",
        });
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_tela = std::make_unique<TFrmFinPlano>();
        m_tela->CreateForm();
        m_tela->show();
        TFinApropPlano* plano = m_tela->Plano();
        plano->LoadNew();
        plano->Append();
        plano->SetFieldAsString(TFinApropPlano::Descricao, "GERENCIAL");
        TFinApropPlanoGrupo* grupos = plano->GetGrupos();
        grupos->Append();
        grupos->SetFieldAsString(TFinApropPlanoGrupo::Codigo, "1.1");
        grupos->SetFieldAsString(TFinApropPlanoGrupo::Descricao, "RECEITAS");
        grupos->Post();
    }

    // The appropriation keys of the group, in row order.
    QStringList Aprops()
    {
        QStringList chaves;
        TFinApropPlanoAprop* aprops = m_tela->Plano()->GetGrupos()->GetAprops();
        for (aprops->First(); !aprops->Eof(); aprops->Next())
            chaves << QString::number(aprops->GetFieldAsInteger(TFinApropPlanoAprop::Fk_ApropFinan));
        return chaves;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmFinPlano> m_tela;
};

TEST_F(PlanoScreensTest, ARangeAddsItsAppropriationsInCodeOrder)
{
    TfraFinApropPlanoAprop* frame = m_tela->fraGrupo->fraAprop;
    ASSERT_NE(frame, nullptr);
    struct Caso {
        const char* nome;
        const char* inicial;
        const char* final;
        QStringList depois;
    } const casos[] = {
        {"empty bounds add nothing", "", "", {}},
        {"inverted bounds add nothing", "A30", "A10", {}},
        {"a range in code order", "A10", "A30", {"10", "20", "30"}},
        {"twice adds twice", " A20 ", "A20", {"10", "20", "30", "20"}},
    };
    for (const Caso& c : casos) {
        const auto antes = TfraFinApropPlanoAprop::PedeFaixa;
        TfraFinApropPlanoAprop::PedeFaixa = [&c](TfraFinApropPlanoAprop* f) {
            f->FaixaInicial = c.inicial;
            f->FaixaFinal = c.final;
        };
        frame->btnAdicionarFaixas->click();
        TfraFinApropPlanoAprop::PedeFaixa = antes;
        EXPECT_EQ(Aprops(), c.depois) << c.nome;
    }
}

TEST_F(PlanoScreensTest, TheRangeDialogAsksBeforeItGivesTheCodes)
{
    TFrmFinApropPlanoApropAdicionarFaixas dialogo(m_tela.get());
    TKxDataSet* faixa = dialogo.Faixa();
    faixa->FieldByName("Fk_ApropFinanIni")->SetAsInteger(10);
    faixa->FieldByName("Fk_ApropFinanFin")->SetAsInteger(30);
    TKxScriptedMessageSink mensagens;
    mensagens.Answer(IDNO);
    dialogo.btnOkClick();
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogo.Inicial.isEmpty());
    mensagens.Answer(IDYES);
    dialogo.btnOkClick();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.Inicial + "/" + dialogo.Final, "A10/A30");
    EXPECT_EQ(mensagens.Texts().value(0), "Confirma adição desta faixa de apropriações ?");
}

}  // namespace
