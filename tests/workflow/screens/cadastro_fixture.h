#pragma once

#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "selpadrao.h"

#include <QList>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <memory>

// What the register screens' tests share: rights documents, the keys a
// statement answers, the grids' shown text and scripted selection forms.
namespace cadastro {

// An activity's rights document as the rights tables store it.
inline QString Direitos(const char* inclusao, const char* alteracao, const char* exclusao)
{
    return QStringLiteral("<ROOT><Definicoes>"
                          "<Inclusao ValueType=\"String\" Value=\"%1\"/>"
                          "<Alteracao ValueType=\"String\" Value=\"%2\"/>"
                          "<Exclusao ValueType=\"String\" Value=\"%3\"/>"
                          "</Definicoes></ROOT>")
        .arg(QString::fromUtf8(inclusao), QString::fromUtf8(alteracao), QString::fromUtf8(exclusao));
}

// The same, quoted as an SQL literal.
inline QString DireitosSql(const char* inclusao, const char* alteracao, const char* exclusao)
{
    return QLatin1Char('\'') + Direitos(inclusao, alteracao, exclusao) + QLatin1Char('\'');
}

// The first column of every row, sorted.
inline QList<int> Chaves(const QString& sql)
{
    QList<int> keys;
    std::unique_ptr<TKxDataSet> ds = OpenSQL(sql);
    for (ds->First(); !ds->Eof(); ds->Next())
        keys.append(ds->Fields(0)->AsInteger());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The text a grid shows in its first column.
inline QString Mostrado(TKxDbGrid* grid, int row)
{
    return grid->model()->data(grid->model()->index(row, 0)).toString();
}

template <class TWizard>
void Avanca(TWizard& wizard, int times)
{
    for (int i = 0; i < times; ++i)
        wizard.btnNext->click();
}

// Answers a selection form instead of its modal loop: ticks exactly `marcar`,
// notes the keys offered and the form's title, and presses Ok.
inline int RespondeSelecao(TSelPadrao* sel, const QList<int>& marcar, QList<int>& oferecidos, QString& titulo)
{
    oferecidos.clear();
    for (int row = 0; row < sel->RowCount(); ++row) {
        oferecidos.append(sel->KeyAt(row).toInt());
        sel->SetMarcado(row, marcar.contains(sel->KeyAt(row).toInt()));
    }
    titulo = sel->Titulo;
    sel->KxButton1->click();
    return sel->result();
}

} // namespace cadastro
