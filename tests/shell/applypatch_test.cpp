// The corrections screen: the registered corrections listed, the ticked ones
// run in list order with the product asked where it matters, and the cost
// recalculation started at once.
#include "frmapplypatch.h"
#include "frmfiltropatches.h"
#include "kxlocatecode.h"
#include "runtimesession.h"
#include "tools.h"
#include "patchmanager.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records its runs and the product it was given.
class TPatchGravador final : public TCustomPatch {
public:
    TPatchGravador(int id, QStringList* log) : TCustomPatch(id, QStringLiteral("Correção %1").arg(id)), m_log(log) {}
    void Executa() override { *m_log << QStringLiteral("%1:%2").arg(ID).arg(Produto); }

private:
    QStringList* m_log;
};

class ApplyPatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPatchManager::LimpaRegistro();
        for (int id : {1, 5, 8, 23})
            TPatchManager::Registra(std::make_unique<TPatchGravador>(id, &m_log));
        m_produto = TFrmApplyPatch::PedeProduto;
        TFrmApplyPatch::PedeProduto = [this] {
            ++m_perguntas;
            return QStringLiteral("P%1").arg(m_perguntas);
        };
    }
    void TearDown() override
    {
        TFrmApplyPatch::PedeProduto = m_produto;
        TPatchManager::LimpaRegistro();
    }

    TKxTestDatabase m_db;
    QStringList m_log;
    int m_perguntas = 0;
    std::function<QString()> m_produto;
};

TEST_F(ApplyPatchTest, TickedCorrectionsRunInListOrderAndTheScreenCloses)
{
    struct Caso {
        const char* Nome;
        QList<int> Marcadas;
        QStringList Esperado;
        int Perguntas;
    };
    const Caso casos[] = {
        {"nothing ticked", {}, {}, 0},
        {"the product is asked for 1 and 8 only", {0, 1, 2}, {"1:P1", "5:", "8:P2"}, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_log.clear();
        m_perguntas = 0;
        TFrmApplyPatch form;
        form.show();
        ASSERT_EQ(form.lstCorrecoes->count(), 4);
        EXPECT_EQ(form.lstCorrecoes->item(3)->text(), QStringLiteral("Correção 23"));
        for (int linha : caso.Marcadas)
            form.lstCorrecoes->item(linha)->setCheckState(Qt::Checked);
        TKxScriptedMessageSink caixas;
        form.Executar();
        EXPECT_EQ(m_log, caso.Esperado);
        EXPECT_EQ(m_perguntas, caso.Perguntas);
        EXPECT_EQ(caixas.Texts(), QStringList{"Fim da aplicação das correções."});
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(ApplyPatchTest, AFailureKeepsTheScreenOpenOnTheExecutionPage)
{
    class TPatchFalha final : public TCustomPatch {
    public:
        TPatchFalha() : TCustomPatch(99, QStringLiteral("Falha")) {}
        void Executa() override { throw EKxError(QStringLiteral("sem acesso")); }
    };
    TPatchManager::Registra(std::make_unique<TPatchFalha>());
    TFrmApplyPatch form;
    form.show();
    form.lstCorrecoes->item(4)->setCheckState(Qt::Checked);
    form.lstCorrecoes->item(1)->setCheckState(Qt::Checked);
    TKxScriptedMessageSink caixas;
    EXPECT_THROW(form.Executar(), EKxError);
    EXPECT_EQ(m_log, QStringList{"5:"});
    EXPECT_TRUE(caixas.Texts().isEmpty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pgcPatch->currentIndex(), 1);
}

TEST_F(ApplyPatchTest, AutomaticRecalculationRunsTheCostRecalculationAtOnce)
{
    auto* form = new TFrmApplyPatch;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setProperty("AutoRecalculo", true);
    QPointer<TFrmApplyPatch> vivo(form);
    form->show();
    QTRY_VERIFY(vivo.isNull());
    EXPECT_EQ(m_log, QStringList{"23:"});
}

TEST_F(ApplyPatchTest, RecalcArgumentRunsTheCostRecalculationAndCloses)
{
    const QStringList argumentos = TTools::Argumentos();
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:x"),
                           QStringLiteral("RECALC")});
    TFrmApplyPatch form;
    form.show();
    QTRY_VERIFY(!form.isVisible());
    TTools::SetArgumentos(argumentos);
    EXPECT_EQ(m_log, QStringList{"23:"});
}

TEST_F(ApplyPatchTest, PeriodFilterTakesProductAndCompanyFromItsLookups)
{
    RunTimeSession()->SetCompany(1);
    TFrmFiltroPatches form;
    EXPECT_EQ(form.edtEmpresa->text(), QStringLiteral("1"));
    EXPECT_EQ(form.edtProduto->LocateWhere(), QStringLiteral("PRODATIVO = '1' AND COALESCE(USOCONSUMO, '0') <> '1'"));
    form.edtDataInicio->setDate(QDate(2026, 1, 1));
    form.edtDataFim->setDate(QDate(2026, 1, 31));
    form.edtProduto->setText(QStringLiteral(" abc "));
    const TFiltroPrecoMedio filtro = form.Filtro();
    EXPECT_EQ(filtro.Produto, QStringLiteral("ABC"));
    EXPECT_EQ(filtro.Empresa, 1);
    EXPECT_EQ(filtro.Inicio, QDate(2026, 1, 1));
    // A company that is not a number, or an end before the start, is refused.
    form.edtEmpresa->setText(QStringLiteral("x"));
    EXPECT_THROW(form.Confirma(), EKxError);
    form.edtEmpresa->setText(QStringLiteral("1"));
    form.edtDataFim->setDate(QDate(2025, 12, 31));
    EXPECT_THROW(form.Confirma(), EKxError);
}

} // namespace
