#include "telas_fixture.h"

#include "frmimprimedanfe.h"
#include "kxlocatecode.h"
#include "formpadraogeral.h"
#include "labeldbedit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// Every screen must be usable on a 1366 x 768 display: the main window fits
// with any module's menu (the menu bar wraps instead of widening the window),
// and on every screen opened from the menu, on every page of its tabs, no
// visible control is smaller than it needs, covers a sibling or lies outside
// its parent, and the screen itself fits in the work area.

namespace {

const QSize kTela(1366, 768);

bool Offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// The display: set to 1366 x 768 offscreen; a real one (Xvfb) is of that size less what its window manager keeps.
QRect Tela()
{
    if (Offscreen() || !QGuiApplication::primaryScreen())
        return QRect(QPoint(0, 0), kTela);
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString Nome(const QWidget* w)
{
    const QString nome = w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName();
    return QStringLiteral("%1 (%2)").arg(nome, QString::fromLatin1(w->metaObject()->className()));
}

QString Ret(const QRect& r)
{
    return QStringLiteral("[%1,%2 %3x%4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString Tam(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// The Qt class a widget is built on: the first class of its chain that is Qt's own.
QByteArray ClasseQt(const QWidget* w)
{
    for (const QMetaObject* meta = w->metaObject(); meta; meta = meta->superClass()) {
        const QByteArray nome(meta->className());
        if (nome.startsWith('Q'))
            return nome;
    }
    return QByteArray();
}

// A parent whose children are laid out by the screen: a plain widget, frame,
// group or dialog. Children of Qt's composite widgets (a combo's line edit, a
// scroll area's viewport and bars, a tab bar's scroll buttons, the pages of a
// stack, the content of a scroll area) are Qt's business.
bool EhConteiner(const QWidget* w)
{
    if (w->objectName() == QLatin1String("qt_scrollarea_viewport"))
        return false;
    const QByteArray qt = ClasseQt(w);
    return qt == "QWidget" || qt == "QFrame" || qt == "QGroupBox" || qt == "QDialog";
}

// A widget that only paints a background or a line under others: a bare frame
// or a label without text.
bool EhFundo(const QWidget* w)
{
    const QByteArray qt = ClasseQt(w);
    if (qt == "QFrame" || qt == "QWidget")
        return true;
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text().trimmed().isEmpty();
    return false;
}

// A label that paints nothing: an empty caption.
bool EhVazio(const QWidget* w)
{
    auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().trimmed().isEmpty() && label->pixmap().isNull();
}

class TelasCabemFixture : public TelasFixture {
protected:
    void SetUp() override
    {
        TelasFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (Offscreen()) {
            // Started maximised on the test platform's own screen: the display is set here.
            m_main->showNormal();
            m_main->setGeometry(QRect(QPoint(0, 0), kTela));
        } else {
            // A real display of 1366 x 768 (Xvfb): the window manager frames and places the window.
            m_main->showMaximized();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.data()));
            QTest::qWait(200);
        }
        QApplication::processEvents();
    }

    void Falha(const QString& texto)
    {
        if (!m_falhas.contains(texto))
            m_falhas << texto;
    }

    // The rules for one visible control.
    void ConfereControle(QWidget* w)
    {
        QWidget* pai = w->parentWidget();
        if (!pai || !EhConteiner(pai) || EhVazio(w))
            return;
        const QRect g = w->geometry();
        // A look-up's code, button and description together.
        auto* busca = qobject_cast<TKxLocateCode*>(w);
        const QRect pegada = busca ? busca->Pegada() : g;
        // Smaller than it needs.
        const QSizePolicy politica = w->sizePolicy();
        QSize minimo = w->minimumSizeHint();
        if (auto* botao = qobject_cast<QPushButton*>(w); botao && minimo.isValid()) {
            // The style's least button width is a habit, not a need: the caption must fit.
            const QFontMetrics fm(botao->font());
            int texto = fm.horizontalAdvance(QString(botao->text()).remove(QLatin1Char('&'))) + 12;
            if (!botao->icon().isNull())
                texto += botao->iconSize().width() + 4;
            minimo.setWidth(qMin(minimo.width(), texto));
        } else if (auto* ferramenta = qobject_cast<QToolButton*>(w); ferramenta && ferramenta->text().isEmpty()) {
            // A picture button needs room for its picture only.
            minimo = minimo.boundedTo(ferramenta->iconSize() + QSize(4, 4));
        } else if (qobject_cast<QAbstractScrollArea*>(w) && minimo.isValid()) {
            // A list or memo shows two lines at least.
            auto* area = static_cast<QAbstractScrollArea*>(w);
            minimo.setHeight(qMin(minimo.height(), 2 * area->fontMetrics().height() + 2 * area->frameWidth()));
        }
        if (minimo.isValid()) {
            const bool largura = politica.horizontalPolicy() != QSizePolicy::Ignored && pegada.width() < minimo.width();
            const bool altura = politica.verticalPolicy() != QSizePolicy::Ignored && g.height() < minimo.height();
            if (largura || altura)
                Falha(QStringLiteral("%1 %2 menor que o mínimo %3").arg(Nome(w), Ret(g), Tam(minimo)));
        }
        // A text wider than its edit.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal) {
            const QString texto = edit->displayText();
            if (!texto.isEmpty()) {
                const QFontMetrics fm(edit->font());
                // Frame and margins as a plain edit in the same font has them.
                QLineEdit simples;
                simples.setFont(edit->font());
                const int folga = simples.minimumSizeHint().width() - fm.maxWidth();
                const int precisa = fm.horizontalAdvance(texto) + folga;
                if (g.width() < precisa)
                    Falha(QStringLiteral("%1 %2 estreito para \"%3\" (%4 px)").arg(Nome(w), Ret(g), texto).arg(precisa));
            }
        }
        // Outside its parent.
        if (!pai->rect().adjusted(-1, -1, 1, 1).contains(g))
            Falha(QStringLiteral("%1 %2 fora de %3 %4").arg(Nome(w), Ret(g), Nome(pai), Ret(pai->rect())));
        // Over a sibling.
        for (QObject* objeto : pai->children()) {
            auto* irmao = qobject_cast<QWidget*>(objeto);
            if (!irmao || irmao == w || irmao->isWindow() || !irmao->isVisible() || EhVazio(irmao))
                continue;
            const QRect cruza = g.intersected(irmao->geometry());
            if (cruza.width() <= 2 || cruza.height() <= 2)
                continue;
            if ((EhFundo(irmao) && irmao->geometry().contains(g)) || (EhFundo(w) && g.contains(irmao->geometry())))
                continue;
            // Each pair once.
            if (w > irmao)
                continue;
            Falha(QStringLiteral("%1 %2 sobre %3 %4").arg(Nome(w), Ret(g), Nome(irmao), Ret(irmao->geometry())));
        }
    }

    void ConfereVisiveis(QWidget* raiz)
    {
        for (QWidget* w : raiz->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->isWindow())
                ConfereControle(w);
        }
    }

