#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTextBrowser;
class TComissoesHandle;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Consulta das comissões geradas": the commissions of the notes issued in a
// period, one line per seller and note, the lines of the chosen one, and the
// list as a page ("Comissao.html" in the program's folder) shown and printed
// from the last sheet.
class TfrmConsultaComissoes final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmConsultaComissoes(QWidget* parent = nullptr);
    ~TfrmConsultaComissoes() override;

    TComissoesHandle* Handle() const { return m_handle.get(); }
    TKxDataSet* Sintetica() const { return m_sintetica.get(); }
    TKxDataSet* Detalhada() const { return m_detalhada.get(); }
    qint64 Vendedor() const;

    // Where the page is written: the program's folder when it can be
    // written, else the user's data folder.
    static QString ArquivoPagina(const QString& pastaPrograma = QString(), const QString& pastaDados = QString());
    QString ArquivoHtml() const { return m_arquivoHtml; }
    void SetArquivoHtml(const QString& arquivo) { m_arquivoHtml = arquivo; }

    // Handlers, also for tests.
    void chkFiltrarClick();
    // The filter page's check before the synthetic list.
    bool ValidaFiltro();
    void tsSinteticaShow();
    void tsDetalhadaShow();
    void tsImpressaoShow();
    void btnImprimirClick();

    QCheckBox* chkFiltrar;
    TKxLocateCode* lcVendedor;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QWidget* tsSintetica;
    TKxDbGrid* grdSintetica;
    QWidget* tsDetalhada;
    TKxDbGrid* grdDetalhada;
    QWidget* tsImpressao;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TComissoesHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    std::unique_ptr<TKxDataSet> m_sintetica;
    std::unique_ptr<TKxDataSet> m_detalhada;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsSintetica;
    TKxDataSource* m_dsDetalhada;
    QString m_arquivoHtml;
    bool m_paginaPropria = false;  // made by ArquivoPagina: removed with the form
    bool m_ativado = false;
};
