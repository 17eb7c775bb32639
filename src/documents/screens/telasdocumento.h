#pragma once

#include "kxmessages.h"
#include "kxprotege.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QAction;
class QGridLayout;
class QObject;
class QTabWidget;
class QWidget;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;

// Pieces the order and note screens build alike: their bound fields, the
// grids and tabs they lay them out in, and opening another document's
// screen on an object from a consultation grid.
namespace telasdocumento {

TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo);

// A look-up over `tabela`; `condicao`, when given, narrows what it offers.
TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                     const char* tabela, const char* chave, const char* exibe, const char* condicao = "");

// Items read "<key> - <text>": the key stored is the part before the first blank.
TKxDBComboBox* Combo(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                     const QStringList& itens);

QGridLayout* Grade(QWidget* pai);

// A tab of the document's page control, with a tight vertical layout for the
// frame it will hold.
QWidget* AbaDocumento(QTabWidget* abas, const char* nome, const QString& legenda);

// The data page's content, within a scroll area filling `pagina`: a work area
// shorter than the document's tabs scrolls them instead of squeezing them.
QWidget* ConteudoRolavel(QWidget* pagina);

// The read-only grid of a consultation screen filling `pagina`; a double
// click runs `duploClique` and shows whatever it throws.
TKxDbGrid* GradeConsulta(QWidget* pagina, TKxDataSource* ds, std::function<void()> duploClique);

// The action named, when it exists and is enabled.
QAction* AcaoHabilitada(const QString& nomeAcao);

// The screen of another document opened on an object: the object in the
// action's tag, "MODAL" in its hint, both put back however the screen ends.
void AbreNaAcao(QAction* acao, QObject* objeto);
void AbreNaAcao(const QString& nomeAcao, QObject* objeto);

// The trimmed value of a column of the company's commercial preferences; empty
// when there is no company or the preferences are not loaded.
QString Preferencia(int coluna);

// A slot that shows what it throws instead of letting it reach the event loop.
template <class F>
auto Protegido(F acao)
{
    return [acao] {
        KxProtege([&] {
            acao();
        });
    };
}

} // namespace telasdocumento
