#include "cobrancatelas.h"

#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxmemo.h"

#include <QCheckBox>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cobrancatelas {

TPaginaTitulos CriaPaginaTitulos(QTabWidget* paginas, const QString& titulo, TKxDataSource* fonte,
                                 const QVector<TKxDbGridColumn>& colunas, const QString& rotuloTodos)
{
    TPaginaTitulos pagina;
    pagina.Pagina = new QWidget;
    auto* layout = new QVBoxLayout(pagina.Pagina);
    pagina.Grade = new TKxDbGrid(pagina.Pagina);
    pagina.Grade->SetDataSource(fonte);
    TKxDbGridColumn check;
    check.FieldName = QStringLiteral("Check");
    check.Title = QStringLiteral("Seleciona");
    check.Width = 60;
    check.Alignment = Qt::AlignCenter;
    pagina.Grade->Columns() = QVector<TKxDbGridColumn>{check} + colunas;
    pagina.Grade->ColumnsChanged();
    pagina.Grade->SetCheckField(true);
    pagina.Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(pagina.Grade, 1);
    pagina.Todos = new QCheckBox(rotuloTodos, pagina.Pagina);
    layout->addWidget(pagina.Todos);
    paginas->addTab(pagina.Pagina, titulo);
    QObject::connect(pagina.Todos, &QCheckBox::clicked, pagina.Grade,
                     [grade = pagina.Grade](bool marcar) { MarcaTodos(grade, marcar); });
    return pagina;
}

TKxMemo* CriaPaginaLog(QTabWidget* paginas, const QString& titulo, QWidget** pagina)
{
    *pagina = new QWidget;
    auto* layout = new QVBoxLayout(*pagina);
    auto* memo = new TKxMemo(*pagina);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo);
    paginas->addTab(*pagina, titulo);
    return memo;
}

void MostraLista(TKxDbGrid* grade, TKxDataSource* fonte, TKxClientDataSet* lista)
{
    fonte->SetDataSet(lista);
    grade->Rebind();
    grade->SelectAllRows(false);
}

void MarcaTodos(TKxDbGrid* grade, bool marcar)
{
    TKxClientDataSet* lista = grade->DataSet();
    if (!lista || !lista->Active())
        return;
    grade->SelectAllRows(marcar);
    lista->First();
}

QList<TKxBookmark> MarcadasEmOrdem(TKxDbGrid* grade)
{
    QList<TKxBookmark> marcadas;
    TKxClientDataSet* lista = grade->DataSet();
    if (!lista || !lista->Active())
        return marcadas;
    const QVector<TKxBookmark> selecionadas = grade->SelectedBookmarks();
    const QSet<TKxBookmark> conjunto(selecionadas.begin(), selecionadas.end());
    for (int linha = 0; linha < lista->RecordCount(); ++linha) {
        const TKxBookmark marca = lista->BookmarkAt(linha);
        if (conjunto.contains(marca))
            marcadas << marca;
    }
    return marcadas;
}

} // namespace cobrancatelas