    // The tab widgets of a root that no other tab widget below the root holds.
    static QList<QTabWidget*> AbasDiretas(QWidget* raiz)
    {
        QList<QTabWidget*> abas;
        for (QTabWidget* tab : raiz->findChildren<QTabWidget*>()) {
            bool direta = true;
            for (QWidget* p = tab->parentWidget(); p && p != raiz; p = p->parentWidget())
                if (qobject_cast<QTabWidget*>(p))
                    direta = false;
            if (direta && !tab->isWindow())
                abas << tab;
        }
        return abas;
    }

    // Checks a root as shown, then every page of its tab widgets in turn.
    void Percorre(QWidget* raiz)
    {
        ConfereVisiveis(raiz);
        for (QTabWidget* tab : AbasDiretas(raiz)) {
            if (!tab->isVisible())
                continue;
            const int original = tab->currentIndex();
            for (int i = 0; i < tab->count(); ++i) {
                if (!tab->isTabVisible(i))
                    continue;
                tab->setCurrentIndex(i);
                QApplication::processEvents();
                if (tab->currentIndex() == i)
                    Percorre(tab->widget(i));
            }
            tab->setCurrentIndex(original);
        }
    }

    // A screen's window, then its controls.
    void ConfereTela(QWidget* tela, const QRect& janela, const QRect& area)
    {
        if (!area.contains(janela))
            Falha(QStringLiteral("janela %1 fora da área %2").arg(Ret(janela), Ret(area)));
        Percorre(tela);
    }

    QStringList m_falhas;
};

} // namespace

