// The two menu leaves of the correction letters, with the administration
// cell's rights, each opening the screen for its kind of note.
#include "frmcartacorrecaon.h"
#include "invoicingscreens.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace frmcartacorrecaon_menu_test {
namespace {

TEST(CartaCorrecaoMenu, EachLeafOpensTheScreenForItsKindOfNote)
{
    TKxTestDatabase db;
    // The grid dictionary is cleared and the meta manager set on the test connection before the
    // screens are registered and any action is triggered.
    TKxDbGrid::SetDictionaryManager(nullptr);
    GetMetaManager()->SetConnection(db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    RegisterInvoicingScreens();
    struct Caso {
        const char* Apelido;
        const char* Pai;
        const char* Nome;
        bool Saida;
        const char* Parte;
    };
    // Each leaf's alias, parent alias, menu name, whether its screen is for outgoing notes, and
    // the caption of its party field.
    const Caso casos[] = {
        {"actCartaCorrecao", "actVendas", "Carta Correção (Nota Venda)", true, "Cliente"},
        {"actCartaCorrecaoE", "actCompras", "Carta Correção (Nota Entrada)", false, "Fornecedor"},
    };
    auto dm = std::make_unique<TDM>(db.Connection());
    auto area = std::make_unique<QMdiArea>();
    area->resize(1600, 1200);
    area->show();
    // The area is shown and registered, and the user is set to MDI, so each screen opens as a
    // subwindow of it.
    KxSetMdiArea(area.get());
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    // Rights are loaded for user 1 with admin off. The query's DIREITOS column counts the leaf's
    // rights rows for cell 1 and must be 1.
    CheckAcess()->Carrega(1, user->IsAdmin(), false);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        // A self-join puts the parent's alias next to the leaf's name.
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE "
                           "C.FK_CELULA = 1 AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '%1'")
                .arg(QString::fromLatin1(caso.Apelido)));
        ASSERT_FALSE(folha->IsEmpty());
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QString::fromLatin1(caso.Pai));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QString::fromUtf8(caso.Nome));
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        QAction* acao = dm->FindAction(QString::fromLatin1(caso.Apelido));
        ASSERT_NE(acao, nullptr);
        // Collects every message raised while the action runs; they are printed on failure, and
        // there must be none.
        TKxScriptedMessageSink mensagens;
        acao->trigger();
        ASSERT_EQ(area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        auto* tela = qobject_cast<TFrmCartaCorrecaoN*>(area->subWindowList().at(0)->widget());
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->Saida(), caso.Saida);
        EXPECT_EQ(tela->kxCliFor->Caption(), QString::fromLatin1(caso.Parte));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        // Closing the windows and flushing deferred deletes empties the area, so the next case
        // again sees exactly one subwindow.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The area is unregistered before it is destroyed, then the data module and the access checker
    // are released.
    KxSetMdiArea(nullptr);
    area.reset();
    dm.reset();
    FreeCheckAcess();
}

} // namespace
} // namespace frmcartacorrecaon_menu_test
