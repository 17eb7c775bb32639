// The ISS rate per service of a municipality, offscreen: opened from the
// municipalities screen for the municipality on display, it lists and writes
// only that municipality's rows and refuses a product already defined there.
#include "frmmunicipioproduto.h"
#include "municipioproduto.h"

#include "dcmetamanager.h"
#include "formlauncher.h"
#include "frmshowerros.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manmunicipios.h"
#include "screenregistry.h"
#include "taxscreens.h"
#include "testdatabase.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Municipality 2 "Campinas" with service SRV1 at 5 %; municipality 1 with none.
class MunicipioProdutoScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF, Estado, aliqIss) "
            "VALUES (2, 'Campinas', 'SP', 'São Paulo', 3)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('SRV1', 'Manutenção', 'S', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('SRV2', 'Instalação', 'S', '1')",
            "INSERT INTO ALLMUNICIPIOPRODUTO (pk_municipioProduto, fk_municipio, fk_produto, aliquotaIss) "
            "VALUES (1, 2, 'SRV1', 5)",
            "ALTER SEQUENCE ALLMUNICIPIOPRODUTO RESTART WITH 1",
        });
        RegisterTaxScreens();
    }

    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        if (m_screen) {
            m_screen->hide();
            m_screen->DestroyForm();
            m_screen.reset();
        }
    }

    TfrmMunicipioProduto* Abre(int municipio)
    {
        m_screen = std::make_unique<TfrmMunicipioProduto>();
        m_screen->setProperty("pk_municipio", municipio);
        m_screen->CreateForm();
        m_screen->show();
        return m_screen.get();
    }

    // A new row typed on the data page and saved; the errors listed, in order.
    QStringList Grava(const QString& produto, const TKxDecimal& aliquota)
    {
        TKxDataSet* ds = m_screen->BusinessDataSet();
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
        m_screen->ToolNavigator1->ButtonClick(nbNovo);
        EXPECT_TRUE(m_screen->pnlDados->isEnabled());
        ds->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
        ds->FieldByName(QStringLiteral("ALIQUOTAISS"))->SetAsBCD(aliquota);
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink;
        try {
            m_screen->ToolNavigator1->ButtonClick(nbGravar);
        } catch (const EKxAbort&) {
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TfrmMunicipioProduto> m_screen;
};

TEST_F(MunicipioProdutoScreenTest, AbertoPelaTelaDeMunicipiosComOMunicipioExibido)
{
    auto municipios = std::make_unique<TManMunicipios>();
    municipios->CreateForm();
    municipios->show();
    ASSERT_FALSE(municipios->btnIssProduto->isHidden());
    ASSERT_NE(municipios->LookUpForm1->Form(), nullptr);
    ASSERT_TRUE(municipios->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), 2));
    municipios->KxPageControl->setCurrentWidget(municipios->KxPagDados);

    int municipio = 0;
    int linhas = -1;
    QString titulo;
    TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialog) {
        auto* form = qobject_cast<TfrmMunicipioProduto*>(dialog);
        if (form) {
            municipio = form->Municipio();
            titulo = form->windowTitle();
            form->show();
            if (form->LookUpForm->Form())
                linhas = form->LookUpForm->Form()->Query->RecordCount();
            form->hide();
        }
        return int(QDialog::Accepted);
    });
    municipios->btnIssProduto->click();
    KxSetModalRunner(anterior);
    municipios->hide();
    municipios->DestroyForm();

    EXPECT_EQ(municipio, 2);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Definição de alíquota de ISS por serviços prestados no munícipio")));
    EXPECT_EQ(linhas, 1);
}

TEST_F(MunicipioProdutoScreenTest, GravaNoMunicipioERecusaProdutoRepetido)
{
    TfrmMunicipioProduto* screen = Abre(2);
    ASSERT_NE(screen->LookUpForm->Form(), nullptr);
    EXPECT_EQ(screen->LookUpForm->Form()->Query->RecordCount(), 1);
    EXPECT_FALSE(screen->pnlDados->isEnabled());

    // The same service again in this municipality: refused, nothing written,
    // the typed row kept for correction.
    EXPECT_EQ(Grava(QStringLiteral("SRV1"), TKxDecimal(4, 0)),
              QStringList{QStringLiteral("Produto já definidio para este município")});
    EXPECT_EQ(screen->DS->State(), dsInsert);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIOPRODUTO")).toInt(), 1);

    // Another service saves, in the municipality the form was opened for.
    screen->BusinessDataSet()->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("SRV2"));
    TKxScriptedMessageSink sink;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT fk_municipio || '/' || CAST(aliquotaIss AS NUMERIC(15,2)) "
                                   "FROM ALLMUNICIPIOPRODUTO WHERE fk_produto = 'SRV2'"))
                  .toString(),
              QStringLiteral("2/4.00"));
    EXPECT_FALSE(screen->pnlDados->isEnabled());
}

// The same service in another municipality is another row.
TEST_F(MunicipioProdutoScreenTest, MesmoProdutoEmOutroMunicipio)
{
    Abre(1);
    ASSERT_NE(m_screen->LookUpForm->Form(), nullptr);
    EXPECT_EQ(m_screen->LookUpForm->Form()->Query->RecordCount(), 0);
    EXPECT_TRUE(Grava(QStringLiteral("SRV1"), TKxDecimal(2, 0)).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIOPRODUTO WHERE fk_produto = 'SRV1'")).toInt(), 2);
}

}  // namespace
