#include "kxtraducao.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QStringList Textos(const QList<QAction*>& actions)
{
    QStringList textos;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            textos << action->text();
    return textos;
}

// The window menu of a screen in the work area, drawn by the toolkit, reads in Portuguese.
TEST(TextosEmIngles, WindowMenuOfTheWorkAreaReadsPortuguese)
{
    TKxTraducao::Instala();
    QMdiArea area;
    QMdiSubWindow* janela = area.addSubWindow(new QWidget);
    ASSERT_NE(janela->systemMenu(), nullptr);
    EXPECT_EQ(Textos(janela->systemMenu()->actions()),
              (QStringList{QStringLiteral("&Restaurar"), QStringLiteral("&Mover"), QStringLiteral("&Tamanho"),
                           QStringLiteral("Mi&nimizar"), QStringLiteral("Ma&ximizar"),
                           QStringLiteral("Manter em &primeiro plano"), QStringLiteral("&Fechar")}));
}

// The standard buttons of input and progress boxes: "Cancelar", never "Cancel".
TEST(TextosEmIngles, CancelButtonsReadCancelar)
{
    TKxTraducao::Instala();
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));

    QProgressDialog progresso;
    QStringList textos;
    for (const QPushButton* botao : progresso.findChildren<QPushButton*>())
        textos << botao->text();
    EXPECT_EQ(textos, QStringList{QStringLiteral("Cancelar")});
}

} // namespace

namespace {

// Whatever text a desktop's theme gives a standard button, the box shows the
// Portuguese one (the cancel-reason box once showed "Cancel").
TEST(TextosEmIngles, StandardButtonsOfAShownBoxReadPortuguese)
{
    TKxTraducao::Instala();
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                            | QDialogButtonBox::No | QDialogButtonBox::Close);
    botoes.button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    botoes.button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
    botoes.show();
    EXPECT_EQ(botoes.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::No)->text(), QStringLiteral("&Não"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
}

} // namespace
