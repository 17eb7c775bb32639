#pragma once

#include "kxdbgrid.h"
#include "kxmessages.h"

#include <QAbstractItemView>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

#include <exception>

// The small builders the wizard screens share when they put up their sheets:
// a sheet with its vertical layout, read-only grid columns and grids. Their
// handlers run through KxProtege.
namespace wizardpaginas {

inline QWidget* NovaPagina(QTabWidget* paginas, const QString& legenda, const char* nome)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    new QVBoxLayout(pagina);
    paginas->addTab(pagina, legenda);
    return pagina;
}

inline QVBoxLayout* Layout(QWidget* pagina)
{
    auto* layout = qobject_cast<QVBoxLayout*>(pagina->layout());
    return layout ? layout : new QVBoxLayout(pagina);
}

inline TKxDbGridColumn Coluna(const char* campo, const char* titulo, int largura)
{
    return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), QString::fromUtf8(titulo), largura);
}

inline TKxDbGrid* Grade(QWidget* pai, const char* nome, TKxDataSource* fonte,
                        const QVector<TKxDbGridColumn>& colunas)
{
    auto* grade = new TKxDbGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->SetDataSource(fonte);
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grade;
}

} // namespace wizardpaginas
