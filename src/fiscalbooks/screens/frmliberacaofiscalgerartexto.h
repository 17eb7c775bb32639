#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TFiscalHandle;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Liberação de notas para o fiscal": a month of a company's notes and
// fiscal-printer maps written as the text file of the outside
// fiscal-bookkeeping program.
class TFrmLiberacaoFiscalGerarTexto final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberacaoFiscalGerarTexto(QWidget* parent = nullptr);
    ~TFrmLiberacaoFiscalGerarTexto() override;

    TFiscalHandle* Handle() const { return m_handle.get(); }
    // The key of the chosen series: the text before its first "-"; empty
    // for "Todas" or no choice (every series).
    QString SerieSelecionada() const;
    // Kind of the notes: 1 outgoing, 2 incoming, 3 both.
    int TipoNotas() const;
    // Rebuilds the series list, no entry chosen.
    void CarregaSeries();
    // Runs the export ("&Finalizar"); true when the file was written.
    bool Gera();
    // "Configurações Avançadas Para ECF".
    void btnAvancadoClick();
    // The save dialog of the path button; tests replace it.
    std::function<QString(const QString& atual)> EscolheArquivo;

    QWidget* tsSelecao;
    QWidget* tsNotas;
    QComboBox* lcbEmpresa;
    TKxEdit* edtDataInicial;
    TKxEdit* edtDataFinal;
    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    TKxEdit* edtArquivo;
    QPushButton* btnArquivo;
    QRadioButton* rbSaidas;
    QRadioButton* rbEntradas;
    QRadioButton* rbTodas;
    QComboBox* cbSeries;
    QCheckBox* cbVencimentos;
    QPushButton* btnAvancado;
    TKxDbGrid* grdNotas;
    QGroupBox* gbMapas;
    TKxDbGrid* grdMapas;

    // Each activation rebuilds the series list.
    void FormActivate() override;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraNotas();
    bool Recusa(const QString& mensagem, QWidget* foco);

    std::unique_ptr<TFiscalHandle> m_handle;
    TKxDataSource* m_dsNotas;
    TKxDataSource* m_dsMapas;
    bool m_ativado = false;
};
