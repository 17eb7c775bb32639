#pragma once

#include "dmcnabprocenv.h"

#include <QString>
#include <QVector>

#include <functional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidgetItem;
class QWidget;
class TKxDataSet;
class TKxRtfView;

// The pages and steps the two bank-return wizards (collection and supplier
// payments) build alike.
namespace retornowizard {

struct TPaginaArquivo {
    QComboBox* Perfil;
    QLineEdit* Arquivo;
    QPushButton* BtnArquivo;
};

// First page: the profile box and the return file's path with its button.
TPaginaArquivo MontaPaginaArquivo(QWidget* pagina, const QString& tituloPerfil, const QString& nomePerfil);
// A page holding only a progress bar, centred.
QProgressBar* MontaPaginaProgresso(QWidget* pagina, const QString& nome, int maximo);
// The "Geral" group with the reading's log, put on the page's layout.
TKxRtfView* MontaGrupoGeral(QWidget* pagina);
// Last page: the final summary and the detailed-listing button.
void MontaPaginaFinal(QWidget* pagina, TKxRtfView*& resumo, QPushButton*& listagem);

// A read-only grid cell.
QTableWidgetItem* Celula(const QString& texto);

// The profiles of the company, from a data set giving DESCRICAO and the key.
void CarregaPerfis(QComboBox* perfil, TKxDataSet* perfis, const QString& campoChave);

// A profile picked and an existing file typed: the file can be read.
bool PodeLer(const QComboBox* perfil, const QLineEdit* arquivo);

// Asks for the return file (through the hook when set); false when none chosen.
bool EscolheArquivo(QWidget* pai, QLineEdit* arquivo,
                    const std::function<QString(QWidget* parent, const QString& inicial)>& hook);

// The detailed listing of a processed return, in the general temporary folder.
void ListagemDetalhada(QWidget* pai, const QVector<TdmCNABProcEnv::TResumoRetorno>& resumo, const QString& arquivo,
                       int modo);

}  // namespace retornowizard
