#include "kxrolagemfoco.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kxrolagemfoco {

// Room left around the control, as a user sees the field and its caption.
constexpr int Margem = 8;

// Scrolls the area so that the rectangle (in its viewport's coordinates) shows
// whole, by the least movement; what does not fit shows its top left corner.
// The whole control, not only its text cursor as QScrollArea::ensureWidgetVisible
// does: a field half behind the edge took the typing for another.
void MostraNaArea(QAbstractScrollArea* area, QRect alvo)
{
    const QRect visivel = area->viewport()->rect();
    alvo.adjust(-Margem, -Margem, Margem, Margem);
    int dx = 0;
    if (alvo.right() > visivel.right())
        dx = alvo.right() - visivel.right();
    if (alvo.left() - dx < visivel.left())
        dx = alvo.left() - visivel.left();
    int dy = 0;
    if (alvo.bottom() > visivel.bottom())
        dy = alvo.bottom() - visivel.bottom();
    if (alvo.top() - dy < visivel.top())
        dy = alvo.top() - visivel.top();
    if (dx)
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    if (dy)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

} // namespace kxrolagemfoco

void KxMostraNaRolagem(QWidget* control)
{
    if (!control || !control->isVisible())
        return;
    for (QWidget* pai = control->parentWidget(); pai; pai = pai->parentWidget()) {
        auto* rolagem = qobject_cast<QScrollArea*>(pai);
        auto* area = qobject_cast<QMdiArea*>(pai);
        if ((rolagem && rolagem->widget() && rolagem->widget()->isAncestorOf(control)) || area) {
            auto* rolavel = static_cast<QAbstractScrollArea*>(pai);
            const QRect alvo(control->mapTo(rolavel->viewport(), QPoint(0, 0)), control->size());
            kxrolagemfoco::MostraNaArea(rolavel, alvo);
        }
        if (pai->isWindow())
            break;
    }
}

void KxInstalaRolagemFoco()
{
    static QPointer<QApplication> instalada;
    auto* aplicacao = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!aplicacao || instalada == aplicacao)
        return;
    instalada = aplicacao;
    QObject::connect(aplicacao, &QApplication::focusChanged, aplicacao, [](QWidget*, QWidget* agora) {
        // A popup (a combo's list, a menu) is not a field.
        if (agora && !agora->window()->windowFlags().testFlag(Qt::Popup))
            KxMostraNaRolagem(agora);
    });
}

void KxPosicionaJunto(QWidget* janela, const QWidget* control)
{
    if (!janela || !control || !control->isVisible())
        return;
    const QScreen* tela = control->screen();
    if (!tela)
        return;
    const QRect disponivel = tela->availableGeometry();
    const QRect campo(control->mapToGlobal(QPoint(0, 0)), control->size());
    // The frame the window manager adds, as far as it is known before the first show.
    const QSize moldura = janela->frameGeometry().size() - janela->geometry().size();
    const QSize tamanho = (janela->size() + moldura).boundedTo(disponivel.size());
    int x = campo.left();
    int y = campo.bottom() + 1;
    if (y + tamanho.height() > disponivel.bottom() + 1 && campo.top() - tamanho.height() >= disponivel.top())
        y = campo.top() - tamanho.height();
    x = qBound(disponivel.left(), x, disponivel.right() + 1 - tamanho.width());
    y = qBound(disponivel.top(), y, disponivel.bottom() + 1 - tamanho.height());
    janela->move(x, y);
}

QScrollArea* KxRolaConteudo(QWidget* tela)
{
    QLayout* layout = tela ? tela->layout() : nullptr;
    if (!layout || tela->findChild<QScrollArea*>(QStringLiteral("scrTela"), Qt::FindDirectChildrenOnly))
        return nullptr;
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pnlTela"));
    // The controls outside the layout go along at their places, as they were shown.
    QList<QPair<QWidget*, bool>> soltos;
    for (QObject* filho : tela->children()) {
        auto* w = qobject_cast<QWidget*>(filho);
        if (w && !w->isWindow() && layout->indexOf(w) < 0)
            soltos.append({w, !w->isHidden()});
    }
    // Takes the layout from the screen with the controls it places.
    conteudo->setLayout(layout);
    for (const auto& [w, visivel] : std::as_const(soltos)) {
        if (w->parentWidget() != tela)
            continue;
        const QRect g = w->geometry();
        w->setParent(conteudo);
        w->setGeometry(g);
        w->setVisible(visivel);
    }
    auto* area = new QScrollArea(tela);
    area->setObjectName(QStringLiteral("scrTela"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(conteudo);
    auto* novo = new QVBoxLayout(tela);
    novo->setContentsMargins(0, 0, 0, 0);
    novo->addWidget(area);
    return area;
}
