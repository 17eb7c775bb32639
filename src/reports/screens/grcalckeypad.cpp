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
            botao->setVisible(!caption.isEmpty());
            const bool simbolo = !caption.isEmpty() && !caption.at(0).isDigit();
            botao->setStyleSheet(simbolo ? QStringLiteral("color: navy;") : QStringLiteral("color: black;"));
            m_botoes[linha][coluna] = botao;
            grade->addWidget(botao, linha, coluna);
            connect(botao, &QPushButton::clicked, this, [this, linha, coluna, botao] {
                emit OnButtonClick(linha, coluna, botao);
            });
        }
    }
}

QPushButton* TGRCalcKeyPad::BotaoPorCaption(const QString& caption) const
{
    for (const auto& linha : m_botoes)
        for (QPushButton* botao : linha)
            if (!caption.isEmpty() && botao->text() == caption)
                return botao;
    return nullptr;
}

QPushButton* TGRCalcKeyPad::BotaoPorPosicao(int coluna, int linha) const
{
    if (linha < 0 || linha >= 4 || coluna < 0 || coluna >= 5)
        return nullptr;
    return m_botoes[linha][coluna];
}
