// The expense screen, offscreen: the header checks before a split row, the
// remaining value preset on a new row, the percentage and the value of a row.
#include "fradespesaaproprateio.h"
#include "frmdespesa.h"

#include "dcmetamanager.h"
#include "despesa.h"
#include "despesaaproprateio.h"
#include "fintestes.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace despesa_screens_test {

using fintestes::Dec;

QStringList Clica(TKxToolNavigator* navigator, int botao, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    try {
        navigator->ButtonClick(botao);
    } catch (const EKxError& erro) {
        QStringList textos = sink.Texts();
        textos << erro.Message();
        return textos;
    }
    return sink.Texts();
}

class DespesaScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (70, 'ALUGUEL', 'D')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'A', 'A', 'D')"});
        m_tela = std::make_unique<TFrmDespesa>();
        m_tela->CreateForm();
        m_tela->show();
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        Clica(m_tela->ToolNavigator1, nbNovo);
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }

    TDespesa* Despesa() const { return m_tela->Despesa(); }
    TKxToolNavigator* Itens() const { return m_tela->fraRateio->ToolNavigator; }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmDespesa> m_tela;
};

TEST_F(DespesaScreenTest, SplitRowNeedsTheHeaderFirst)
{
    ASSERT_TRUE(Despesa()->IsEditing());
    Despesa()->SetFieldAsDateTime(TDespesa::Data, QDateTime(QDate(2026, 5, 10), QTime()));
    Despesa()->SetFieldAsInteger(TDespesa::fk_CliFor, 70);
    EXPECT_EQ(Clica(Itens(), nbNovo), QStringList{QStringLiteral("Digite o Valor da Despesa!")});
    EXPECT_TRUE(Despesa()->GetApropRateio()->IsEmpty());
    Despesa()->SetFieldAsInteger(TDespesa::fk_CliFor, 0);
    Despesa()->SetFieldDecimal(TDespesa::Valor, Dec("100.00"));
    EXPECT_EQ(Clica(Itens(), nbNovo), QStringList{QStringLiteral("Selecione a despesa!")});
}

TEST_F(DespesaScreenTest, NewRowStartsWithTheRemainderAndPercentageGivesTheValue)
{
    Despesa()->SetFieldAsDateTime(TDespesa::Data, QDateTime(QDate(2026, 5, 10), QTime()));
    Despesa()->SetFieldAsInteger(TDespesa::fk_CliFor, 70);
    Despesa()->SetFieldDecimal(TDespesa::Valor, Dec("100.00"));
    TDespesaApropRateio* rateio = Despesa()->GetApropRateio();
    ASSERT_TRUE(Clica(Itens(), nbNovo).isEmpty());
    EXPECT_EQ(rateio->GetFieldAsCurrency(TDespesaApropRateio::ValorRateio), Dec("100.00"));
    rateio->SetFieldAsInteger(TDespesaApropRateio::fk_ApropFinan, 11);
    rateio->SetFieldDecimal(TDespesaApropRateio::ValorRateio, Dec("70.00"));
    ASSERT_TRUE(Clica(Itens(), nbGravar).isEmpty());
    ASSERT_TRUE(Clica(Itens(), nbNovo).isEmpty());
    EXPECT_EQ(rateio->GetFieldAsCurrency(TDespesaApropRateio::ValorRateio), Dec("30.00"));

    // 25 % of 80,00 is 20,00; a row of 20,00 on 80,00 shows 25.
    Despesa()->SetFieldDecimal(TDespesa::Valor, Dec("80.00"));
    m_tela->fraRateio->edtPercRateio->setText(QStringLiteral("25"));
    m_tela->fraRateio->edtPercRateioExit();
    EXPECT_EQ(rateio->GetFieldAsCurrency(TDespesaApropRateio::ValorRateio), Dec("20.00"));
    m_tela->fraRateio->edtPercRateio->clear();
    m_tela->fraRateio->MostraPercentual();
    EXPECT_EQ(m_tela->fraRateio->edtPercRateio->text(), QStringLiteral("25"));

    // A row without an appropriation, or without a value above zero, is not saved.
    EXPECT_EQ(Clica(Itens(), nbGravar), QStringList{QStringLiteral("Deve ser selecionada uma Apropriação!")});
    rateio->SetFieldAsInteger(TDespesaApropRateio::fk_ApropFinan, 11);
    rateio->SetFieldDecimal(TDespesaApropRateio::ValorRateio, Dec("0"));
    EXPECT_EQ(Clica(Itens(), nbGravar), QStringList{QStringLiteral("Valor inválido!")});
}

TEST_F(DespesaScreenTest, DeletionIsRefused)
{
    Clica(m_tela->ToolNavigator1, nbCancelar, {IDYES});
    m_db.Execute({"INSERT INTO DESPESA (PK_DESPESA, FK_CLIFOR, VALOR, FK_DESPESASTATUS, DATA, FK_EMPRESA) "
                  "VALUES (5, 70, 10, 1, '2026-05-10', 1)"});
    m_tela->PKAtual = 5;
    ASSERT_TRUE(m_tela->CarregaBusiness(5));
    EXPECT_EQ(Clica(m_tela->ToolNavigator1, nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
}

}  // namespace despesa_screens_test
