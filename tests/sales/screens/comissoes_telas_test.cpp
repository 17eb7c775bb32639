// The commission dialogs and registers offscreen: the note dialog opens once
// per opening and shows a failed store keeping what was entered; the item
// dialog refuses its items page without a seller; the commission tables by
// price table start active and dated, refuse a header without price table,
// and feed the resolver by the row's activity; a payment-condition row keeps
// its condition.
#include "comissoesdao.h"
#include "comissoestabpreco.h"
#include "comissoestabprecoitem.h"
#include "comissaoporitemnotafiscalhandle.h"
#include "comissaopornotafiscalhandle.h"
#include "frmcomissaoporitemnotafiscal.h"
#include "frmcomissaopornotafiscal.h"
#include "frmcomissoestabpreco.h"
#include "mancomissaocondpagto.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace comissoestelas_test {
namespace {

const QDate kData(2026, 6, 15);

class ComissoesTelasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (10, 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (11, 'BRUNO', '1', 'A')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (1, 100, 10)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
            "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, ESCOPOCOMISSAO) "
            "VALUES (50, 1, 11, '0')",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    QStringList Linhas(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql)) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor).trimmed());
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    template <class T>
    std::unique_ptr<T> Dialogo()
    {
        auto dialogo = std::make_unique<T>();
        dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
        dialogo->setProperty("Documento", qint64(1));
        dialogo->setProperty("Cliente", qint64(100));
        dialogo->setProperty("Data", kData);
        dialogo->setProperty("Contrato", false);
        dialogo->CreateForm();
        return dialogo;
    }

    TKxTestDatabase m_db;
};

TEST_F(ComissoesTelasTest, NoteDialogOpensOnceAndKeepsWhatWasEnteredWhenShownAgain)
{
    auto dialogo = Dialogo<TfrmComissaoPorNotaFiscal>();
    dialogo->show();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Comissão por nota fiscal"));
    TKxDataSet* selecionados = dialogo->Handle()->VendedoresSelecionados();
    ASSERT_EQ(selecionados->RecordCount(), 1);
    ASSERT_TRUE(dialogo->Handle()->VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 10));
    dialogo->btnAdiciona->click();
    EXPECT_EQ(selecionados->RecordCount(), 2);
    // Back from the search form or the observation box: nothing reloaded.
    dialogo->hide();
    dialogo->show();
    EXPECT_EQ(selecionados->RecordCount(), 2);
    EXPECT_EQ(dialogo->Handle()->ListaVendedoresSelecionados(), QStringLiteral("11,10,"));
    dialogo->hide();
}

TEST_F(ComissoesTelasTest, NoteDialogShowsAFailedStoreAndStoresNothing)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_VENDEDOR 'vendedor recusado'",
                  "CREATE TRIGGER T_TESTE_VENDEDOR FOR PEDIDONOTAVENDEDOR BEFORE INSERT AS "
                  "BEGIN EXCEPTION E_TESTE_VENDEDOR; END"});
    auto dialogo = Dialogo<TfrmComissaoPorNotaFiscal>();
    dialogo->show();
    ASSERT_TRUE(dialogo->Handle()->VendedoresSelecionados()->Locate(QStringLiteral("FK_VENDEDOR"), 11));
    dialogo->btnRemove->click();
    ASSERT_TRUE(dialogo->Handle()->VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 10));
    dialogo->btnAdiciona->click();
    TKxScriptedMessageSink caixas;
    EXPECT_FALSE(dialogo->Finaliza());
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Last().Text.contains(QLatin1String("vendedor recusado"))) << caixas.Last().Text.toStdString();
    // Nothing stored, the removal included; the dialog is still open with the entry.
    EXPECT_EQ(Linhas("SELECT PK_PEDIDONOTAVENDEDOR, FK_VENDEDOR FROM PEDIDONOTAVENDEDOR"), (QStringList{"50|11"}));
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(dialogo->Handle()->ListaVendedoresSelecionados(), QStringLiteral("10,"));
    dialogo->hide();
}

