#include "nfelistatela.h"

#include "nfeentrada.h"

#include "danfe.h"
#include "nfeconfiguracao.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxmemo.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSaveFile>
#include "kxexception.h"

#include <tuple>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nfelistatela {

TPaginaLista CriaPaginaLista(QTabWidget* paginas, const QString& titulo, TKxDataSource* fonte, const QString& marca,
                             const QVector<TKxDbGridColumn>& colunas)
{
    TPaginaLista lista;
    lista.Pagina = new QWidget;
    lista.Pagina->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(lista.Pagina);
    lista.Grade = new TKxDbGrid(lista.Pagina);
    lista.Grade->setObjectName(QStringLiteral("gridNf"));
    lista.Grade->SetDataSource(fonte);
    TKxDbGridColumn check;
    check.FieldName = QStringLiteral("Check");
    check.Title = marca;
    check.Width = 60;
    check.Alignment = Qt::AlignCenter;
    lista.Grade->Columns() = QVector<TKxDbGridColumn>{check} + colunas;
    lista.Grade->ColumnsChanged();
    lista.Grade->SetCheckField(true);
    lista.Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista.Grade->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lista.Grade, 1);
    auto* botoes = new QHBoxLayout;
    lista.Todas = new QPushButton(QStringLiteral("Todas"), lista.Pagina);
    lista.Todas->setObjectName(QStringLiteral("SpeedButton1"));
    lista.Nenhuma = new QPushButton(QStringLiteral("Nenhuma"), lista.Pagina);
    lista.Nenhuma->setObjectName(QStringLiteral("SpeedButton2"));
    lista.FiltrarEmissao = new QPushButton(QStringLiteral("Filtrar Emissão"), lista.Pagina);
    botoes->addWidget(lista.Todas);
    botoes->addWidget(lista.Nenhuma);
    botoes->addStretch(1);
    botoes->addWidget(lista.FiltrarEmissao);
    layout->addLayout(botoes);
    paginas->addTab(lista.Pagina, titulo);
    return lista;
}

void CriaPeriodo(QWidget* pagina, const QString& titulo, const QString& rotuloDe, const QString& rotuloAte,
                 QDateEdit** de, QDateEdit** ate)
{
    auto* grupo = new QGroupBox(titulo, pagina);
    auto* datas = new QFormLayout(grupo);
    for (auto [data, nome, rotulo] : {std::tuple{de, "DataIni", rotuloDe}, std::tuple{ate, "DataFim", rotuloAte}}) {
        *data = new QDateEdit(QDate::currentDate(), grupo);
        (*data)->setObjectName(QString::fromLatin1(nome));
        (*data)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        datas->addRow(rotulo, *data);
    }
    static_cast<QBoxLayout*>(pagina->layout())->addWidget(grupo);
}

void GravaArquivo(const QString& arquivo, const QByteArray& conteudo)
{
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(conteudo) != conteudo.size() || !saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}

TKxMemo* CriaPaginaLog(QTabWidget* paginas, const QString& titulo, QWidget** pagina)
{
    *pagina = new QWidget;
    (*pagina)->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(*pagina);
    auto* memo = new TKxMemo(*pagina);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo);
    paginas->addTab(*pagina, titulo);
    return memo;
}

void MostraLista(TKxDbGrid* grade, TKxDataSource* fonte, TKxClientDataSet* lista, qint64 pkNota)
{
    lista->SetFiltered(false);
    fonte->SetDataSet(lista);
    grade->Rebind();
    grade->SelectAllRows(false);
    if (pkNota != 0 && !lista->IsEmpty()) {
        lista->First();
        grade->SetRowSelected(true);
    }
}

void MarcaTodas(TKxDbGrid* grade, bool marcar)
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

void FiltraEmissao(QWidget* tela, TKxDbGrid* grade)
{
    TKxClientDataSet* lista = grade->DataSet();
    if (!lista || !lista->Active())
        return;
    QString texto;
    if (!TNfeTelasSefaz::PedeEmissao(tela, &texto))
        return;
    const QDate data = TNfeTelasSefaz::LeData(texto);
    grade->SelectAllRows(false);
    lista->SetFiltered(false);
    lista->OnFilterRecord = [data](TKxClientDataSet* d) {
        return d->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate() == data;
    };
    lista->SetFiltered(true);
    lista->First();
    grade->Rebind();
}

QString RotuloAmbiente(const QString& ambienteNFe)
{
    return TNfeConfiguracao::RotuloAmbiente(ambienteNFe);
}

void PreparaDanfe(TDanfe& danfe, const QString& tipoDanfe, const QString& pathLogo)
{
    danfe.SetOrientacao(tipoDanfe.trimmed() == QLatin1String("1") ? TDanfe::TOrientacao::Retrato
                                                                   : TDanfe::TOrientacao::Paisagem);
    if (!pathLogo.trimmed().isEmpty())
        danfe.CarregaLogotipo(pathLogo.trimmed());
}

}  // namespace nfelistatela