TEST_F(TelasCabemFixture, MainWindowFitsWithEveryModuleMenu)
{
    for (QAction* modulo : m_main->ActionList()) {
        if (!modulo->isCheckable() || !modulo->isVisible())
            continue;
        modulo->trigger();
        QApplication::processEvents();
        if (Offscreen())
            m_main->resize(kTela);
        QApplication::processEvents();
        const QString nome = modulo->text();
        EXPECT_LE(m_main->minimumSizeHint().width(), kTela.width()) << nome.toStdString();
        if (Offscreen())
            EXPECT_EQ(Tam(m_main->size()), Tam(kTela)) << nome.toStdString();
        else
            EXPECT_TRUE(Tela().contains(m_main->frameGeometry()))
                << nome.toStdString() << " " << Ret(m_main->frameGeometry()).toStdString();
        EXPECT_EQ(m_main->MdiArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(m_main->MdiArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QMenu* menu = m_main->MenuDoModulo(modulo);
        ASSERT_NE(menu, nullptr) << nome.toStdString();
        QSet<QAction*> alcancadas;
        int barras = 0;
        for (QMenuBar* barra : m_main->findChildren<QMenuBar*>()) {
            if (!barra->isVisible())
                continue;
            ++barras;
            // The menu takes one row: the work area keeps its height.
            EXPECT_LE(barra->height(), 2 * barra->fontMetrics().height()) << nome.toStdString();
            for (QAction* item : barra->actions()) {
                if (!item->isVisible())
                    continue;
                const QRect r = barra->actionGeometry(item);
                const QRect naJanela(barra->mapTo(m_main.data(), r.topLeft()), r.size());
                if (barra->rect().contains(r) && m_main->rect().contains(naJanela)) {
                    alcancadas << item;
                    // What the row has no room for is one click further, in "Mais".
                    if (QMenu* mais = item->menu(); mais && mais->objectName() == QLatin1String("MenuModuloMais"))
                        for (QAction* resto : mais->actions())
                            alcancadas << resto;
                }
            }
        }
        EXPECT_EQ(barras, 1) << nome.toStdString();
        // Title, modules and menu leave the screens the display's height less a few rows.
        EXPECT_GE(m_main->MdiArea()->viewport()->height(), Tela().height() - 140) << nome.toStdString();
        for (QAction* item : menu->actions()) {
            if (item->isVisible() && !item->isSeparator()) {
                EXPECT_TRUE(alcancadas.contains(item))
                    << nome.toStdString() << ": " << item->text().toStdString() << " fora da janela";
            }
        }
    }
}

// Screens whose controls still sit at hand-set positions that do not fit
// them: each is still opened and checked, and one that comes to fit must
// leave this table.
const QStringList kAindaNaoCabem = {};

TEST_F(TelasCabemFixture, EveryScreenFitsAt1366x768)
{
    QString classeAtual;
    int conferidas = 0;
    KxSetModalRunner([this, &conferidas](QDialog* dialogo) {
        ++conferidas;
        dialogo->show();
        QApplication::processEvents();
        ConfereTela(dialogo, dialogo->frameGeometry(), Tela());
        dialogo->hide();
        return int(QDialog::Rejected);
    });
    // Walking a wizard's pages reaches its printing step: no printer is chosen here.
    const auto escolheImpressora = TFrmImprimeDanfe::EscolheImpressora;
    TFrmImprimeDanfe::EscolheImpressora = [](QWidget*, QPrinter&) { return false; };
    QMdiArea* area = KxMdiArea();
    ASSERT_NE(area, nullptr);
    for (QAction* acao : AcoesDeTelas()) {
        classeAtual = ClasseDaAcao(acao);
        m_falhas.clear();
        acao->trigger();
        QApplication::processEvents();
        // The work area scrolls to a screen larger than itself; the screen must fit the display.
        // The screen opens inside the work area, below the menu, whole: no part of it
        // waits behind the area's edges for the user to scroll the work area.
        if (QMdiSubWindow* janela = area->activeSubWindow()) {
            ++conferidas;
            ConfereTela(janela->widget(), janela->geometry(), area->viewport()->rect());
        }
        FechaTelas();
        if (kAindaNaoCabem.contains(classeAtual)) {
            EXPECT_FALSE(m_falhas.isEmpty()) << classeAtual.toStdString() << " já cabe: tire-a de kAindaNaoCabem";
            continue;
        }
        if (!m_falhas.isEmpty())
            ADD_FAILURE() << classeAtual.toStdString() << ":\n  " << m_falhas.join(QStringLiteral("\n  ")).toStdString();
    }
    TFrmImprimeDanfe::EscolheImpressora = escolheImpressora;
    // Opened through the menu, as MDI children or modal screens.
    EXPECT_GT(conferidas, 50);
}

// A dialog a screen opens itself, never through the menu's launcher (the
// write-offs of receivables and payables): its captions take their room at its
// first show, as the launcher's screens do, and cover no field above them.
TEST_F(TelasCabemFixture, DialogOpenedByAScreenKeepsItsCaptionsClear)
{
    TFormPadraoGeral dialogo;
    auto* grade = new QGridLayout(&dialogo);
    grade->setVerticalSpacing(0);
    int linha = 0;
    for (const char* legenda : {"Cliente", "Conta Corrente", "Recebimento Líquido", "Juros Pagos"}) {
        auto* campo = new TLabelDBEdit(&dialogo);
        campo->setObjectName(QString::fromUtf8(legenda));
        campo->SetCaption(QString::fromUtf8(legenda));
        grade->addWidget(campo, linha++, 0);
    }
    dialogo.show();
    QApplication::processEvents();
    m_falhas.clear();
    Percorre(&dialogo);
    EXPECT_TRUE(m_falhas.isEmpty()) << m_falhas.join(QStringLiteral("\n  ")).toStdString();
}
