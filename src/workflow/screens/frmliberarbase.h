#pragma once

#include "alcadaliberacao.h"
#include "grfrmpadraowizard.h"
#include "kxdbgrid.h"

#include <QString>
#include <QVector>

#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TKxClientDataSet;
class TKxDataSource;

// The base of the batch release screens (material requisitions, purchase
// requests and orders, quotations, sales orders): the introduction with the
// company and the date up to which documents are listed, a sheet with the grid
// of documents waiting for release, and the release of the ticked ones,
// refused when none is ticked or one lies beyond the user's approval limit,
// confirmed by the user, then run by the screen (each document in a
// transaction of its own) and the list read again. Where the kind of document
// has approval limits in use, the rows take the limit's colours and a panel
// asks or reviews an authorisation.
// A screen describes itself in a TDesenho, adds its own sheets before the
// documents' one, and gives the loading and the release of its documents.
class TFrmLiberarBase : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    ~TFrmLiberarBase() override;

    TAlcadaLiberacao& Alcada() { return m_alcada; }
    // The font colour of a row of the documents grid; invalid for the grid's own.
    QColor CorDaLinha(int linha) const;

    // Handlers, also for tests.
    void MarcaTodos(bool marcar);
    void LiberaMarcados();
    void SolicitarAutorizacao();
    void ReverAutorizacao();

protected:
    struct TBotao {
        QString Texto;
        QString Nome;
    };

    // The order the ticked keys are released in, and where the list is left.
    enum class TOrdemDasChaves {
        Marcacao,      // as ticked; the list stays on its row
        Lista,         // as listed; the list stays on its row
        ListaDoInicio, // as listed; the list goes back to its first row
    };

    // What tells one release screen from another.
    struct TDesenho {
        // The introduction sheet's caption and text (the caption when empty).
        QString Introducao;
        QString TextoIntroducao;
        QString TituloFiltros = QStringLiteral(" Filtros ");
        // The company's edit (none when empty) and the date's.
        QString NomeEmpresa;
        QString NomeData;

        // The documents' sheet and its grid, after the tick column.
        QString NomePagina;
        QString TituloPagina;
        QString NomeGrade;
        QString TituloMarca;
        int LarguraMarca = 60;
        QVector<TKxDbGridColumn> Colunas;
        // Rows in the approval limit's colours.
        bool Cores = false;
        // The approval limit's panel, below the grid or below the buttons.
        bool PainelAlcada = false;
        bool PainelDepoisDosBotoes = false;

        // The buttons below the grid, Marcar and Desmarcar first when asked,
        // then the extra ones. Detalhes and the extra ones are the screen's to
        // connect.
        TBotao Liberar;
        TBotao Detalhes;
        TBotao Marcar;
        TBotao Desmarcar;
        bool MarcarPrimeiro = false;
        QVector<TBotao> Extras;

        // The release: the key field, the order, the messages, and the wait
        // box's text (none when empty).
        QString CampoChave;
        TOrdemDasChaves Ordem = TOrdemDasChaves::Marcacao;
        QString NenhumMarcado;
        QString ForaDaAlcada;
        QString Confirmacao;
        QString Aguarde;
    };

    explicit TFrmLiberarBase(QWidget* parent);

    // Builds the introduction's filters and the documents' sheet (added to
    // Pages after the sheets the screen added before).
    void Monta(const TDesenho& desenho);

    // A sheet of clients or suppliers to choose from: all of them while "Todos"
    // is ticked, the grid enabled when it is not.
    struct TPaginaParticipantes {
        QWidget* Pagina;
        QVBoxLayout* Layout;
        QCheckBox* Todos;
        TKxDbGrid* Grade;
    };
    TPaginaParticipantes MontaParticipantes(const QString& nomePagina, const QString& tituloPagina,
                                            const QString& nomeTodos, const QString& textoTodos,
                                            const QString& nomeGrade, TKxDataSource* fonte);

    static TKxDbGridColumn ColunaMarca(const QString& titulo, int largura = 60);

    void FormCreate() override;

    // The approval limit of the screen's kind of document; none by default.
    virtual void ConfiguraAlcada(TAlcadaLiberacao& alcada) {}
    // Releases the keys in order, calling passo after each when it runs them
    // itself; a refusal stops the run and goes up.
    virtual void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) = 0;
    // The list read again after a release.
    virtual void ReleLista() = 0;
    // After a release that stopped, before its error is shown.
    virtual void DepoisDeFalhar() {}

    TKxDataSource* m_dsDocumentos;
    QLineEdit* m_edtEmpresa = nullptr;
    QDateEdit* m_dtpData = nullptr;
    QWidget* m_paginaDocumentos = nullptr;
    QVBoxLayout* m_layoutDocumentos = nullptr;
    TKxDbGrid* m_grade = nullptr;
    QGroupBox* m_pnlAlcada = nullptr;
    QPushButton* m_btnSolicitar = nullptr;
    QPushButton* m_btnRever = nullptr;
    QPushButton* m_btnLiberar = nullptr;
    QPushButton* m_btnDetalhes = nullptr;
    QPushButton* m_btnMarcar = nullptr;
    QPushButton* m_btnDesmarcar = nullptr;
    QVector<QPushButton*> m_extras;

private:
    QVector<qint64> ChavesMarcadas(TKxClientDataSet* dados) const;

    TDesenho m_desenho;
    TAlcadaLiberacao m_alcada;
};
