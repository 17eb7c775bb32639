// The label layout editor offscreen: fields at their default places, moves
// with Ctrl and the arrows stopping at the edges, a bar widened with Shift,
// and the positions written and read back.
#include "frmetiquetalayout.h"

#include "etiqueta.h"
#include "testdatabase.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

class EtiquetaLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TEtiqueta modelo(TEtiqueta::Prefixo + "CEM");
        modelo.AlturaEtiqueta = 2.54;  // 96 pixels high
        modelo.Save();
    }
    TKxTestDatabase m_db;
};

TEST_F(EtiquetaLayoutTest, PosicoesPadraoTeclasEBarras)
{
    TFrmEtiquetaLayOut tela;
    tela.CreateForm();
    tela.MontaCampos("nome,municipio+estado,CodigoBarraCodigo", "Nome,Municipio+Estado,Código-Barra-Código");
    tela.AjustaTamanho("CEM");
    EXPECT_EQ(tela.plnArea->height(), 96);
    EXPECT_EQ(tela.GravaPosicoes().toStdString(),
              "LBLnome#linha=010coluna=012,LBLmunicipio+estado#linha=025coluna=012,"
              "LBLCodigoBarraCodigo#linha=040coluna=012altura=030largura=140");

    QLabel* nome = tela.Campos()[0];
    tela.SelecionaCampo(nome);
    for (int i = 0; i < 20; ++i)
        tela.Tecla(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(nome->y(), 1);  // stops at 1, never 0
    for (int i = 0; i < 200; ++i)
        tela.Tecla(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(nome->y() + nome->height() + 2, 96);  // two pixels above the bottom edge
    EXPECT_FALSE(tela.Tecla(Qt::Key_Down, Qt::ControlModifier));

    QLabel* barra = tela.Campos()[2];
    tela.SelecionaCampo(barra);
    for (int i = 0; i < 5; ++i)
        tela.Tecla(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(barra->width(), 145);
    EXPECT_EQ(barra->text().size(), 85);
    // Shift on a text field changes nothing.
    tela.SelecionaCampo(nome);
    const QSize antes = nome->size();
    tela.Tecla(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(nome->size(), antes);

    // Stored and read back: each field returns to its place.
    tela.MoveCampo(tela.Campos()[1], QPoint(30, 50));
    const QString posicoes = tela.GravaPosicoes();
    TFrmEtiquetaLayOut relida;
    relida.CreateForm();
    relida.Posicoes = posicoes;
    relida.MontaCampos("nome,municipio+estado,CodigoBarraCodigo", "Nome,Municipio+Estado,Código-Barra-Código");
    EXPECT_EQ(relida.Campos()[1]->pos(), QPoint(30, 50));
    EXPECT_EQ(relida.Campos()[2]->width(), 145);
    EXPECT_EQ(relida.GravaPosicoes(), posicoes);

    relida.spLimparClick();
    EXPECT_TRUE(relida.GravaPosicoes().isEmpty());
}

}  // namespace
