// Forms as a user meets them at 1366 x 768, opened from the menu inside the
// main window: the product's additional data needs no sideways scrolling, and
// the incoming note's header keeps the focus (and the view) where the user
// sends it. Also run under Xvfb with a window manager (TelasCabem*).
#include "telas_fixture.h"

#include "dm.h"
#include "frmnotaentrada.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace telas_rolagem_test {

class TelasCabemRolagemTest : public TelasFixture {
protected:
    void SetUp() override
    {
        TelasFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            m_main->showNormal();
            m_main->setGeometry(QRect(0, 0, 1366, 768));
        } else {
            m_main->showMaximized();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.data()));
            QTest::qWait(200);
        }
        QApplication::processEvents();
    }

    template <class T>
    T* Abre(const char* acao)
    {
        QAction* action = DM()->FindAction(QString::fromLatin1(acao));
        if (!action)
            return nullptr;
        action->trigger();
        QApplication::processEvents();
        return KxMdiArea() ? KxMdiArea()->findChild<T*>() : nullptr;
    }

    // The scroll areas between the widget and its window, the work area included.
    static QList<QAbstractScrollArea*> Rolagens(QWidget* w)
    {
        QList<QAbstractScrollArea*> areas;
        for (QWidget* pai = w->parentWidget(); pai; pai = pai->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(pai))
                areas << area;
        }
        return areas;
    }
};

TEST_F(TelasCabemRolagemTest, ProductAdditionalDataNeedsNoSidewaysScroll)
{
    auto* tela = Abre<TManProduto>("ACTCOMTABPROPRO");
    ASSERT_NE(tela, nullptr);
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->PageCadastro->setCurrentWidget(tela->tsDadosAdicionais);
    tela->PageProdutos->setCurrentWidget(tela->tsDadosAdic);
    QApplication::processEvents();
    QWidget* painel = tela->tsDadosAdic->findChild<QWidget*>(QStringLiteral("pnlDadosAdicionais"));
    ASSERT_NE(painel, nullptr);
    ASSERT_TRUE(painel->isVisible());
    for (QAbstractScrollArea* area : Rolagens(painel)) {
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
            << area->objectName().toStdString() << " rola para o lado: " << area->horizontalScrollBar()->maximum()
            << " px; painel " << painel->minimumSizeHint().width() << " px";
    }
    EXPECT_GE(painel->width(), painel->minimumSizeHint().width());
    FechaTelas();
}

// Tab from the blank series goes on to the entry date and stays there: the
// typed date lands in it, and the view does not move sideways.
TEST_F(TelasCabemRolagemTest, IncomingNoteHeaderKeepsTheFocusWhereTheUserSendsIt)
{
    auto* tela = Abre<TfrmNotaEntrada>("actNotaEntrada");
    ASSERT_NE(tela, nullptr);
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->PagePedido->setCurrentWidget(tela->tbsNota);
    QApplication::processEvents();
    {
        TKxScriptedMessageSink sink;
        tela->ToolNavigator1->ButtonClick(nbNovo);
    }
    QApplication::processEvents();
    TKxField* serie = tela->FK_SERIENOTA->GetField();
    ASSERT_NE(serie, nullptr);
    TKxClientDataSet* nota = serie->DataSet();
    ASSERT_TRUE(nota->State() == dsInsert || nota->State() == dsEdit) << nota->State();
    serie->Clear();
    tela->DATAENTRADA->GetField()->Clear();
    QApplication::processEvents();
    const QList<QAbstractScrollArea*> areas = Rolagens(tela->FK_SERIENOTA);
    tela->FK_SERIENOTA->setFocus();
    QApplication::processEvents();
    QList<int> antes;
    for (QAbstractScrollArea* area : areas) {
        antes << area->horizontalScrollBar()->value();
        // The header rows fit the window: nothing to scroll sideways.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << area->objectName().toStdString();
    }
    TKxScriptedMessageSink sink;
    QTest::keyClick(tela->FK_SERIENOTA, Qt::Key_Tab);
    QApplication::processEvents();
    QTest::qWait(50);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_NE(foco, tela->FK_SERIENOTA->SubEdit()) << "o foco voltou à descrição da série";
    EXPECT_EQ(foco, tela->DATAENTRADA);
    QTest::keyClicks(foco, QStringLiteral("10032026"));
    QApplication::processEvents();
    EXPECT_TRUE(tela->FK_SERIENOTA->SubEdit()->text().trimmed().isEmpty())
        << tela->FK_SERIENOTA->SubEdit()->text().toStdString();
    EXPECT_EQ(tela->DATAENTRADA->text().toStdString(), "10/03/2026");
    for (int i = 0; i < areas.size(); ++i)
        EXPECT_EQ(areas[i]->horizontalScrollBar()->value(), antes[i]) << areas[i]->objectName().toStdString();
    {
        TKxScriptedMessageSink sair({IDYES, IDYES, IDYES});
        tela->ToolNavigator1->ButtonClick(nbCancelar);
    }
    FechaTelas();
}

}  // namespace telas_rolagem_test
