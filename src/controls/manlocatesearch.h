#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class TKxConnection;
class TLookUpForm;

// The small borderless window of a code lookup's drop-down button: an
// embedded search without filters or buttons. A double-click hands the row's
// key back; the window closes, and is freed, as soon as it loses the focus.
class TmanLocateSearch : public QWidget {
    Q_OBJECT
public:
    TmanLocateSearch();
    ~TmanLocateSearch() override;

    static constexpr int Altura = 127;

    TLookUpForm* Search() const { return m_search; }
    QWidget* Painel() const { return m_panel; }

    // Runs the statement in the embedded search; the typed text is its
    // default search on the default column, the return column is handed back.
    void Executa(const QString& sql, const QString& defaultColumn, const QString& defaultSearch,
                 const QString& returnColumn, TKxConnection* connection);
    // The key of the row under the grid's cursor, then the window closes.
    void GridDblClick();
    // The focus went to a widget outside the window: close.
    void FocoMudou(QWidget* now);

    // Where the window opens: right under the edit, or above it when it would
    // leave the screen.
    static QRect Posicao(const QRect& editGlobal, int width, const QRect& screen);

    std::function<void(const QString& key)> OnEscolha;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_panel;
    TLookUpForm* m_search;
    QString m_returnColumn;
    bool m_fechando = false;
};
