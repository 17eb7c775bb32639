// The finance preference screen, offscreen: the company's link after a save,
// the tax rows and their schedule kinds, the right-bound box, the symbol
// picker, and the tax schedule register.
#include "frmfinsimbolo.h"
#include "manfinpreferencia.h"
#include "manfinpreferenciaconfigimposto.h"

#include "dcmetamanager.h"
#include "dmfin.h"
#include "fintestes.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace finpreferencia_screens_test {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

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

// Company 1 points to preference 1; tax 1; supplier 300.
class FinPreferenciaScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "UPDATE OR INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (1, 'IRRF') MATCHING (PK_IMPOSTO)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (300, 'RECEITA FEDERAL', '1')",
            "UPDATE FINPREFERENCIA SET SELLANCBAIXARETCNAB = '1' WHERE PK_PREFERENCIA = 1",
            "ALTER SEQUENCE FINPREFERENCIA RESTART WITH 100",
        });
        m_tela = std::make_unique<TmanFinPreferencia>();
        m_tela->CreateForm();
        m_tela->show();
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }

    // The data page on preference `chave` (-1: none).
    void AbreDados(int chave)
    {
        TKxDataSet* pref = m_tela->qFinPreferencia;
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        pref->Close();
        pref->SetParamByName(QStringLiteral("PK_PREFERENCIA"), chave);
        pref->SetParamByName(QStringLiteral("PK_EMPRESAS"), 1);
        pref->Open();
        if (!m_tela->qPreferenciaImposto->Active())
            m_tela->qPreferenciaImposto->Open();
    }

    int EmpresaAponta() { return Valor(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1")).toInt(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TmanFinPreferencia> m_tela;
};

TEST_F(FinPreferenciaScreenTest, NewPreferenceOffersTheLinkAndYesLinksIt)
{
    AbreDados(-1);
    Clica(m_tela->ToolNavigator1, nbNovo);
    TKxDataSet* pref = m_tela->qFinPreferencia;
    ASSERT_EQ(pref->State(), dsInsert);
    EXPECT_EQ(pref->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    pref->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("nova"));
    const QStringList textos = Clica(m_tela->ToolNavigator1, nbGravar, {IDYES});
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("A preferência financeira da Empresa ["))) << textos[0].toStdString();
    const int chave = pref->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    EXPECT_EQ(EmpresaAponta(), chave);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FINPREFERENCIA WHERE PK_PREFERENCIA = %1").arg(chave))
                  .toString(),
              QStringLiteral("NOVA"));

    // Edited right after its insertion, the saved preference is the one
    // opened; saving the preference the company points to asks nothing.
    EXPECT_EQ(Clica(m_tela->ToolNavigator1, nbEditar), QStringList());
    EXPECT_EQ(pref->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger(), chave);
    pref->FieldByName(QStringLiteral("DIASPROTESTO"))->SetAsInteger(5);
    EXPECT_EQ(pref->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("NOVA"));
    EXPECT_EQ(Clica(m_tela->ToolNavigator1, nbGravar), QStringList());
}

