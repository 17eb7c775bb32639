#include "telas_fixture.h"

#include "kxrolagemfoco.h"
#include "menumodulo.h"
#include "tmain.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

// How the screens' windows behave in the main window of a small display: a
// long menu in one row, a large screen scrolled inside a window that fits, a
// screen opened again brought to the front, a dialog screen that ends taking
// its window along, and a look-up placed beside its field.

namespace telas_janelas {
namespace {

class TelasJanelas : public TelasFixture {
protected:
    void SetUp() override
    {
        TelasFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_main->showNormal();
        m_main->setGeometry(QRect(0, 0, 1366, 768));
        QApplication::processEvents();
    }

    static QAction* AcaoDaTela(const char* classe)
    {
        for (QAction* acao : AcoesDeTelas())
            if (ClasseDaAcao(acao) == QLatin1String(classe))
                return acao;
        return nullptr;
    }

    // Opens the screen as a click on the menu does; its window, none when it opened none.
    static QMdiSubWindow* Abre(const char* classe)
    {
        QAction* acao = AcaoDaTela(classe);
        if (!acao)
            return nullptr;
        acao->trigger();
        QApplication::processEvents();
        for (QMdiSubWindow* janela : KxMdiArea()->subWindowList())
            if (janela->widget() && janela->widget()->inherits(classe))
                return janela;
        return nullptr;
    }
};

TEST_F(TelasJanelas, ModuleMenuKeepsOneRowAndPutsTheRestUnderMais)
{
    TMenuModulo* menu = m_main->findChild<TMenuModulo*>();
    ASSERT_NE(menu, nullptr);
    QAction* vendas = m_main->FindModulo(QStringLiteral("actVendas"));
    ASSERT_NE(vendas, nullptr);
    vendas->trigger();
    QApplication::processEvents();
    const QList<QAction*> entradas = menu->Acoes();
    ASSERT_GT(entradas.size(), 2);
    // A window as narrow as the main window may be: the row cannot hold them all.
    for (const int largura : {1366, 600}) {
        m_main->resize(largura, 768);
        QApplication::processEvents();
        QMenuBar* linha = menu->PrimeiraLinha();
        EXPECT_LE(linha->height(), 2 * linha->fontMetrics().height()) << largura;
        // Each entry once, in its order: first the row, then "Mais".
        QList<QAction*> vistas;
        for (QAction* item : linha->actions()) {
            if (item == menu->Mais()->menuAction())
                vistas << menu->Mais()->actions();
            else
                vistas << item;
            EXPECT_TRUE(linha->rect().contains(linha->actionGeometry(item))) << largura << " "
                                                                              << item->text().toStdString();
        }
        EXPECT_EQ(vistas, entradas) << largura;
        if (largura == 600)
            EXPECT_FALSE(menu->Mais()->actions().isEmpty());
    }
}

TEST_F(TelasJanelas, LargeScreenScrollsInsideTheWorkAreaAndShowsTheFocusedField)
{
    // A main window smaller than the product register needs.
    m_main->resize(900, 560);
    QApplication::processEvents();
    QMdiSubWindow* janela = Abre("TManProduto");
    ASSERT_NE(janela, nullptr);
    QMdiArea* area = KxMdiArea();
    EXPECT_TRUE(area->viewport()->rect().contains(janela->geometry()));
    auto* rolagem = janela->widget()->findChild<QScrollArea*>(QStringLiteral("scrTela"));
    ASSERT_NE(rolagem, nullptr) << "a screen larger than the work area scrolls its content: area "
                                << area->viewport()->width() << "x" << area->viewport()->height() << ", screen needs "
                                << janela->widget()->minimumSizeHint().width() << "x"
                                << janela->widget()->minimumSizeHint().height();
    // A field at the content's far corner, as the last field of a long form.
    QTest::qWait(20);
    QWidget* conteudo = rolagem->widget();
    auto* longe = new QLineEdit(conteudo);
    longe->setGeometry(conteudo->width() - 60, conteudo->height() - 30, 50, 22);
    longe->show();
    QApplication::processEvents();
    ASSERT_TRUE(conteudo->rect().contains(longe->geometry()));
    const QRect antes(longe->mapTo(rolagem->viewport(), QPoint(0, 0)), longe->size());
    ASSERT_FALSE(rolagem->viewport()->rect().contains(antes)) << "the test needs a field out of view";
    QApplication::setActiveWindow(m_main.data());
    longe->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The focus handler runs on the application's focus change; offscreen it may need a direct call.
    if (QApplication::focusWidget() != longe)
        KxMostraNaRolagem(longe);
    const QRect depois(longe->mapTo(rolagem->viewport(), QPoint(0, 0)), longe->size());
    EXPECT_TRUE(rolagem->viewport()->rect().contains(depois))
        << depois.x() << "," << depois.y() << " " << depois.width() << "x" << depois.height() << " in "
        << rolagem->viewport()->width() << "x" << rolagem->viewport()->height() << ", content "
        << conteudo->width() << "x" << conteudo->height() << " bars " << rolagem->horizontalScrollBar()->value() << "/"
        << rolagem->horizontalScrollBar()->maximum() << " " << rolagem->verticalScrollBar()->value() << "/"
        << rolagem->verticalScrollBar()->maximum() << " focus " << (QApplication::focusWidget() == longe);
    area->closeAllSubWindows();
}

TEST_F(TelasJanelas, ScreenOpenedAgainComesToTheFront)
{
    QMdiSubWindow* primeira = Abre("TManCompradores");
    ASSERT_NE(primeira, nullptr);
    QMdiSubWindow* segunda = Abre("TManTransportadora");
    ASSERT_NE(segunda, nullptr);
    primeira->showMinimized();
    QApplication::processEvents();
    AcaoDaTela("TManCompradores")->trigger();
    QApplication::processEvents();
    QMdiArea* area = KxMdiArea();
    EXPECT_EQ(area->activeSubWindow(), primeira);
    EXPECT_FALSE(primeira->isMinimized());
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), primeira);
    // Maximisable, as any window of the work area.
    EXPECT_TRUE(primeira->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    area->closeAllSubWindows();
}

TEST_F(TelasJanelas, DialogScreenThatEndsLeavesNoEmptyWindow)
{
    QMdiSubWindow* janela = Abre("TFrmConfigNFeSefaz");
    ASSERT_NE(janela, nullptr);
    QPointer<QMdiSubWindow> guarda(janela);
    auto* dialogo = qobject_cast<QDialog*>(janela->widget());
    ASSERT_NE(dialogo, nullptr);
    dialogo->reject();
    QTest::qWait(10);
    QApplication::processEvents();
    EXPECT_TRUE(guarda.isNull() || !guarda->isVisible()) << "the window stays empty after the screen ended";
    for (QMdiSubWindow* resto : KxMdiArea()->subWindowList())
        EXPECT_FALSE(resto->widget() && resto->widget()->inherits("TFrmConfigNFeSefaz"));
}

TEST_F(TelasJanelas, LookUpWindowOpensBesideItsField)
{
    QWidget tela;
    tela.setGeometry(100, 100, 500, 300);
    auto* layout = new QVBoxLayout(&tela);
    auto* campo = new QLineEdit(&tela);
    layout->addWidget(campo);
    layout->addStretch(1);
    tela.show();
    QApplication::processEvents();
    QDialog busca;
    busca.resize(300, 200);
    KxPosicionaJunto(&busca, campo);
    const QPoint canto = campo->mapToGlobal(QPoint(0, campo->height()));
    const QRect disponivel = campo->screen()->availableGeometry();
    // Below the field, at its left edge, when the display has room for it.
    if (disponivel.contains(QRect(canto, busca.size())))
        EXPECT_EQ(busca.pos(), canto);
    EXPECT_TRUE(disponivel.contains(QRect(busca.pos(), busca.size())));
    // A field at the display's bottom: the window opens above it, still on the display.
    tela.move(disponivel.left() + 20, disponivel.bottom() - tela.height() + 1 - 20);
    layout->insertStretch(0, 1);
    QApplication::processEvents();
    KxPosicionaJunto(&busca, campo);
    EXPECT_TRUE(disponivel.contains(QRect(busca.pos(), busca.size())));
    EXPECT_LE(busca.pos().y() + busca.height(), campo->mapToGlobal(QPoint(0, 0)).y() + 1);
}

} // namespace
} // namespace telas_janelas
