#pragma once

// Helpers shared by the batch release screens (sales orders and quotations,
// material requests, purchase requests, purchase orders).

#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVector>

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

// The keys of the ticked rows, in the order they were ticked; the data set
// is left on the row it was on.
inline QVector<qint64> ChavesMarcadas(TKxDbGrid* grade, TKxClientDataSet* dados, const QString& campo)
{
    QVector<qint64> chaves;
    const TKxBookmark atual = dados->GetBookmark();
    for (TKxBookmark marca : grade->SelectedBookmarks()) {
        dados->GotoBookmark(marca);
        chaves << dados->FieldByName(campo)->AsLargeInt();
    }
    if (atual != 0 && dados->BookmarkValid(atual))
        dados->GotoBookmark(atual);
    return chaves;
}

} // namespace liberacaotelas
