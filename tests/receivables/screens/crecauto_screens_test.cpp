// The fixed revenues screen offscreen: the fine typed as a percentage, a fine
// above the instalment, and the single apportionment row that follows the
// instalment value in memory until the template is saved; the batch screen's
// client selection.
#include "../crec_fixture.h"

#include "mancrecauto.h"
#include "mancrecautolote.h"

#include "kxclientdataset.h"

#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manapropfinanrateio.h"

#include <QTabWidget>

namespace {

using namespace crectest;

class CRecAutoScreenTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO FINCRECAUTO (PK_CRECAUTO, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_SITUACAO, TIPOMOVTO, "
                      "LOTE, DESCRICAO, NUMDOCTO, DIAVENCTO, QTDEPARCELAS, MESANOINICIAL, PERIODICIDADE, FK_INDICE, "
                      "FK_TIPODOC, FK_CONTACORRENTE, VALORPARCELA) VALUES (42, 1, 100, 1000, 1, 'R', '0', 'ALUGUEL', "
                      "'ALUGUEL', 10, 12, '03/2027', 'M', 'R$', 100, 1, 1000)",
                      "INSERT INTO FINCRECAUTOAPROPRATEIO (PK_CRECAUTOAPROPRATEIO, FK_CRECAUTO, FK_APROPFINAN, "
                      "VALORRATEIO) VALUES (GEN_ID(FINCRECAUTOAPROPRATEIO, 1), 42, 5, 1000)"});
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->ToolNavigator1->CancelaSemPerguntar();
            m_tela->hide();
            m_tela->DestroyForm();
        }
    }

    TmanCRecAuto* Abre()
    {
        m_tela = std::make_unique<TmanCRecAuto>();
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
        EXPECT_NE(m_tela->LookUpForm1->Form(), nullptr);
        if (m_tela->LookUpForm1->Form()) {
            m_tela->LookUpForm1->Form()->Search();
            EXPECT_TRUE(m_tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("ID"), 42));
        }
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        return m_tela.get();
    }

    TKxField* Campo(const char* nome) { return m_tela->qCRecAuto->FieldByName(QString::fromLatin1(nome)); }
    QString RateioGravado() const { return Coluna("SELECT CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCRECAUTOAPROPRATEIO"); }

    std::unique_ptr<TmanCRecAuto> m_tela;
};

TEST_F(CRecAutoScreenTest, FineAsAPercentageBothWays)
{
    TKxScriptedMessageSink caixas;
    auto* tela = Abre();
    ASSERT_EQ(tela->qCRecAuto->FieldByName("PK_CRECAUTO")->AsInteger(), 42)
        << caixas.Texts().join(" | ").toStdString() << " id=" << tela->LookUpForm1->GetFieldValue("ID").toStdString();
    tela->ToolNavigator1->ButtonClick(nbEditar);
    Campo("QTDEDIASMULTAAPARTIR")->SetAsInteger(0);
    tela->PercMultaApartir->setText("2");
    tela->PercMultaApartirExit();
    EXPECT_EQ(Campo("VALORMULTAAPARTIR")->AsBCD(), Dec("20"));
    EXPECT_EQ(Campo("QTDEDIASMULTAAPARTIR")->AsInteger(), 1);

    Campo("VALORMULTAAPARTIR")->SetAsBCD(Dec("1500"));
    tela->MostraPercMulta();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Percentual de multa não pode ultrapassar a 100% !")});
    EXPECT_EQ(tela->PercMultaApartir->text(), "0,00");
}

TEST_F(CRecAutoScreenTest, SingleApportionmentRowFollowsTheValueOnlyWhenSaved)
{
    TKxScriptedMessageSink caixas;
    caixas.DefaultAnswer = IDYES;
    auto* tela = Abre();
    TKxDataSet* rateio = tela->fraRateio->qApropRateio;
    ASSERT_EQ(rateio->RecordCount(), 1);

    tela->ToolNavigator1->ButtonClick(nbEditar);
    Campo("VALORPARCELA")->SetAsBCD(Dec("1200"));
    tela->ValorParcelaExit();
    EXPECT_EQ(rateio->FieldByName("VALORRATEIO")->AsBCD(), Dec("1200"));
    EXPECT_EQ(RateioGravado(), "1000.00");  // nothing written before the save

    tela->ToolNavigator1->CancelaSemPerguntar();
    EXPECT_EQ(RateioGravado(), "1000.00");

    tela->ToolNavigator1->ButtonClick(nbEditar);
    Campo("VALORPARCELA")->SetAsBCD(Dec("1200"));
    tela->ValorParcelaExit();
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Coluna("SELECT CAST(VALORPARCELA AS NUMERIC(18,2)) FROM FINCRECAUTO"), "1200.00")
        << caixas.Texts().join(" | ").toStdString();
    EXPECT_EQ(RateioGravado(), "1200.00");
}

} // namespace

namespace {

using namespace crectest;

// The batch screen: a code range fills the client list and the template's
// client, an inverted range leaves the list as it was, and generating without
// a list is refused.
class CRecAutoLoteScreenTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        for (const int k : {101, 102}) {
            kxsql::Exec(C(), "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (:K, 'CLIENTE ' || :K, '1')",
                        {{"K", k}});
            kxsql::Exec(C(),
                        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COBRANCA, CEP) "
                        "VALUES (:K, :K, '1', '1', '01310100')",
                        {{"K", k}});
        }
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->ToolNavigator1->CancelaSemPerguntar();
            m_tela->hide();
            m_tela->DestroyForm();
        }
    }

    std::unique_ptr<TmanCRecAutoLote> m_tela;
};

TEST_F(CRecAutoLoteScreenTest, CodeRangeFillsTheClientList)
{
    TKxScriptedMessageSink caixas;
    m_tela = std::make_unique<TmanCRecAutoLote>();
    m_tela->CreateForm();
    m_tela->show();
    m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    m_tela->ToolNavigator1->ButtonClick(nbNovo);
    TKxDataSet* modelo = m_tela->qCRecAuto;
    EXPECT_EQ(modelo->FieldByName("LOTE")->AsString(), "1");
    modelo->FieldByName("FK_CLIFOR")->SetAsInteger(100);
    modelo->FieldByName("FK_CLIFORFIN")->SetAsInteger(102);
    m_tela->btFiltroCodClick();
    EXPECT_EQ(m_tela->Clientes()->RecordCount(), 2);  // client 100 has no billing address
    EXPECT_EQ(modelo->FieldByName("FK_CLIFOR")->AsInteger(), 101);

    modelo->FieldByName("FK_CLIFORFIN")->SetAsInteger(50);
    EXPECT_THROW(m_tela->btFiltroCodClick(), EKxError);
    EXPECT_EQ(m_tela->Clientes()->RecordCount(), 2);
}

} // namespace
