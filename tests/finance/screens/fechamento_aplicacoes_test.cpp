// The closing-date screen (a later date closes, the same or an earlier one is
// refused, undo pops the latest, and what is closed can no longer be changed)
// and the investment registers' save checks.
#include "dcmetamanager.h"
#include "dccolumn.h"
#include "dctable.h"
#include "dmfin.h"
#include "fechamentosistema.h"
#include "frmfechamentosistema.h"
#include "kxdataset.h"
#include "kxdbcombobox.h"
#include "kxdbgrid.h"
#include "labeldbedit.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manaplic.h"
#include "manaplictipo.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace fechamento_aplicacoes_test {

class FechamentoTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    QStringList Fecha(TFrmFechamentoSistema& tela, const char* data)
    {
        tela.edNovaData->setText(QString::fromLatin1(data));
        TKxScriptedMessageSink mensagens;
        tela.btnFech->click();
        return mensagens.Texts();
    }

    int Fechamentos() { return kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ALLFECHAMENTO")).first().first().toInt(); }

    TKxTestDatabase m_db;
};

const QString kRecusa = QStringLiteral("A data informada é igual ou menor a data de \rfechamento atual. Voce deve informar uma data maior.");

TEST_F(FechamentoTelaTest, SemFechamentoMostraADataZeroEQualquerDataFecha)
{
    TFrmFechamentoSistema tela;
    EXPECT_EQ(tela.edUltimo->text(), QStringLiteral("30/12/1899"));
    EXPECT_EQ(tela.edNovaData->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(Fecha(tela, "01/01/1990").isEmpty());
    EXPECT_EQ(tela.edUltimo->text(), QStringLiteral("01/01/1990"));
}

TEST_F(FechamentoTelaTest, SoUmaDataPosteriorFecha)
{
    TFrmFechamentoSistema tela;
    ASSERT_TRUE(Fecha(tela, "31/03/2024").isEmpty());
    struct Caso {
        const char* data;
        bool aceita;
    };
    for (const Caso& caso : {Caso{"31/03/2024", false}, Caso{"15/03/2024", false}, Caso{"01/04/2024", true}}) {
        SCOPED_TRACE(caso.data);
        const int antes = Fechamentos();
        const QStringList mensagens = Fecha(tela, caso.data);
        EXPECT_EQ(mensagens, caso.aceita ? QStringList() : QStringList({kRecusa}));
        EXPECT_EQ(Fechamentos(), antes + (caso.aceita ? 1 : 0));
    }
    EXPECT_EQ(tela.edUltimo->text(), QStringLiteral("01/04/2024"));
}

TEST_F(FechamentoTelaTest, CancelarDesfazOsUltimosSemPerguntar)
{
    TFrmFechamentoSistema tela;
    Fecha(tela, "31/01/2024");
    Fecha(tela, "29/02/2024");
    TKxScriptedMessageSink mensagens;
    tela.btnCancFech->click();
    EXPECT_EQ(tela.edUltimo->text(), QStringLiteral("31/01/2024"));
    tela.btnCancFech->click();
    EXPECT_EQ(tela.edUltimo->text(), QStringLiteral("30/12/1899"));
    tela.btnCancFech->click();  // nothing left: nothing happens
    EXPECT_EQ(Fechamentos(), 0);
    EXPECT_EQ(mensagens.Count(), 0);
}

TEST_F(FechamentoTelaTest, DataFechadaNaoSeAlteraEODiaSeguinteSim)
{
    m_db.Execute({"CREATE TABLE TST_MOV (PK_TST_MOV INTEGER NOT NULL PRIMARY KEY, EMISSAO DATE)",
                  "INSERT INTO TST_MOV VALUES (1, '2024-03-31')", "INSERT INTO TST_MOV VALUES (2, '2024-04-01')"});
    TDCMetaManager* meta = GetMetaManager();
    TDCTable tabela;
    tabela.TableName = QStringLiteral("TST_MOV");
    tabela.Description = QStringLiteral("TST_MOV");
    TDCColumn* coluna = tabela.Columns()->AddItem();
    coluna->ColumnName = QStringLiteral("EMISSAO");
    coluna->Domain = QStringLiteral("dataEmissao");
    meta->SaveObject(otTable, QStringLiteral("TST_MOV"), tabela.SaveToXML(), 0, 0);

    TFrmFechamentoSistema tela;
    ASSERT_TRUE(Fecha(tela, "31/03/2024").isEmpty());
    for (const auto& [chave, permite] : {std::pair{1, false}, std::pair{2, true}}) {
        std::unique_ptr<TKxDataSet> mov(
            TKxDataSet::CreateQuery(QStringLiteral("select * from TST_MOV where PK_TST_MOV = ") + QString::number(chave)));
        mov->Open();
        EXPECT_EQ(FechamentoSistema()->PermiteAlteracao(mov.get()), permite) << chave;
    }
}

// Type 1 "CDB", account 1 of company 1, index "IGPM".
class AplicacoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO FINAPLICTIPO (PK_APLICTIPO, DESCRICAO) VALUES (1, 'CDB')",
                      "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('IGPM', 'IGP-M')",
                      "ALTER SEQUENCE FINAPLICTIPO RESTART WITH 10"});
        const auto contas = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FIRST 1 PK_CONTACORRENTE FROM ALLCONTACORRENTE"));
        if (contas.isEmpty()) {
            m_db.Execute({"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE) VALUES (1)"});
            m_conta = 1;
        } else {
            m_conta = contas.first().first().toInt();
        }
    }

    void TearDown() override
    {
        for (TFormPadraoSql* tela : m_telas) {
            tela->hide();
            tela->DestroyForm();
            delete tela;
        }
    }

    template <typename T>
    T* Cria()
    {
        auto* tela = new T;
        m_telas << tela;
        tela->CreateForm();
        tela->show();
        tela->FormActivate();
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        return tela;
    }

    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink mensagens;
        navegador->ButtonClick(botao);
        return mensagens.Texts();
    }

    int Conta(const QString& sql) { return kxsql::Select(m_db.Connection(), sql).first().first().toInt(); }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
    int m_conta = 1;
};

