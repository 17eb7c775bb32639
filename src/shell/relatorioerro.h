#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// What the error report tells the support about the moment of the failure.
struct TRelatorioErroInfo {
    QString Usuario;     // the main window's user label
    QString Tela;        // name of the active form
    QString Componente;  // name of the focused control; empty when none
};

// The error report mailed to the support: date, version, user, screen,
// control, disk, memory and the message, one line each ending in CR LF; the
// closing dashes have no line end.
QString RelatorioErro(const QString& mensagem, const TRelatorioErroInfo& info);
// The report of the program as it stands: the active form and focused control.
QString RelatorioErro(const QString& mensagem, const QString& usuario);

// That part of the program's own windows (never other programs' windows): the
// top-level windows of the program painted over a blank image of the rectangle.
QImage CapturaTela(const QRect& rect);
// The rectangle all the program's visible top-level windows cover.
QRect AreaDoPrograma();

// A task-tree node's text without its old count, plus " (count)" when above 0.
QString AtualizaTextoNo(const QString& texto, int contador);

// The support mailbox of the error reports.
extern const QString KovaEmailSuporte;
