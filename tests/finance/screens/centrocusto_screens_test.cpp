// Cost centres, offscreen: a year's budget made once from its total and saved
// with the cost centre, a year that has rows left alone, codes unique within a
// company only, and the choice dialog handing back the ticked keys.
#include "mancentrocusto.h"
#include "manconsccusto.h"

#include "configuracaoinicial.h"
#include "dcmetamanager.h"
#include "dmcom.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace centrocusto_screens_test {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

// Company 2 beside the base company 1; cost centre 5 "ADM" of company 1 and
// cost centre 6 "INATIVO" of company 1, inactive; 7 "VENDAS" of company 2.
class CentroCustoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (5, 1, 'ADM', 'ADMINISTRAÇÃO', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (6, 1, 'INATIVO', 'DESATIVADO', '0')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (7, 2, 'VENDAS', 'VENDAS NORTE', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (8, 1, 'FIN', 'FINANCEIRO', '1')",
            "ALTER SEQUENCE CONCENTROCUSTO RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            delete m_tela;
        }
    }

    TManCentroCusto* Cria()
    {
        m_tela = new TManCentroCusto;
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
        m_tela->EdtAno->setValue(2026);
        return m_tela;
    }

    // A new cost centre of the session company with the code, saved.
    void NovoCentro(TManCentroCusto* tela, const QString& codigo)
    {
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        Clica(tela->ToolNavigator1, nbNovo);
        tela->qConCentroCusto->FieldByName(QStringLiteral("CODIGO"))->SetAsString(codigo);
        tela->qConCentroCusto->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("novo centro"));
    }

    TKxTestDatabase m_db;
    TManCentroCusto* m_tela = nullptr;
};

TEST_F(CentroCustoScreensTest, BudgetOfAYearIsCreatedOnceAndSavedWithTheCostCentre)
{
    auto* tela = Cria();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Centro de Custos"));
    NovoCentro(tela, QStringLiteral("obras"));
    EXPECT_EQ(tela->qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    EXPECT_EQ(tela->qConCentroCusto->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("1"));
    int perguntas = 0;
    tela->PerguntaTotal = [&perguntas] {
        ++perguntas;
        return QStringLiteral("1.000,00");
    };
    Clica(tela->ToolNavigator2, nbNovo);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(tela->QryOrcCentroCusto->RecordCount(), 12);
    // A year with rows creates nothing and asks nothing.
    Clica(tela->ToolNavigator2, nbNovo);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(tela->QryOrcCentroCusto->RecordCount(), 12);

    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    const qint64 chave = Valor(QStringLiteral("SELECT PK_CENTROCUSTO FROM CONCENTROCUSTO WHERE CODIGO = 'OBRAS'"))
                             .toLongLong();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = %1 AND ANO = 2026")
                        .arg(chave))
                  .toInt(),
              12);
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(VLRPREVISTO) FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = %1").arg(chave))
                  .toString(),
              QStringLiteral("1000.0000"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VLRPREVISTO FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = %1 AND MES = 12")
                        .arg(chave))
                  .toString(),
              QStringLiteral("83.3700"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT VLRPREVISTO FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = %1 AND MES = 11")
                        .arg(chave))
                  .toString(),
              QStringLiteral("83.3300"));

    // Another year starts empty; a total of 0 gives twelve months without plan.
    tela->EdtAno->setValue(2027);
    EXPECT_EQ(tela->QryOrcCentroCusto->RecordCount(), 0);
    Clica(tela->ToolNavigator1, nbEditar);
    EXPECT_FALSE(tela->Codigo->isEnabled());
    tela->PerguntaTotal = [] { return QStringLiteral("0"); };
    Clica(tela->ToolNavigator2, nbNovo);
    const QStringList gravar = Clica(tela->ToolNavigator1, nbGravar);
    EXPECT_TRUE(gravar.isEmpty()) << gravar.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ORCCENTROCUSTO WHERE FK_CENTROCUSTO = %1 AND ANO = 2027 "
                                   "AND COALESCE(VLRPREVISTO, 0) = 0")
                        .arg(chave))
                  .toInt(),
              12);
    tela->EdtAno->setValue(2026);
    EXPECT_EQ(tela->QryOrcCentroCusto->RecordCount(), 12);
}

TEST_F(CentroCustoScreensTest, CodeIsUniqueWithinTheCompanyOnly)
{
    auto* tela = Cria();
    // "VENDAS" belongs to company 2 only: company 1 may take it.
    NovoCentro(tela, QStringLiteral("vendas"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONCENTROCUSTO WHERE CODIGO = 'VENDAS'")).toInt(), 2);

    NovoCentro(tela, QStringLiteral("adm"));
    QStringList textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0], QStringLiteral("O Codigo ADM já existe!"));
    EXPECT_EQ(tela->qConCentroCusto->State(), dsInsert);

    // Blank code, then blank description, each refused in turn.
    tela->qConCentroCusto->FieldByName(QStringLiteral("CODIGO"))->Clear();
    textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Codigo"))) << textos[0].toStdString();
    tela->qConCentroCusto->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("NOVO"));
    tela->qConCentroCusto->FieldByName(QStringLiteral("DESCRICAO"))->Clear();
    textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Descricao"))) << textos[0].toStdString();
    EXPECT_EQ(tela->qConCentroCusto->State(), dsInsert);
}

TEST_F(CentroCustoScreensTest, ChoiceDialogReturnsTheTickedKeysAndNothingOnCancel)
{
    struct Caso {
        QStringList antes;
        bool ok;
        QStringList esperado;
    };
    // Ticks from the caller are shown; keys of other companies and inactive
    // cost centres are not listed; cancelling empties the list.
    const Caso casos[] = {{{QStringLiteral("5"), QStringLiteral("8")}, true, {QStringLiteral("5"), QStringLiteral("8")}},
                          {{QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("6")}, true, {QStringLiteral("5")}},
                          {{}, true, {}},
                          {{QStringLiteral("5")}, false, {}}};
    for (const Caso& caso : casos) {
        TmanConsCCusto dialogo;
        dialogo.Selecionados = caso.antes;
        TmanConsCCusto::ModalRunner = [&caso](TmanConsCCusto* d) {
            EXPECT_EQ(d->qCCusto->RecordCount(), 2);
            if (caso.ok)
                d->btnSelecionarClick();
            else
                d->btnCancelarClick();
            return d->result();
        };
        dialogo.Executa();
        TmanConsCCusto::ModalRunner = nullptr;
        EXPECT_EQ(dialogo.Selecionados, caso.esperado) << caso.antes.join(QLatin1Char(',')).toStdString();
    }
}

}  // namespace centrocusto_screens_test