TEST_F(AplicacoesTest, TipoSemDescricaoRecusadoEComDescricaoGravadoEmMaiusculas)
{
    auto* tela = Cria<TmanAplicTipo>();
    Clica(tela->ToolNavigator1, nbNovo);
    tela->qAplicTipo->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("   "));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList({"Descrição não pode estar vazia!"}));
    tela->qAplicTipo->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("poupança"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPLICTIPO WHERE DESCRICAO = 'POUPANÇA'")), 1);
}

TEST_F(AplicacoesTest, ConferenciaDaAplicacaoNaOrdemComSuasMensagens)
{
    auto* tela = Cria<TmanAplic>();
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* aplic = tela->qAplic;
    EXPECT_EQ(aplic->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(tela->Situacao->currentText(), QStringLiteral("ATIVA"));
    auto define = [aplic](const char* campo, const QVariant& valor) {
        aplic->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    // Each step fixes the field the one before refused.
    struct Passo {
        const char* campo;
        QVariant valor;
        const char* mensagem;  // what the save says after this step; nullptr: saved
    };
    const Passo passos[] = {
        {"DESCRICAO", QStringLiteral("  "), "Descrição não pode estar vazia!"},
        {"DESCRICAO", QStringLiteral("cdb banco"), "Tipo de Aplicação Inválido!"},
        {"FK_APLICTIPO", 1, "Conta Corrente Inválido!"},
        {"FK_CONTACORRENTE", m_conta, "Valor investido Inválido!"},
        {"VALORINVESTIDO", -1500, "Taxa Pré-FixadaInválido!"},
        {"FK_INDICE", QStringLiteral("IGPM"), "Periodicidade de Correção Inválida!"},
        {"PERIODICIDADE", 1, nullptr},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.campo);
        define(passo.campo, passo.valor);
        const QStringList mensagens = Clica(tela->ToolNavigator1, nbGravar);
        if (passo.mensagem) {
            EXPECT_EQ(mensagens, QStringList({QString::fromUtf8(passo.mensagem)}));
            EXPECT_EQ(aplic->State(), dsInsert);
        } else {
            EXPECT_TRUE(mensagens.isEmpty());
        }
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPLIC WHERE SITUACAO = 'A' AND VALORINVESTIDO = -1500 "
                                   "AND DESCRICAO = 'CDB BANCO'")),
              1);
}

TEST_F(AplicacoesTest, TaxaZeroSoComIndiceEPermiteResgateHabilitaOValorMaximo)
{
    auto* tela = Cria<TmanAplic>();
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* aplic = tela->qAplic;
    aplic->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("LCI"));
    aplic->FieldByName(QStringLiteral("FK_APLICTIPO"))->SetValue(1);
    aplic->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetValue(m_conta);
    aplic->FieldByName(QStringLiteral("VALORINVESTIDO"))->SetValue(100);
    aplic->FieldByName(QStringLiteral("PERIODICIDADE"))->SetValue(0);
    aplic->FieldByName(QStringLiteral("TAXAPREFIXADA"))->SetValue(1.5);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList({"Periodicidade de Correção Inválida!"}));
    EXPECT_FALSE(tela->ValorMaxResgate->isEnabled());
    tela->ResgateAntecipado->click();
    EXPECT_TRUE(tela->ValorMaxResgate->isEnabled());
    aplic->FieldByName(QStringLiteral("PERIODICIDADE"))->SetValue(30);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
}

}  // namespace fechamento_aplicacoes_test
