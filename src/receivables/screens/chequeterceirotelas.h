#pragma once

#include "kxfield.h"
#include "kxvalues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TKxDbGridColumn;
class QDateEdit;
class QObject;
class QWidget;
class TKxDataSet;
class TKxDbGrid;

// What the received-cheque screens share: money as they show and read it,
// the ticked rows of a grid in list order, and their date edits.
namespace chequeterceirotelas {

QString U(const char* texto);
// "###,###,##0.00".
QString Formata(const TKxDecimal& valor);
// Typed money: "." thousands separators left out, the comma as decimal
// separator; blank is 0. Anything else is refused.
TKxDecimal LeValor(const QString& texto);
// The value of an integer column in every ticked row, in list order.
QList<qint64> Marcados(TKxDbGrid* grade, TKxDataSet* dados, const QString& campo);
// The sum of a money column in every ticked row.
TKxDecimal SomaMarcados(TKxDbGrid* grade, TKxDataSet* dados, const QString& campo);
// The grid's columns named show their numbers as money.
void FormataValores(TKxDbGrid* grade, const QStringList& campos);
// A column of an in-memory data set.
TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0);
// The one-row in-memory data set the filter controls of a wizard are bound to.
TKxDataSet* NovoFiltro(QObject* dono, const QList<TKxFieldDef>& campos);
// The tick column "Seleciona".
TKxDbGridColumn ColunaMarca();
// A dd/MM/yyyy date edit with a calendar.
QDateEdit* NovaData(QWidget* pai, const QString& nome);
// Runs a handler of a control: a refusal or error is shown, never thrown
// into the event loop.
void Protegido(const std::function<void()>& acao);

}  // namespace chequeterceirotelas
