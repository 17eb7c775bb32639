#include "frmfinsimbolo.h"

#include <QGridLayout>
#include <QPushButton>

TFrmFinSimbolo::TFrmFinSimbolo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFinSimbolo"));
    setWindowTitle(QStringLiteral("Símbolos"));
    setModal(true);
    auto* grade = new QGridLayout(this);
    const QStringList simbolos = {QString(),         QStringLiteral("#"), QStringLiteral("*"), QStringLiteral("$"),
                                  QStringLiteral("%"), QStringLiteral(";"), QStringLiteral("^"), QStringLiteral("="),
                                  QStringLiteral("-"), QStringLiteral("@")};
    for (int i = 0; i < simbolos.size(); ++i) {
        auto* botao = new QPushButton(simbolos[i], this);
        botao->setObjectName(QStringLiteral("btnSimbolo%1").arg(i));
        botao->setFixedSize(36, 30);
        grade->addWidget(botao, i / 5, i % 5);
        Botoes << botao;
        connect(botao, &QPushButton::clicked, this, [this, botao] {
            m_simbolo = botao->text();
            accept();
        });
    }
}

TFrmFinSimbolo::~TFrmFinSimbolo() = default;
