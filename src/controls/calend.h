#pragma once

#include "kxcalendar.h"

#include <QDialog>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

class QPushButton;
class QTableWidget;
class TKxConnection;

// The calendar of the register screens: a month beside the fixed holidays
// and those of the session company's city, the holidays marked.
class TCalend : public QDialog {
    Q_OBJECT
public:
    explicit TCalend(QWidget* parent = nullptr, TKxConnection* connection = nullptr);

    TKxCalendar* KxCalendario;
    QTableWidget* KxValueEditList;
    QPushButton* BitBtnOk;
    QPushButton* BitBtn1;

    void FormCreate();
    // "&Feriados": the holidays register, then the list again.
    void BitBtn1Click();
    // The list as (key "dd/mm", description), in the order shown.
    QVector<QPair<QString, QString>> Lista() const;

    // The holidays of a city after the fixed ones, each city holiday placed by month and day.
    static QVector<QPair<QString, QString>> CarregaFeriados(TKxConnection* connection, int municipio);
    // The calendar's holidays from the list's keys; throws EKxError on a key that is not "dd/mm".
    static void MontaFeriados(const QVector<QPair<QString, QString>>& lista, THolidays& holidays);

    // Hooks the shell installs: the session company's city, and the holidays register screen.
    static std::function<int()>& MunicipioSessao();
    static std::function<void()>& CadastroFeriados();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Carrega();

    TKxConnection* m_connection;
};

// Starts the desktop's calculator; tells the user when none is installed.
void ExecutaCalculadora();
// The calendar form, modal.
void ExibeCalendario();