TEST_F(ComissoesTelasTest, NoteDialogFinishesStoringTheSelection)
{
    auto dialogo = Dialogo<TfrmComissaoPorNotaFiscal>();
    dialogo->show();
    ASSERT_TRUE(dialogo->Handle()->VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 10));
    dialogo->btnAdiciona->click();
    // The selection goes back to its first row: ANA is chosen again.
    ASSERT_TRUE(dialogo->Handle()->VendedoresSelecionados()->Locate(QStringLiteral("FK_VENDEDOR"), 10));
    EXPECT_TRUE(dialogo->rbTodas->isChecked());
    EXPECT_FALSE(dialogo->grpParcelas->isVisibleTo(dialogo.get()));
    dialogo->rbSelecionadas->setChecked(true);
    EXPECT_TRUE(dialogo->grpParcelas->isVisibleTo(dialogo.get()));
    dialogo->ParcelaClicada(0);  // unchecked: nothing to unmark
    dialogo->Handle()->MarcaParcela(3);
    EXPECT_TRUE(dialogo->Finaliza());
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(Linhas("SELECT v.FK_VENDEDOR, v.ESCOPOCOMISSAO, p.PARCELA FROM PEDIDONOTAVENDEDOR v "
                     "LEFT JOIN PEDIDONOTAVENDEDORPARC p ON p.FK_PEDIDONOTAVENDEDOR = v.PK_PEDIDONOTAVENDEDOR "
                     "ORDER BY 1"),
              (QStringList{"10|2|3", "11|0|null"}));
}

TEST_F(ComissoesTelasTest, ItemDialogRefusesTheItemsPageWithoutASeller)
{
    m_db.Execute({"DELETE FROM FATVENDEDORCLIENTE"});
    auto dialogo = Dialogo<TfrmComissaoPorItemNotaFiscal>();
    dialogo->show();
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Comissões por ítem / nota fiscal"));
    {
        TKxScriptedMessageSink caixas;
        dialogo->btnNext->click();
        EXPECT_EQ(caixas.Texts(), (QStringList{"Você deve Selecionar um vendedor para prosseguir !"}));
        EXPECT_EQ(dialogo->Pages->currentWidget(), dialogo->tsVendedores);
    }
    ASSERT_TRUE(dialogo->Handle()->VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 11));
    dialogo->btnAdiciona->click();
    TKxScriptedMessageSink caixas;
    dialogo->btnNext->click();
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(dialogo->Pages->currentWidget(), dialogo->tsItens);
    dialogo->hide();
}

TEST_F(ComissoesTelasTest, PriceTableCommissionStartsActiveAndDatedAndNeedsItsPriceTable)
{
    m_db.Execute({"INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, ATIVO) VALUES (4, 'VAREJO', '1')"});
    TComissoesTabPreco tabela;
    tabela.LoadByPk(-1);
    tabela.Append();
    EXPECT_EQ(tabela.GetFieldAsString(TComissoesTabPreco::Ativo), QStringLiteral("1"));
    EXPECT_EQ(tabela.GetFieldAsDateTime(TComissoesTabPreco::DataGeracao).date(), QDate::currentDate());
    tabela.SetFieldAsString(TComissoesTabPreco::DESCRICAO, QStringLiteral("VAREJO"));
    try {
        tabela.Post();
        ADD_FAILURE() << "posted without a price table";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TComissoesTabPreco::MsgSemTabelaPreco);
    }
    tabela.SetFieldAsInteger(TComissoesTabPreco::Fk_TabPreco, 4);
    tabela.Post();
    {
        TKxTransacao tx(GetDefaultConnection());
        tabela.ApplyUpdates(0);
        tx.Commit();
    }
    EXPECT_EQ(Linhas("SELECT FK_TABPRECO, ATIVO, DESCRICAO FROM COMISSOESTABPRECO"), (QStringList{"4|1|VAREJO"}));
}

TEST_F(ComissoesTelasTest, PriceTableCommissionScreenShowsTheNewTableActive)
{
    auto tela = std::make_unique<TfrmComissoesTabPreco>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Comissões por Tabela de preço"));
    tela->LookUpForm->ValorSelecionado = QStringLiteral("-1");
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    TKxScriptedMessageSink caixas;
    tela->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_EQ(tela->DS->State(), dsInsert) << caixas.Texts().join('|').toStdString();
    EXPECT_TRUE(tela->chkAtivo->isChecked());
    EXPECT_TRUE(tela->pnlDados->isEnabled());
    EXPECT_EQ(tela->pcGrupos->currentWidget(), tela->tsGrupos);
    tela->ToolNavigator1->ButtonClick(nbCancelar);
    tela->hide();
    tela->DestroyForm();
}

