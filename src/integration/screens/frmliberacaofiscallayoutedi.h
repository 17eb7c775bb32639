#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TFiscalHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Liberação fiscal via Layout Edi": one month of a client's notes chosen
// by kind and series, listed for the user to pick, and written to a file by
// the fiscal release through a stored layout.
class TFrmLiberacaoFiscalLayoutEdi final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    using TLibera = std::function<bool(TFiscalHandle& handle, const QString& arquivo, const QString& notas,
                                       const QString& serie, bool todas, bool saida, bool entrada)>;

    Q_INVOKABLE explicit TFrmLiberacaoFiscalLayoutEdi(QWidget* parent = nullptr);
    ~TFrmLiberacaoFiscalLayoutEdi() override;

    // The code of a series item: the text before its first "-", trimmed
    // ("TODAS" stays "TODAS").
    static QString CodigoSerie(const QString& item);
    // Why the data page may not be left ("" when it may), checked in order:
    // the folder, the file name, one month, the layout.
    static QString ConfereFiltros(const QString& caminho, const QDate& inicial, const QDate& final, int layout);

    TKxClientDataSet* Filtro() const { return m_filtro.get(); }
    TFiscalHandle* Handle() const { return m_handle.get(); }
    // Lists the notes of the filters (the notes page's show).
    void SelecionaNotas();
    // The keys of the ticked notes in list order, joined by ",".
    QString NotasEscolhidas() const;
    // Runs the release with the ticked notes.
    void Finaliza();

    // The release; the fiscal facade's unless replaced.
    TLibera Libera;

    QComboBox* pkEmpresa;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QLineEdit* edPath;
    QToolButton* SpeedButton1;
    TKxLocateCode* FK_CliFor;
    TKxLocateCode* pk_layout;
    QRadioButton* rgNFS;
    QRadioButton* rgNFE;
    QRadioButton* rgTodas;
    QComboBox* serie;
    QWidget* tbsNotas;
    QTableWidget* dbgSelNotas;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TFiscalHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtro;
    TKxDataSource* m_dsFiltro;
};
