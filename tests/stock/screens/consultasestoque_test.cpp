// The stock query screens, offscreen: the required product, the movement
// rows with their running balance, and the marks of the consumption grid
// becoming minimum stocks.
#include "manconsultaestoque.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "lookupfrm.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "configuracaoinicial.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ConsultasEstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        // The places listed are the ones made here, not the main place a new
        // database ships.
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT) VALUES ('A', 'A', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, QUANTIDADENEGAT) VALUES ('B', 'B', '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEP', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) "
            "VALUES (1, 'A', 1, 1)",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA, "
            "TIPOLANCAMENTO) VALUES (GEN_ID(FATMOVESTOQUE, 1), 'A', 1, '2026-03-02 10:00', 10, 0, 'E')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA, "
            "TIPOLANCAMENTO) VALUES (GEN_ID(FATMOVESTOQUE, 1), 'A', 1, '2026-03-04 10:00', 0, 4, 'S')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, QUANTENTRADA, QUANTSAIDA, "
            "TIPOLANCAMENTO) VALUES (GEN_ID(FATMOVESTOQUE, 1), 'B', 1, '2026-03-04 10:00', 0, 6, 'S')",
        });
    }
    TKxTestDatabase m_db;
};

TEST_F(ConsultasEstoqueTest, MovimentoPedeProdutoEMostraSaldoCorrente)
{
    TManConsultaMovEstoque tela;
    tela.CreateForm();
    tela.EmpresasSelecionadas = QStringList{"1"};
    TKxScriptedMessageSink caixas;
    tela.btnResClick();
    EXPECT_EQ(caixas.Texts(), QStringList{"Informe um produto."});
    EXPECT_TRUE(tela.Resultado()->IsEmpty());

    tela.breProduto->setText("A");
    tela.DTPDataInicial->setDate(QDate(2026, 3, 1));
    tela.DTPDataFinal->setDate(QDate(2026, 3, 31));
    tela.btnResClick();
    TKxDataSet* r = tela.Resultado();
    r->First();
    QStringList saldos;
    for (; !r->Eof(); r->Next())
        saldos << QString::number(r->FieldByName("SaldoFisico")->AsFloat());
    EXPECT_EQ(saldos.join(','), "10,6");
    EXPECT_EQ(tela.lblSaldoFisico->text().trimmed(), "6,00");
    tela.DestroyForm();
}

TEST_F(ConsultasEstoqueTest, ConsumoGravaSoAsLinhasMarcadasNaGrade)
{
    TManConsultaConsumoMedio tela;
    tela.CreateForm();
    tela.EmpresasSelecionadas = QStringList{"1"};
    tela.DTPDataInicial->setDate(QDate(2026, 3, 1));
    tela.DTPDataFinal->setDate(QDate(2026, 3, 31));
    tela.btnResClick();
    TKxScriptedMessageSink caixas;
    tela.btbLiberarClick();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Nenhum Produto selecionado para Alteração !!!")});

    TKxDataSet* r = tela.Resultado();
    r->First();
    r->Next();  // B
    r->Edit();
    r->FieldByName("Seleciona")->SetAsBoolean(true);
    r->Post();
    tela.btbLiberarClick();
    const auto linhas = kxsql::Select(m_db.Connection(),
                                      "SELECT PK_PRODUTO, CAST(ESTOQUEMIN AS VARCHAR(20)) FROM FATPRODUTO "
                                      "WHERE PK_PRODUTO IN ('A', 'B') ORDER BY 1");
    EXPECT_TRUE(linhas[0][1].isNull());
    EXPECT_EQ(linhas[1][1].toString(), "6.0000");
    tela.DestroyForm();
}

// The codes a search lists (first column), then picks `codigo`; none: cancelled.
QStringList Pesquisa(TLookUpForm* pesquisa, const QString& codigo)
{
    QStringList listados;
    TLookUpForm::ModalRunner = [&listados, codigo](TLookUpFrm* form) {
        form->FormShow();
        form->Search();
        for (form->Query->First(); !form->Query->Eof(); form->Query->Next())
            listados << form->Query->FieldByName("CODIGO")->AsString().trimmed();
        if (codigo.isEmpty() || !form->Query->Locate("CODIGO", codigo))
            return int(QDialog::Rejected);
        form->RetornaValor();
        return int(QDialog::Accepted);
    };
    TKxScriptedMessageSink caixas;
    pesquisa->Execute();
    TLookUpForm::ModalRunner = nullptr;
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
    return listados;
}

TEST_F(ConsultasEstoqueTest, PesquisasDasConsultasPelasEmpresasEscolhidas)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'FILIAL') MATCHING (PK_EMPRESAS)",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
        "VALUES (7, 'LOJA', 2, '1')",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
        "VALUES (8, 'TRANSITO', 2, '0')",
        "UPDATE FATLOCALESTOQUE SET COMPOESALDOFISICO = '1' WHERE PK_LOCALESTOQUE = 1",
        "UPDATE FATPRODUTO SET PRODATIVO = '1'",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) "
        "VALUES (GEN_ID(FATPRODLOCALEST, 1), 'B', 2, 7)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, PRODATIVO) VALUES ('C', 'C', '1')",
    });
    TManConsultaMovEstoque mov;
    mov.CreateForm();
    // The places of the first company chosen, by its key.
    mov.EmpresasSelecionadas = QStringList{"2", "1"};
    EXPECT_EQ(Pesquisa(mov.LKFlocalEstoque, "7"), QStringList{"7"});
    EXPECT_EQ(mov.breLocalEstoque->text(), "7");
    EXPECT_EQ(mov.lblLocalEstoque->text(), "LOJA");
    // The products registered at the place typed.
    EXPECT_EQ(Pesquisa(mov.LKFProduto, "B"), QStringList{"B"});
    EXPECT_EQ(mov.lblProduto->text(), "B");
    mov.breLocalEstoque->clear();
    EXPECT_EQ(Pesquisa(mov.LKFProduto, QString()), (QStringList{"A", "B"}));
    {
        // A place of a company not chosen is unknown here.
        mov.EmpresasSelecionadas = QStringList{"1"};
        mov.breLocalEstoque->setText("7");
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(mov.MostraLocalEstoque());
        EXPECT_EQ(caixas.Texts(), QStringList{"Local de Estoque nao cadastrado."});
    }
    mov.DestroyForm();

    TManConsultaSaldoEstoque saldo;
    saldo.CreateForm();
    saldo.EmpresasSelecionadas = QStringList{"1", "2"};
    EXPECT_EQ(Pesquisa(saldo.LKFlocalEstoque, QString()), (QStringList{"1", "7"}));
    saldo.breLocalEstoque->setText("1");
    // B was never linked to place 1, but its movement there registered it:
    // the stock it left is found.
    EXPECT_EQ(Pesquisa(saldo.LKFProduto, QString()), (QStringList{"A", "B"}));
    {
        TKxScriptedMessageSink caixas;
        saldo.breProduto->setText("B");
        EXPECT_TRUE(saldo.MostraProduto());
        EXPECT_TRUE(caixas.Texts().isEmpty());
    }
    {
        // C has neither a place nor a movement.
        TKxScriptedMessageSink caixas;
        saldo.breProduto->setText("C");
        EXPECT_FALSE(saldo.MostraProduto());
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Produto não cadastrado para esta empresa.")});
    }
    saldo.DestroyForm();
}

} // namespace
