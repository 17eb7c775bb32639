#include "classiffiscal.h"
#include "fcp.h"
#include "frafcp.h"
#include "frasubtribut.h"
#include "frmclassfiscal.h"
#include "registersscreens.h"
#include "subtributaria.h"

#include "actioncatalogue.h"
#include "frmshowerros.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QApplication>
#include <QGroupBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// The texts a grid shows in one column, top to bottom.
QStringList Coluna(TKxDbGrid* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString().trimmed();
    return texts;
}

class ClassFiscalScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('RJ', 'Rio de Janeiro') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
            // Splits 1 and 2 of one code, stored with points and without.
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
            "VALUES (1, 'CERV1', '22030000', 'CERVEJA', 1)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
            "VALUES (2, 'CERV2', '2203.00.00', 'CERVEJA LATA', 2)",
            "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, FK_CLASFISCAL, FK_UF, ALIQSUBSTITUICAO, SUBTRIBUTARIA, "
            "MARGEMLUCRO, VALORSUBSTITUICAO, REDUCAO, DIFALIQUOTA, DIFALIQCOMIPI) "
            "VALUES (10, 2, 'RJ', 20, '1', 30, 0, 0, '0', '0')",
            "ALTER SEQUENCE FATCLASFISCAL RESTART WITH 2",
            "ALTER SEQUENCE FATSUBTRIBUTARIA RESTART WITH 10",
        });
        m_screen = std::make_unique<TFrmClassFiscal>();
        m_screen->CreateForm();
        m_screen->show();
        QApplication::setActiveWindow(m_screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_screen.get()));
    }
    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        m_screen.reset();
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
    }

    // Types into an edit as the user does, leaving it for `next`.
    static void Digita(QWidget* edit, const QString& text, QWidget* next)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        next->setFocus();
    }

    TKxField* Campo(TBusiness* business, const char* name)
    {
        return business->GetInternalDataSet()->FieldByName(QString::fromLatin1(name));
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    std::unique_ptr<TFrmClassFiscal> m_screen;
};

TEST_F(ClassFiscalScreenTest, ScreenIsBuiltAsTheRegisterOfTheClassifications)
{
    EXPECT_EQ(m_screen->windowTitle(), QStringLiteral("Classificação Fiscal"));
    EXPECT_EQ(m_screen->Business(), m_screen->ClassifFiscal());
    EXPECT_EQ(m_screen->LookUpForm->ReturnFromField, QStringLiteral("Código"));
    EXPECT_EQ(m_screen->pcDetalhes->tabText(0), QStringLiteral("Substituição Tributaria"));
    EXPECT_EQ(m_screen->pcDetalhes->tabText(1), QStringLiteral("FCP / Partilha"));
    EXPECT_EQ(m_screen->gbEntrada->title(), QStringLiteral(" Impostos de Entrada "));
    EXPECT_EQ(m_screen->gbOutros->title(), QStringLiteral(" Outros Valores / Alíquotas "));
    EXPECT_EQ(m_screen->FK_SITTRIBIPIEntrada->LocateWhere(), QStringLiteral("Sentido = 'E' "));
    EXPECT_EQ(m_screen->FK_SITTRIBIPISaida->LocateWhere(), QStringLiteral("Sentido = 'S' "));
    EXPECT_DOUBLE_EQ(m_screen->IPISaida->MaxValor(), 100);
    // The search runs when the screen is shown.
    ASSERT_NE(m_screen->LookUpForm->Form(), nullptr);
    EXPECT_EQ(m_screen->LookUpForm->Form()->Query->RecordCount(), 2);

    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    EXPECT_FALSE(m_screen->pnlDados->isEnabled());
    EXPECT_EQ(Coluna(m_screen->FraSubTribut->kxdbgItens, 0), QStringList{QStringLiteral("RJ")});
    EXPECT_FALSE(m_screen->FraSubTribut->gbDados->isEnabled());
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(m_screen->pnlDados->isEnabled());
    EXPECT_TRUE(m_screen->CodigoReduzido->hasFocus());
}

