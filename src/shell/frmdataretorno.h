#pragma once

#include "formpadraogeral.h"

#include <QDate>
#include <QString>

class QCalendarWidget;
class QPushButton;
class TKxEdit;

// Asks for a date and, optionally, a time: the day a call or a task is to be
// taken up again. The dialog does not close, by any button, while the time
// typed is not a time of day (24:00 counts as one).
class TfrmDataRetorno final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TfrmDataRetorno(QWidget* parent = nullptr);
    ~TfrmDataRetorno() override;

    // True when the user pressed "&Ok". The calendar's date and the time text
    // ("hh:mm" with empty parts as the mask shows them) come back either way.
    // A non-empty caption replaces the dialog's.
    static bool PedeData(QDate& data, QString& hora, const QString& caption = QString(), bool comHora = true);

    QDate Data() const;
    QString Hora() const;
    // The time text makes a time of day: hours up to 23 and minutes up to 59,
    // or exactly 24:00; a part that is not a number counts as 0.
    static bool HoraValida(const QString& hora);

    void done(int result) override;

    QCalendarWidget* MonthCalendar;
    TKxEdit* kxeData;
    TKxEdit* kxeHora;
    QPushButton* BtnOk;
    QPushButton* BtnCancelar;

private:
    void CalendarioClicado(const QDate& date);
    void SaidaData();
};
