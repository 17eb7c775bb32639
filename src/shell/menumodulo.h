#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;

// The chosen module's menu as the main window shows it: its entries in one
// row of menu bar, so that the work area keeps its height on a small display.
// The entries the row has no room for go, in their order, into a last entry
// "Mais", a menu of its own; a long menu never widens the window and every
// entry stays within reach.
class TMenuModulo final : public QWidget {
    Q_OBJECT
public:
    explicit TMenuModulo(QWidget* parent = nullptr);
    ~TMenuModulo() override;

    // Shows these entries, in their order, in place of the previous ones.
    void Exibe(const QList<QAction*>& acoes);
    void Limpa() { Exibe({}); }
    // The entries shown, the row and "Mais" together.
    const QList<QAction*>& Acoes() const { return m_acoes; }
    // The row in use (one).
    QList<QMenuBar*> Linhas() const;
    QMenuBar* PrimeiraLinha() const { return m_linha; }
    // The entries the row has no room for; its action is the row's last entry while it holds any.
    QMenu* Mais() const { return m_mais; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How many of the entries, from the first, the row shows at this width.
    int Cabem(int width) const;
    // Reads each entry's width from a bar that shows them all.
    void Mede();
    void Distribui();
    void AgendaDistribuicao();
    int AlturaLinha() const;

    QMenuBar* m_linha = nullptr;
    QMenu* m_mais = nullptr;
    // Never shown: each entry's width is read on it.
    std::unique_ptr<QMenuBar> m_medidor;
    QList<QAction*> m_acoes;
    QList<int> m_larguras;
    int m_larguraMais = 0;
    QList<QMetaObject::Connection> m_conexoes;
    int m_margem = 0;
    int m_espaco = 0;
    bool m_agendada = false;
};