TEST_F(ClassFiscalScreenTest, NewClassificationWithTwoStatesAndAnFcpRowIsSavedAndReopened)
{
    TClassifFiscal* c = m_screen->ClassifFiscal();
    m_screen->KxPageControl->setCurrentIndex(1);
    m_screen->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_EQ(m_screen->DS->State(), dsInsert);
    Digita(m_screen->CodigoReduzido, QStringLiteral("CERV3"), m_screen->Descricao);
    Digita(m_screen->Descricao, QStringLiteral("CERVEJA GARRAFA"), m_screen->Classificacao);
    Digita(m_screen->Classificacao, QStringLiteral("2203.00.00"), m_screen->Desmembramento);
    // Entering the split proposes the next one of the code, points or not.
    EXPECT_EQ(c->GetFieldAsInteger(TClassifFiscal::desmembramento), 3);
    EXPECT_EQ(m_screen->Desmembramento->text(), QStringLiteral("3"));
    Digita(m_screen->Cest, QStringLiteral("0302100"), m_screen->CodigoReduzido);
    Campo(c, "FK_SITTRIBIPISAIDA")->SetAsString(QStringLiteral("50"));

    TFraSubTribut* st = m_screen->FraSubTribut;
    const struct {
        const char* Uf;
        const char* Aliquota;
        const char* Margem;
    } regras[] = {{"RJ", "20", "38,5"}, {"MG", "18", "40"}};
    for (const auto& regra : regras) {
        st->ToolNavigator->ButtonClick(nbNovo);
        EXPECT_TRUE(st->gbDados->isEnabled());
        Digita(st->FK_UF, QString::fromLatin1(regra.Uf), st->AliqSubstituicao);
        Digita(st->AliqSubstituicao, QString::fromLatin1(regra.Aliquota), st->MargemLucro);
        Digita(st->MargemLucro, QString::fromLatin1(regra.Margem), st->Reducao);
        st->SubTributaria->click();
        st->ToolNavigator->ButtonClick(nbGravar);
        ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    TFraFcp* fcp = m_screen->FraFcp;
    fcp->ToolNavigator->ButtonClick(nbNovo);
    EXPECT_TRUE(fcp->pnlEdit->isEnabled());
    Digita(fcp->FK_UF, QStringLiteral("RJ"), fcp->Aliq);
    Digita(fcp->Aliq, QStringLiteral("2"), fcp->PercRedPartilha);
    fcp->ToolNavigator->ButtonClick(nbGravar);

    m_screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    const int chave = m_screen->PKAtual.toInt();
    ASSERT_GT(chave, 2);
    const QString where = QStringLiteral(" WHERE FK_CLASFISCAL = %1").arg(chave);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLASSIFICACAO || '|' || DESMEMBRAMENTO || '|' || CEST || '|' || "
                                   "FK_SITTRIBIPISAIDA FROM FATCLASFISCAL WHERE PK_CLASFISCAL = %1")
                        .arg(chave))
                  .toString(),
              QStringLiteral("2203.00.00|3|0302100|50"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(FK_UF || ':' || SUBTRIBUTARIA, ',') FROM "
                                   "(SELECT FK_UF, SUBTRIBUTARIA FROM FATSUBTRIBUTARIA") +
                    where + QStringLiteral(" ORDER BY FK_UF)"))
                  .toString(),
              QStringLiteral("MG:1,RJ:1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT MARGEMLUCRO FROM FATSUBTRIBUTARIA") + where +
                    QStringLiteral(" AND FK_UF = 'RJ'"))
                  .value<TKxDecimal>(),
              TKxDecimal(385000, 4));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FCP") + where).toInt(), 1);

    // Reopened, the rows are the classification's own.
    ASSERT_TRUE(m_screen->CarregaBusiness(1));
    EXPECT_TRUE(Coluna(st->kxdbgItens, 0).isEmpty());
    ASSERT_TRUE(m_screen->CarregaBusiness(chave));
    EXPECT_EQ(c->GetFieldAsString(TClassifFiscal::descricao), QStringLiteral("CERVEJA GARRAFA"));
    EXPECT_EQ(Coluna(st->kxdbgItens, 0), (QStringList{QStringLiteral("MG"), QStringLiteral("RJ")}));
    EXPECT_EQ(Coluna(fcp->kxdbgItens, 0), QStringList{QStringLiteral("RJ")});
}

