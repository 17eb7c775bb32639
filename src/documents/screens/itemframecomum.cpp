#include "itemframecomum.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QVector>

namespace itemframecomum {

QString Aspas(const QString& texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

void ColunasItens(TKxDbGrid* grade, std::initializer_list<ColunaItem> colunas)
{
    QVector<TKxDbGridColumn> lista;
    for (const auto& coluna : colunas) {
        TKxDbGridColumn c;
        c.FieldName = QString::fromLatin1(coluna.campo);
        c.Title = QString::fromUtf8(coluna.titulo);
        c.Width = coluna.largura;
        lista << c;
    }
    grade->Columns() = lista;
    grade->ColumnsChanged();
}

} // namespace itemframecomum