TEST_F(ComissoesTelasTest, ResolverFindsTheRateByTheRowsActivity)
{
    m_db.Execute({"INSERT INTO COMISSOESTABPRECO (PK_COMISSOESTABPRECO, FK_TABPRECO, DESCRICAO, ATIVO) "
                  "VALUES (40, 4, 'VAREJO', '1')",
                  "INSERT INTO COMISSOESTABPRECOITEM (PK_COMISSOESTABPRECOITEM, FK_COMISSOESTABPRECO, "
                  "FK_ATIVIDADEEMPRESA, FK_GRUPOPROD, PERCCOMISSAO) VALUES (41, 40, 3, 9, 9.5)",
                  "INSERT INTO COMISSOESTABPRECOITEM (PK_COMISSOESTABPRECOITEM, FK_COMISSOESTABPRECO, "
                  "FK_ATIVIDADEEMPRESA, FK_GRUPOPROD, PERCCOMISSAO) VALUES (42, 40, 5, 9, 4.25)"});
    EXPECT_EQ(TComissoesDAO::GetPercTabPreco(3, 4, 9), TKxDecimal(95, 1));
    EXPECT_EQ(TComissoesDAO::GetPercTabPreco(5, 4, 9), TKxDecimal(425, 2));
    EXPECT_TRUE(TComissoesDAO::GetPercTabPreco(7, 4, 9).IsZero());
}

TEST_F(ComissoesTelasTest, PaymentConditionRowKeepsItsCondition)
{
    m_db.Execute({"INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (5, '30 DIAS', 0)",
                  "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (6, '60 DIAS', 0)",
                  "INSERT INTO FATCOMISSAOCONDPAGTO (PK_COMISSAOCONDPAGTO, DESCRICAO) VALUES (30, 'PRAZOS')",
                  "INSERT INTO FATCOMISSAOCONDPAGTOADJ (PK_COMISSAOCONDPAGTOADJ, FK_COMISSAOCONDPAGTO, "
                  "FK_CONDPAGTO, PERCCOMISSAO) VALUES (31, 30, 5, 1.5)"});
    auto tela = std::make_unique<TManComissaoCondPagto>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Comissão por Condição de Pagamento"));
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_COMISSAOCONDPAGTO"), 30));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_EQ(tela->qFatComissaoCondPagtoAdj->RecordCount(), 1);

    TKxScriptedMessageSink caixas;
    tela->ToolNavigator1->ButtonClick(nbEditar);
    tela->tnCondicoes->ButtonClick(nbEditar);
    ASSERT_EQ(tela->qFatComissaoCondPagtoAdj->State(), dsEdit) << caixas.Texts().join('|').toStdString();
    EXPECT_FALSE(tela->ldbCondPagto->isEnabled());
    EXPECT_TRUE(tela->ldbPercComissao->isEnabled());
    // Whatever reaches the field, a saved row keeps its condition.
    tela->qFatComissaoCondPagtoAdj->FieldByName(QStringLiteral("FK_CONDPAGTO"))->SetAsInteger(6);
    tela->tnCondicoes->ButtonClick(nbGravar);
    EXPECT_EQ(caixas.Texts(), (QStringList{TManComissaoCondPagto::MsgCondicaoAlterada}));
    tela->qFatComissaoCondPagtoAdj->FieldByName(QStringLiteral("FK_CONDPAGTO"))->SetAsInteger(5);
    tela->qFatComissaoCondPagtoAdj->FieldByName(QStringLiteral("PERCCOMISSAO"))->SetAsString(QStringLiteral("2,5"));
    tela->tnCondicoes->ButtonClick(nbGravar);
    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(caixas.Count(), 1) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT FK_CONDPAGTO, CAST(PERCCOMISSAO AS NUMERIC(15,2)) FROM FATCOMISSAOCONDPAGTOADJ"),
              (QStringList{"5|2.50"}));

    // A new row needs its condition.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    tela->tnCondicoes->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->ldbCondPagto->isEnabled());
    caixas.Clear();
    tela->tnCondicoes->ButtonClick(nbGravar);
    EXPECT_EQ(caixas.Texts(), (QStringList{"O campo Condição de Pagamento não pode estar em branco!"}));
    tela->tnCondicoes->ButtonClick(nbCancelar);
    tela->ToolNavigator1->ButtonClick(nbCancelar);
    tela->hide();
    tela->DestroyForm();
}

} // namespace
} // namespace comissoestelas_test