// The screen saves through the business object: a repeated (classification,
// split) is refused with its message, nothing is written and the typed record
// stays to be corrected; the other split then saves.
TEST_F(ClassFiscalScreenTest, RepeatedClassificationIsRefusedAndKeptForCorrection)
{
    TClassifFiscal* c = m_screen->ClassifFiscal();
    m_screen->KxPageControl->setCurrentIndex(1);
    m_screen->ToolNavigator1->ButtonClick(nbNovo);
    Digita(m_screen->CodigoReduzido, QStringLiteral("CERV9"), m_screen->Descricao);
    Digita(m_screen->Descricao, QStringLiteral("CERVEJA BARRIL"), m_screen->Classificacao);
    Digita(m_screen->Classificacao, QStringLiteral("2203.00.00"), m_screen->Desmembramento);
    ASSERT_EQ(c->GetFieldAsInteger(TClassifFiscal::desmembramento), 3);
    m_screen->Desmembramento->selectAll();
    QTest::keyClicks(m_screen->Desmembramento, QStringLiteral("2"));
    m_screen->Cest->setFocus();
    ASSERT_EQ(c->GetFieldAsInteger(TClassifFiscal::desmembramento), 2);

    // The refused row's messages come in the errors list; the user closes it.
    QStringList erros;
    TfrmShowErros::ModalRunner() = [&](TfrmShowErros* dialog) {
        for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
            erros << dialog->LV->topLevelItem(i)->text(2);
        dialog->btCancelarClick();
        return dialog->result();
    };
    EXPECT_THROW(m_screen->ToolNavigator1->ButtonClick(nbGravar), EKxAbort);
    TfrmShowErros::ModalRunner() = nullptr;
    EXPECT_EQ(erros, QStringList{QStringLiteral("Classificação já cadastrada !!!")});
    EXPECT_EQ(m_screen->DS->State(), dsInsert);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATCLASFISCAL")).toInt(), 2);

    m_sink.Clear();
    m_screen->Desmembramento->setFocus();
    m_screen->Desmembramento->selectAll();
    QTest::keyClicks(m_screen->Desmembramento, QStringLiteral("4"));
    m_screen->Cest->setFocus();
    m_screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATCLASFISCAL WHERE DESCRICAO = 'CERVEJA BARRIL' "
                                   "AND DESMEMBRAMENTO = 4"))
                  .toInt(),
              1);
}

// Only a new classification gets a proposal: entering the split of a stored
// one leaves it as it is.
TEST_F(ClassFiscalScreenTest, SplitIsProposedOnlyForANewClassification)
{
    m_screen->PKAtual = 1;
    ASSERT_TRUE(m_screen->CarregaBusiness(1));
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    m_screen->Desmembramento->setFocus();
    EXPECT_EQ(m_screen->ClassifFiscal()->GetFieldAsInteger(TClassifFiscal::desmembramento), 1);
}

// A rule carries either a fixed base or a margin: typing one clears the other.
TEST_F(ClassFiscalScreenTest, TypingAValueOrAMarginClearsTheOther)
{
    m_screen->PKAtual = 2;
    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    TFraSubTribut* st = m_screen->FraSubTribut;
    TSubTributaria* regra = m_screen->ClassifFiscal()->GetSubTributaria();
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    st->ToolNavigator->ButtonClick(nbEditar);
    ASSERT_TRUE(st->gbDados->isEnabled());

    auto valor = [&] { return regra->GetFieldAsCurrency(TSubTributaria::valorsubstituicao); };
    auto margem = [&] { return regra->GetFieldAsCurrency(TSubTributaria::margemlucro); };
    EXPECT_EQ(margem(), TKxDecimal(300000, 4));

    st->ValorSubstituicao->setFocus();
    st->ValorSubstituicao->selectAll();
    QTest::keyClicks(st->ValorSubstituicao, QStringLiteral("4,5"));
    EXPECT_EQ(margem(), TKxDecimal(0, 4));
    EXPECT_EQ(st->MargemLucro->text(), QStringLiteral("0,00"));
    st->MargemLucro->setFocus();
    EXPECT_EQ(valor(), TKxDecimal(45000, 4));

    st->MargemLucro->selectAll();
    QTest::keyClicks(st->MargemLucro, QStringLiteral("35"));
    EXPECT_EQ(valor(), TKxDecimal(0, 4));
    st->Reducao->setFocus();
    EXPECT_EQ(margem(), TKxDecimal(350000, 4));

    // A reduction goes with a margin, too.
    st->ValorSubstituicao->setFocus();
    st->ValorSubstituicao->selectAll();
    QTest::keyClicks(st->ValorSubstituicao, QStringLiteral("7"));
    st->Reducao->setFocus();
    EXPECT_EQ(valor(), TKxDecimal(70000, 4));
    QTest::keyClicks(st->Reducao, QStringLiteral("10"));
    EXPECT_EQ(valor(), TKxDecimal(0, 4));

    st->ToolNavigator->ButtonClick(nbGravar);
    m_screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor("SELECT VALORSUBSTITUICAO || '|' || MARGEMLUCRO || '|' || REDUCAO FROM FATSUBTRIBUTARIA "
                    "WHERE PK_SUBTRIBUT = 10")
                  .toString(),
              QStringLiteral("0.0000|0.0000|10.0000"));
}

