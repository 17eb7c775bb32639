#pragma once

#include <QWidget>

class QStatusBar;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxToolNavigator;

// The occurrence history of a title ("Histórico"), read only: date, time,
// situation, the occurrence's own text and the user. The owner names the
// occurrence and situation tables and their columns (checked as identifiers).
class TmanLog : public QWidget {
    Q_OBJECT
public:
    explicit TmanLog(QWidget* owner);
    ~TmanLog() override;

    QString TabelaOcorrencia;
    QString CampoFK;
    QString TabelaSituacao;
    QString CampoSituacao;
    qint64 PkTitulo = 0;

    QStatusBar* StatusBar1;
    TKxDbGrid* dbg;
    TKxToolNavigator* navegador;
    TKxDataSet* qOcorrencias;
    TKxDataSource* dsOcorrencias;

    void SetPkTitulo(qint64 pkTitulo) { PkTitulo = pkTitulo; }
    // Loads the title's occurrences, by date and, within a date, latest first;
    // a failure is shown and leaves the list empty.
    void CarregaOcorrencias();
    // A text as the grid shows it: its first 200 characters in upper case.
    static QString TextoDaGrade(const QString& texto);
};
