#pragma once

#include <QWidget>

class QPushButton;

// The calculator's keypad: four rows of five places (7 8 9 + =, 4 5 6 -,
// 1 2 3 *, 0 , ( /); places without a label stay hidden.
class TGRCalcKeyPad : public QWidget {
    Q_OBJECT
public:
    explicit TGRCalcKeyPad(QWidget* parent = nullptr);

    QPushButton* BotaoPorCaption(const QString& caption) const;
    QPushButton* BotaoPorPosicao(int coluna, int linha) const;

signals:
    void OnButtonClick(int linha, int coluna, QPushButton* botao);

private:
    QPushButton* m_botoes[4][5] = {};
};
