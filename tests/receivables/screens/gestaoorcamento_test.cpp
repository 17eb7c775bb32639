// The budget screen offscreen: "Novo" on the months of an item with a value
// creates the twelve, a second "Novo" one empty row, and the cost-centre
// search offers only the centres of the company and its head office linked
// to the item's appropriation.
#include "frmgestaoorcamento.h"

#include "ctrlorcamento.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

class GestaoOrcamentoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company 1 has head office 2; centres 31 (company 1), 32 (company 2),
        // 33 (company 3) and 34 (company 1, other appropriation).
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'MATRIZ')",
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (3, 'OUTRA')",
            "UPDATE ALLEMPRESAS SET FK_MATRIZ = 2 WHERE PK_EMPRESAS = 1",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (5, 'MATERIAL')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (6, 'SERVICOS')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (31, '31', 'A', 1, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (32, '32', 'B', 2, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (33, '33', 'C', 3, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (34, '34', 'D', 1, '1')",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 5, 31)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 5, 32)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (3, 5, 33)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (4, 6, 34)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_tela = std::make_unique<TFrmGestaoOrcamento>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->CreateForm();
        m_tela->resize(1280, 720);
        m_tela->show();
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmGestaoOrcamento> m_tela;
};

TEST_F(GestaoOrcamentoTest, NovoOnTheMonthsSplitsAnItemOnceThenAddsARow)
{
    TKxScriptedMessageSink caixas;
    TCtrlOrcamento* orcamento = m_tela->Orcamento();
    orcamento->LoadByPk(-1);
    orcamento->Append();
    TItemCtrlOrcamento* item = orcamento->GetItens();
    item->Append();
    item->SetFieldAsInteger(TItemCtrlOrcamento::Fk_ApropFinan, 5);
    item->SetFieldMoney(TItemCtrlOrcamento::Valor, Dec("1000"));
    TPeriodoItemCtrlOrcamento* periodos = item->GetPeriodos();
    m_tela->fraPeriodos->ToolNavigator->ButtonClick(nbNovo);
    EXPECT_EQ(periodos->RecordCount(), 12);
    EXPECT_FALSE(periodos->IsEditing());
    m_tela->fraPeriodos->ToolNavigator->ButtonClick(nbNovo);
    EXPECT_EQ(periodos->RecordCount(), 13);
    EXPECT_TRUE(periodos->IsEditing());
    EXPECT_EQ(periodos->GetFieldAsInteger(TPeriodoItemCtrlOrcamento::Mes), 0);
    periodos->Cancel();
    ASSERT_NO_THROW(item->Post());
    orcamento->Cancel();
    EXPECT_EQ(caixas.Texts(), QStringList());
}

TEST_F(GestaoOrcamentoTest, TheCostCentreSearchOffersTheCompanyAndHeadOfficeCentresOfTheAppropriation)
{
    TCtrlOrcamento* orcamento = m_tela->Orcamento();
    orcamento->LoadByPk(-1);
    orcamento->Append();
    TItemCtrlOrcamento* item = orcamento->GetItens();
    item->Append();
    item->SetFieldAsInteger(TItemCtrlOrcamento::Fk_ApropFinan, 5);
    const QString condicao = m_tela->fraItens->CondicaoCentroCusto();
    EXPECT_EQ(condicao, "FK_Empresas in (1,2) AND PK_APROPFINAN = 5");
    QStringList centros;
    for (const kxsql::TRow& linha : kxsql::Select(
             m_db.Connection(),
             QStringLiteral("SELECT PK_CENTROCUSTO FROM VIEWAPROP_EM_CCUSTO WHERE %1 ORDER BY 1").arg(condicao)))
        centros << kxsql::Text(linha[0]);
    EXPECT_EQ(centros, QStringList({"31", "32"}));
    item->Cancel();
    orcamento->Cancel();
}

} // namespace
