#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenuBar;

// The chosen module's menu as the main window shows it: its entries in rows of
// menu bars that wrap to the window's width, so that a long menu never widens
// the window and every entry stays within reach.
class TMenuModulo final : public QWidget {
    Q_OBJECT
public:
    explicit TMenuModulo(QWidget* parent = nullptr);

    // Shows these entries, in their order, in place of the previous ones.
    void Exibe(const QList<QAction*>& acoes);
    void Limpa() { Exibe({}); }
    // The entries shown, all rows together.
    const QList<QAction*>& Acoes() const { return m_acoes; }
    // The rows in use; the first always exists.
    QList<QMenuBar*> Linhas() const;
    QMenuBar* PrimeiraLinha() const { return m_linhas.first(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The visible entries of each row for a width, by the entries' measured widths.
    QList<QList<QAction*>> Quebra(int width) const;
    // Reads each entry's width from the row that holds it.
    void Mede();
    void Distribui();
    void AgendaDistribuicao();
    int AlturaLinha() const;
    QMenuBar* NovaLinha();

    QList<QMenuBar*> m_linhas;
    QList<QAction*> m_acoes;
    QList<int> m_larguras;
    QList<QMetaObject::Connection> m_conexoes;
    int m_margem = 0;
    int m_espaco = 0;
    int m_linhasEmUso = 1;
    bool m_agendada = false;
};
