/*
 * Builds a four-by-five grid of fixed-size bold buttons from a static caption table, hides the
 * places whose caption is empty, and reports every click through OnButtonClick with the row,
 * column and button captured when the button was made. Colours are set as per-button style sheets:
 * ApplyColors(true) runs once at construction, and ApplyColors(false) runs each time either colour
 * setter changes a colour. FindButton and GetButton read the m_botoes array that the constructor
 * fills.
 */
#include "grcalckeypad.h"

#include <QGridLayout>
#include <QPushButton>

TGRCalcKeyPad::TGRCalcKeyPad(QWidget* parent)
    : QWidget(parent)
{
    static const char* const kTeclas[4][5] = {
        {"7", "8", "9", "+", "="}, {"4", "5", "6", "-", ""}, {"1", "2", "3", "*", ""}, {"0", ",", "(", "/", ""}};
    auto* grade = new QGridLayout(this);
    grade->setSpacing(2);
    grade->setContentsMargins(0, 0, 0, 0);
    for (int linha = 0; linha < 4; ++linha) {
        for (int coluna = 0; coluna < 5; ++coluna) {
            const QString caption = QString::fromLatin1(kTeclas[linha][coluna]);
            auto* botao = new QPushButton(caption, this);
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setFixedSize(36, 28);
            // Hidden places still hold a button, so m_botoes has no null entry and the later loops
            // need no null check.
            botao->setVisible(!caption.isEmpty());
            QFont fonte = botao->font();
            fonte.setBold(true);
            botao->setFont(fonte);
            m_botoes[linha][coluna] = botao;
            grade->addWidget(botao, linha, coluna);
            // Row, column and button are captured by value, so each button's lambda reports its
            // own place.
            connect(botao, &QPushButton::clicked, this, [this, linha, coluna, botao] {
                emit OnButtonClick(linha, coluna, botao);
            });
        }
    }
    ApplyColors(true);
}

void TGRCalcKeyPad::ApplyColors(bool creating)
{
    for (const auto& linha : m_botoes) {
        for (QPushButton* botao : linha) {
            const QString caption = botao->text();
            // At creation "," and "(" count as numbers; a later change of
            // colour looks only at whether the caption starts with a digit.
            const bool simbolo = !caption.isEmpty() && (creating ? QStringLiteral("*+-./=").contains(caption.at(0))
                                                                 : !caption.at(0).isDigit());
            botao->setStyleSheet(QStringLiteral("color: %1;").arg((simbolo ? m_symbols : m_numbers).name()));
        }
    }
}

void TGRCalcKeyPad::SetNumbersColor(const QColor& color)
{
    m_numbers = color;
    ApplyColors(false);
}

void TGRCalcKeyPad::SetSymbolsColor(const QColor& color)
{
    m_symbols = color;
    ApplyColors(false);
}

QPushButton* TGRCalcKeyPad::FindButton(const QString& caption) const
{
    for (const auto& linha : m_botoes)
        for (QPushButton* botao : linha)
            if (!caption.isEmpty() && botao->text().compare(caption, Qt::CaseInsensitive) == 0)
                return botao;
    return nullptr;
}

QPushButton* TGRCalcKeyPad::GetButton(int linha, int coluna) const
{
    // Outside the 4x5 grid the result is null instead of an out-of-range read.
    if (linha < 0 || linha >= 4 || coluna < 0 || coluna >= 5)
        return nullptr;
    return m_botoes[linha][coluna];
}
