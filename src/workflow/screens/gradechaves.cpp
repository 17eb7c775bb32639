#include "gradechaves.h"

#include "formlauncher.h"

#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "selpadrao.h"

namespace gradechaves {

namespace {

// A key as the grid shows it ("1.234" under a thousands mask) back to a number.
int KeyOfText(QString text)
{
    text.remove(QLatin1Char('.'));
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    return ok ? key : 0;
}

} // namespace

QString Nome(const QHash<int, QString>& nomes, int key)
{
    return nomes.value(key, QStringLiteral("Não localizado."));
}

TKxDbGrid* Nova(QWidget* parent, TKxDataSource* source, const QString& field, const QString& title,
                const QHash<int, QString>* nomes, QObject* filtro)
{
    auto* grid = new TKxDbGrid(parent);
    grid->SetColorTitle(QColor(0xA6, 0xCA, 0xF0));
    TKxDbGridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.Width = 380;
    column.ReadOnly = true;
    grid->Columns().append(column);
    grid->SetDataSource(source);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->OnBeforeMask = [nomes, field](TKxField* shown, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (shown && shown->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            text = Nome(*nomes, KeyOfText(text));
    };
    grid->installEventFilter(filtro);
    return grid;
}

int Seleciona(QWidget* parent, const QString& titulo, const QString& sql, const QString& campos,
              const QString& titulos, const QString& origem, const QString& destino, TKxClientDataSet* dataSet)
{
    dataSet->CheckBrowseMode();
    TSelPadrao sel(parent);
    sel.Titulo = titulo;
    sel.Sql = sql;
    sel.Campos = campos;
    sel.Titulos = titulos;
    sel.CampoOrigem = origem;
    sel.CampoDestino = destino;
    sel.QueryDestino = dataSet;
    sel.CreateForm();
    sel.Prepara();
    return KxExecModal(&sel);
}

} // namespace gradechaves
