#pragma once

// Helpers shared by the batch release screens (material requests, purchase
// requests, purchase orders).

#include "kxclientdataset.h"
#include "kxmessages.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <exception>
#include <functional>
#include <utility>

namespace liberacaotelas {

// Runs a button's work and shows whatever it throws.
template <class F>
void Protege(F acao)
{
    try {
        acao();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

// The rows of the grid in the approval colours.
class TCorDaLinha final : public QStyledItemDelegate {
public:
    TCorDaLinha(QObject* parent, std::function<QColor(int)> cor) : QStyledItemDelegate(parent), m_cor(std::move(cor))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor cor = m_cor(index.row());
        if (cor.isValid())
            option->palette.setColor(QPalette::Text, cor);
    }

private:
    std::function<QColor(int)> m_cor;
};

inline QPushButton* Botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

inline QLabel* Legenda(const QString& texto, const QColor& cor, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(paleta);
    return rotulo;
}

// The grid's controls off while a batch walks the list, back on however it ends.
class TControlesDesligados final {
public:
    explicit TControlesDesligados(TKxClientDataSet* dados) : m_dados(dados) { m_dados->DisableControls(); }
    ~TControlesDesligados() { m_dados->EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    TKxClientDataSet* m_dados;
};

} // namespace liberacaotelas
