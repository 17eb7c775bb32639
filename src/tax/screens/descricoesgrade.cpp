/*
 * Puts descriptions in place of keys in a grid: the constructor hooks the grid's mask callback,
 * Recarrega fills a key-to-text table per column from each statement, and Texto looks them up; the
 * grid owns this object.
 */
#include "descricoesgrade.h"

#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"

#include <memory>

TDescricoesGrade::TDescricoesGrade(TKxDbGrid* grid, const QVector<TColuna>& colunas)
    : QObject(grid)
    , m_colunas(colunas)
{
    grid->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        // Cells without a field, and columns not loaded by Recarrega, are painted as they are.
        if (!field || !m_textos.contains(column.Title))
            return;
        // The text is the painted row's key; a number comes with its thousands dots.
        QString chave = text;
        if (field->IsNumeric())
            chave.remove(QLatin1Char('.'));
        text = Texto(column.Title, chave);
    };
}

void TDescricoesGrade::Recarrega()
{
    m_textos.clear();
    for (const TColuna& coluna : m_colunas) {
        QHash<QString, QString>& textos = m_textos[coluna.Titulo];
        std::unique_ptr<TKxDataSet> q = OpenSQL(coluna.Sql);
        for (q->First(); !q->Eof(); q->Next())
            textos.insert(q->Fields(0)->AsString().trimmed(), q->Fields(1)->AsString());
    }
}

QString TDescricoesGrade::Texto(const QString& titulo, const QString& chave) const
{
    const QString limpa = chave.trimmed();
    // Keys are matched trimmed, as Recarrega stored them; an unknown column or key returns the
    // trimmed key, so " 12" shows as "12".
    const QHash<QString, QString> textos = m_textos.value(titulo);
    return textos.value(limpa, limpa);
}
