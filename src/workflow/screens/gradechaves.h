#pragma once

#include <QHash>
#include <QString>

class QObject;
class QWidget;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;

// The wizards' lists of keys (users of a cell, kinds of level in use...): a
// one-column grid that shows each key by its name, and the selection form
// that fills the list.
namespace gradechaves {

// A key's name, or "Não localizado.".
QString Nome(const QHash<int, QString>& nomes, int key);

// A read-only grid of `field` under `title`, its keys shown through `nomes`
// (which must outlive it); `filtro` watches its keys (Delete).
TKxDbGrid* Nova(QWidget* parent, TKxDataSource* source, const QString& field, const QString& title,
                const QHash<int, QString>* nomes, QObject* filtro);

// The selection form over `sql`: the ticked `origem` keys go into the
// `destino` column of `dataSet`, which is left unsaved. Answers the form's result.
int Seleciona(QWidget* parent, const QString& titulo, const QString& sql, const QString& campos,
              const QString& titulos, const QString& origem, const QString& destino, TKxClientDataSet* dataSet);

} // namespace gradechaves
