#pragma once

#include "kxdbgrid.h"

#include <QList>
#include <QString>
#include <QVector>

class QCheckBox;
class QTabWidget;
class TKxClientDataSet;
class TKxDataSource;
class TKxMemo;

// What the collection wizards share: a page of titles with a tick column
// and a "mark all" box, a log page, and the ticked rows in list order.
namespace cobrancatelas {

struct TPaginaTitulos {
    QWidget* Pagina = nullptr;
    TKxDbGrid* Grade = nullptr;
    QCheckBox* Todos = nullptr;
};

TPaginaTitulos CriaPaginaTitulos(QTabWidget* paginas, const QString& titulo, TKxDataSource* fonte,
                                 const QVector<TKxDbGridColumn>& colunas, const QString& rotuloTodos);
TKxMemo* CriaPaginaLog(QTabWidget* paginas, const QString& titulo, QWidget** pagina);
// Binds the list afresh, every mark cleared.
void MostraLista(TKxDbGrid* grade, TKxDataSource* fonte, TKxClientDataSet* lista);
void MarcaTodos(TKxDbGrid* grade, bool marcar);
QList<TKxBookmark> MarcadasEmOrdem(TKxDbGrid* grade);

} // namespace cobrancatelas
