#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;

// The calculator's keypad: four rows of five places (7 8 9 + =, 4 5 6 -,
// 1 2 3 *, 0 , ( /); places without a label stay hidden.
class TGRCalcKeyPad : public QWidget {
    Q_OBJECT
public:
    explicit TGRCalcKeyPad(QWidget* parent = nullptr);

    // The first button, line by line, whose caption is the text in any case.
    QPushButton* FindButton(const QString& caption) const;
    QPushButton* GetButton(int linha, int coluna) const;
    // Digits (and ",", "(") take the first colour, symbols the second.
    QColor NumbersColor() const { return m_numbers; }
    QColor SymbolsColor() const { return m_symbols; }
    void SetNumbersColor(const QColor& color);
    void SetSymbolsColor(const QColor& color);

signals:
    void OnButtonClick(int linha, int coluna, QPushButton* botao);

private:
    void ApplyColors(bool creating);

    QPushButton* m_botoes[4][5] = {};
    QColor m_numbers = QColor(Qt::darkBlue);
    QColor m_symbols = QColor(Qt::darkRed);
};