TEST_F(FinPreferenciaScreenTest, CompanyWithoutPreferenceIsAskedTheFirstQuestionAndNoKeepsIt)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = 0 WHERE PK_EMPRESAS = 1"});
    AbreDados(-1);
    Clica(m_tela->ToolNavigator1, nbNovo);
    m_tela->qFinPreferencia->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("SEM VINCULO"));
    const QStringList textos = Clica(m_tela->ToolNavigator1, nbGravar, {IDNO});
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Não existe nenhuma configuração de preferência financeira,\r\n")));
    EXPECT_EQ(EmpresaAponta(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIA WHERE DESCRICAO = 'SEM VINCULO'")).toInt(), 1);
}

TEST_F(FinPreferenciaScreenTest, FailedSaveChangesNeitherPreferenceNorCompany)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'preferencia recusada'",
                  "CREATE TRIGGER T_TESTE FOR FINPREFERENCIA BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"});
    AbreDados(-1);
    Clica(m_tela->ToolNavigator1, nbNovo);
    m_tela->qFinPreferencia->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("FALHA"));
    const QStringList textos = Clica(m_tela->ToolNavigator1, nbGravar, {IDYES, IDYES});
    for (const QString& texto : textos)
        EXPECT_FALSE(texto.contains(QStringLiteral("Deseja"))) << texto.toStdString();
    EXPECT_EQ(EmpresaAponta(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIA")).toInt(), 1);
}

TEST_F(FinPreferenciaScreenTest, TaxRowsAreCheckedAndSwitchingKindsEmptiesTheOtherFields)
{
    AbreDados(1);
    Clica(m_tela->ToolNavigator1, nbEditar);
    TKxDataSet* imposto = m_tela->qPreferenciaImposto;
    Clica(m_tela->ToolNavigator2, nbNovo);
    ASSERT_EQ(imposto->State(), dsInsert);
    EXPECT_EQ(imposto->FieldByName(QStringLiteral("PROGRAMAVENCTO"))->AsString(), QStringLiteral("D"));
    EXPECT_TRUE(m_tela->grpConfigImpostos->isEnabled());
    imposto->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(1);
    m_tela->EscolheProgramacao(QStringLiteral("S"));
    EXPECT_EQ(imposto->FieldByName(QStringLiteral("SEMANACORRENTE"))->AsString(), QStringLiteral("C"));
    EXPECT_EQ(Clica(m_tela->ToolNavigator2, nbGravar),
              QStringList{QStringLiteral("Obrigatório informar o \"Dia Fixo da Semana\" !")});
    EXPECT_EQ(imposto->State(), dsInsert);

    imposto->FieldByName(QStringLiteral("DIASEMANA"))->SetAsInteger(4);
    m_tela->EscolheProgramacao(QStringLiteral("D"));
    EXPECT_TRUE(imposto->FieldByName(QStringLiteral("DIASEMANA"))->IsNull());
    EXPECT_TRUE(imposto->FieldByName(QStringLiteral("SEMANACORRENTE"))->AsString().isEmpty());
    EXPECT_TRUE(m_tela->edtDiaFixo->isEnabled());
    EXPECT_FALSE(m_tela->cbDiaSemana->isEnabled());

    imposto->FieldByName(QStringLiteral("DIAFIXO"))->SetAsInteger(20);
    imposto->FieldByName(QStringLiteral("CALCULONFREF"))->SetAsString(QStringLiteral("E"));
    imposto->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(300);
    EXPECT_TRUE(Clica(m_tela->ToolNavigator2, nbGravar).isEmpty());
    EXPECT_FALSE(m_tela->grpConfigImpostos->isEnabled());
    // The row reaches the database with the preference.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIAIMPOSTO")).toInt(), 0);
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DIAFIXO FROM FINPREFERENCIAIMPOSTO WHERE FK_PREFERENCIA = 1")).toInt(), 20);

    // No to the delete question keeps the row.
    Clica(m_tela->ToolNavigator1, nbEditar);
    Clica(m_tela->ToolNavigator2, nbDeletar, {IDNO});
    EXPECT_EQ(imposto->RecordCount(), 1);
    Clica(m_tela->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(FinPreferenciaScreenTest, ReturnBoxHiddenWithoutTheRightKeepsItsValue)
{
    EXPECT_FALSE(m_tela->chkSelLancBaixaRetCnab->isVisible());
    AbreDados(1);
    Clica(m_tela->ToolNavigator1, nbEditar);
    m_tela->qFinPreferencia->FieldByName(QStringLiteral("DIASPROTESTO"))->SetAsInteger(3);
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT SELLANCBAIXARETCNAB FROM FINPREFERENCIA WHERE PK_PREFERENCIA = 1")).toString(),
              QStringLiteral("1"));
}

TEST_F(FinPreferenciaScreenTest, SymbolPickerGivesTheClickedSymbolOrNone)
{
    TFrmFinSimbolo simbolos;
    ASSERT_EQ(simbolos.Botoes.size(), 10);
    EXPECT_TRUE(simbolos.Simbolo().isEmpty());
    simbolos.Botoes[2]->click();
    EXPECT_EQ(simbolos.Simbolo(), QStringLiteral("*"));

    AbreDados(1);
    Clica(m_tela->ToolNavigator1, nbEditar);
    const TKxModalRunner anterior = KxSetModalRunner([](QDialog* janela) {
        auto* picker = qobject_cast<TFrmFinSimbolo*>(janela);
        if (picker)
            picker->Botoes[9]->click();
        return int(QDialog::Accepted);
    });
    m_tela->btnSimboloClick();
    KxSetModalRunner(anterior);
    EXPECT_EQ(m_tela->qFinPreferencia->FieldByName(QStringLiteral("SIMBOLOEXTENSOCHEQUE"))->AsString(),
              QStringLiteral("@"));
    Clica(m_tela->ToolNavigator1, nbCancelar, {IDYES});
}

class ConfigImpostoScreenTest : public FinPreferenciaScreenTest {
protected:
    void SetUp() override
    {
        FinPreferenciaScreenTest::SetUp();
        m_config = std::make_unique<TManFinPreferenciaConfigImposto>();
        m_config->CreateForm();
        m_config->show();
        m_config->KxPageControl->setCurrentWidget(m_config->KxPagDados);
    }
    void TearDown() override
    {
        m_config->hide();
        m_config->DestroyForm();
        m_config.reset();
        FinPreferenciaScreenTest::TearDown();
    }
    std::unique_ptr<TManFinPreferenciaConfigImposto> m_config;
};

TEST_F(ConfigImpostoScreenTest, TableNeedsARowAndMonthFillsItsFirstDay)
{
    Clica(m_config->ToolNavigator1, nbNovo);
    TKxDataSet* config = m_config->qImpostoConfig;
    TKxDataSet* item = m_config->qImpostoConfigItem;
    config->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("irrf"));
    config->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(1);
    EXPECT_EQ(Clica(m_config->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("Obrigatório informar o campo \"Dia Inicial\"")});
    EXPECT_EQ(config->State(), dsInsert);

    Clica(m_config->ToolNavigator2, nbNovo);
    ASSERT_EQ(item->State(), dsInsert);
    EXPECT_EQ(item->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG"))->AsInteger(),
              config->FieldByName(QStringLiteral("PK_IMPOSTOCONFIG"))->AsInteger());
    item->FieldByName(QStringLiteral("PERIODO_DIAINICIAL"))->SetAsInteger(1);
    item->FieldByName(QStringLiteral("PERIODO_DIAFINAL"))->SetAsInteger(32);
    item->FieldByName(QStringLiteral("PERIODO_MES"))->SetAsInteger(3);
    m_config->cbMesExit();
    const int ano = m_db.Connection()->DATE().year();
    EXPECT_EQ(item->FieldByName(QStringLiteral("DTPAGAMENTO"))->AsDateTime().date(), QDate(ano, 3, 1));
    EXPECT_TRUE(Clica(m_config->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINIMPOSTOCONFIGITEM I JOIN FINIMPOSTOCONFIG C "
                                   "ON C.PK_IMPOSTOCONFIG = I.FK_IMPOSTOCONFIG WHERE C.DESCRICAO = 'IRRF'"))
                  .toInt(),
              1);

    // A second row sharing days of March paid in March is refused.
    Clica(m_config->ToolNavigator1, nbEditar);
    Clica(m_config->ToolNavigator2, nbNovo);
    item->FieldByName(QStringLiteral("PERIODO_DIAINICIAL"))->SetAsInteger(10);
    item->FieldByName(QStringLiteral("PERIODO_DIAFINAL"))->SetAsInteger(20);
    item->FieldByName(QStringLiteral("PERIODO_MES"))->SetAsInteger(3);
    item->FieldByName(QStringLiteral("DTPAGAMENTO"))->SetValue(QDate(ano, 3, 25));
    EXPECT_EQ(Clica(m_config->ToolNavigator2, nbGravar),
              QStringList{QStringLiteral("Período de Agendamento já Informado !")});
    Clica(m_config->ToolNavigator1, nbCancelar, {IDYES});
}

}  // namespace finpreferencia_screens_test
