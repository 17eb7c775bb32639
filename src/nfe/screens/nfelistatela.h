#pragma once

#include "kxdbgrid.h"
#include "kxmessages.h"

#include <QList>
#include <QString>
#include <QVector>

#include <exception>

class QDateEdit;
class QPushButton;
class TDanfe;
class QTabWidget;
class QWidget;
class TKxClientDataSet;
class TKxDataSource;
class TKxMemo;

// What the NF-e sending and return screens share: the page listing the notes
// with a tick column, the running log page, and the environment label.
namespace nfelistatela {

struct TPaginaLista {
    QWidget* Pagina = nullptr;
    TKxDbGrid* Grade = nullptr;
    QPushButton* Todas = nullptr;
    QPushButton* Nenhuma = nullptr;
    QPushButton* FiltrarEmissao = nullptr;
};

// The list page, added to the pages with its caption; the first column is
// the tick column, captioned `marca`.
TPaginaLista CriaPaginaLista(QTabWidget* paginas, const QString& titulo, TKxDataSource* fonte, const QString& marca,
                             const QVector<TKxDbGridColumn>& colunas);
// A period group ("De"/"até" and the like) with both dates today, added to
// the page's layout.
void CriaPeriodo(QWidget* pagina, const QString& titulo, const QString& rotuloDe, const QString& rotuloAte,
                 QDateEdit** de, QDateEdit** ate);
// Writes a file other programs read: under a temporary name, renamed when
// complete; raises naming the file when it cannot be written.
void GravaArquivo(const QString& arquivo, const QByteArray& conteudo);

// The read-only log page, added to the pages with its caption.
TKxMemo* CriaPaginaLog(QTabWidget* paginas, const QString& titulo, QWidget** pagina);

// Shows a freshly opened list; with a note given, its one row comes ticked.
void MostraLista(TKxDbGrid* grade, TKxDataSource* fonte, TKxClientDataSet* lista, qint64 pkNota);
// "Todas" / "Nenhuma".
void MarcaTodas(TKxDbGrid* grade, bool marcar);
// The ticked rows in the order they are listed.
QList<TKxBookmark> MarcadasEmOrdem(TKxDbGrid* grade);
// "Filtrar Emissão": the typed date is read as a date and compared as one;
// an invalid date is refused and leaves the list as it was.
void FiltraEmissao(QWidget* tela, TKxDbGrid* grade);

QString RotuloAmbiente(const QString& ambienteNFe);
// The DANFE drawn as the settings ask: "1" portrait, else landscape; the
// company's logo when there is one.
void PreparaDanfe(TDanfe& danfe, const QString& tipoDanfe, const QString& pathLogo);

}  // namespace nfelistatela
