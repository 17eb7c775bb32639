// Forms as a user meets them at 1366 x 768, opened from the menu inside the
// main window: the product's additional data needs no sideways scrolling.
// Also run under Xvfb with a window manager (TelasCabem*).
#include "telas_fixture.h"

#include "dm.h"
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

}  // namespace telas_rolagem_test
