// The purchase-need wizard offscreen: the date it asks for, one set of rows
// however often "Selecionados" is entered, nothing written when nothing is
// ticked, and no way back once the request is written.
#include "frmgerarsc.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// P1 (minimum 10, balance 0) and P2 (minimum 3) at place 1 of company 1.
class FrmGerarScTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD, ESTOQUEMIN, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 1, 10, '1', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD, ESTOQUEMIN, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P2', 'PORCA', 'PORCA', 1, 3, '1', 'UN', 'UN')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (1, 'P1', 1, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (2, 'P2', 1, 1)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        m_tela = std::make_unique<TFrmGerarSC>();
        m_tela->CreateForm();
        m_tela->show();
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela.reset();
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    QWidget* Pagina() const { return m_tela->Pages->currentWidget(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmGerarSC> m_tela;
};

TEST_F(FrmGerarScTest, WithoutADateOrASheetTheWizardStays)
{
    TKxScriptedMessageSink caixas;
    m_tela->btnNext->click();
    EXPECT_EQ(Pagina(), m_tela->tsBegin);
    EXPECT_EQ(caixas.Texts(), QStringList({"DATA DE PREVISÃO DE ENTREGA não informada, verifique!"}));
}

TEST_F(FrmGerarScTest, BackAndForwardListsTheNeedOnceAndOneRequestIsWritten)
{
    TKxScriptedMessageSink caixas;
    m_tela->edtDataPrevEntrega->setDate(QDate(2026, 7, 1));
    m_tela->btnNext->click();
    ASSERT_EQ(Pagina(), m_tela->TabSelecionados);
    m_tela->btnBack->click();
    m_tela->btnNext->click();
    ASSERT_EQ(Pagina(), m_tela->TabSelecionados);
    EXPECT_EQ(m_tela->grdNecessidades->rowCount(), 2);
    EXPECT_EQ(m_tela->Necessidades().size(), 2);

    m_tela->btnTodos->click();
    m_tela->grdNecessidades->item(1, 0)->setCheckState(Qt::Unchecked);
    m_tela->btnNext->click();
    ASSERT_EQ(Pagina(), m_tela->tabProcesso);
    EXPECT_EQ(Texto("SELECT I.FK_PRODUTO, I.QUANTSOLICITADA, E.DATAPREVENTREGA FROM SCITEM I "
                    "INNER JOIN SCITEMPROGENTREGA E ON (E.FK_SCITEM = I.PK_SCITEM)"),
              "P1 10.0000 2026-07-01");
    // Written: no way back to write it again.
    EXPECT_FALSE(m_tela->btnBack->isEnabled());
    EXPECT_EQ(caixas.Count(), 0);
}

TEST_F(FrmGerarScTest, NothingTickedWritesNothing)
{
    TKxScriptedMessageSink caixas;
    m_tela->edtDataPrevEntrega->setDate(QDate(2026, 7, 1));
    m_tela->btnNext->click();
    m_tela->btnNenhum->click();
    m_tela->btnNext->click();
    EXPECT_EQ(Pagina(), m_tela->tabProcesso);
    EXPECT_EQ(m_tela->SolicitacaoGerada(), 0);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SC"), "0");
}

}  // namespace