TEST_F(ClassFiscalScreenTest, DifferentialMarkCarriesTheIpiBox)
{
    m_screen->PKAtual = 2;
    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    TFraSubTribut* st = m_screen->FraSubTribut;
    TSubTributaria* regra = m_screen->ClassifFiscal()->GetSubTributaria();
    EXPECT_FALSE(st->DifAliqComIpi->isEnabled());
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    st->ToolNavigator->ButtonClick(nbEditar);

    st->DifAliquota->click();
    EXPECT_TRUE(st->DifAliqComIpi->isEnabled());
    EXPECT_EQ(regra->GetFieldAsString(TSubTributaria::DifAliqComIpi), QStringLiteral("1"));
    st->DifAliquota->click();
    EXPECT_FALSE(st->DifAliqComIpi->isEnabled());
    EXPECT_EQ(regra->GetFieldAsString(TSubTributaria::DifAliqComIpi), QStringLiteral("0"));
}

// The IPI situations point at their table: one chosen is kept, one cleared
// is stored empty (never a blank key the table lacks).
TEST_F(ClassFiscalScreenTest, IpiSituationsAreChosenAndCleared)
{
    m_screen->PKAtual = 2;
    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    TClassifFiscal* c = m_screen->ClassifFiscal();
    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    Digita(m_screen->FK_SITTRIBIPISaida, QStringLiteral("50"), m_screen->Cest);
    Digita(m_screen->FK_SITTRIBIPIEntrada, QStringLiteral("00"), m_screen->Cest);
    EXPECT_EQ(m_screen->FK_SITTRIBIPISaida->SubEdit()->text(), QStringLiteral("Saída Tributada"));
    m_screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    const QString sql = QStringLiteral("SELECT COALESCE(FK_SITTRIBIPISAIDA, 'nulo') || '|' || "
                                       "COALESCE(FK_SITTRIBIPIENTRADA, 'nulo') FROM FATCLASFISCAL "
                                       "WHERE PK_CLASFISCAL = 2");
    EXPECT_EQ(Valor(sql).toString(), QStringLiteral("50|00"));

    m_screen->ToolNavigator1->ButtonClick(nbEditar);
    m_screen->FK_SITTRIBIPISaida->setFocus();
    m_screen->FK_SITTRIBIPISaida->selectAll();
    QTest::keyClick(m_screen->FK_SITTRIBIPISaida, Qt::Key_Delete);
    m_screen->Cest->setFocus();
    EXPECT_TRUE(Campo(c, "FK_SITTRIBIPISAIDA")->AsString().isEmpty());
    m_screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(sql).toString(), QStringLiteral("nulo|00"));
}

TEST(ClassFiscalScreenRegistry, TheMenuActionOpensTheScreen)
{
    RegisterRegistersScreens();
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmClassFiscal")));
    const TAcaoCatalogo* acao = FindAcaoCatalogo(QStringLiteral("ACTCOMTABFISCLAFIS"));
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(QString::fromLatin1(acao->FormClass), QStringLiteral("TFrmClassFiscal"));
}

} // namespace
