// The import and export leaves of the menu with the administration
// cell's rights, each opening its screen.
#include "frmcliimpnnf.h"
#include "frmclicontatoimpnnf.h"
#include "frmconfimpclinnf.h"
#include "frmexportaclientefornecedor.h"
#include "frmexportaclientessci.h"
#include "frmimportatitulosnnf.h"
#include "frmpadroesimportpedidonota.h"
#include "frmpedidonotaimportnnf.h"
#include "frmexporprodedi.h"
#include "frmliberacaofiscallayoutedi.h"
#include "frmprodimpnnf.h"
#include "integrationscreens.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// For each of eleven actions, the activity row is checked for its parent's alias, its name and
// exactly one right for cell 1. Triggering the action must then open exactly one MDI subwindow of
// the expected class without any box. The window is closed and deleted before the next case.
TEST(ImportacaoMenu, CadaFolhaAbreSuaTela)
{
    TKxTestDatabase db;
    TKxDbGrid::SetDictionaryManager(nullptr);
    // The meta manager is pointed at the test connection and told to use the application
    // connection, so lookups hit the same database.
    GetMetaManager()->SetConnection(db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    RegisterIntegrationScreens();
    // apelido is both the activity alias and the action name, pai is the parent activity's alias,
    // and tela checks the opened widget's type with qobject_cast.
    struct Caso {
        const char* apelido;
        const char* nome;
        const char* pai;
        std::function<bool(QWidget*)> tela;
    } casos[] = {
        {"actConImportacaoProduto", "Importação de Produtos", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TfrmProdImpNNF*>(w) != nullptr; }},
        {"actConImportacaoCliFor", "Importação Clientes/Fornecedores", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TfrmCliImpNNF*>(w) != nullptr; }},
        {"actConImportContatos", "Importação de Contatos", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TfrmCliContatoImpNNF*>(w) != nullptr; }},
        {"actConfereImpCli", "Conferência Importação Clientes", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TfrmConfImpCliNNF*>(w) != nullptr; }},
        {"ACTCOMEXPCLIFOR", "Pré-Clientes/Clientes/Fornecedores", "actConExportacoes",
         [](QWidget* w) { return qobject_cast<TfrmExportaClienteFornecedor*>(w) != nullptr; }},
        {"actSCICLientes", "Clientes / Fornecedores", "actContabil",
         [](QWidget* w) { return qobject_cast<TFrmExportaClientesSCI*>(w) != nullptr; }},
        {"actImportaTitulos", "Importar Titulos", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TFrmImportaTitulosNNF*>(w) != nullptr; }},
        {"actImportacaoNotaNNF", "Importação de Notas", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TFrmPedidoNotaImportNNF*>(w) != nullptr; }},
        {"actPadroesImportPedidoNota", "Padrões Para Importação de Notas", "actConImportacoes",
         [](QWidget* w) { return qobject_cast<TFrmPadroesImportPedidoNota*>(w) != nullptr; }},
        {"actExportaProd", "Exportação de Produtos", "actConExportacoes",
         [](QWidget* w) { return qobject_cast<TFrmExporProdEdi*>(w) != nullptr; }},
        {"actLiberacaoFiscalLayoutEdi", "Liberação Fiscal (Layout EDI)", "actConExportacoes",
         [](QWidget* w) { return qobject_cast<TFrmLiberacaoFiscalLayoutEdi*>(w) != nullptr; }},
    };
    // TDM is built on the test connection, and FindAction later looks its actions up by alias.
    auto dm = std::make_unique<TDM>(db.Connection());
    auto area = std::make_unique<QMdiArea>();
    area->resize(1600, 1200);
    area->show();
    KxSetMdiArea(area.get());
    // The user flags are set before CheckAcess is loaded, because IsAdmin is read at that moment
    // and passed in.
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(1, user->IsAdmin(), false);

    for (const Caso& caso : casos) {
        // The LEFT JOIN still returns a row for an activity with no parent; PAI is then empty and
        // the parent check fails. DIREITOS counts the rows linking cell 1 to this activity.
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE "
                           "C.FK_CELULA = 1 AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '%1'")
                .arg(QString::fromLatin1(caso.apelido)));
        ASSERT_FALSE(folha->IsEmpty()) << caso.apelido;
        // Values are trimmed before comparing, so trailing blanks in stored text do not count.
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QLatin1String(caso.pai));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QString::fromUtf8(caso.nome));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1) << caso.apelido;

        QAction* acao = dm->FindAction(QString::fromLatin1(caso.apelido));
        ASSERT_NE(acao, nullptr) << caso.apelido;
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        // When anything other than one subwindow opens, the texts of any boxes raised are printed
        // to show the refusal.
        ASSERT_EQ(area->subWindowList().size(), 1) << caso.apelido << ": "
                                                   << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(caso.tela(area->subWindowList().at(0)->widget())) << caso.apelido;
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        area->closeAllSubWindows();
        // closeAllSubWindows leaves deletion to posted DeferredDelete events. Sending them here
        // actually deletes the windows, so the next case starts with an empty area and its count
        // of one holds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The MDI area is detached before it is destroyed, then the data module is released, and the
    // access object is freed last.
    KxSetMdiArea(nullptr);
    area.reset();
    dm.reset();
    FreeCheckAcess();
}

}  // namespace
