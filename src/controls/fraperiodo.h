#pragma once

#include <QDate>
#include <QFrame>

class QDateEdit;
class TKxEdit;

// A period typed or picked: "Período:" start "até" end, each a masked date
// edit with its calendar, the two kept in step. A text that is no date is
// refused when the edit is left or the date is read; an empty edit may be
// left. The frame does not compare the two dates: its screens do.
class TfraPeriodo : public QFrame {
    Q_OBJECT
public:
    explicit TfraPeriodo(QWidget* parent = nullptr);
    ~TfraPeriodo() override;

    static const QString MascaraVazia;  // "  /  /    "

    // Both dates become the server's date.
    void Inicializa();
    // The edit's text as a date; EKxError when it is none.
    QDate GetDataInicial() const;
    QDate GetDataFinal() const;
    void SetDataInicial(const QDate& data);
    void SetDataFinal(const QDate& data);

    // Leaving an edit: its text, when not the empty mask, rewritten as a date
    // and given to its calendar. Leaving a calendar does the same without the
    // empty-mask test. Changing a calendar writes its date into the edit.
    void dataInicialExit();
    void dataFinalExit();
    void dtpDataInicialChange();
    void dtpDataFinalChange();
    void dtpDataInicialExit();
    void dtpDataFinalExit();

    TKxEdit* dataInicial;
    QDateEdit* dtpDataInicial;
    TKxEdit* dataFinal;
    QDateEdit* dtpDataFinal;
};
